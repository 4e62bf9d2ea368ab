#include "removal/wide_text.h"

#include <cstdlib>
#include <cstring>

#include "res/messages.h"

bool ToWide(UINT codePage, const char* text, wchar_t* out, size_t room) {
  if (MultiByteToWideChar(codePage, 0, text, -1, out, static_cast<int>(room)) > 0) return true;
  if (room) out[0] = L'\0';
  return false;
}

bool ToUtf8(const wchar_t* text, int length, char* out, size_t room) {
  if (room == 0) return false;
  int n = WideCharToMultiByte(CP_UTF8, 0, text, length, out, static_cast<int>(room) - 1, nullptr,
                              nullptr);
  if (n <= 0 && length != 0) {
    out[0] = '\0';
    return false;
  }
  if (length >= 0) out[n] = '\0';  // a terminated text brought its own
  return true;
}

bool FullPathInUtf8(const char* path, char* out) {
  wchar_t wide[MAX_PATH], full[MAX_PATH];
  DWORD n = ToWide(CP_UTF8, path, wide, MAX_PATH) ? GetFullPathNameW(wide, MAX_PATH, full, nullptr) : 0;
  if (n > 0 && n < MAX_PATH && ToUtf8(full, -1, out, kUtf8PathBytes)) return true;
  out[0] = '\0';
  return false;
}

void ShowMessageBox(HWND owner, const char* utf8, UINT style) {
  size_t n = strlen(utf8) + 1;  // UTF-8 takes at least a byte for each wide character
  wchar_t caption[sizeof msg::kCaption];
  ToWide(CP_UTF8, msg::kCaption, caption, sizeof msg::kCaption);
  wchar_t* wide = static_cast<wchar_t*>(malloc(n * sizeof(wchar_t)));
  if (wide) ToWide(CP_UTF8, utf8, wide, n);
  // Without memory for the wide text, the box tells that in the words the run has.
  if (wide) MessageBoxW(owner, wide, caption, style);
  else MessageBoxA(owner, msg::kNoMemory, msg::kCaption, style);
  free(wide);
}
