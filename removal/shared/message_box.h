#pragma once
// The one way the program shows a message box: UTF-8 text, converted to the wide form,
// under the program's caption. Used by the launcher and the removal's front ends.

#include <windows.h>

// A message box of UTF-8 text with the program's caption. Without memory for the wide
// text, the box says that instead.
void ShowMessageBox(HWND owner, const char* utf8, UINT style);
