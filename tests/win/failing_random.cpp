// The system's random generator as it is when it gives nothing: linked into a guard
// probe in place of the program's own, so the probe shows what the start-up does then.

#include "base/random_bytes.h"

bool FillRandom(void* /*out*/, uint32_t /*size*/) { return false; }
