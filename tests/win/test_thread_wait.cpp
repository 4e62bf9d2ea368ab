// Waiting for a thread that sends messages to the waiting thread's windows: the wait
// answers them instead of blocking both threads, and leaves posted messages queued.

#include <gtest/gtest.h>

#include "base/thread_wait.h"

namespace {

constexpr UINT kPing = WM_APP + 7;
constexpr UINT kPosted = WM_APP + 8;

LRESULT CALLBACK PingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kPing) return 42;
  return DefWindowProcA(window, message, wparam, lparam);
}

struct Sender {
  HWND window;
  DWORD delayMs;       // how long the thread waits before it sends
  LRESULT reply = 0;   // what the window answered, 0 when the send timed out
  LRESULT second = 0;  // a second send, so the wait must answer more than one
};

DWORD WINAPI SendTwice(LPVOID parameter) {
  Sender* s = static_cast<Sender*>(parameter);
  Sleep(s->delayMs);
  DWORD_PTR result = 0;
  if (SendMessageTimeoutA(s->window, kPing, 0, 0, SMTO_NORMAL, 5000, &result)) s->reply = result;
  result = 0;
  if (SendMessageTimeoutA(s->window, kPing, 0, 0, SMTO_NORMAL, 5000, &result)) s->second = result;
  return 0;
}

HWND MakeWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "RzPing";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "RzPing", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

TEST(ThreadWait, AnswersWhatTheThreadSendsBeforeAndDuringTheWait) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  // 0 ms: the send is usually pending before the wait starts; 300 ms: it arrives while
  // the wait sleeps.
  for (DWORD delay : {0u, 300u}) {
    ASSERT_TRUE(PostMessageA(window, kPosted, delay, 0));
    Sender s = {window, delay};
    HANDLE thread = CreateThread(nullptr, 0, SendTwice, &s, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    DWORD start = GetTickCount();
    EXPECT_TRUE(WaitForThreadAnswering(thread));
    EXPECT_EQ(s.reply, 42) << delay;
    EXPECT_EQ(s.second, 42) << delay;
    EXPECT_LT(GetTickCount() - start, 4000u) << delay;
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    CloseHandle(thread);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, window, kPosted, kPosted, PM_REMOVE)) << "posted stays";
    EXPECT_EQ(msg.wParam, delay);
  }
  DestroyWindow(window);
}

TEST(ThreadWait, ABadHandleIsAFailedWait) { EXPECT_FALSE(WaitForThreadAnswering(nullptr)); }

}  // namespace
