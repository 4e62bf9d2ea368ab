#pragma once
// The exit code a finished removal run ends with, from the tally of its outcomes.

#include "removal/passes/pass_runner.h"
#include "removal/shared/exit_codes.h"

// A directory kept because it still holds what nobody listed is kept on purpose, so it
// does not count as a failure by itself; a damaged file, an item reached through a link,
// a read-only file left for its other names or lost log lines do.
inline int ExitCodeFor(const RunTotals& totals, bool damaged) {
  if (damaged || totals.Of(ItemOutcome::Failed) > 0 || totals.Of(ItemOutcome::ThroughLink) > 0 ||
      totals.Of(ItemOutcome::ReadOnlyLinked) > 0)
    return kExitSomeLeft;
  if (totals.Of(ItemOutcome::AtRestart) > 0) return kExitRestart;
  return kExitRemoved;
}
