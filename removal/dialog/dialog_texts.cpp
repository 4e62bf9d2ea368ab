#include "removal/dialog/dialog_texts.h"

#include "base/wide_text.h"
#include "removal/shared/shown_texts.h"
#include "res/resource.h"
#include "res/text_ids.h"

namespace {

// A window's text from the chosen language's text of id, when it has one.
void SetShown(HWND control, int id) {
  wchar_t wide[64];  // a caption, label or button's room, 60 units at most
  const char* text = g_shownTexts.text[id];
  // Through the wide window procedure: the dialog is an 8-bit window, whose own would take
  // the caption through the ANSI code page.
  if (text && ToWide(CP_UTF8, text, wide, 64))
    DefWindowProcW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide));
}

}  // namespace

void ShowDialogTexts(HWND dialog, int dpi, ScopedGdiObject* font) {
  SetShown(dialog, txt::kDialogCaption);
  SetShown(GetDlgItem(dialog, IDOK), txt::kOk);
  // The labels follow the picture and its frame, which follow the headline, in the
  // template.
  HWND label = GetWindow(GetDlgItem(dialog, IDC_HEADLINE), GW_HWNDNEXT);
  label = GetWindow(GetWindow(label, GW_HWNDNEXT), GW_HWNDNEXT);
  for (int id = txt::kLabelFiles; id <= txt::kLabelRegistry; ++id) {
    // A translation longer than its label ends in an ellipsis within it.
    if (g_shownTexts.text[id])
      SetWindowLongW(label, GWL_STYLE, GetWindowLongW(label, GWL_STYLE) | SS_ENDELLIPSIS);
    SetShown(label, id);
    label = GetWindow(label, GW_HWNDNEXT);
  }
  if (!g_shownTexts.fontFace && !g_shownTexts.fontSize) return;
  HGDIOBJ own = reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTW shape;
  if (!own || GetObjectW(own, sizeof shape, &shape) != sizeof shape) return;
  if (g_shownTexts.fontSize) shape.lfHeight = -MulDiv(g_shownTexts.fontSize, dpi, 72);
  if (g_shownTexts.fontFace &&
      !ToWide(CP_UTF8, g_shownTexts.fontFace, shape.lfFaceName, LF_FACESIZE))
    return;
  font->Reset(CreateFontIndirectW(&shape));
  if (!font->Get()) return;
  // The dialog's own font from now on, so that a change of DPI rescales this one.
  SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font->Get()), FALSE);
  for (HWND control = GetWindow(dialog, GW_CHILD); control;
       control = GetWindow(control, GW_HWNDNEXT))
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font->Get()), FALSE);
}
