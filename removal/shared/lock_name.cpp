#include "removal/shared/lock_name.h"

#include <cstdint>

#include "base/bounded_format.h"

void FormatLockName(const char* foldedPath, char* out) {
  // Two paths that share a name only make one removal wait for the other (a deployment
  // tool retries), so a short hash is enough; a full path would not fit an object's name.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(foldedPath); *p; ++p) {
    hash ^= *p;
    hash *= 0x100000001b3ull;
  }
  FormatBounded(out, kLockNameBuffer, "RERUZOVE-REMOVAL-%016llx",
                static_cast<unsigned long long>(hash));
}
