#include <gtest/gtest.h>

#include <initializer_list>

#include "removal/core/run_outcome.h"
#include "removal/shared/exit_codes.h"

namespace {

RunTotals Of(std::initializer_list<ItemOutcome> outcomes) {
  RunTotals totals;
  for (ItemOutcome o : outcomes) ++totals.count[static_cast<int>(o)];
  return totals;
}

// One rule gives the completion text's class and the exit code, so the two never disagree:
// a directory kept on purpose is a success (0), a refused Start-menu entry is not (1),
// and what was left outweighs what goes at restart, which outweighs what went.
TEST(RunOutcome, OneRuleGivesTheCompletionAndTheExitCode) {
  using O = ItemOutcome;
  struct Case {
    std::initializer_list<ItemOutcome> outcomes;
    bool damaged;
    Completion completion;
    int code;
  };
  const Case cases[] = {
      {{}, false, Completion::Removed, kExitRemoved},
      {{O::Removed, O::AlreadyGone}, false, Completion::Removed, kExitRemoved},
      {{O::Removed, O::KeptNotEmpty}, false, Completion::Removed, kExitRemoved},
      {{O::AtRestart, O::KeptNotEmpty}, false, Completion::AtRestart, kExitRestart},
      {{O::Failed}, false, Completion::SomeLeft, kExitSomeLeft},
      {{O::ThroughLink}, false, Completion::SomeLeft, kExitSomeLeft},
      {{O::ReadOnlyLinked}, false, Completion::SomeLeft, kExitSomeLeft},
      {{O::AtRestart, O::Failed}, false, Completion::SomeLeft, kExitSomeLeft},
      {{O::Removed}, true, Completion::SomeLeft, kExitSomeLeft},
      {{O::AtRestart}, true, Completion::SomeLeft, kExitSomeLeft},
  };
  for (const Case& c : cases) {
    Completion completion = CompletionOf(Of(c.outcomes), c.damaged);
    EXPECT_EQ(completion, c.completion) << c.outcomes.size() << " outcomes, damaged " << c.damaged;
    EXPECT_EQ(ExitCodeFor(completion), c.code)
        << c.outcomes.size() << " outcomes, damaged " << c.damaged;
  }
}

}  // namespace
