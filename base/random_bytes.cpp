#include "base/random_bytes.h"

#include <windows.h>

// RtlGenRandom, exported by advapi32 under this name since Windows XP and imported by
// name, so the generator is there in every process that uses it, whatever else it loads.
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

bool FillRandom(void* out, uint32_t size) { return SystemFunction036(out, size) != FALSE; }
