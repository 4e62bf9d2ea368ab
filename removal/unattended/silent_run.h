#pragma once
// The unattended run (/VERYSILENT): loads the file and removes what it lists with no
// window at all, writing the log when there is one. Returns the exit code.

#include "removal/core/run_progress.h"

int RunSilently(const char* infoPath, const RunSettings& settings);
