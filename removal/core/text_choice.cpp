/*
 * Loads the information file and picks a language by the /LANG value, the display language or the
 * install language. It then puts that language's direction, font and accepted translations into
 * g_shownTexts. Each translation is checked against kTextRules; a refused one stays English, and
 * the log gives the reason.
 */
#include "removal/core/text_choice.h"

#include <windows.h>

#include "base/bounded_format.h"
#include "removal/core/info_loading.h"
#include "removal/core/text_rules.h"
#include "removal/format/translated_texts.h"
#include "removal/shared/shown_texts.h"
#include "res/text_ids.h"

static_assert(txt::kFileReadOnlyLinked < kShownTextSlots, "a slot for every text's id");

namespace {

// By TextRefusal, from UnknownId on.
const char* const kRefusals[] = {
    "no text has this id", "no end", "not UTF-8", "empty", "too long", "its placeholders differ"};
// By ChooseLanguage's kChosenBy values.
const char* const kChosenBy[] = {"the /LANG switch", "the display language", "the install language",
                                 "no language of the file"};

}  // namespace

bool ChooseShownTexts(const char* infoPath, const char* lang, size_t langLength, RunLog* log,
                      UninstallInfo* read) {
  uint8_t* block;
  uint32_t size;
  // An unreadable file returns false before anything is logged or chosen, so every text stays
  // English.
  if (LoadInfoFile(infoPath, &block, &size) != LoadResult::Loaded) return false;
  const UninstallInfo& info = *read = ReadUninstallInfo(block, size);
  uint16_t parsed;
  if (lang && !ParseLanguageValue(lang, langLength, &parsed))
    log->Line("The /LANG value names no language: the display language is chosen", nullptr);
  uint8_t chosenBy;
  uint16_t langId =
      ChooseLanguage(info, kTextRules, lang, langLength, GetUserDefaultUILanguage(), &chosenBy);
  TextLanguage language;
  char line[96];
  // A zero id, or a language the file has no texts for, leaves every text English but still
  // returns true, since the file was read.
  if (!langId || !FindTextLanguage(info, langId, kTextRules, &language)) {
    log->Line("Texts shown in English, chosen by ", kChosenBy[chosenBy], nullptr);
    return true;
  }
  g_shownTexts.rightToLeft = (language.language.flags & kLanguageRightToLeft) != 0;
  g_shownTexts.fontSize = language.language.fontSize;
  g_shownTexts.fontFace = language.language.fontFace;
  FormatBounded(line, sizeof line, "Texts shown in language 0x%04X, chosen by %s", langId,
                kChosenBy[chosenBy]);
  log->Line(line, nullptr);
  uint32_t cursor = language.textsStart;
  UninstallRecord record;
  while (cursor < language.textsEnd && NextRecord(info, &cursor, &record)) {
    uint16_t id;
    const char* text;
    size_t n;
    // Records that are not text records are skipped; a text without its end is refused as
    // Unterminated.
    if (!ReadTextRecord(info, record, &id, &text, &n)) continue;
    TextRefusal refusal =
        text ? CheckTranslation(kTextRules, id, text, n) : TextRefusal::Unterminated;
    if (refusal == TextRefusal::None) {
      // When an id comes twice, the first accepted text wins.
      if (!g_shownTexts.text[id]) g_shownTexts.text[id] = text;
      continue;
    }
    FormatBounded(line, sizeof line, "Text %u fell back to English: %s", unsigned{id},
                  kRefusals[static_cast<int>(refusal) - 1]);
    log->Line(line, nullptr);
  }
  return true;
}
