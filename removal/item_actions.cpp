#include "removal/item_actions.h"

#include <shlobj.h>

#include <cstring>

#include "dlglib/bounded_format.h"
#include "dlglib/system_lookup.h"
#include "removal/format/record_limits.h"

namespace {

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Errors a delete gets while some process has the file open or mapped: a running
// program's own file is refused with access denied rather than a sharing violation.
bool IsInUse(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED || error == ERROR_USER_MAPPED_FILE;
}

bool SamePath(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

// The predefined root the file names, as this build's handle constant.
HKEY RootKey(uint32_t root) {
  switch (root) {
    case kRootClassesRoot: return HKEY_CLASSES_ROOT;
    case kRootCurrentUser: return HKEY_CURRENT_USER;
    case kRootLocalMachine: return HKEY_LOCAL_MACHINE;
    case kRootUsers: return HKEY_USERS;
    case kRootCurrentConfig: return HKEY_CURRENT_CONFIG;
  }
  return nullptr;
}

// True when everything the directory holds is already scheduled for deletion at restart.
bool HoldsOnlyScheduled(const char* dir, const RestartSchedule& schedule) {
  char pattern[kPathBuffer];
  size_t n = strlen(dir);
  const char* separator = EndsInSeparator(dir, n, IsAnsiLeadByte) ? "" : "\\";
  if (!FormatBounded(pattern, sizeof pattern, "%s%s*", dir, separator)) return false;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern, &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool only = true;
  do {
    if (strcmp(entry.cFileName, ".") == 0 || strcmp(entry.cFileName, "..") == 0) continue;
    char child[kPathBuffer];
    only = FormatBounded(child, sizeof child, "%s%s%s", dir, separator, entry.cFileName) &&
           schedule.Holds(child);
  } while (only && FindNextFileA(search, &entry));
  FindClose(search);
  return only;
}

bool ScheduleAtRestart(const char* path, RestartSchedule* schedule) {
  if (!MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return false;
  schedule->Add(path);  // without room, a directory holding it is only kept, not lost
  return true;
}

using RegDeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);

// RegDeleteKeyExA, which can address the other registry view, is missing before Vista's
// 64-bit editions: looked up at run time. Not kept in a function-local static, whose
// guarded initialisation would bring the runtime's exception support into the program.
RegDeleteKeyExFn DeleteKeyEx() {
  return LookUpSystemFunction<RegDeleteKeyExFn>("advapi32.dll", "RegDeleteKeyExA");
}

}  // namespace

bool RestartSchedule::Holds(const char* path) const {
  const char* p = paths.Text();
  for (uint32_t i = 0; i < count; ++i) {
    if (SamePath(p, path)) return true;
    p += strlen(p) + 1;
  }
  return false;
}

bool RestartSchedule::Add(const char* path) {
  uint32_t n = static_cast<uint32_t>(strlen(path));
  if (!paths.Append(path, n) || !paths.Append("", 1)) return false;
  ++count;
  return true;
}

ActionResult RemoveFileItem(const char* path, RestartSchedule* schedule) {
  if (DeleteFileA(path)) return {ItemOutcome::Removed, 0};
  DWORD error = GetLastError();
  if (IsMissing(error)) return {ItemOutcome::AlreadyGone, 0};
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD now = GetLastError();
    return IsMissing(now) ? ActionResult{ItemOutcome::AlreadyGone, 0}
                          : ActionResult{ItemOutcome::Failed, error};
  }
  // A directory named as a file is not the file's to remove.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {ItemOutcome::Failed, error};
  bool cleared = false;
  if (error == ERROR_ACCESS_DENIED && (attributes & FILE_ATTRIBUTE_READONLY) &&
      SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY)) {
    cleared = true;
    if (DeleteFileA(path)) return {ItemOutcome::Removed, 0};
    error = GetLastError();
  }
  // The attribute stays cleared for a file scheduled at restart, whose delete would
  // otherwise be refused then too.
  if (IsInUse(error) && ScheduleAtRestart(path, schedule)) return {ItemOutcome::AtRestart, 0};
  if (cleared) SetFileAttributesA(path, attributes);
  return {ItemOutcome::Failed, error};
}

ActionResult RemoveDirectoryItem(const char* path, RestartSchedule* schedule) {
  if (RemoveDirectoryA(path)) return {ItemOutcome::Removed, 0};
  DWORD error = GetLastError();
  if (IsMissing(error)) return {ItemOutcome::AlreadyGone, 0};
  if (error != ERROR_DIR_NOT_EMPTY) return {ItemOutcome::Failed, error};
  // Not empty only because of files that go at restart: it goes after them, since the
  // system carries out the scheduled deletions in the order they were made.
  if (schedule->count > 0 && HoldsOnlyScheduled(path, *schedule) &&
      ScheduleAtRestart(path, schedule))
    return {ItemOutcome::AtRestart, 0};
  return {ItemOutcome::KeptNotEmpty, 0};
}

ActionResult RemoveKeyItem(uint32_t root, const char* subkey, REGSAM view) {
  HKEY key = RootKey(root);
  RegDeleteKeyExFn deleteEx = view ? DeleteKeyEx() : nullptr;
  LONG result = deleteEx ? deleteEx(key, subkey, view, 0) : RegDeleteKeyA(key, subkey);
  if (result == ERROR_SUCCESS) return {ItemOutcome::Removed, 0};
  if (result == ERROR_FILE_NOT_FOUND) return {ItemOutcome::AlreadyGone, 0};
  return {ItemOutcome::Failed, static_cast<DWORD>(result)};
}

ActionResult RemoveStartMenuIconItem(const char* path) {
  if (DeleteFileA(path)) return {ItemOutcome::Removed, 0};
  DWORD fileError = GetLastError();
  // An icon entry may name an empty directory instead of a shortcut.
  if (RemoveDirectoryA(path)) return {ItemOutcome::Removed, 0, true};
  DWORD dirError = GetLastError();
  if (IsMissing(fileError) && IsMissing(dirError)) return {ItemOutcome::AlreadyGone, 0};
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return {ItemOutcome::AlreadyGone, 0};
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {ItemOutcome::Failed, fileError};
  if (dirError == ERROR_DIR_NOT_EMPTY) return {ItemOutcome::KeptNotEmpty, 0};
  return {ItemOutcome::Failed, dirError};
}

ActionResult RemoveStartMenuFolderItem(const char* path) {
  if (RemoveDirectoryA(path)) return {ItemOutcome::Removed, 0};
  DWORD error = GetLastError();
  if (IsMissing(error)) return {ItemOutcome::AlreadyGone, 0};
  if (error == ERROR_DIR_NOT_EMPTY) return {ItemOutcome::KeptNotEmpty, 0};
  return {ItemOutcome::Failed, error};
}

bool GetProgramsFolder(char* out) {
  out[0] = '\0';
  IMalloc* shellMalloc = nullptr;
  if (FAILED(SHGetMalloc(&shellMalloc)) || !shellMalloc) return false;
  LPITEMIDLIST list = nullptr;
  bool ok = SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &list)) && list &&
            SHGetPathFromIDListA(list, out) && out[0] != '\0';
  if (list) shellMalloc->Free(list);
  shellMalloc->Release();
  return ok;
}
