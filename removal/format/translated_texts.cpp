/*
 * Reads the language and text records of the uninstall information file, checks each translation
 * against its text's rule, and chooses which language to show. ChooseLanguage collects up to three
 * wanted LANGIDs and hands each to FindTextLanguage. FindTextLanguage scans the language records,
 * first for an exact LANGID and then by primary language, and keeps the first whose span holds a
 * passing text. TranslatedText then looks ids up only inside that span. ExpandText puts a
 * translation's %n arguments into a fixed buffer. The strings returned point into the file's
 * bytes, so that buffer must outlive them.
 */
#include "removal/format/translated_texts.h"

#include <cstring>

#include "removal/format/utf8_text.h"

namespace {

// Little-endian: the bytes 0x07, 0x04 give 0x0407.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The low 10 bits of a LANGID are its primary language: 0x0C0A and 0x040A both give 0x0A.
uint16_t PrimaryOf(uint16_t langId) { return langId & 0x3FF; }

constexpr uint16_t kLangEnglish = 0x09;

const TextRule* RuleOf(const TextRules& rules, uint16_t id) {
  for (size_t i = 0; i < rules.count; ++i) {
    if (rules.rules[i].id == id) return &rules.rules[i];
  }
  return nullptr;
}

// The tags of the languages the translations are made for, with "pt" and "zh" for the
// forms they are made in.
const struct {
  char tag[6];
  uint16_t langId;
} kTags[] = {
    {"en", 0x0409},    {"de", 0x0407}, {"fr", 0x040C}, {"es", 0x0C0A},    {"it", 0x0410},
    {"pt-br", 0x0416}, {"pt", 0x0416}, {"nl", 0x0413}, {"pl", 0x0415},    {"ru", 0x0419},
    {"uk", 0x0422},    {"tr", 0x041F}, {"ja", 0x0411}, {"zh-cn", 0x0804}, {"zh", 0x0804},
    {"zh-tw", 0x0404}, {"ko", 0x0412}, {"ar", 0x0401}, {"he", 0x040D},
};

// Lengths must match first, so "pt" never matches "pt-br" as a prefix. "PT_BR" folds to "pt-br"
// and matches.
bool SameTag(const char* s, size_t n, const char* tag) {
  if (strlen(tag) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[i] == '_' ? '-' : s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tag[i]) return false;
  }
  return true;
}

// True when the record holds a language with at least one text that passes.
bool Usable(const UninstallInfo& info, const TextRules& rules, uint32_t at, TextLanguage* out) {
  // The text records start right after the language record. Their span runs to the next language
  // record or, when none follows, to validEnd. out is written before the result is known, so it
  // holds partial data when false is returned.
  uint32_t cursor = at;
  UninstallRecord record;
  if (!NextRecord(info, &cursor, &record) || !ReadLanguageRecord(info, record, &out->language))
    return false;
  out->textsStart = cursor;
  out->textsEnd = info.validEnd;
  out->rules = rules;
  bool anyText = false;
  // The scan goes on after a passing text is found, because the span's end is still needed.
  for (uint32_t next = cursor; NextRecord(info, &next, &record);) {
    if (record.type == REC_LANGUAGE) {
      out->textsEnd = record.offset;
      break;
    }
    uint16_t id;
    const char* text;
    size_t n;
    if (!anyText && record.type == REC_TEXT && ReadTextRecord(info, record, &id, &text, &n) &&
        text && CheckTranslation(rules, id, text, n) == TextRefusal::None)
      anyText = true;
  }
  return anyText;
}

// Copies as much as fits. On a cut, n starts at the first byte not copied and backs off while that
// byte is a UTF-8 continuation byte, so no character is split. With room 2 and "aé" (61 C3 A9),
// only "a" is copied. A false return stops ExpandText's loop.
bool Append(char** at, char* end, const char* s, size_t n) {
  size_t room = static_cast<size_t>(end - *at);
  bool fits = n <= room;
  if (!fits) {
    n = room;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  }
  memcpy(*at, s, n);
  *at += n;
  return fits;
}

}  // namespace

