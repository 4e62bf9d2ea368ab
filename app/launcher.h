#pragma once
// Launcher mode, beside the removal mode: asks the user to confirm, copies this
// executable into a private directory, starts the copy in removal mode suspended,
// schedules the copy and its directory for deletion at the next restart and lets the
// copy run, then waits until the copy reports how the removal ended.

// commandLine: the program's command line without its name, in UTF-8. With /SILENT,
// /VERYSILENT or /SUPPRESSMSGBOXES it asks nothing and shows no message. Returns the exit
// code the copy reports, or kExitSomeLeft when the copy ended without reporting; with no
// copy run, kExitBadSwitch, kExitBusy, kExitCancelled (the user's No) or kExitFatal (the
// copy could not be prepared or started).
int LauncherMode(const char* commandLine);
