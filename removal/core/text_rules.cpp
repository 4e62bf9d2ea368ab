#include "removal/core/text_rules.h"

#include "res/text_ids.h"

namespace {

// Built at compile time: the English texts give their arguments and rooms, and only
// the numbers reach the program.
#define RZ_TEXT_RULE(name, id, room, english) MakeTextRule(id, room, english),
constexpr TextRule kRules[] = {RZ_TEXTS(RZ_TEXT_RULE)};
#undef RZ_TEXT_RULE

static_assert(sizeof kRules / sizeof kRules[0] == txt::kTextCount, "one rule for each text");

}  // namespace

const TextRules kTextRules = {kRules, sizeof kRules / sizeof kRules[0]};
