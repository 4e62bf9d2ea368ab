#pragma once
// The one way the program shows a message box: UTF-8 text, converted to the wide form,
// under the program's caption. Used by the launcher and the removal's front ends.

#include <windows.h>

// A message box of UTF-8 text with the program's caption, both in the shown language
// (shared/shown_texts.h) when text is one of the boxes' texts of res/messages.h, read
// right to left when the language is. Without memory for the wide text, the box says that
// instead. The button chosen.
int ShowMessageBox(HWND owner, const char* utf8, UINT style);
