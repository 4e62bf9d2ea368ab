#pragma once
// Small helpers over the system's own functions, shared by every layer on Windows:
// the ANSI code page's lead-byte test, and a function of a system DLL already loaded
// that older Windows versions may lack, looked up at run time.

#include <windows.h>

#include <cstring>

// True when the byte opens a double-byte character in the ANSI code page.
inline bool IsAnsiLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }

// The function name of the loaded module dll as type Fn, or null when it has none.
template <typename Fn>
Fn LookUpSystemFunction(const char* dll, const char* name) {
  HMODULE module = GetModuleHandleA(dll);
  FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
  Fn found = nullptr;
  static_assert(sizeof found == sizeof proc, "function pointers of one size");
  memcpy(&found, &proc, sizeof proc);
  return found;
}
