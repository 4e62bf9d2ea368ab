#include "app/dll_search.h"

#include <windows.h>

#include "base/system_lookup.h"

void RestrictDllSearch() {
  // SetDefaultDllDirectories is missing from an unpatched Windows 7: look it up. Without
  // it, an empty DLL directory at least drops the current directory from the search.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  auto setDefault =
      LookUpSystemFunction<SetDefaultDllDirectoriesFn>("kernel32.dll", "SetDefaultDllDirectories");
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  SetDllDirectoryA("");
}
