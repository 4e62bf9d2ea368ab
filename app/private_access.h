#pragma once
// The access list of the directory the launcher makes for its copy, as a security
// descriptor string: protected from the temporary directory's own list, full control
// for SYSTEM and Administrators, read and run (no write, no delete) for Users. So no
// program of the user that runs without elevation can change or replace the copy.

#include <windows.h>

#include <cstddef>

constexpr char kPrivateAccess[] = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// The list for a launcher without elevation into out (size bytes): kPrivateAccess with
// full control for the runner too, who must make the copy in it; no other account that
// runs without elevation may change it. runner null: kPrivateAccess itself. False when
// the SID cannot be written out or does not fit.
bool FormatPrivateAccess(PSID runner, char* out, size_t size);
