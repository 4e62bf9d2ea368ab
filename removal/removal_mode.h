#pragma once
// Removal mode: waits for the launcher to end, then runs the "Remove Application"
// dialog, whose worker thread removes what the uninstall information file lists.

#include <windows.h>

void RunRemovalMode(HINSTANCE instance, const char* path);

// Waits, without a time limit, until the process that started this one has ended.
void WaitForParentProcess();
