#include "removal/passes/programs_folder.h"

#include <shlobj.h>

#include <cstring>

#include "base/scoped_handle.h"

namespace {

using GetUserProfileDirectoryFn = BOOL(WINAPI*)(HANDLE, LPWSTR, LPDWORD);

// Where Windows Vista and later keep a profile's Programs folder.
constexpr wchar_t kBelowProfile[] = L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
constexpr DWORD kBelowProfileLength = sizeof kBelowProfile / sizeof kBelowProfile[0] - 1;

// path made full, without separators at its end (a drive's root keeps its own), into out
// (MAX_PATH characters); false when it does not fit.
bool FullForm(const wchar_t* path, wchar_t* out) {
  DWORD n = GetFullPathNameW(path, MAX_PATH, out, nullptr);
  if (n == 0 || n >= MAX_PATH) return false;
  while (n > 3 && out[n - 1] == L'\\') out[--n] = L'\0';
  return true;
}

// The token's profile directory as the system gives it into out (MAX_PATH characters),
// through userenv.dll, which the program does not import: loaded by its full path in the
// system directory, its own imports looked for there first.
bool GivenProfileDirectory(wchar_t* out) {
  static const wchar_t kDll[] = L"\\userenv.dll";
  wchar_t dll[MAX_PATH];
  UINT n = GetSystemDirectoryW(dll, MAX_PATH);
  if (n == 0 || n + sizeof kDll / sizeof kDll[0] > MAX_PATH) return false;
  memcpy(dll + n, kDll, sizeof kDll);
  HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return false;
  FARPROC proc = GetProcAddress(module, "GetUserProfileDirectoryW");
  GetUserProfileDirectoryFn profile = nullptr;
  static_assert(sizeof profile == sizeof proc, "function pointers of one size");
  memcpy(&profile, &proc, sizeof proc);
  HANDLE opened = nullptr;
  bool ok = profile && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened);
  if (ok) {
    ScopedHandle token(opened);
    DWORD size = MAX_PATH;
    ok = profile(token.Get(), out, &size) && out[0] != L'\0';
  }
  FreeLibrary(module);
  return ok;
}

}  // namespace

bool ProfileDirectory(wchar_t* out) {
  wchar_t given[MAX_PATH];
  return GivenProfileDirectory(given) && FullForm(given, out);
}

ProgramsPlace FindProgramsFolder(wchar_t* out, const wchar_t* profile) {
  out[0] = L'\0';
  wchar_t built[MAX_PATH], shell[MAX_PATH], shellFull[MAX_PATH];
  bool other = profile != nullptr;
  if (other ? !profile[0] || !FullForm(profile, built) : !ProfileDirectory(built))
    return ProgramsPlace::Unknown;
  size_t n = wcslen(built);
  if (n > 0 && built[n - 1] == L'\\') --n;  // a profile at a drive's root
  if (n + kBelowProfileLength >= MAX_PATH) return ProgramsPlace::Unknown;
  memcpy(built + n, kBelowProfile, (kBelowProfileLength + 1) * sizeof(wchar_t));
  if (!FullForm(built, out)) {
    out[0] = L'\0';
    return ProgramsPlace::Unknown;
  }
  if (other) return ProgramsPlace::Profile;
  // The shell's own answer, as a path alone: the folder the installer put its entries in
  // and Explorer shows, from every value the shell honours (User Shell Folders, Shell
  // Folders, the user's environment in its expansion, policies).
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, shell)) ||
      !FullForm(shell, shellFull)) {
    out[0] = L'\0';
    return ProgramsPlace::Unknown;
  }
  return CompareStringOrdinal(shellFull, -1, out, -1, TRUE) == CSTR_EQUAL
             ? ProgramsPlace::Profile
             : ProgramsPlace::Elsewhere;
}

bool LiesBelow(const wchar_t* path, const wchar_t* folder) {
  int n = lstrlenW(folder);
  int m = lstrlenW(path);
  if (n == 0 || m <= n + 1 || path[n] != L'\\') return false;
  if (CompareStringOrdinal(path, n, folder, n, TRUE) != CSTR_EQUAL) return false;
  // One part at least: something besides separators after the folder's own.
  for (int i = n + 1; i < m; ++i)
    if (path[i] != L'\\') return true;
  return false;
}
