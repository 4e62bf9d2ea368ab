/*
 * Builds the directory's access string: the fixed list alone, or with one more full-control entry
 * for the runner's SID that files and subdirectories inherit.
 */
#include "app/private_access.h"

#include <sddl.h>

#include "base/bounded_format.h"
#include "base/scoped_local.h"

bool FormatPrivateAccess(PSID runner, char* out, size_t size) {
  if (!runner) return FormatBounded(out, size, "%s", kPrivateAccess);
  ScopedLocal<char*> sidText;
  return ConvertSidToStringSidA(runner, sidText.Receive()) &&
         FormatBounded(out, size, "%s(A;OICI;FA;;;%s)", kPrivateAccess, sidText.Get());
}
