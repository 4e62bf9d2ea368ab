#include "checked_floor.h"

#include <winternl.h>

#include <cstring>

#include "base/checked_path.h"

extern "C" {
NTSTATUS NTAPI NtQueryKey(HANDLE key, ULONG informationClass, void* information, ULONG length,
                          ULONG* returned);
NTSTATUS NTAPI NtDeleteKey(HANDLE key);
}

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The checked form of the listed path and the path its handle reached: too large for the
// stack many times over, and one item is removed at a time.
wchar_t named[kWidePath];
wchar_t reached[kWidePath];

// The disposition requests the program makes: the newer one (the name goes at once,
// read-only or not) for a file, the older one for a directory and, once the system has
// refused the newer, for every file after.
constexpr int kDispositionInfoEx = 21;
constexpr DWORD kDispositionFlags = 0x1 | 0x2 | 0x10;  // delete, POSIX semantics, ignore read-only
bool olderOnly = false;

bool Dispose(HANDLE handle, bool directory) {
  if (!directory && !olderOnly) {
    DWORD flags = kDispositionFlags;
    if (SetFileInformationByHandle(handle,
                                   static_cast<FILE_INFO_BY_HANDLE_CLASS>(kDispositionInfoEx),
                                   &flags, sizeof flags))
      return true;
    DWORD error = GetLastError();
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_INVALID_FUNCTION &&
        error != ERROR_NOT_SUPPORTED && error != ERROR_CALL_NOT_IMPLEMENTED)
      return false;
    olderOnly = true;
  }
  FILE_DISPOSITION_INFO request = {TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &request, sizeof request) != FALSE;
}

// Opens path without following a link at its end and checks that the handle reached the
// object the path names; INVALID_HANDLE_VALUE (and nothing left open) otherwise.
HANDLE OpenChecked(const std::string& path, DWORD access, DWORD flags) {
  if (!MakeCheckedFormFromBytes(CP_ACP, path.c_str(), named)) return INVALID_HANDLE_VALUE;
  HANDLE handle = OpenUnfollowed(named, access, kShareAll, flags);
  if (handle != INVALID_HANDLE_VALUE && !ReachedAsNamed(handle, named, reached)) {
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

void RemoveFile(const std::string& path) {
  HANDLE handle = OpenChecked(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0);
  if (handle == INVALID_HANDLE_VALUE) return;
  Dispose(handle, false);
  CloseHandle(handle);
}

// A directory, a Start-menu folder or icon: opened with backup semantics, its attributes
// read to tell a directory from a file, and disposed of as what it is. A listed directory
// that is a file stays, as the program leaves it.
void RemoveEntry(const std::string& path, DWORD access, bool fileAllowed) {
  HANDLE handle =
      OpenChecked(path, DELETE | FILE_READ_ATTRIBUTES | access, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return;
  FILE_BASIC_INFO basic;
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    bool directory = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (directory || fileAllowed) Dispose(handle, directory);
  }
  CloseHandle(handle);
}

// ---- registry keys -----------------------------------------------------------------------

struct KeyName {
  ULONG bytes;
  wchar_t text[kWidePath + 128];
};
KeyName keyName;

// The full path ("\REGISTRY\...") of the opened key into keyName.text.
bool PathOf(HKEY key) {
  ULONG returned = 0;
  if (NtQueryKey(key, 3 /* KeyNameInformation */, &keyName, sizeof keyName - sizeof(wchar_t),
                 &returned) < 0)
    return false;
  keyName.text[keyName.bytes / sizeof(wchar_t)] = L'\0';
  return true;
}

// The roots' paths as the program tells them: the machine's by name, the current user's
// hive from its handle, asked once.
wchar_t userHive[256];

bool UserHive() {
  if (userHive[0]) return true;
  HKEY key;
  if (RegOpenCurrentUser(KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  bool ok = PathOf(key) && wcslen(keyName.text) < sizeof userHive / sizeof userHive[0];
  if (ok) wcscpy(userHive, keyName.text);
  RegCloseKey(key);
  return ok;
}

// True when the parent reached is the listed key's parent below root: as listed, or, in
// the 32-bit view, with the "\Wow6432Node" the system's redirection puts after Software.
bool ParentAsListed(const wchar_t* root, const wchar_t* parent, bool view32) {
  wchar_t expected[kWidePath + 128];
  wcscpy(expected, root);
  wcscat(expected, L"\\");
  wcscat(expected, parent);
  if (SamePath(keyName.text, expected)) return true;
  const size_t software = wcslen(root) + 9;  // root and "\Software"
  if (!view32 || wcslen(expected) < software) return false;
  wchar_t redirected[kWidePath + 160];
  memcpy(redirected, expected, software * sizeof(wchar_t));
  wcscpy(redirected + software, L"\\Wow6432Node");
  wcscat(redirected, expected + software);
  return SamePath(keyName.text, redirected);
}

// The listed key's parent opened as the system's links lead and its path checked; then
// the key opened from it as the link when it is one, and deleted through that handle.
void RemoveKey(const bench::RegistryKey& key, REGSAM view) {
  wchar_t subkey[kWidePath];
  if (!MultiByteToWideChar(CP_ACP, 0, key.subkey.c_str(), -1, subkey, kWidePath)) return;
  if (!key.machine && !UserHive()) return;
  wchar_t* last = wcsrchr(subkey, L'\\');
  if (!last) return;  // every listed key lies below bench::kKeyBase
  *last = L'\0';
  HKEY root = key.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  REGSAM keyView = key.machine ? view : 0;
  HKEY parent;
  if (RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE | keyView, &parent) != ERROR_SUCCESS) return;
  if (PathOf(parent) && ParentAsListed(key.machine ? L"\\REGISTRY\\MACHINE" : userHive, subkey,
                                       keyView == KEY_WOW64_32KEY)) {
    HKEY opened;
    if (RegOpenKeyExW(parent, last + 1, REG_OPTION_OPEN_LINK, DELETE | KEY_QUERY_VALUE | keyView,
                      &opened) == ERROR_SUCCESS) {
      NtDeleteKey(opened);
      RegCloseKey(opened);
    }
  }
  RegCloseKey(parent);
}

}  // namespace

void RemoveChecked(const bench::Layout& layout, const std::string& programs, REGSAM view) {
  for (const std::string& file : layout.files) RemoveFile(file);
  for (const std::string& dir : layout.directories) RemoveEntry(dir, FILE_LIST_DIRECTORY, false);
  for (const bench::StartMenuEntry& entry : layout.entries)
    if (!entry.file.empty())
      RemoveEntry(programs + "\\" + entry.folder + "\\" + entry.file, 0, true);
  for (const bench::StartMenuEntry& entry : layout.entries)
    if (entry.file.empty()) RemoveEntry(programs + "\\" + entry.folder, 0, false);
  for (const bench::RegistryKey& key : layout.keys) RemoveKey(key, view);
}
