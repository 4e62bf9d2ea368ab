#pragma once
// The unattended run (/VERYSILENT): removes what the file lists with no window at all; the
// core writes the log when there is one. Returns the exit code.

#include "removal/core/run_settings.h"

int RemoveUnattended(const char* infoPath, const RunSettings& settings);
