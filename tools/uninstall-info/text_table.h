#pragma once
// The program's texts as the tool shows and checks them: each id's constant name and
// English text (res/text_ids.h), a language or text record's fields for dump and check,
// and the words for why the uninstaller refuses a translation.

#include <cstdint>
#include <string>

#include "removal/format/translated_texts.h"

struct EnglishText {
  uint16_t id;
  const char* name;  // "kConfirm", ...
  const char* english;
  uint16_t room;  // UTF-16 units
};

extern const EnglishText kEnglishTexts[];
extern const size_t kEnglishTextCount;

// The row of id, or null.
const EnglishText* FindEnglishText(uint16_t id);

// "3 kConfirm" for a known id, "999" for another.
std::string TextIdName(uint16_t id);

// A language record's fields: 0x040C, then rtl, chosen-at-install and the font when set.
std::string LanguageFields(const LanguageRecord& language);

// Why the uninstaller refuses a text, for the check's line.
std::string RefusalWords(TextRefusal refusal, uint16_t id, const char* text, size_t n);
