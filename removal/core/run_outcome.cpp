#include "removal/core/run_outcome.h"

namespace {

// By ItemOutcome. A directory kept because it still holds what nobody listed was kept on
// purpose: the run is a success, and the list still names it, so the user may look.
constexpr OutcomeRule kRules[kOutcomeCount] = {
    {Completion::Removed, FailureListing::None},             // Removed
    {Completion::Removed, FailureListing::None},             // AlreadyGone
    {Completion::Removed, FailureListing::TypesWithText},    // KeptNotEmpty
    {Completion::SomeLeft, FailureListing::TypesWithText},   // Failed
    {Completion::AtRestart, FailureListing::TypesWithText},  // AtRestart
    {Completion::SomeLeft, FailureListing::Every},           // ThroughLink, Start-menu entries too
    {Completion::SomeLeft, FailureListing::Every},           // ReadOnlyLinked
};

}  // namespace

const OutcomeRule& RuleFor(ItemOutcome outcome) { return kRules[static_cast<int>(outcome)]; }

Completion CompletionOf(const RunTotals& totals, bool damaged) {
  Completion worst = damaged ? Completion::SomeLeft : Completion::Removed;
  for (int i = 0; i < kOutcomeCount; ++i)
    if (totals.count[i] && kRules[i].completion > worst) worst = kRules[i].completion;
  return worst;
}

int ExitCodeFor(Completion completion) {
  return completion == Completion::SomeLeft    ? kExitSomeLeft
         : completion == Completion::AtRestart ? kExitRestart
                                               : kExitRemoved;
}
