#include "removal/dialog/dialog_dpi.h"

#include "base/system_lookup.h"

/* What only Windows shows (Wine 10 has one DPI for all monitors and never sends
 * WM_DPICHANGED; the tests send it):
 * On Windows 10 1703 and later the dialog manager rescales a Per-Monitor-V2 dialog made
 * from a template by itself on WM_DPICHANGED: it answers WM_GETDPISCALEDSIZE, resizes the
 * dialog, moves every control and gives each a new font. Left on, it would scale the
 * controls a second time after RescaleDialog, or RescaleDialog after it, so the dialog
 * turns it off (DDC_DISABLE_ALL) and does the one rescaling that also runs on Windows 8.1
 * and 10 before 1703 (per-monitor aware v1, where the dialog manager rescales nothing).
 * The system still scales the caption and frame, and, without WM_GETDPISCALEDSIZE
 * answered, suggests the window's rectangle scaled by the ratio of the DPIs. */

namespace {

constexpr int kDialogScalingOff = 0x0001;  // DDC_DISABLE_ALL

using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, int, int);

}  // namespace

void KeepOwnDpiScaling(HWND dialog) {
  SetDialogDpiChangeBehaviorFn set = LookUpSystemFunction<SetDialogDpiChangeBehaviorFn>(
      "user32.dll", "SetDialogDpiChangeBehavior");
  // Should it fail, the dialog manager's rescaling stays: the dialog is still sized for
  // its DPI, only laid out twice.
  if (set) set(dialog, kDialogScalingOff, kDialogScalingOff);
}

void RescaleDialog(HWND dialog, int made, int from, int to, const RECT& suggested,
                   ScopedGdiObject* font) {
  if (from <= 0 || to <= 0) return;
  HGDIOBJ own = reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  HGDIOBJ scaled = own;
  if (to != made) {
    scaled = nullptr;
    LOGFONTW shape;
    if (own && GetObjectW(own, sizeof shape, &shape) == sizeof shape) {
      shape.lfHeight = MulDiv(shape.lfHeight, to, made);
      scaled = CreateFontIndirectW(&shape);
    }
  }
  SetWindowPos(dialog, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND control = GetWindow(dialog, GW_CHILD); control;
       control = GetWindow(control, GW_HWNDNEXT)) {
    RECT r;
    if (!GetWindowRect(control, &r)) continue;
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    // The edges, not the sizes, are scaled, so controls that meet still meet.
    LONG left = MulDiv(r.left, to, from), top = MulDiv(r.top, to, from);
    SetWindowPos(control, nullptr, left, top, MulDiv(r.right, to, from) - left,
                 MulDiv(r.bottom, to, from) - top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (scaled) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(scaled), TRUE);
  }
  // The controls no longer use the font made for the DPI before.
  if (scaled) font->Reset(scaled == own ? nullptr : scaled);
}
