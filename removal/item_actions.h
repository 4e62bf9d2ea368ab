#pragma once
// The system calls that remove one listed item each, and what came of them. A file in
// use is scheduled for deletion at the next restart; a read-only file has its attribute
// cleared for the delete (and set back if that fails too); a directory is removed only
// when it is empty, in one call, so nothing inside it is ever deleted.

#include <windows.h>

#include <cstdint>

#include "dlglib/text_buffer.h"
#include "removal/item_outcome.h"

// The paths scheduled for deletion at restart during this run, so a directory that
// holds only such files can be scheduled after them.
struct RestartSchedule {
  TextBuffer paths;  // each path followed by a NUL
  uint32_t count = 0;
  bool Holds(const char* path) const;
  bool Add(const char* path);
};

struct ActionResult {
  ItemOutcome outcome;
  DWORD error;
  bool directory = false;  // a Start-menu icon entry that was an empty directory
};

ActionResult RemoveFileItem(const char* path, RestartSchedule* schedule);
ActionResult RemoveDirectoryItem(const char* path, RestartSchedule* schedule);
// view is 0 for the view this program sees by default, or KEY_WOW64_64KEY.
ActionResult RemoveKeyItem(uint32_t root, const char* subkey, REGSAM view);
// A Start-menu icon: a shortcut file, or an entry that names an empty directory.
ActionResult RemoveStartMenuIconItem(const char* path);
ActionResult RemoveStartMenuFolderItem(const char* path);

// The current user's Start-menu Programs folder into out (260 bytes); false when the
// shell cannot tell it.
bool GetProgramsFolder(char* out);
