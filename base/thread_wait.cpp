#include "base/thread_wait.h"

bool WaitForThreadAnswering(HANDLE thread) {
  for (;;) {
    // Hands every message sent to this thread so far to its window procedure;
    // posted messages and input stay queued for the modal loop.
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    DWORD woke =
        MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke != WAIT_OBJECT_0 + 1) return false;
  }
}