TextRefusal CheckTranslation(const TextRules& rules, uint16_t id, const char* text, size_t n) {
  const TextRule* rule = RuleOf(rules, id);
  // The checks run in this order, so a text of an unknown id is refused as UnknownId whatever its
  // bytes. The length is counted in UTF-16 units only once the bytes are known to be valid UTF-8.
  if (!rule) return TextRefusal::UnknownId;
  if (!IsValidUtf8(text, n)) return TextRefusal::InvalidUtf8;
  if (n == 0) return TextRefusal::Empty;
  if (Utf16Length(text, n) > rule->room) return TextRefusal::TooLong;
  // next is the placeholder expected next. Each % consumes the byte after it, so "%%" is skipped
  // and a % at the very end reads '\0' and is refused. With 2 arguments, "%1 of %2" ends with next
  // 3 and passes. "%2 %1" fails at its first placeholder, and "%1" alone ends with next 2 and is
  // refused.
  uint8_t next = 1;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] != '%') continue;
    char c = i + 1 < n ? text[i + 1] : '\0';
    ++i;
    if (c == '%') continue;
    if (c != '0' + next || next > rule->arguments) return TextRefusal::Placeholders;
    ++next;
  }
  return next == rule->arguments + 1 ? TextRefusal::None : TextRefusal::Placeholders;
}

bool ReadLanguageRecord(const UninstallInfo& info, const UninstallRecord& record,
                        LanguageRecord* out) {
  if (record.type != REC_LANGUAGE || record.length < kRecordHeaderSize + kLanguagePayloadMin)
    return false;
  const uint8_t* p = info.bytes + record.offset + kRecordHeaderSize;
  const uint8_t* end = info.bytes + record.offset + record.length;
  const char* face = reinterpret_cast<const char*>(p + 4);
  // The face's NUL is searched from the fifth payload byte to the record's end. The other fields
  // are filled even when false is returned.
  const void* nul = memchr(face, 0, static_cast<size_t>(end - (p + 4)));
  out->langId = Read16(p);
  out->flags = p[2];
  out->fontSize = p[3];
  size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - face) : 0;
  // An empty face, or one that is not UTF-8, only leaves fontFace null. Only a missing NUL or
  // LANGID 0 makes the record invalid.
  out->fontFace = n && IsValidUtf8(face, n) ? face : nullptr;
  return nul && out->langId != 0;
}

bool ReadTextRecord(const UninstallInfo& info, const UninstallRecord& record, uint16_t* id,
                    const char** text, size_t* n) {
  if (record.type != REC_TEXT || record.length < kRecordHeaderSize + kTextPayloadMin) return false;
  const uint8_t* p = info.bytes + record.offset + kRecordHeaderSize;
  const char* s = reinterpret_cast<const char*>(p + 2);
  // At least 1, since the payload minimum is 3 bytes and the id takes 2.
  size_t room = record.length - kRecordHeaderSize - 2;
  const void* nul = memchr(s, 0, room);
  *id = Read16(p);
  *text = nul ? s : nullptr;
  *n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - s) : 0;
  // True even without a NUL: callers tell an unterminated text by *text being null.
  return true;
}

bool FindTextLanguage(const UninstallInfo& info, uint16_t langId, const TextRules& rules,
                      TextLanguage* out) {
  if (langId == 0) return false;
  // First the exact LANGID, then the same primary language.
  for (int pass = 0; pass < 2; ++pass) {
    uint32_t cursor = 0;
    UninstallRecord record;
    LanguageRecord language;
    while (NextRecord(info, &cursor, &record)) {
      if (!ReadLanguageRecord(info, record, &language)) continue;
      bool match =
          pass == 0 ? language.langId == langId : PrimaryOf(language.langId) == PrimaryOf(langId);
      // A language record with no passing text is passed over, so a later record of the same
      // LANGID or primary language can still be chosen.
      if (match && Usable(info, rules, record.offset, out)) return true;
    }
  }
  return false;
}

