#pragma once
// Launcher mode: asks the user to confirm, copies this executable to the temporary
// directory, registers the copy's deletion at the next logon and starts the copy in
// removal mode. Returns when the copy runs or after the one failure message.

void Relaunch(const char* commandLine);
