#pragma once
// Where the program makes what it runs from or writes while it may run elevated: the
// system's own temporary directory, which no program without elevation can change or
// redirect (unlike the environment's %TEMP%); and the account the process runs as. Used
// by the launcher's copy, the run log and the check of a file's owner.

#include <windows.h>

#include <cstdint>

// The directory with its "\" into out (MAX_PATH bytes): for SYSTEM the directory
// GetTempPath2A gives it, where the system has it; otherwise the Windows directory's
// Temp. False when it cannot be told.
bool GetSystemTempDirectory(char* out);

// The account this process runs as, read from its token into a buffer of the caller's.
struct RunnerAccount {
  alignas(8) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
};
// The account's SID, inside *account; null when the token cannot tell it.
PSID ReadRunnerAccount(RunnerAccount* account);

// True for the accounts every elevated run trusts with what it writes or reads its orders
// from: Administrators and SYSTEM.
bool IsAdministratorsOrSystem(PSID sid);

// True when this process's token is elevated: an administrator's full token, SYSTEM's,
// or one where the system splits no token. False too when the token cannot tell.
bool RunsElevated();
// True when the account this process runs as is the one sidText (a SID as text, such as
// "S-1-5-21-...-1001") names; false for any other, and when either cannot be read.
bool RunnerIs(const char* sidText);
