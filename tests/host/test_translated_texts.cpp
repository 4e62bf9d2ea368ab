/*
 * Checks how translated texts are read from uninstall information. It covers finding a language
 * record and the text records after it, refusing texts in favour of English, and picking a
 * language from the /LANG= value or the user's language. It also covers how ExpandText fills in
 * arguments. File lays raw records, malformed ones included, and Shown calls ReadUninstallInfo,
 * FindTextLanguage and TranslatedText in that order. Further tests hold the text table's English
 * to the dialog's composed texts, the failure lines, the summary and the resource script.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "removal/core/text_rules.h"
#include "removal/dialog/removal_texts.h"
#include "removal/format/record_limits.h"
#include "removal/format/translated_texts.h"
#include "res/text_ids.h"

namespace {

// Lays records end to end as the writer does, without its checks, so that bad records
// can be laid too.
class File {
 public:
  // The 8-byte header holds the type, three zero bytes, and a little-endian length that counts the
  // header too. A 2-byte payload therefore gives a length of 10.
  File& Record(int8_t type, const std::string& payload) {
    uint32_t length = static_cast<uint32_t>(8 + payload.size());
    bytes_ += static_cast<char>(type);
    bytes_ += std::string(3, '\0');
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>(length >> (8 * i));
    bytes_ += payload;
    return *this;
  }
  // The payload is the two-byte LANGID, a flags byte and a font size byte, then the face name and
  // its terminator. The defaults give no flags, no face and size 0.
  File& Language(uint16_t langId, uint8_t flags = 0, const std::string& face = "",
                 uint8_t size = 0) {
    return Record(REC_LANGUAGE,
                  Id(langId) + static_cast<char>(flags) + static_cast<char>(size) + face + '\0');
  }
  // The payload is the two-byte text id, then the text and its terminator.
  File& Text(uint16_t id, const std::string& text) {
    return Record(REC_TEXT, Id(id) + text + '\0');
  }
  // Reads the bytes as they stand when called, so records added after an earlier call are seen by
  // the next one.
  UninstallInfo Info() const {
    return ReadUninstallInfo(reinterpret_cast<const uint8_t*>(bytes_.data()),
                             static_cast<uint32_t>(bytes_.size()));
  }

 private:
  // Low byte first, as the reader takes ids.
  static std::string Id(uint16_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  }
  std::string bytes_;
};

// The text of id in langId as the program would take it; "" for English.
std::string Shown(const File& file, uint16_t langId, uint16_t id) {
  // "" covers both a language that is not found and an id with no accepted text, since either way
  // the English text is shown.
  UninstallInfo info = file.Info();
  TextLanguage language;
  if (!FindTextLanguage(info, langId, kTextRules, &language)) return "";
  const char* text = TranslatedText(info, language, id);
  return text ? text : "";
}

// These are Windows LANGIDs, whose low 10 bits give the primary language. French and French
// (Canada) share one primary, and German has another.
constexpr uint16_t kFrench = 0x040C, kFrenchCanada = 0x0C0C, kGerman = 0x0407;

// In every row, only the bad text's id goes untranslated, while another id of the same language
// still is; a refused text never takes its language with it. The rows show what a text needs. Its
// id must be one the table knows and not 0. It must be well-formed UTF-8, not empty and within its
// room (40 for the caption). It must carry exactly its English text's placeholders, each once. Any
// other percent sign must be doubled.
TEST(TranslatedTexts, EachBadTextFallsBackToEnglishForItsIdOnly) {
  const struct {
    const char* what;
    uint16_t id;
    std::string text;
  } cases[] = {
      {"unknown id", 999, "Inconnu"},
      {"id 0", 0, "Rien"},
      {"damaged UTF-8", txt::kCaption, "D\xC3sinstaller"},
      {"overlong UTF-8", txt::kCaption, "\xC0\xAF"},
      {"empty", txt::kCaption, ""},
      {"longer than its room", txt::kCaption, std::string(41, 'x')},
      {"room counted in UTF-16 units", txt::kOk,
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
      {"placeholder missing", txt::kDamaged, "Fichier endommag\xC3\xA9."},
      {"placeholder added", txt::kDamaged, "Octet %1, %2."},
      {"placeholder in a text without any", txt::kCaption, "D\xC3\xA9sinstaller %1"},
      {"placeholders reordered", txt::kUnknownSwitch, "%2 %1"},
      {"another argument's placeholder", txt::kDamaged, "Octet %2."},
      {"placeholder twice", txt::kDamaged, "%1 %1"},
      {"printf conversion", txt::kDamaged, "Octet %u."},
      {"printf string", txt::kLogRefused, "Journal %s refus\xC3\xA9."},
      {"lone percent at the end", txt::kCaption, "100 %"},
      {"percent then a blank", txt::kCaption, "100 % fini"},
  };
  for (const auto& c : cases) {
    File file;
    // kLabelFiles gives the language one good text, so the language is found even when the row's
    // text is refused.
    file.Language(kFrench).Text(c.id, c.text).Text(txt::kLabelFiles, "Fichiers");
    EXPECT_EQ(Shown(file, kFrench, c.id), "") << c.what;
    EXPECT_EQ(Shown(file, kFrench, txt::kLabelFiles), "Fichiers") << c.what;
  }
}

TEST(TranslatedTexts, GoodTextsAndTheFirstThatPasses) {
  File file;
  file.Language(kFrench)
      .Text(txt::kDamaged, "%1 %2")  // refused, so the next text of the id is taken
      .Text(txt::kDamaged,
            "Informations endommag\xC3\xA9"
            "es \xC3\xA0 l'octet %1 (100 %%).")
      .Text(txt::kDamaged, "second valide %1")
      .Text(txt::kUnknownSwitch, "Le commutateur %1 est inconnu.")
      .Text(txt::kCaption, std::string(40, 'x'));  // exactly its room
  // The first kDamaged text is refused for holding %2, so the second is taken and the third,
  // though valid, is never reached. The %% stays as stored, since expansion happens later.
  EXPECT_EQ(Shown(file, kFrench, txt::kDamaged),
            "Informations endommag\xC3\xA9"
            "es \xC3\xA0 l'octet %1 (100 %%).");
  EXPECT_EQ(Shown(file, kFrench, txt::kUnknownSwitch), "Le commutateur %1 est inconnu.");
  // 40 characters exactly fill the caption's room, one fewer than the 41 refused above.
  EXPECT_EQ(Shown(file, kFrench, txt::kCaption), std::string(40, 'x'));
  EXPECT_EQ(Shown(file, kFrench, txt::kNotice), "");  // not translated: English
}

// Texts belong to the last language record before them, whatever other records come between, and a
// text before any language belongs to none. A language with no accepted text is refused whole, so
// the second French record is the one found. Lookup takes an exact LANGID first, then a language
// with the same primary.
TEST(TranslatedTexts, LanguagesByExactIdThenPrimaryTheirTextsUpToTheNext) {
  File file;
  file.Text(txt::kOk, "Orphelin")  // before any language: nobody's
      .Language(kFrenchCanada, kLanguageRightToLeft, "Police", 9)
      .Text(txt::kOk, "Correct")
      .Record(REC_FILE, std::string("C:\\a\0", 5))  // other records do not end a language
      .Text(txt::kCaption, "Désinstaller")
      .Language(kGerman)
      .Text(txt::kCaption, "Deinstallation")
      .Language(kFrench)  // no valid text: refused whole
      .Text(txt::kCaption, "")
      .Language(kFrench)
      .Text(txt::kOk, "OK (France)");
  UninstallInfo info = file.Info();
  TextLanguage language;
  ASSERT_TRUE(FindTextLanguage(info, kFrench, kTextRules, &language));
  EXPECT_EQ(TranslatedText(info, language, txt::kOk), std::string("OK (France)"));
  // Only French (Canada) has a translated caption, and the exact match does not borrow it.
  EXPECT_EQ(TranslatedText(info, language, txt::kCaption), nullptr);
  EXPECT_FALSE(language.language.flags & kLanguageRightToLeft);

  // Swiss French is not in the file, so the primary match is used. Of the two French languages,
  // the earlier one, French (Canada), is returned with its flags, size and face.
  ASSERT_TRUE(FindTextLanguage(info, 0x100C /* Swiss French */, kTextRules, &language));
  EXPECT_EQ(language.language.langId, kFrenchCanada);
  EXPECT_TRUE(language.language.flags & kLanguageRightToLeft);
  EXPECT_EQ(language.language.fontSize, 9);
  EXPECT_EQ(language.language.fontFace, std::string("Police"));
  EXPECT_EQ(TranslatedText(info, language, txt::kOk), std::string("Correct"));
  EXPECT_EQ(TranslatedText(info, language, txt::kCaption), std::string("Désinstaller"));

  EXPECT_EQ(Shown(file, kGerman, txt::kCaption), "Deinstallation");
  // The German record ended the Canadian texts, so German has no kOk text.
  EXPECT_EQ(Shown(file, kGerman, txt::kOk), "");  // the French texts are not German ones
  // Neither a primary language absent from the file nor LANGID 0 finds a language.
  EXPECT_FALSE(FindTextLanguage(info, 0x0410, kTextRules, &language));
  EXPECT_FALSE(FindTextLanguage(info, 0, kTextRules, &language));
}

