#pragma once
// The longest path the system takes, for every layer that opens or measures paths. No
// Windows calls.

#include <cstddef>

// The longest path the system takes in its "\\?\" form, in UTF-16 units, terminator
// aside: the limit of the paths of UTF-8 records, which the run opens in that form.
constexpr size_t kLongPathUnits = 32767;
