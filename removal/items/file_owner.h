#pragma once
// Whether an opened file belongs to an account that the run may write into: the account
// running it, Administrators or SYSTEM. Read through the handle, so the answer is about
// the very file the run then writes.

#include <windows.h>

// handle needs READ_CONTROL. False for any other owner, and when the owner cannot be read.
bool OwnedByRunnerOrAdministrators(HANDLE handle);
