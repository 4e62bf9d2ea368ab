#pragma once
// The Start-menu Programs folder the removal addresses: the one in the profile of the
// account the process runs as, or of the installing account, at the place the system
// gives it there, never a value the user can set; and whether the user's shell folders
// agree with it. The Start-menu
// paths the run builds are checked to lie below it.

#include <windows.h>

enum class ProgramsPlace {
  Profile,    // the shell's Programs folder is the profile's
  Elsewhere,  // the user's shell folders put Programs somewhere else
  Unknown,    // the profile directory, or the shell's Programs folder, cannot be told
};

// The profile's Programs folder, full and without a separator at its end, into out
// (MAX_PATH characters) for Profile and Elsewhere; out is empty for Unknown. Reads paths
// only: no folder is opened, parsed or bound to. profile, when not null, is another
// account's profile directory (empty when unknown): its Programs folder is taken as the
// place, its shell folders not read.
ProgramsPlace FindProgramsFolder(wchar_t* out, const wchar_t* profile = nullptr);

// The profile directory of the account the process runs as, full and without a separator
// at its end (a drive's root keeps its own), into out (MAX_PATH characters); false when it
// cannot be told.
bool ProfileDirectory(wchar_t* out);

// True when path (full) lies below folder (full, without a separator at its end) with one
// part at least after it.
bool LiesBelow(const wchar_t* path, const wchar_t* folder);
