#include "removal/unattended/unattended_run.h"

#include "removal/core/removal_run.h"

// No front end: the core's log is all an unattended run leaves.
int RemoveUnattended(const char* infoPath, const RunSettings& settings) {
  return RemoveListed(infoPath, settings, nullptr);
}
