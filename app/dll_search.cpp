#include "app/dll_search.h"

#include <windows.h>

#include <cstring>

void RestrictDllSearch() {
  // SetDefaultDllDirectories is missing from an unpatched Windows 7: look it up. Without
  // it, an empty DLL directory at least drops the current directory from the search.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  FARPROC proc = kernel ? GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr;
  SetDefaultDllDirectoriesFn setDefault = nullptr;
  static_assert(sizeof setDefault == sizeof proc, "function pointers of one size");
  memcpy(&setDefault, &proc, sizeof proc);
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  SetDllDirectoryA("");
}
