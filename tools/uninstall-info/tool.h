#pragma once
// The uninstall-info command: its verbs build, dump and check, their options, help and
// exit codes. Writes to the streams it is given, so tests run it in-process; main.cpp
// passes stdout and stderr.

#include <cstdio>

// Exit codes.
constexpr int kExitDone = 0;      // done; check: the file uninstalls cleanly
constexpr int kExitProblems = 1;  // manifest errors, a damaged record, or check's problems
constexpr int kExitFailed = 2;    // a file could not be read or written, or wrong usage

int RunUninstallInfoTool(int argc, const char* const* argv, FILE* out, FILE* err);
