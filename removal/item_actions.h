#pragma once
// The system calls that remove one listed item each, and what came of them. Each file,
// directory and Start-menu entry is opened first without following a link at its end,
// and acted on only through that handle once the object reached is known to be the one
// its path names: a link listed itself goes as the link, and nothing reached through a
// link in the path's folders is touched. A file in use is scheduled for deletion at the
// next restart under the path so checked; a read-only file goes despite the attribute; a
// directory is removed only when it is empty, in one call, so nothing inside it is ever
// deleted. Paths are wide: the caller converts the listed text, ANSI with the ANSI code
// page, UTF-8 as it is. Registry keys go through removal/key_removal.h.

#include <windows.h>

#include <cstdint>

#include "dlglib/text_buffer.h"
#include "removal/item_outcome.h"

// The paths scheduled for deletion at restart during this run, as checked through their
// handles, so a directory that holds only such files can be scheduled after them.
struct RestartSchedule {
  TextBuffer paths;  // each wide path followed by a wide NUL
  uint32_t count = 0;
  bool Holds(const wchar_t* path) const;
  bool Add(const wchar_t* path);
};

struct ActionResult {
  ItemOutcome outcome;
  DWORD error;
  bool directory = false;  // a Start-menu icon entry that was an empty directory
};

// schedule null: a file in use fails with the error the delete got, nothing scheduled.
ActionResult RemoveFileItem(const wchar_t* path, RestartSchedule* schedule);
ActionResult RemoveDirectoryItem(const wchar_t* path, RestartSchedule* schedule);
// A Start-menu icon: a shortcut file, or an entry that names an empty directory.
ActionResult RemoveStartMenuIconItem(const wchar_t* path);
ActionResult RemoveStartMenuFolderItem(const wchar_t* path);

// The current user's Start-menu Programs folder into out (MAX_PATH characters); false
// when the shell cannot tell it.
bool GetProgramsFolder(wchar_t* out);
