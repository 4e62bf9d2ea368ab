#pragma once
// Launcher mode: asks the user to confirm, copies this executable into a private
// directory, starts the copy in removal mode suspended, schedules the copy and its
// directory for deletion at the next restart and lets the copy run, then waits until the
// copy reports how the removal ended. With /SILENT or /VERYSILENT it asks nothing and shows no message. Returns the
// exit code. commandLine: the program's command line without its name, in UTF-8.

int Relaunch(const char* commandLine);
