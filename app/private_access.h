#pragma once
// The access list of the directory the launcher makes for its copy, as a security
// descriptor string: protected from the temporary directory's own list, full control
// for SYSTEM and Administrators, read and run (no write, no delete) for Users. So no
// program of the user that runs without elevation can change or replace the copy.

constexpr char kPrivateAccess[] = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
