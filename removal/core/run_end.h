#pragma once
// How a removal run's exit code leaves it: the one hand-over to the launcher that waits for
// it, and the stops that end a run before anything is removed, told in the log, a box and
// the hand-over.

#include <windows.h>

#include "removal/core/run_settings.h"

// Hands the exit code to the launcher, once per run, then waits (a bounded time) for the
// launcher to end, so that its own file can go. Nothing when no launcher waits.
void HandOverExitCode(const RunSettings& settings, int code);

// Reports a failure that stops the run before anything is removed: a message box of the
// UTF-8 text with the icon where boxes may be shown (owned by owner), the log, and the
// launcher. Returns the exit code.
int StopRun(const RunSettings& settings, HWND owner, const char* text, int code,
            UINT icon = MB_ICONERROR);

// The information file does not exist. A run that shows boxes says it cannot open the file,
// as for any file it cannot open; one that shows none, as a deployment tool runs it, ends
// with the code for "not installed", which such a tool takes as nothing left to do.
int StopNotInstalled(const RunSettings& settings, HWND owner, const char* infoPath);