// Malformed language and text records are not damage: info.damage stays None, and all seven
// records are still walked. They just do not count. Because all three language records are bad,
// "D'accord" has no language, and French is not found.
TEST(TranslatedTexts, BadRecordsAreNeverDamageAndFindNothing) {
  File file;
  file.Record(REC_LANGUAGE, std::string("\x0C\x04\0\0", 4))    // too short
      .Record(REC_LANGUAGE, std::string("\x0C\x04\0\0xy", 6))  // face not terminated
      .Record(REC_LANGUAGE, std::string("\0\0\0\0\0", 5))      // LANGID 0
      .Text(txt::kOk, "D'accord")
      .Record(REC_TEXT, std::string("\x1A\0", 2))     // too short
      .Record(REC_TEXT, std::string("\x1A\0Oui", 5))  // not terminated
      .Record(REC_FILE, std::string("C:\\after\0", 9));
  UninstallInfo info = file.Info();
  EXPECT_EQ(info.damage, Damage::None);
  uint32_t cursor = 0, records = 0;
  UninstallRecord record;
  while (NextRecord(info, &cursor, &record)) ++records;
  EXPECT_EQ(records, 7u);
  TextLanguage language;
  EXPECT_FALSE(FindTextLanguage(info, kFrench, kTextRules, &language));
  // 0x0400 has primary 0, like the LANGID-0 record, and still finds nothing.
  EXPECT_FALSE(FindTextLanguage(info, 0x0400, kTextRules, &language));  // LANGID 0's primary

  File badFace;
  // A face that is not well-formed UTF-8 drops only the face. The language and its text are still
  // used, and fontFace is null.
  badFace.Language(kFrench, 0, "\xFF\xFE", 9).Text(txt::kOk, "D'accord");
  EXPECT_EQ(Shown(badFace, kFrench, txt::kOk), "D'accord");
  ASSERT_TRUE(FindTextLanguage(badFace.Info(), kFrench, kTextRules, &language));
  EXPECT_EQ(language.language.fontFace, nullptr);  // the dialog's own font
}

