#pragma once
// The language of the run's windows: chosen from the information file's languages by the
// /LANG value, the user's display language and the language chosen at install, and put in
// the shown texts (shared/shown_texts.h) for every window and box to ask. The log, in
// English, names the language and why, and every text that fell back to English.

#include <cstddef>

#include "removal/format/uninstall_info.h"
#include "removal/log/run_log.h"

// Reads the information file at infoPath (UTF-8) into *info, its bytes kept to the end of
// the process (the shown texts point into them), and chooses from it; lang is the /LANG
// value (langLength bytes), null when not given. False, with nothing chosen, when the file
// cannot be read: the run that reads it next tells why.
bool ChooseShownTexts(const char* infoPath, const char* lang, size_t langLength, RunLog* log,
                      UninstallInfo* info);
