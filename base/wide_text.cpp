/*
 * Converts between 8-bit text and the wide form with the system's converters; every failure leaves
 * out as an empty string, so callers never read a partial conversion.
 */
#include "base/wide_text.h"

bool ToWide(UINT codePage, const char* text, wchar_t* out, size_t room) {
  if (MultiByteToWideChar(codePage, 0, text, -1, out, static_cast<int>(room)) > 0) return true;
  if (room) out[0] = L'\0';
  return false;
}

bool ToUtf8(const wchar_t* text, int length, char* out, size_t room) {
  if (room == 0) return false;
  // With a given length, room - 1 keeps a byte free for the terminator written below.
  int n = WideCharToMultiByte(CP_UTF8, 0, text, length, out, static_cast<int>(room) - 1, nullptr,
                              nullptr);
  // Zero characters convert to n = 0 yet succeed, with out[0] set below.
  if (n <= 0 && length != 0) {
    out[0] = '\0';
    return false;
  }
  if (length >= 0) out[n] = '\0';  // a terminated text brought its own
  return true;
}

bool FullPathInUtf8(const char* path, char* out) {
  wchar_t wide[MAX_PATH], full[MAX_PATH];
  DWORD n =
      ToWide(CP_UTF8, path, wide, MAX_PATH) ? GetFullPathNameW(wide, MAX_PATH, full, nullptr) : 0;
  if (n > 0 && n < MAX_PATH && ToUtf8(full, -1, out, kUtf8PathBytes)) return true;
  out[0] = '\0';
  return false;
}