TEST(TranslatedTexts, ChoiceOfLanguage) {
  File file;
  file.Language(kGerman)
      .Text(txt::kOk, "OK")
      .Language(kFrench, kLanguageChosenAtInstall)
      .Text(txt::kOk, "D'accord")
      .Language(0x0416)
      .Text(txt::kOk, "OK")
      .Language(0x0404)
      .Text(txt::kOk, "\xE7\xA2\xBA\xE5\xAE\x9A");
  UninstallInfo info = file.Info();
  // Each row gives the /LANG= value (null for none), the user's LANGID and the expected result,
  // where 0 means English. The value may be a name in any case, a decimal LANGID (1031 is 0x0407),
  // a hex LANGID with 0x or 0X, or a name with a region joined by - or _. English wins over the
  // user's language. A value that gives no language in the file (xx, 0x, 70000, 0, ja) falls back
  // to the user's language. Without /LANG=, a user language the file lacks, or 0, gives the
  // language marked as chosen at install.
  const struct {
    const char* lang;  // null: no /LANG=
    uint16_t user;
    uint16_t chosen;
  } cases[] = {
      {"de", 0x0411, kGerman},     {"DE", 0x0411, kGerman},
      {"1031", 0x0411, kGerman},   {"0x0407", 0x0411, kGerman},
      {"0X407", 0x0411, kGerman},  {"pt-BR", 0x0411, 0x0416},
      {"pt_br", 0x0411, 0x0416},   {"zh-TW", 0x0411, 0x0404},
      {"0x0807", 0x0411, kGerman},  // Swiss German: the same primary language
      {"en", kGerman, 0},          {"0x0809", kGerman, 0},  // English wins over the user's
      {"xx", kGerman, kGerman},    {"0x", kGerman, kGerman},
      {"70000", kGerman, kGerman}, {"0", kGerman, kGerman},
      {"ja", kGerman, kGerman},  // not in the file: the user's language
      {nullptr, kGerman, kGerman}, {nullptr, 0x0C07, kGerman},
      {nullptr, 0x0409, 0},        {nullptr, 0x0411, kFrench},  // chosen at install
      {nullptr, 0, kFrench},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseLanguage(info, kTextRules, c.lang, c.lang ? strlen(c.lang) : 0, c.user),
              c.chosen)
        << (c.lang ? c.lang : "(none)") << " " << c.user;
  }
  File none;
  none.Record(REC_FILE, std::string("C:\\a\0", 5));
  // With no language records, even a /LANG= the user shares yields English.
  EXPECT_EQ(ChooseLanguage(none.Info(), kTextRules, "de", 2, kGerman), 0);
  EXPECT_EQ(ChooseLanguage(File().Info(), kTextRules, nullptr, 0, kGerman), 0);
}

