/*
 * Builds the program's English text table from the RZ_TEXTS list and puts ids, language records
 * and refusals into the words the dump and the check print. Each row carries its id, constant
 * name, English text and the room that MakeTextRule computes; FindEnglishText searches the rows in
 * order, and TextIdName and RefusalWords use it to name an id and to quote its room and
 * placeholders.
 */
#include "tools/uninstall-info/text_table.h"

#include <cstdio>

#include "removal/core/text_rules.h"
#include "removal/format/utf8_text.h"
#include "res/text_ids.h"
#include "tools/uninstall-info/display_text.h"

// Each RZ_TEXTS entry expands to one row: its id, the constant's name turned into a string by
// #name, the English text, and the room that MakeTextRule gives for that id, unit count and text.
#define RZ_ENGLISH_TEXT(name, id, units, english) \
  {id, #name, english, MakeTextRule(id, units, english).room},
const EnglishText kEnglishTexts[] = {RZ_TEXTS(RZ_ENGLISH_TEXT)};
#undef RZ_ENGLISH_TEXT

// Counted from the array, so it follows the RZ_TEXTS list as it grows or shrinks.
const size_t kEnglishTextCount = sizeof kEnglishTexts / sizeof kEnglishTexts[0];

const EnglishText* FindEnglishText(uint16_t id) {
  for (const EnglishText& t : kEnglishTexts) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

std::string TextIdName(uint16_t id) {
  const EnglishText* t = FindEnglishText(id);
  // An unknown id is shown as the bare number, with no trailing space.
  return std::to_string(id) + (t ? std::string(" ") + t->name : std::string());
}

std::string LanguageFields(const LanguageRecord& language) {
  char hex[8];
  // Eight bytes hold "0x" and four hex digits plus the terminator, enough for any 16-bit langId.
  snprintf(hex, sizeof hex, "0x%04X", language.langId);
  std::string fields = hex;
  if (language.flags & kLanguageRightToLeft) fields += " rtl";
  if (language.flags & kLanguageChosenAtInstall) fields += " chosen-at-install";
  // The font face is shown when its pointer is set, the size only when it is nonzero.
  if (language.fontFace) fields += " font u8" + Quoted(language.fontFace);
  if (language.fontSize) fields += " " + std::to_string(language.fontSize) + "pt";
  return fields;
}

std::string RefusalWords(TextRefusal refusal, uint16_t id, const char* text, size_t n) {
  const EnglishText* english = FindEnglishText(id);
  switch (refusal) {
    case TextRefusal::None: return "passes";
    case TextRefusal::UnknownId: return "no text of the program has this id";
    case TextRefusal::Unterminated: return "the text is not terminated inside the record";
    case TextRefusal::InvalidUtf8: return "the text is not valid UTF-8";
    case TextRefusal::Empty: return "the text is empty";
    case TextRefusal::TooLong:
      // The length is counted in UTF-16 units over the record's n bytes, the same unit as the
      // row's room.
      return "the text takes " + std::to_string(Utf16Length(text, n)) +
             " UTF-16 units, more than the " + std::to_string(english->room) + " of its room";
    case TextRefusal::Placeholders: {
      uint8_t arguments = CountConversions(english->english);
      // An English text with two conversions asks for "%1, %2, in this order"; one with none asks
      // for "no placeholder".
      std::string wanted = arguments == 0 ? std::string("no placeholder") : std::string();
      for (uint8_t i = 1; i <= arguments; ++i)
        wanted += (i > 1 ? ", " : "") + std::string("%") + std::to_string(i);
      return "its placeholders are not those of the English text (" + wanted +
             (arguments > 1 ? ", in this order" : "") + ", and %% for a percent sign)";
    }
  }
  return "refused";
}