const char* TranslatedText(const UninstallInfo& info, const TextLanguage& language, uint16_t id) {
  uint32_t cursor = language.textsStart;
  UninstallRecord record;
  while (cursor < language.textsEnd && NextRecord(info, &cursor, &record)) {
    uint16_t textId;
    const char* text;
    size_t n;
    if (record.type == REC_TEXT && ReadTextRecord(info, record, &textId, &text, &n) &&
        textId == id && text && CheckTranslation(language.rules, id, text, n) == TextRefusal::None)
      return text;
  }
  return nullptr;
}

bool ParseLanguageValue(const char* s, size_t n, uint16_t* langId) {
  for (const auto& t : kTags) {
    if (SameTag(s, n, t.tag)) {
      *langId = t.langId;
      return true;
    }
  }
  // A table tag is tried before any number. "0x" needs at least one digit after it, so "0x" alone
  // is read as decimal and refused at 'x'.
  bool hex = n > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  size_t i = hex ? 2 : 0;
  if (i == n) return false;
  uint32_t value = 0;
  for (; i < n; ++i) {
    char c = s[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      digit = static_cast<uint32_t>((c | 0x20) - 'a' + 10);
    } else {
      return false;
    }
    value = value * (hex ? 16 : 10) + digit;
    // Checked after each digit, so the value stays below 0x10000 and the next multiply cannot
    // overflow 32 bits. "1033" gives 0x0409; "70000" is refused.
    if (value > 0xFFFF) return false;
  }
  // 0 is refused: FindTextLanguage finds nothing for it.
  if (value == 0) return false;
  *langId = static_cast<uint16_t>(value);
  return true;
}

uint16_t ChooseLanguage(const UninstallInfo& info, const TextRules& rules, const char* langValue,
                        size_t langValueLength, uint16_t userUiLanguage, uint8_t* chosenBy) {
  uint8_t unused;
  // Lets callers pass null without every write being guarded.
  if (!chosenBy) chosenBy = &unused;
  *chosenBy = kChosenEnglish;
  // The indices equal kChosenBySwitch, kChosenByDisplay and kChosenByInstall, so the index that
  // succeeds is stored in *chosenBy as it is. A slot left 0 is skipped.
  uint16_t wanted[3] = {0, userUiLanguage, 0};
  if (langValue) ParseLanguageValue(langValue, langValueLength, &wanted[0]);
  uint32_t cursor = 0;
  UninstallRecord record;
  LanguageRecord language;
  // The first language record flagged as chosen at install is taken even if none of its texts
  // pass; FindTextLanguage decides that below.
  while (NextRecord(info, &cursor, &record)) {
    if (ReadLanguageRecord(info, record, &language) &&
        (language.flags & kLanguageChosenAtInstall)) {
      wanted[2] = language.langId;
      break;
    }
  }
  TextLanguage found;
  for (uint8_t i = 0; i < 3; ++i) {
    uint16_t langId = wanted[i];
    if (langId == 0) continue;
    // An English wish ends the search before any later wish: /LANG=en returns 0 even when the
    // display language has a translation.
    if (PrimaryOf(langId) == kLangEnglish) return 0;
    if (FindTextLanguage(info, langId, rules, &found)) {
      *chosenBy = i;
      return found.language.langId;
    }
  }
  return 0;
}

bool ExpandText(char* out, size_t size, const char* text, const char* const* args, size_t count) {
  char* at = out;
  // One byte is kept back for the closing NUL, which is why size must be at least 1.
  char* end = out + size - 1;
  bool fits = true;
  for (const char* p = text; *p && fits;) {
    const char* piece = p;
    size_t n = 1;
    if (p[0] == '%' && p[1] == '%') {
      p += 2;
    } else if (p[0] == '%' && p[1] >= '1' && p[1] <= '9' &&
               static_cast<size_t>(p[1] - '0') <= count) {
      piece = args[p[1] - '1'];
      n = strlen(piece);
      p += 2;
    } else {
      // A plain run goes up to the next %. Starting the search at p + 1 lets a % that is no
      // placeholder, such as %5 with two arguments, be copied as text together with the run after
      // it.
      const char* stop = strchr(p + 1, '%');
      n = stop ? static_cast<size_t>(stop - p) : strlen(p);
      p += n;
    }
    fits = Append(&at, end, piece, n);
  }
  *at = '\0';
  return fits;
}
