#pragma once
// How a removal run ended, from the tally of its items' outcomes: one table gives, for each
// outcome, what it makes of the run's end (the completion the dialog tells and the exit
// code) and whether the item adds a line to the list of what was left. No Windows calls.

#include <cstdint>

#include "removal/items/item_outcome.h"
#include "removal/passes/pass_runner.h"
#include "removal/shared/exit_codes.h"

// How a removal ended, in order of precedence: a run with some items left is told so even
// when others go at restart.
enum class Completion : uint8_t {
  Removed,    // every listed item is gone, or kept on purpose
  AtRestart,  // gone, but files in use go only when the computer restarts
  SomeLeft,   // some items could not be removed
};

// Which items of an outcome add a line to the list of what was left: none, only those of a
// record type with a failure text (a Start-menu entry has none: the Programs folder is the
// user's), or every one.
enum class FailureListing : uint8_t { None, TypesWithText, Every };

struct OutcomeRule {
  Completion completion;
  FailureListing listing;
};

const OutcomeRule& RuleFor(ItemOutcome outcome);

// The completion of a run with these totals; a damaged file leaves what was listed after the
// damage. Lines lost for lack of memory change nothing: the items' outcomes decide.
Completion CompletionOf(const RunTotals& totals, bool damaged);
int ExitCodeFor(Completion completion);
