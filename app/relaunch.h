#pragma once
// Launcher mode: asks the user to confirm, copies this executable to the temporary
// directory, registers the copy's deletion at the next logon and starts the copy in
// removal mode, then waits until the copy reports how the removal ended. With /SILENT
// or /VERYSILENT it asks nothing and shows no message. Returns the exit code.

int Relaunch(const char* commandLine);
