#include "base/random_bytes.h"

#include <windows.h>

#include "base/system_lookup.h"

namespace {

// RtlGenRandom, exported by advapi32 under this name since Windows XP.
using GenRandomFn = BOOLEAN(WINAPI*)(PVOID, ULONG);

}  // namespace

bool FillRandom(void* out, uint32_t size) {
  GenRandomFn generate = LookUpSystemFunction<GenRandomFn>("advapi32.dll", "SystemFunction036");
  return generate && generate(out, size);
}
