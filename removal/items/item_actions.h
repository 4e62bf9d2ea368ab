#pragma once
// The system calls that remove one listed item each, and what came of them. Each file,
// directory and Start-menu entry is opened first without following a link at its end,
// and acted on only through that handle once the object reached is known to be the one
// its path names: a link listed itself goes as the link, and nothing reached through a
// link in the path's folders is touched. A file in use is moved through its handle into
// the launcher's copy's private directory and scheduled for deletion at the next restart
// there; where it cannot be moved, it is scheduled under the path so checked only when no
// account but the system's and the administrators' can change that path's folders
// (restart_safety), and otherwise fails as in use. A read-only file goes despite the
// attribute (where the system needs it cleared first, only a file without other names,
// which share it); a directory is removed only when it is empty, in one call, so nothing
// inside it is ever deleted. Paths are wide: the caller converts the listed text, ANSI
// with the ANSI code page, UTF-8 as it is. Registry keys go through removal/items/key_removal.h.

#include <windows.h>

#include <cstdint>

#include "base/text_buffer.h"
#include "removal/items/item_outcome.h"

// The paths scheduled for deletion at restart during this run, as checked through their
// handles, so a directory that holds only such files can be scheduled after them; and the
// directory files in use are moved into first, when this run is the launcher's copy.
struct RestartSchedule {
  TextBuffer paths;  // each wide path followed by a wide NUL
  uint32_t count = 0;
  // The directory of this program's file, which the launcher made for its copy with an
  // access list that keeps users out (plain form); empty when files are not moved.
  wchar_t privateDir[MAX_PATH] = {};
  bool movedInto = false;  // a file was moved into privateDir and scheduled there
  bool Holds(const wchar_t* path) const;
  bool Add(const wchar_t* path);
  // For the launcher's copy: files in use are moved into this program's directory.
  void UseOwnDirectory();
  // After the run: privateDir is scheduled again, after the files moved into it, since
  // the launcher's earlier entry for it comes before theirs and finds it not empty.
  void Finish();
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
