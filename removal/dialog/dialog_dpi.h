#pragma once
// The removal dialog at its monitor's DPI: its rescaling to another DPI when it moves to a
// monitor of another scale (WM_DPICHANGED): the window to the rectangle the system
// suggests, every control's place, size and font.

#include <windows.h>

#include "base/scoped_handle.h"

// Turns off the dialog manager's own rescaling of a Per-Monitor-V2 dialog (Windows 10
// 1703 and later), so that RescaleDialog alone answers WM_DPICHANGED; nothing where
// Windows has no such rescaling.
void KeepOwnDpiScaling(HWND dialog);

// Rescales dialog from DPI `from` to `to`: the window takes `suggested` (screen
// coordinates), each control's edges are scaled by to / from, and each control gets the
// dialog's font (made at DPI `made`) at `to`: the dialog's own font again at `made`, else
// one kept in *font, which deletes the one it held once the controls have the new one. A
// font that cannot be made leaves the controls theirs.
void RescaleDialog(HWND dialog, int made, int from, int to, const RECT& suggested,
                   ScopedGdiObject* font);
