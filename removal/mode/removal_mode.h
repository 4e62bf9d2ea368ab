#pragma once
// Removal mode: reads the switches before the path, waits for the process that started
// it to end (unless that is a launcher waiting for it), then removes what the uninstall
// information file lists with the "Remove Application" dialog, or with /VERYSILENT with no
// window. Returns the exit code, which the core or a stop has handed to the launcher.

#include <windows.h>

// commandText: the command line after "/T", in UTF-8.
int RemoveInRemovalMode(HINSTANCE instance, const char* commandText);

// The process that started this one, opened to wait for it; null when it has ended.
HANDLE OpenParentProcess();
