#pragma once
// Reading the program's command line, with no Windows calls so it is tested on the host:
// skipping the program's own name as the system's start-up code does, and choosing
// between the notice, launcher mode and removal mode ("/T" and a path).

#include "base/text_chars.h"

enum class StartMode { Notice, Launcher, Removal };

struct ModeChoice {
  StartMode mode;
  const char* text;  // Launcher: the command line as received; Removal: the path
};

// The command line without the program's name: the first token ends at the first
// character of code 1 to 32 outside double quotes (a quote toggles and stays in the
// token; a lead byte takes the next byte with it), then every following character of
// code 1 to 32 is skipped. Returns a pointer into fullCommandLine.
const char* SkipProgramName(const char* fullCommandLine, LeadByteTest isLeadByte);

// Chooses the mode from the command line that SkipProgramName returned.
ModeChoice ChooseMode(const char* commandLine);
