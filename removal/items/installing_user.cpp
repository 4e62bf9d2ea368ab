#include "removal/items/installing_user.h"

#include <winternl.h>

#include <cstring>

#include "base/system_places.h"

extern "C" NTSTATUS NTAPI RtlAdjustPrivilege(ULONG privilege, BOOLEAN enable, BOOLEAN thread,
                                             BOOLEAN* wasEnabled);

namespace {

constexpr wchar_t kUserRoot[] = L"\\REGISTRY\\USER\\";
constexpr size_t kUserRootLength = sizeof kUserRoot / sizeof kUserRoot[0] - 1;
constexpr wchar_t kProfiles[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
constexpr size_t kProfilesLength = sizeof kProfiles / sizeof kProfiles[0] - 1;
constexpr ULONG kBackupPrivilege = 17, kRestorePrivilege = 18;  // SE_BACKUP/RESTORE_PRIVILEGE
// Each hive's file below the profile directory.
const wchar_t* const kHiveFiles[2] = {L"\\NTUSER.DAT",
                                      L"\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat"};

// The profile directory the system keeps for the account, REG_EXPAND_SZ expanded, in its
// full form, into out (MAX_PATH characters): RRF_RT_REG_SZ takes REG_EXPAND_SZ too, and
// expands it. 0 or the system's error. The ProfileList key
// is one key for both registry views (WoW64 does not redirect it); it is read through the
// 64-bit view all the same, so the PE32 sees the key the system writes.
DWORD ReadProfile(const wchar_t* sid, wchar_t* out) {
  wchar_t subkey[kProfilesLength + 192];
  memcpy(subkey, kProfiles, kProfilesLength * sizeof(wchar_t));
  lstrcpyW(subkey + kProfilesLength, sid);
  HKEY key;
  LONG result =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key);
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  wchar_t expanded[MAX_PATH];
  DWORD size = sizeof expanded;
  result = RegGetValueW(key, nullptr, L"ProfileImagePath", RRF_RT_REG_SZ, nullptr, expanded, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  DWORD n = GetFullPathNameW(expanded, MAX_PATH, out, nullptr);
  if (n == 0 || n >= MAX_PATH) return n ? ERROR_FILENAME_EXCED_RANGE : GetLastError();
  return 0;
}

}  // namespace

wchar_t* InstallingUser::Name(int hive) {
  lstrcpyW(path_ + length_, hive ? L"_Classes" : L"");
  return path_ + kUserRootLength;
}

void InstallingUser::Open(const char* sid) {
  other_ = sid && !RunnerIs(sid);
  if (!other_) return;
  memcpy(path_, kUserRoot, kUserRootLength * sizeof(wchar_t));
  length_ = kUserRootLength;
  while (*sid && length_ < 16 + 192 - 1) path_[length_++] = static_cast<wchar_t>(*sid++);
  path_[length_] = L'\0';
  DWORD profileError = ReadProfile(Name(0), profile_);
  if (profileError) profile_[0] = L'\0';
  for (int hive = 0; hive < 2; ++hive) {
    wchar_t* name = Name(hive);
    LONG result = RegOpenKeyExW(HKEY_USERS, name, 0, KEY_READ, &keys_[hive]);
    if (result == ERROR_FILE_NOT_FOUND) {
      // Not loaded (the account is signed out): its file loaded for the run, with the
      // privileges the system asks for; a store of classes only where the account has one.
      wchar_t file[MAX_PATH + 64];
      lstrcpyW(file, profile_);
      lstrcatW(file, kHiveFiles[hive]);
      result = profileError;
      if (!profileError) {
        BOOLEAN was;
        NTSTATUS status = RtlAdjustPrivilege(kRestorePrivilege, TRUE, FALSE, &was);
        if (status >= 0) status = RtlAdjustPrivilege(kBackupPrivilege, TRUE, FALSE, &was);
        result = status < 0 ? static_cast<LONG>(RtlNtStatusToDosError(status))
                            : RegLoadKeyW(HKEY_USERS, name, file);
        loaded_[hive] = result == ERROR_SUCCESS;
        if (loaded_[hive]) result = RegOpenKeyExW(HKEY_USERS, name, 0, KEY_READ, &keys_[hive]);
        // No file of classes: the account has no store of its own.
        if (hive == 1 && (result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND))
          result = 0;
      }
    }
    if (result != ERROR_SUCCESS) keys_[hive] = nullptr;
    errors_[hive] = static_cast<DWORD>(result);
    // Without the account's hive its merged view of classes cannot be told either.
    if (result && hive == 0) errors_[1] = errors_[0];
    if (result && hive == 0) break;
  }
  Name(0);
}

bool InstallingUser::Close() {
  LONG failed = ERROR_SUCCESS;
  for (int hive = 0; hive < 2; ++hive) {
    if (keys_[hive]) RegCloseKey(keys_[hive]);
    keys_[hive] = nullptr;
  }
  for (int hive = 1; hive >= 0; --hive) {
    if (!loaded_[hive]) continue;
    loaded_[hive] = false;
    LONG result = RegUnLoadKeyW(HKEY_USERS, Name(hive));
    if (result != ERROR_SUCCESS) failed = result;
  }
  Name(0);
  SetLastError(static_cast<DWORD>(failed));
  return failed == ERROR_SUCCESS;
}
