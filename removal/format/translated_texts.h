#pragma once
// Translated texts from the uninstall information file: finding a language's record, the
// text of an id in it or none (the caller then uses English), the check every text must
// pass, the choice of language, and the expander that puts arguments into a translation.
// No Windows calls and no heap: every text points into the file's buffer.
//
// A language record (REC_LANGUAGE) is followed by the text records (REC_TEXT) that belong
// to it, up to the next language record. Translations never go through printf: their
// placeholders are %1 to %9, each argument once and in order, and %% is a percent sign.

#include <cstddef>
#include <cstdint>

#include "removal/format/uninstall_info.h"

// What a translation of one text must keep: its room in UTF-16 units and its arguments.
struct TextRule {
  uint16_t id;
  uint16_t room;
  uint8_t arguments;
};

// The printf conversions of an English text (%% aside): its arguments.
constexpr uint8_t CountConversions(const char* english) {
  uint8_t n = 0;
  for (const char* p = english; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
    } else {
      ++n;
    }
  }
  return n;
}

constexpr size_t LengthOf(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// The rule of a text of res/text_ids.h; a room of 0 is twice the English text's length.
constexpr TextRule MakeTextRule(uint16_t id, uint16_t room, const char* english) {
  return {id, room ? room : static_cast<uint16_t>(2 * LengthOf(english)),
          CountConversions(english)};
}

struct TextRules {
  const TextRule* rules;
  size_t count;
};

// Why a text is refused, so that English is shown for its id instead.
enum class TextRefusal : uint8_t {
  None,
  UnknownId,     // no text of the program has this id
  Unterminated,  // the record's text has no NUL inside the record
  InvalidUtf8,
  Empty,
  TooLong,       // more UTF-16 units than the text's room
  Placeholders,  // not %1 to %n once each in order, n the English text's arguments; or a
                 // % followed by anything but a digit or %
};

TextRefusal CheckTranslation(const TextRules& rules, uint16_t id, const char* text, size_t n);

// A language record's fields. Its payload: the LANGID (2 bytes, little-endian), the flags
// (1 byte: kLanguageRightToLeft, kLanguageChosenAtInstall), the dialog font's size in
// points (1 byte, 0 for the dialog's own), then the font's face in UTF-8, NUL-terminated
// (empty for the dialog's own).
constexpr uint8_t kLanguageRightToLeft = 1;
constexpr uint8_t kLanguageChosenAtInstall = 2;
constexpr uint32_t kLanguagePayloadMin = 5;
// A text record's payload: the text's id (2 bytes, little-endian), then the text in
// UTF-8, NUL-terminated.
constexpr uint32_t kTextPayloadMin = 3;

struct LanguageRecord {
  uint16_t langId;
  uint8_t flags;
  uint8_t fontSize;
  const char* fontFace;  // null when the record holds none, or none in valid UTF-8
};
// Reads a record of type REC_LANGUAGE; false when it is too short, names LANGID 0 or its
// face has no NUL inside the record.
bool ReadLanguageRecord(const UninstallInfo& info, const UninstallRecord& record,
                        LanguageRecord* out);
// Reads a record of type REC_TEXT; false when it is too short. *text is null when the
// text has no NUL inside the record; *n its bytes otherwise.
bool ReadTextRecord(const UninstallInfo& info, const UninstallRecord& record, uint16_t* id,
                    const char** text, size_t* n);

struct TextLanguage {
  LanguageRecord language = {};
  uint32_t textsStart = 0;  // the offsets of its text records: [textsStart, textsEnd)
  uint32_t textsEnd = 0;
  TextRules rules = {nullptr, 0};
};

// The language record of langId (0 finds none), else the first of the same primary
// language; a record none of whose texts passes is passed over. False when none is found.
bool FindTextLanguage(const UninstallInfo& info, uint16_t langId, const TextRules& rules,
                      TextLanguage* out);
// The first text of id that passes the check, or null: the caller uses English.
const char* TranslatedText(const UninstallInfo& info, const TextLanguage& language, uint16_t id);

// A /LANG= value: a LANGID in decimal or 0x and hex, or the tag of a language the
// translations are made for (case and "_" for "-" not minding). False for anything else.
bool ParseLanguageValue(const char* s, size_t n, uint16_t* langId);

// The language to show: the /LANG= value (null when not given), else the user's display
// language, else the one chosen at install; each only when the file has a valid record of
// it (exact, then primary). English (a LANGID whose primary language is English) stops the
// search. Returns the LANGID to pass to FindTextLanguage, or 0 for English. *chosenBy (when
// not null) says which: kChosenBySwitch, kChosenByDisplay, kChosenByInstall or
// kChosenEnglish.
enum : uint8_t { kChosenBySwitch, kChosenByDisplay, kChosenByInstall, kChosenEnglish };
uint16_t ChooseLanguage(const UninstallInfo& info, const TextRules& rules, const char* langValue,
                        size_t langValueLength, uint16_t userUiLanguage,
                        uint8_t* chosenBy = nullptr);

// Writes text into out (size bytes, at least 1) with %n replaced by args[n - 1] and %% by
// %; any other % stands as it is. A longer result is cut at a whole UTF-8 character.
// True when all of it fitted.
bool ExpandText(char* out, size_t size, const char* text, const char* const* args, size_t count);
