// The program's own start-up: the stack guard it sets is fresh in every process, a
// generator that gives nothing ends the process before anything runs with a guard anyone
// knows, and a function whose guard was overrun ends the process at once with
// STATUS_STACK_BUFFER_OVERRUN, as a fast fail that no handler of the process sees (the
// guard probes run the program's guard code).

#include <gtest/gtest.h>

#include <set>

#include "removal/shared/exit_codes.h"
#include "testkit.h"

namespace {

DWORD RunProbe(const char* argument, const char* probe = "guard_probe.exe") {
  testkit::Child child;
  if (!child.Start(testkit::StageDir() + probe, "guard_probe " + std::string(argument)))
    return STILL_ACTIVE;
  return child.Wait();
}

TEST(Startup, TheStackGuardIsFreshInEveryProcess) {
  std::set<DWORD> seen;
  for (int i = 0; i < 3; ++i) {
    DWORD guard = RunProbe("");
    ASSERT_NE(guard, STILL_ACTIVE);
    EXPECT_NE(guard, 0u);
    EXPECT_NE(guard, 0xff0a0000u) << "the fixed value the guard starts with";
    seen.insert(guard);
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST(Startup, AGeneratorThatGivesNothingEndsTheProcess) {
  EXPECT_EQ(RunProbe("", "guard_probe_no_random.exe"), static_cast<DWORD>(kExitFatal));
}

// Run under this test as its debugger, the probe's end shows how it ended: a fast fail
// reaches the debugger as STATUS_STACK_BUFFER_OVERRUN with the fast fail's code as its
// first parameter, where TerminateProcess would raise no exception at all.
TEST(Startup, AnOverrunGuardEndsTheProcessAsAFastFail) {
  EXPECT_EQ(RunProbe("overrun"), static_cast<DWORD>(STATUS_STACK_BUFFER_OVERRUN));

  std::string line = "guard_probe overrun";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessA((testkit::StageDir() + "guard_probe.exe").c_str(), &line[0], nullptr,
                             nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  std::vector<ULONG_PTR> overruns;  // the first parameter of each overrun exception
  DWORD exitCode = STILL_ACTIVE;
  for (DEBUG_EVENT event; exitCode == STILL_ACTIVE;) {
    ASSERT_TRUE(WaitForDebugEvent(&event, 20000));
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
        if (record.ExceptionCode != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
        if (record.ExceptionCode == STATUS_STACK_BUFFER_OVERRUN)
          overruns.push_back(record.NumberParameters > 0 ? record.ExceptionInformation[0]
                                                         : ~ULONG_PTR{0});
        break;
      }
      case CREATE_PROCESS_DEBUG_EVENT: CloseHandle(event.u.CreateProcessInfo.hFile); break;
      case LOAD_DLL_DEBUG_EVENT: CloseHandle(event.u.LoadDll.hFile); break;
      case EXIT_PROCESS_DEBUG_EVENT: exitCode = event.u.ExitProcess.dwExitCode; break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  CloseHandle(pi.hProcess);
  EXPECT_EQ(exitCode, static_cast<DWORD>(STATUS_STACK_BUFFER_OVERRUN));
  ASSERT_FALSE(overruns.empty()) << "ended without an exception";
  for (ULONG_PTR code : overruns)
    EXPECT_EQ(code, static_cast<ULONG_PTR>(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE));
}

}  // namespace