// Prefixes "(cut)" when ExpandText reports that the result did not fit. The buffer is read either
// way, so a cut result is still terminated.
std::string Expand(const char* text, std::vector<const char*> args, size_t size = 64) {
  std::vector<char> out(size);
  bool fits = ExpandText(out.data(), size, text, args.data(), args.size());
  return std::string(fits ? "" : "(cut)") + out.data();
}

TEST(TranslatedTexts, ExpanderInsertsArgumentsAndNeverFormats) {
  // Argument text goes in as it stands: its own %s, %n and %2 are not expanded again.
  EXPECT_EQ(Expand("%1 und %2.", {"A", "%s%n%2"}), "A und %s%n%2.");
  EXPECT_EQ(Expand("100 %% %1", {"x"}), "100 % x");
  EXPECT_EQ(Expand("%3 %x %", {"x"}), "%3 %x %");  // not an argument: as it stands
  // In 7 bytes, "abc" and the first two-byte sequence take 5. The second sequence would need 7
  // plus the terminator, so it is left out whole rather than split.
  EXPECT_EQ(Expand("abc%1", {"\xC3\xA9\xC3\xA9"}, 7), "(cut)abc\xC3\xA9");
  // Each sequence is 3 bytes. In 5 bytes, one fits with its terminator (4), while two would need
  // 7.
  EXPECT_EQ(Expand("\xE2\x82\xAC\xE2\x82\xAC", {}, 5), "(cut)\xE2\x82\xAC");
  // A 1-byte buffer holds only the terminator.
  EXPECT_EQ(Expand("abc", {}, 1), "(cut)");
}

// Replaces the first % and the character after it, such as %s or %1, with arg. A text without %
// comes back unchanged.
std::string Printed(const char* english, const char* arg) {
  std::string s = english;
  size_t at = s.find('%');
  return at == std::string::npos ? s : s.substr(0, at) + arg + s.substr(at + 2);
}

// The table repeats the dialog's composed texts: they must stay the program's own.
TEST(TranslatedTexts, TableHoldsTheDialogsEnglishTexts) {
  char out[kTextBytes];
  ComposeHeadline("Zed", out);
  // out is a char array compared with a std::string, so the comparison is by content.
  EXPECT_EQ(out, Printed("Uninstall is now removing the following components of %s from your "
                         "computer:",
                         "Zed"));
  // Without a name, the headline uses its own wording, with no placeholder.
  ComposeHeadline(nullptr, out);
  EXPECT_STREQ(out,
               "Uninstall is now removing the following application components from your "
               "computer:");
  const struct {
    Completion completion;
    const char* english;
  } done[] = {
      {Completion::Removed, "%s has been successfully removed from your computer."},
      {Completion::SomeLeft,
       "%s was removed from your computer, but some items could not be removed."},
      {Completion::AtRestart, "%s was removed. Restart your computer to complete the removal."},
  };
  for (const auto& d : done) {
    ComposeDoneText("Zed", d.completion, out);
    EXPECT_EQ(out, Printed(d.english, "Zed"));
  }
  // The arguments of each rule are those of its English text.
  for (size_t i = 0; i < kTextRules.count; ++i) {
    // Each rule has 1 argument exactly for the listed ids, ids 33 to 35 and ids from 50 up, and 0
    // for every other. Every rule has a room of at least 2.
    const TextRule& r = kTextRules.rules[i];
    uint8_t expected = r.id == txt::kDamaged || r.id == txt::kUnknownSwitch ||
                               r.id == txt::kLogRefused || r.id == txt::kLogOtherOwner ||
                               r.id == txt::kHeadlineNamed || r.id == txt::kMoreLines ||
                               r.id == txt::kLostLines || (r.id >= 33 && r.id <= 35) || r.id >= 50
                           ? 1
                           : 0;
    EXPECT_EQ(r.arguments, expected) << r.id;
    EXPECT_GE(r.room, 2u) << r.id;
  }
}

// RZ_TEXTS expands the macro once per table row, giving one if per text. An id not in the table
// gets "".
const char* English(uint16_t id) {
#define RZ_ENGLISH_OF(name, number, room, english) \
  if (id == number) return english;
  RZ_TEXTS(RZ_ENGLISH_OF)
#undef RZ_ENGLISH_OF
  return "";
}

