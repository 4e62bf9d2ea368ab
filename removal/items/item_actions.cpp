#include "removal/items/item_actions.h"

#include <cstring>

#include "base/checked_path.h"
#include "base/random_bytes.h"
#include "base/scoped_handle.h"
#include "removal/format/record_limits.h"
#include "removal/items/restart_safety.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The disposition request of later Windows 10 builds, which the build's headers for
// Windows 7 leave out: the name goes at once, read-only or not.
struct DispositionEx {
  DWORD flags;
};
constexpr int kDispositionInfoEx = 21;
constexpr DWORD kDispositionDelete = 0x1, kPosixSemantics = 0x2, kIgnoreReadOnly = 0x10;

// Set once the system has refused the newer request: the older one from then on. The run
// acts on one thread.
bool olderDispositionOnly = false;

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Errors a delete gets through its handle while some process has the file open or mapped:
// a running program's own file is refused with access denied.
bool IsInUse(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED || error == ERROR_USER_MAPPED_FILE;
}

// One listed item, opened for its removal; closed when it goes out of scope.
struct Item {
  ScopedHandle owner;
  HANDLE handle = INVALID_HANDLE_VALUE;  // owner's, once opened
  wchar_t named[kWidePath];              // the checked form of the listed path
  wchar_t final[kWidePath];              // the path the handle reached, once checked, in plain form
  DWORD error = 0;
};

enum class Reach { Opened, Missing, ThroughLink, Failed };

// Opens path as an item: never a link's target, and only as the object its path names.
Reach Open(const wchar_t* path, DWORD access, DWORD flags, Item* item) {
  if (!MakeCheckedForm(path, item->named)) {
    item->error = ERROR_FILENAME_EXCED_RANGE;
    return Reach::Failed;
  }
  item->handle = OpenUnfollowed(item->named, access, kShareAll, flags);
  item->owner.Reset(item->handle);
  if (item->handle == INVALID_HANDLE_VALUE) {
    item->error = GetLastError();
    return IsMissing(item->error) ? Reach::Missing : Reach::Failed;
  }
  if (!ReachedAsNamed(item->handle, item->named, item->final)) return Reach::ThroughLink;
  MakePlainForm(item->final);
  return Reach::Opened;
}

ActionResult Unopened(Reach reach, const Item& item) {
  switch (reach) {
    case Reach::Missing: return {ItemOutcome::AlreadyGone, 0};
    case Reach::ThroughLink: return {ItemOutcome::ThroughLink, 0};
    case Reach::Opened:
    case Reach::Failed: break;
  }
  return {ItemOutcome::Failed, item.error};
}

// Marks the opened object for deletion; 0, or the system's error. A directory always gets
// the older request, which every system refuses at once for a directory that is not
// empty; some carry the newer one out only when the handle closes, and fail it unseen.
DWORD Dispose(HANDLE handle, bool directory) {
  if (!directory && !olderDispositionOnly) {
    DispositionEx request = {kDispositionDelete | kPosixSemantics | kIgnoreReadOnly};
    if (SetFileInformationByHandle(handle,
                                   static_cast<FILE_INFO_BY_HANDLE_CLASS>(kDispositionInfoEx),
                                   &request, sizeof request))
      return 0;
    DWORD error = GetLastError();
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_INVALID_FUNCTION &&
        error != ERROR_NOT_SUPPORTED && error != ERROR_CALL_NOT_IMPLEMENTED)
      return error;
    olderDispositionOnly = true;
  }
  FILE_DISPOSITION_INFO request = {TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &request, sizeof request)
             ? 0
             : GetLastError();
}

bool Attributes(HANDLE handle, FILE_BASIC_INFO* info) {
  return GetFileInformationByHandleEx(handle, FileBasicInfo, info, sizeof *info) != FALSE;
}

// Sets the attributes through the handle; times of 0 are left as they are.
bool SetAttributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO info = {};
  info.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) != FALSE;
}

