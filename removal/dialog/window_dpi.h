#pragma once
// The DPI a window is shown at: the window's own where the system tells it (Windows 10
// 1607 and later), else the screen's.

#include <windows.h>

// The dots per inch of the window's display; 96 when the system says nothing usable.
int WindowDpi(HWND window);
