#pragma once
// The rules every translation from the information file must keep, one for each text of
// res/text_ids.h, for FindTextLanguage and the installer-side tool's check.

#include "removal/format/translated_texts.h"

extern const TextRules kTextRules;