// The failure lines and the summary are the table's English with the item put in.
TEST(TranslatedTexts, TableHoldsTheFailureLinesAndSummaryAsTheProgramWritesThem) {
  // Each row pairs a text id with an item report. AppendFailureLine should render that report as
  // the text's English with the item's path in place of its placeholder, followed by CRLF.
  const struct {
    uint16_t id;
    ItemReport report;
  } lines[] = {
      {txt::kFailedFile, {REC_FILE, "C:\\f", nullptr, 0, ItemOutcome::Failed, 5}},
      {txt::kFailedDirectory, {REC_DIRECTORY, "C:\\f", nullptr, 0, ItemOutcome::Failed, 5}},
      {txt::kFailedKey,
       {REC_REGISTRY_KEY, "C:\\f", nullptr, kRootLocalMachine, ItemOutcome::Failed, 5}},
      {txt::kThroughLink, {REC_FILE, "C:\\f", nullptr, 0, ItemOutcome::ThroughLink, 0}},
      {txt::kNotInStartMenu,
       {REC_STARTMENU_FOLDER, "C:\\f", nullptr, 0, ItemOutcome::Failed, 0,
        Refusal::ProgramsElsewhere}},
      {txt::kNotUsersOwn,
       {REC_FILE, "C:\\f", nullptr, 0, ItemOutcome::Failed, 0, Refusal::NotUsersOwn}},
      {txt::kFileAtRestart, {REC_FILE, "C:\\f", nullptr, 0, ItemOutcome::AtRestart, 0}},
      {txt::kDirectoryAtRestart, {REC_DIRECTORY, "C:\\f", nullptr, 0, ItemOutcome::AtRestart, 0}},
      {txt::kDirectoryNotEmpty, {REC_DIRECTORY, "C:\\f", nullptr, 0, ItemOutcome::KeptNotEmpty, 0}},
      {txt::kFileReadOnlyLinked, {REC_FILE, "C:\\f", nullptr, 0, ItemOutcome::ReadOnlyLinked, 0}},
  };
  for (const auto& l : lines) {
    TextBuffer log;
    ASSERT_TRUE(AppendFailureLine(&log, l.report));
    EXPECT_EQ(log.Text(), Printed(English(l.id), "C:\\f") + "\r\n") << l.id;
  }

  TextBuffer log, out;
  // With 21 lines, the summary shows 20 and then kMoreLines with the remaining count, 21 - 20 = 1.
  // The 2 passed in becomes the argument of kLostLines.
  for (int i = 0; i < 21; ++i) log.AppendString("x\r\n");
  ComposeSummary(log, Completion::AtRestart, true, 2, &out);
  std::string shown;
  for (int i = 0; i < 20; ++i) shown += "x\r\n";
  // The order is heading, shown lines, more-lines note, restart closing, then lost-lines note,
  // each part separated by a blank line.
  EXPECT_EQ(out.Text(), std::string(English(txt::kRestartHeading)) + "\r\n\r\n" + shown +
                            Printed(English(txt::kMoreLines), "1") + "\r\n\r\n" +
                            English(txt::kRestartClosing) + "\r\n\r\n" +
                            Printed(English(txt::kLostLines), "2"));
  TextBuffer one, summary;
  one.AppendString("x\r\n");
  ComposeSummary(one, Completion::SomeLeft, false, 0, &summary);
  // With one line, no lost lines and SomeLeft, only the heading and the line appear, with no
  // closing and no lost-lines note.
  EXPECT_EQ(summary.Text(), std::string(English(txt::kSummaryHeading)) + "\r\n\r\nx\r\n");
}

// The dialog's caption, labels and button are the resource script's.
TEST(TranslatedTexts, TableHoldsTheDialogsResourceTexts) {
  FILE* f = fopen(RZ_RES_DIR "/reruzove.rc", "rb");
  ASSERT_NE(f, nullptr);
  std::string rc(1 << 16, '\0');
  // The script is read up to 64 KiB and then trimmed to the bytes actually read.
  rc.resize(fread(&rc[0], 1, rc.size(), f));
  fclose(f);
  for (uint16_t id : {txt::kDialogCaption, txt::kLabelFiles, txt::kLabelDirectories,
                      txt::kLabelIcons, txt::kLabelFolders, txt::kLabelRegistry, txt::kOk}) {
    // Each text must appear in the script in quotes, exactly as in the table.
    EXPECT_NE(rc.find(std::string("\"") + English(id) + "\""), std::string::npos) << id;
  }
}

}  // namespace
