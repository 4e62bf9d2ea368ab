#include "removal/shared/message_box.h"

#include <cstdlib>
#include <cstring>

#include "base/wide_text.h"
#include "res/messages.h"

void ShowMessageBox(HWND owner, const char* utf8, UINT style) {
  size_t n = strlen(utf8) + 1;  // UTF-8 takes at least a byte for each wide character
  wchar_t caption[sizeof msg::kCaption];
  ToWide(CP_UTF8, msg::kCaption, caption, sizeof msg::kCaption);
  wchar_t* wide = static_cast<wchar_t*>(malloc(n * sizeof(wchar_t)));
  if (wide) ToWide(CP_UTF8, utf8, wide, n);
  // Without memory for the wide text, the box tells that in the words the run has.
  if (wide)
    MessageBoxW(owner, wide, caption, style);
  else
    MessageBoxA(owner, msg::kNoMemory, msg::kCaption, style);
  free(wide);
}
