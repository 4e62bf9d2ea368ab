#include "removal/shared/message_box.h"

#include <cstdlib>
#include <cstring>

#include "base/wide_text.h"
#include "removal/shared/shown_texts.h"
#include "res/messages.h"

namespace {

// The boxes' texts by their ids, 1 on (res/text_ids.h): a box given one of them shows the
// chosen language's.
const char* const kBoxTexts[] = {msg::kCaption,       msg::kNotice,       msg::kConfirm,
                                 msg::kPrepareFailed, msg::kOpenFailed,   msg::kNoMemory,
                                 msg::kReadFailed,    msg::kWorkerFailed, msg::kAlreadyRunning};

}  // namespace

int ShowMessageBox(HWND owner, const char* utf8, UINT style) {
  for (int i = 0; i < static_cast<int>(sizeof kBoxTexts / sizeof kBoxTexts[0]); ++i)
    if (utf8 == kBoxTexts[i]) utf8 = ShownText(i + 1, utf8);
  if (g_shownTexts.rightToLeft) style |= MB_RTLREADING | MB_RIGHT;
  size_t n = strlen(utf8) + 1;  // UTF-8 takes at least a byte for each wide character
  // A caption has room for 40 UTF-16 units in any language.
  wchar_t caption[41];
  ToWide(CP_UTF8, ShownText(1, msg::kCaption), caption, 41);
  wchar_t* wide = static_cast<wchar_t*>(malloc(n * sizeof(wchar_t)));
  if (wide) ToWide(CP_UTF8, utf8, wide, n);
  // Without memory for the wide text, the box tells that in the words the run has.
  int answer = wide ? MessageBoxW(owner, wide, caption, style)
                    : MessageBoxA(owner, msg::kNoMemory, msg::kCaption, style);
  free(wide);
  return answer;
}
