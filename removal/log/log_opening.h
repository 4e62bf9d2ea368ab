#pragma once
// The /LOG of a run's switches opened as removal mode opens it, with the run's first
// lines, and its last line: shared by removal mode and the launcher's refusals.

#include <cstddef>

#include "removal/log/run_log.h"
#include "removal/shared/switches.h"

// Opens the log that switches ask for (none without /LOG) and writes the start line, a
// line saying that the run shows no window for a run on a window station nobody sees
// (hidden), and, for /NORESTART, its note. False when the path is refused (too long, a
// link, another file's name or another account's file), with the refusal's text in text
// (size bytes).
bool StartRunLog(const Switches& switches, bool hidden, RunLog* log, char* text, size_t size);

// The last line: the exit code.
void EndRunLog(RunLog* log, int code);
