#pragma once
// The name of the object that lets only one removal of an application run at a time,
// made from the information file's full path, already case-folded by the caller, so that
// two spellings of one file give one name. No Windows calls, so it is tested on the host.

#include <cstddef>

constexpr size_t kLockNameBuffer = 34;  // "RERUZOVE-REMOVAL-" + 16 digits + terminator

// "RERUZOVE-REMOVAL-" and the 64-bit FNV-1a hash of the path's bytes in lower-case
// hexadecimal into out (kLockNameBuffer bytes). A name has no backslash, which would
// name a directory of the object namespace.
void FormatLockName(const char* foldedPath, char* out);
