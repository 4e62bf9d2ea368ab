#pragma once
// The launcher's elevation, for a per-machine install, which only an elevated run may
// remove: this program's own file started again with "runas", waited for, its exit code
// taken as the run's.

#include <windows.h>
#include <shellapi.h>

using ShellExecuteFn = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);

// Starts this program's own file with verb "runas" through run (ShellExecuteExW), with
// "/ELEVATED " and commandLine (UTF-8, as received) in this process's current directory,
// and waits for it: its exit code; kExitCancelled when the user refused the elevation;
// -1 when it could not be started or waited for.
int RunElevatedAgain(const char* commandLine, ShellExecuteFn run = ShellExecuteExW);
