/*
 * Finds the DPI a window is shown at: the window's own when the system offers that call, else the
 * screen's, else 96.
 */
#include "removal/dialog/window_dpi.h"

#include "base/system_lookup.h"

int WindowDpi(HWND window) {
  using DpiForWindow = UINT(WINAPI*)(HWND);
  auto dpiFor = LookUpSystemFunction<DpiForWindow>("user32.dll", "GetDpiForWindow");
  int dpi = dpiFor ? static_cast<int>(dpiFor(window)) : 0;
  if (dpi <= 0) {
    HDC screen = GetDC(nullptr);
    if (screen) {
      dpi = GetDeviceCaps(screen, LOGPIXELSX);
      ReleaseDC(nullptr, screen);
    }
  }
  return dpi > 0 ? dpi : 96;
}