// True when everything the directory opened as handle (at the plain path dir) holds is
// already scheduled for deletion at restart. Read through the handle: a search by name
// would open the directory again, which the handle's delete access may not share.
bool HoldsOnlyScheduled(HANDLE handle, const wchar_t* dir, const RestartSchedule& schedule) {
  alignas(8) unsigned char block[4096];
  size_t n = wcslen(dir);
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(handle, kind, block, sizeof block)) {
    kind = FileIdBothDirectoryInfo;
    for (size_t at = 0;;) {
      auto* entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(block + at);
      size_t m = entry->FileNameLength / sizeof(wchar_t);
      const wchar_t* name = entry->FileName;
      bool dots = (m == 1 && name[0] == L'.') || (m == 2 && name[0] == L'.' && name[1] == L'.');
      if (!dots) {
        wchar_t child[kWidePath + MAX_PATH];
        if (n + 1 + m >= sizeof child / sizeof child[0]) return false;
        memcpy(child, dir, n * sizeof(wchar_t));
        child[n] = L'\\';
        memcpy(child + n + 1, name, m * sizeof(wchar_t));
        child[n + 1 + m] = L'\0';
        if (!schedule.Holds(child)) return false;
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  return GetLastError() == ERROR_NO_MORE_FILES;
}

// Schedules the path the handle was checked to reach, never the listed text, and only
// where no other account can change its folders (directory: the path's own last part
// among them), since the system deletes it by name at boot.
bool ScheduleAtRestart(const wchar_t* final, bool directory, RestartSchedule* schedule) {
  if (!PathKeepsOthersOut(final, directory) ||
      !MoveFileExW(final, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    return false;
  schedule->Add(final);  // without room, a directory holding it is only kept, not lost
  return true;
}

// The rename request with room for "\??\", the longest plain path and a name.
struct RenameRequest {
  FILE_RENAME_INFO info;
  wchar_t room[kWidePath + 32];
};

// Renames the file opened as handle to the plain path to, through the handle: the file it
// reached goes wherever its folders' names lead now. Never over an existing file.
bool RenameTo(HANDLE handle, const wchar_t* to) {
  RenameRequest request = {};
  size_t n = wcslen(to);
  if (n + 4 >= sizeof request.room / sizeof request.room[0]) return false;
  memcpy(request.info.FileName, L"\\??\\", 4 * sizeof(wchar_t));
  memcpy(request.info.FileName + 4, to, (n + 1) * sizeof(wchar_t));
  request.info.FileNameLength = static_cast<DWORD>((n + 4) * sizeof(wchar_t));
  return SetFileInformationByHandle(handle, FileRenameInfo, &request, sizeof request) != FALSE;
}

enum class Move { Scheduled, NotMoved, Stranded };

// Moves the file in use opened as handle (with delete access) into the private directory
// under a new name nobody can guess, and schedules it there, where no user can put a link
// in its way. NotMoved, with the file where it was (at final), when it cannot be moved
// (not the launcher's copy, another volume) or scheduled; Stranded when it was moved but
// neither scheduled nor moved back.
Move MoveAndSchedule(HANDLE handle, const wchar_t* final, RestartSchedule* schedule) {
  if (!schedule->privateDir[0]) return Move::NotMoved;
  wchar_t moved[MAX_PATH + 32];
  size_t n = wcslen(schedule->privateDir);
  memcpy(moved, schedule->privateDir, n * sizeof(wchar_t));
  memcpy(moved + n, L"\\RERUZOVE-", 10 * sizeof(wchar_t));
  n += 10;
  for (int attempt = 0; attempt < 4; ++attempt) {
    uint32_t draws[2];
    if (!FillRandom(draws, sizeof draws)) return Move::NotMoved;
    for (int i = 0; i < 16; ++i)
      moved[n + i] = L"0123456789abcdef"[(draws[i / 8] >> (4 * (i % 8))) & 0xf];
    memcpy(moved + n + 16, L".tmp", 5 * sizeof(wchar_t));
    if (RenameTo(handle, moved)) {
      if (MoveFileExW(moved, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        schedule->Add(moved);
        schedule->movedInto = true;
        return Move::Scheduled;
      }
      // Back where it was listed.
      return RenameTo(handle, final) ? Move::NotMoved : Move::Stranded;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS)
      return Move::NotMoved;
  }
  return Move::NotMoved;
}

// A file that another process holds open without delete sharing cannot be opened for
// its delete, nor moved: opened for its attributes alone, which that sharing allows, it
// can still be checked and scheduled under its own path where that is safe.
ActionResult ScheduleHeldFile(const wchar_t* path, RestartSchedule* schedule, DWORD error) {
  Item item;
  Reach reach = Open(path, FILE_READ_ATTRIBUTES, 0, &item);
  if (reach != Reach::Opened)
    return reach == Reach::ThroughLink ? Unopened(reach, item)
                                       : ActionResult{ItemOutcome::Failed, error};
  if (schedule && ScheduleAtRestart(item.final, false, schedule))
    return {ItemOutcome::AtRestart, 0};
  return {ItemOutcome::Failed, error};
}

// Opens the directory at path, with access besides what its removal needs, and removes it
// when it is empty: KeptNotEmpty when it is not, with *item still open on it for the
// caller.
ActionResult RemoveEmptyDirectory(const wchar_t* path, DWORD access, Item* item) {
  Reach reach =
      Open(path, DELETE | FILE_READ_ATTRIBUTES | access, FILE_FLAG_BACKUP_SEMANTICS, item);
  if (reach != Reach::Opened) return Unopened(reach, *item);
  FILE_BASIC_INFO basic;
  if (!Attributes(item->handle, &basic)) return {ItemOutcome::Failed, GetLastError()};
  // A file named as a directory is not the directory's to remove.
  DWORD error = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Dispose(item->handle, true)
                                                                  : ERROR_DIRECTORY;
  if (error == 0) return {ItemOutcome::Removed, 0};
  if (error == ERROR_DIR_NOT_EMPTY) return {ItemOutcome::KeptNotEmpty, 0};
  return {ItemOutcome::Failed, error};
}

}  // namespace

bool RestartSchedule::Holds(const wchar_t* path) const {
  const wchar_t* p = reinterpret_cast<const wchar_t*>(paths.Text());
  for (uint32_t i = 0; i < count; ++i) {
    if (SamePath(p, path)) return true;
    p += wcslen(p) + 1;
  }
  return false;
}

void RestartSchedule::UseOwnDirectory() {
  DWORD n = GetModuleFileNameW(nullptr, privateDir, MAX_PATH);
  wchar_t* slash = n > 0 && n < MAX_PATH ? wcsrchr(privateDir, L'\\') : nullptr;
  if (slash)
    *slash = L'\0';
  else
    privateDir[0] = L'\0';
}

void RestartSchedule::Finish() {
  // Without this entry the directory stays after the restart, empty and closed to users.
  if (movedInto) MoveFileExW(privateDir, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

bool RestartSchedule::Add(const wchar_t* path) {
  uint32_t n = static_cast<uint32_t>(wcslen(path) + 1) * sizeof(wchar_t);
  if (!paths.Append(reinterpret_cast<const char*>(path), n)) return false;
  ++count;
  return true;
}

ActionResult RemoveFileItem(const wchar_t* path, RestartSchedule* schedule) {
  Item item;
  // Without backup semantics a directory does not open: one named as a file is not the
  // file's to remove, and fails with access denied as a delete by name would.
  Reach reach = Open(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0, &item);
  if (reach == Reach::Failed && item.error == ERROR_SHARING_VIOLATION)
    return ScheduleHeldFile(path, schedule, item.error);
  if (reach != Reach::Opened) return Unopened(reach, item);
  DWORD error = Dispose(item.handle, false);
  if (error == 0) return {ItemOutcome::Removed, 0};
  // The older request refuses a read-only file: the attribute is cleared through the
  // handle, so no name is touched by name, and set back if the file stays. The attribute
  // belongs to the file, not to one name: a file with other names is left as it is,
  // since clearing it would change every one of them.
  FILE_BASIC_INFO basic;
  bool cleared = false;
  if (error == ERROR_ACCESS_DENIED && Attributes(item.handle, &basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
    BY_HANDLE_FILE_INFORMATION about;
    if (!GetFileInformationByHandle(item.handle, &about))
      return {ItemOutcome::Failed, GetLastError()};
    if (about.nNumberOfLinks != 1) return {ItemOutcome::ReadOnlyLinked, 0};
    if (SetAttributes(item.handle, basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY)) {
      cleared = true;
      error = Dispose(item.handle, false);
      if (error == 0) {
        // A name made since the count keeps the attribute the file had.
        if (GetFileInformationByHandle(item.handle, &about) && about.nNumberOfLinks > 1)
          SetAttributes(item.handle, basic.FileAttributes);
        return {ItemOutcome::Removed, 0};
      }
    }
  }
  // The attribute stays cleared for a file scheduled at restart, whose delete would
  // otherwise be refused then too.
  if (schedule && IsInUse(error)) {
    Move move = MoveAndSchedule(item.handle, item.final, schedule);
    if (move == Move::Scheduled ||
        (move == Move::NotMoved && ScheduleAtRestart(item.final, false, schedule)))
      return {ItemOutcome::AtRestart, 0};
  }
  if (cleared) SetAttributes(item.handle, basic.FileAttributes);
  return {ItemOutcome::Failed, error};
}

ActionResult RemoveDirectoryItem(const wchar_t* path, RestartSchedule* schedule) {
  Item item;
  ActionResult result = RemoveEmptyDirectory(path, FILE_LIST_DIRECTORY, &item);
  if (result.outcome != ItemOutcome::KeptNotEmpty) return result;
  // Not empty only because of files that go at restart under their own names: it goes
  // after them, since the system carries out the scheduled deletions in the order they
  // were made. (A directory whose files were moved away is empty, and went above.)
  if (schedule->count > 0 && HoldsOnlyScheduled(item.handle, item.final, *schedule) &&
      ScheduleAtRestart(item.final, true, schedule))
    return {ItemOutcome::AtRestart, 0};
  return result;
}

ActionResult RemoveStartMenuIconItem(const wchar_t* path) {
  Item item;
  Reach reach = Open(path, DELETE | FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS, &item);
  if (reach != Reach::Opened) return Unopened(reach, item);
  FILE_BASIC_INFO basic;
  if (!Attributes(item.handle, &basic)) return {ItemOutcome::Failed, GetLastError()};
  // An icon entry may name an empty directory instead of a shortcut.
  bool directory = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  DWORD error = Dispose(item.handle, directory);
  if (error == 0) return {ItemOutcome::Removed, 0, directory};
  if (directory && error == ERROR_DIR_NOT_EMPTY) return {ItemOutcome::KeptNotEmpty, 0};
  return {ItemOutcome::Failed, error};
}

ActionResult RemoveStartMenuFolderItem(const wchar_t* path) {
  Item item;
  return RemoveEmptyDirectory(path, 0, &item);
}
