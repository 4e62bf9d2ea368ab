#pragma once
// Removal mode: reads the switches before the path, waits for the process that started
// it to end (unless that is a launcher waiting for it), then runs the "Remove
// Application" dialog, whose worker thread removes what the uninstall information file
// lists, or with /VERYSILENT removes it with no window. Returns the exit code.

#include <windows.h>

// commandText: the command line after "/T", in UTF-8.
int RunRemovalMode(HINSTANCE instance, const char* commandText);

// The process that started this one, opened to wait for it; null when it has ended.
HANDLE OpenParentProcess();
