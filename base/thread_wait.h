#pragma once
// WaitForThreadAnswering: waits for a thread to end while the calling thread keeps
// answering the messages other threads send to its windows. A window's thread that
// waits for a worker which still makes window calls (SetDlgItemTextW, EnableWindow and
// the like are sent to the window's thread) would otherwise wait forever.

#include <windows.h>

// True once the thread has ended; false when the wait itself fails (a bad handle).
bool WaitForThreadAnswering(HANDLE thread);
