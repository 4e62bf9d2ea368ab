#pragma once
// The switches an unattended caller puts before the information file's path, upper or
// lower case: /SILENT (no question, no message boxes; the dialog shows and closes
// itself), /VERYSILENT or /S (no window at all), /LOG (a log in the temporary
// directory) or /LOG="path". The switches that deployment tools pass to every uninstaller
// by habit are accepted too: /SUPPRESSMSGBOXES (no message box: a silent run's answers),
// /NORESTART (this program never restarts the computer; noted in the log), and /SP- and
// /NOCANCEL, which change nothing here. /LANG=value names the language
// the windows speak (a LANGID, decimal or 0x and hex, or a tag such as fr or pt-BR), read
// only once the information file is. /ELEVATED is the program's own, internal: the
// launcher puts it before the line it starts itself with elevated, so that one never asks
// again. Everything after them is the path, taken as it always was. No Windows calls, so the
// grammar is tested on the host.

#include <cstddef>

#include "removal/shared/quietness.h"

struct Switches {
  Quietness quietness = Quietness::Interactive;
  bool log = false;
  bool suppressBoxes = false;     // /SUPPRESSMSGBOXES
  bool noRestart = false;         // /NORESTART
  bool elevated = false;          // /ELEVATED (internal): already asked for elevation
  const char* logPath = nullptr;  // /LOG="path" or /LOG=path: the path, not terminated
  size_t logPathLength = 0;
  const char* lang = nullptr;  // /LANG=value: the value, not terminated
  size_t langLength = 0;
  const char* rest = nullptr;     // the path and whatever follows it
  const char* unknown = nullptr;  // the first switch not known, not terminated
  size_t unknownLength = 0;
};

inline bool ShowsBoxes(const Switches& s) { return BoxesShown(s.quietness, s.suppressBoxes); }

// Reads the leading switches of text. False when one is not known: out->unknown names it.
bool ParseSwitches(const char* text, Switches* out);

// The message that refuses the unknown switch of switches, into out (size bytes).
void FormatUnknownSwitch(const Switches& switches, char* out, size_t size);
