#pragma once
// Random bytes from the system's generator, for names nobody can guess and the stack
// protector's guard. Used by the launcher's copy, the run log, the item actions and the
// start-up.

#include <cstdint>

// size bytes from the system's random generator into out; false when it gives none.
bool FillRandom(void* out, uint32_t size);
