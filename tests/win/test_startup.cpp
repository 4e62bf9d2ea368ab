// The program's own start-up: the stack guard it sets is fresh in every process, and a
// function whose guard was overrun ends the process at once with
// STATUS_STACK_BUFFER_OVERRUN (the guard probe runs the program's guard code).

#include <gtest/gtest.h>

#include <set>

#include "testkit.h"

namespace {

DWORD RunProbe(const char* argument) {
  std::string probe = testkit::StageDir() + "guard_probe.exe";
  testkit::Child child;
  if (!child.Start(probe, "guard_probe " + std::string(argument))) return STILL_ACTIVE;
  return child.Wait();
}

TEST(Startup, TheStackGuardIsFreshInEveryProcess) {
  std::set<DWORD> seen;
  for (int i = 0; i < 3; ++i) {
    DWORD guard = RunProbe("");
    ASSERT_NE(guard, STILL_ACTIVE);
    EXPECT_NE(guard, 0u);
    EXPECT_NE(guard, 0xff0a0000u) << "the fixed value kept for a generator that gives nothing";
    seen.insert(guard);
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST(Startup, AnOverrunGuardEndsTheProcessAsAStackBufferOverrun) {
  EXPECT_EQ(RunProbe("overrun"), static_cast<DWORD>(STATUS_STACK_BUFFER_OVERRUN));
}

}  // namespace
