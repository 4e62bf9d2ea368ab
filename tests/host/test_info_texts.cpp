/*
 * Tests the translated texts of the uninstall info, from the writer's bytes through the checker's
 * findings, the manifest parser and the command-line tool. Records are built with
 * UninstallWriter-style calls, then handed to CheckUninstallInfo, whose problem and warning lines
 * are compared word for word, byte offsets included. The manifest tests cover how language lines
 * are normalized and which ones are refused. The tool tests run build, dump and check in turn on
 * one temporary file, then read that file back and pass it to ChooseLanguage.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "removal/core/text_rules.h"
#include "removal/format/translated_texts.h"
#include "removal/format/utf8_text.h"
#include "res/text_ids.h"
#include "tools/uninstall-info/info_check.h"
#include "tools/uninstall-info/info_dump.h"
#include "tools/uninstall-info/manifest.h"
#include "tools/uninstall-info/text_table.h"
#include "tools/uninstall-info/tool.h"
#include "tools/uninstall-info/translations.h"
#include "tools/uninstall-info/uninstall_info_writer.h"

namespace {

// Checks the bytes against kTypicalProgramsFolder, so the tests never depend on the host's real
// folders.
CheckReport CheckBytes(const std::vector<uint8_t>& bytes) {
  return CheckUninstallInfo(bytes.data(), static_cast<uint32_t>(bytes.size()),
                            kTypicalProgramsFolder);
}

// Keeps only the message text; the tests compare findings separately where they matter.
std::vector<std::string> Lines(const std::vector<CheckProblem>& problems) {
  std::vector<std::string> lines;
  for (const CheckProblem& p : problems) lines.push_back(p.line);
  return lines;
}

// Every language the tool carries, written as the build verb writes it, passes the check
// the check verb runs: no text refused, none missing, none twice.
TEST(Translations, EveryShippedTranslationPassesTheCheck) {
  // The count is pinned, so adding or dropping a carried language fails here until the test is
  // updated.
  ASSERT_EQ(kTranslationCount, 16u);
  for (size_t i = 0; i < kTranslationCount; ++i) {
    const Translation& t = kTranslations[i];
    UninstallInfoWriter writer;
    ASSERT_TRUE(writer.AddAppName("App"));
    // The language record carries the right-to-left flag only when the table marks the translation
    // so.
    ASSERT_TRUE(writer.AddLanguage(t.langId, t.rightToLeft ? kLanguageRightToLeft : 0, t.fontFace,
                                   t.fontSize))
        << t.tag;
    for (size_t k = 0; k < t.count; ++k)
      ASSERT_TRUE(writer.AddText(t.texts[k].id, t.texts[k].text)) << t.tag << " " << k;
    CheckReport report = CheckBytes(writer.bytes());
    EXPECT_EQ(Lines(report.problems), std::vector<std::string>()) << t.name;
    EXPECT_EQ(Lines(report.warnings), std::vector<std::string>()) << t.name;
    // The /LANG= tag reaches this language.
    uint16_t langId = 0;
    // The length is passed explicitly, so the tag need not be the only thing in a larger buffer.
    EXPECT_TRUE(ParseLanguageValue(t.tag, strlen(t.tag), &langId)) << t.tag;
    EXPECT_EQ(langId, t.langId) << t.tag;
  }
}

TEST(Translations, CheckNamesEachRefusedTextAndLanguage) {
  UninstallInfoWriter writer;
  // With no language record yet, the checker ties this text to no language and reports it at byte
  // 0.
  ASSERT_TRUE(writer.AddText(txt::kOk, "OK"));  // before any language
  ASSERT_TRUE(writer.AddLanguage(0x040C, 0));
  ASSERT_TRUE(writer.AddText(txt::kOk, "D'accord"));
  // A second kOk in the same language gives a warning at byte 45, not a problem; the first text is
  // kept.
  ASSERT_TRUE(writer.AddText(txt::kOk, "Bien"));
  ASSERT_TRUE(writer.AddText(999, "Inconnu"));
  ASSERT_TRUE(writer.AddText(txt::kCaption, ""));
  // Forty-one single-byte characters are 41 UTF-16 units, one more than kCaption's room of 40.
  ASSERT_TRUE(writer.AddText(txt::kCaption, std::string(41, 'x')));
  // The English text uses %1, so %s counts as the wrong placeholder.
  ASSERT_TRUE(writer.AddText(txt::kUnknownSwitch, "Commutateur %s inconnu."));
  // Both raw records are reported as text 3 kConfirm: this one lacks a terminating NUL, the next
  // one has a NUL but a broken UTF-8 sequence.
  ASSERT_TRUE(writer.AddRecord(REC_TEXT, "\x03\0\xC3", 3));  // damaged UTF-8, no NUL
  ASSERT_TRUE(writer.AddRecord(REC_TEXT, "\x03\0\xC3\0", 4));
  ASSERT_TRUE(writer.AddLanguage(0x0407, 0));
  // The literal is split so the hex escape ends after A4; otherwise the following 'd', a hex
  // digit, would be read into the escape.
  ASSERT_TRUE(writer.AddText(txt::kDamaged,
                             "Besch\xC3\xA4"
                             "digt"));
  // Two bytes are shorter than the 5 a language record needs, so this record is refused at byte
  // 233.
  ASSERT_TRUE(writer.AddRecord(REC_LANGUAGE, "\x07\x04", 2));
  CheckReport report = CheckBytes(writer.bytes());
  // The 0x0407 problem at byte 198 comes before its own text's problem at 211, because the
  // language is reported at the offset of its record.
  EXPECT_EQ(Lines(report.problems),
            (std::vector<std::string>{
                "byte 0: text 26 kOk: no language record before it, so it is no language's text",
                "byte 60: text 999: no text of the program has this id; English is shown instead",
                "byte 78: text 1 kCaption: the text is empty; English is shown instead",
                "byte 89: text 1 kCaption: the text takes 41 UTF-16 units, more than the 40 of "
                "its room; English is shown instead",
                "byte 141: text 11 kUnknownSwitch: its placeholders are not those of the English "
                "text (%1, and %% for a percent sign); English is shown instead",
                "byte 175: text 3 kConfirm: the text is not terminated inside the record; "
                "English is shown instead",
                "byte 186: text 3 kConfirm: the text is not valid UTF-8; English is shown instead",
                "byte 198: language 0x0407: none of its texts passes, so the language is refused "
                "and English shown",
                "byte 211: text 10 kDamaged: its placeholders are not those of the English text "
                "(%1, and %% for a percent sign); English is shown instead",
                "byte 233: language record: shorter than its 5 bytes, LANGID 0 or its font's "
                "face not terminated; its texts show in English",
            }));
  std::vector<std::string> warnings = Lines(report.warnings);
  ASSERT_EQ(warnings.size(), 2u);
  // Only the start of the line is compared, since the line goes on to list all 40 ids.
  EXPECT_EQ(warnings[0].substr(0, 74),
            "byte 13: warning: language 0x040C: 40 texts show in English: 1 kCaption, 2");
  EXPECT_EQ(warnings[1],
            "byte 45: warning: text 26 kOk: the language has a text of this id already; this "
            "one is passed over");
  // Neither the texts nor the languages are damage or unknown records.
  for (const CheckProblem& p : report.problems) {
    EXPECT_NE(p.finding, Finding::Damaged);
    EXPECT_NE(p.finding, Finding::UnknownType);
  }
}

// The layouts the reader reads, and nothing it would refuse for its bytes alone.
TEST(Translations, WriterLaysOutLanguageAndTextRecords) {
  UninstallInfoWriter writer;
  EXPECT_TRUE(writer.AddLanguage(0x040D, kLanguageRightToLeft | kLanguageChosenAtInstall, "F", 8));
  EXPECT_TRUE(writer.AddText(txt::kOk, "\xD7\x90"));
  // The writer's output is compared byte for byte against this fixed layout.
  const std::vector<uint8_t> expected = {10, 0, 0, 0, 14, 0, 0, 0, 0x0D, 0x04, 3,    8,    'F', 0,
                                         11, 0, 0, 0, 13, 0, 0, 0, 26,   0,    0xD7, 0x90, 0};
  EXPECT_EQ(writer.bytes(), expected);
  // Each refused call returns false and writes nothing, which is why the count below stays at 2.
  EXPECT_FALSE(writer.AddLanguage(0, 0));
  // The length argument keeps the embedded NUL that a plain literal would cut off.
  EXPECT_FALSE(writer.AddLanguage(0x040D, 0, std::string("F\0G", 3)));
  EXPECT_FALSE(writer.AddLanguage(0x040D, 0, "\xFF"));
  EXPECT_FALSE(writer.AddText(txt::kOk, std::string("O\0K", 3)));
  EXPECT_FALSE(writer.AddText(txt::kOk, "\xC3"));
  EXPECT_EQ(writer.recordCount(), 2u);
}

bool Parse(const std::string& text, std::vector<UninstallEntry>* entries,
           std::vector<std::string>* errors) {
  std::vector<ManifestError> found;
  bool ok = ParseManifest(text.data(), text.size(), entries, &found);
  for (const ManifestError& e : found) errors->push_back(std::to_string(e.line) + ": " + e.message);
  return ok;
}

TEST(Translations, ManifestNamesLanguagesOnceAndOneChosenAtInstall) {
  std::vector<UninstallEntry> entries;
  std::vector<std::string> errors;
  // Tags are normalized, so PT-br is stored as pt-BR, and root is 1 only on the install-language
  // entry.
  EXPECT_TRUE(Parse("name App\nlanguage de\ninstall-language PT-br\n", &entries, &errors));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].type, REC_LANGUAGE);
  EXPECT_EQ(entries[1].text, "de");
  EXPECT_EQ(entries[1].root, 0u);
  EXPECT_EQ(entries[2].text, "pt-BR");
  EXPECT_EQ(entries[2].root, 1u);

  entries.clear();
  // errors is not cleared; it holds exactly four entries afterwards, which also proves the first
  // parse produced none.
  EXPECT_FALSE(
      Parse("language de\nlanguage DE\ninstall-language fr\ninstall-language ja\n"
            "language xx\nlanguage\n",
            &entries, &errors));
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "2: language de is named twice");
  EXPECT_EQ(errors[1], "4: a second \"install-language\"; one language is chosen at install");
  EXPECT_EQ(errors[2].substr(0, 68),
            "5: \"language\" needs the tag of a language the tool carries (de fr es");
  EXPECT_EQ(errors[3].substr(0, 11), "6: \"languag");
}

}  // namespace

namespace {

// Prepends the program name as argv[0]; stdout goes to a temporary file that is rewound and read
// back, while stderr passes through unchanged.
std::string RunTool(std::vector<std::string> args, int* code) {
  args.insert(args.begin(), "uninstall-info");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  FILE* out = tmpfile();
  *code = RunUninstallInfoTool(static_cast<int>(argv.size()), argv.data(), out, stderr);
  std::string s;
  rewind(out);
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, out)) > 0) s.append(chunk, got);
  fclose(out);
  return s;
}

// build writes the named languages right after the name and the scope, dump lists them,
// check passes them, and the program's choice finds them.
TEST(Translations, BuildWritesTheLanguagesAfterTheNameAndScope) {
  std::string dir = testing::TempDir();
  std::string manifest = dir + "texts.manifest", file = dir + "texts.uninst";
  FILE* f = fopen(manifest.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The manifest deliberately lists the file before the name, so the test shows that --sort moves
  // the name first and the languages straight after it.
  fputs("file C:\\App\\a.exe\nlanguage ar\nname App\ninstall-language ja\n", f);
  fclose(f);
  int code;
  RunTool({"build", manifest, "-o", file, "--sort"}, &code);
  ASSERT_EQ(code, 0);
  std::string dump = RunTool({"dump", file}, &code);
  EXPECT_EQ(code, 0);
  std::vector<std::string> lines;
  for (size_t at = 0, nl; (nl = dump.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(dump.substr(at, nl - at));
  const size_t texts = txt::kTextCount;
  // One line comes before the name and one after the file record, with each language followed by
  // all kTextCount of its texts.
  ASSERT_EQ(lines.size(), 1 + 1 + 2 * (1 + texts) + 1 + 1);
  // substr(10) skips the leading columns of each dump line and compares only the record itself.
  EXPECT_EQ(lines[1].substr(10, 4), "name");
  EXPECT_EQ(lines[2].substr(10), "language       19  0x0401 rtl font u8\"Tahoma\" 8pt");
  EXPECT_EQ(lines[3].substr(10), "text           36  1 kCaption u8\"إلغاء التثبيت\"");
  EXPECT_EQ(lines[3 + texts].substr(10),
            "language       25  0x0411 chosen-at-install font u8\"MS UI Gothic\" 9pt");
  EXPECT_EQ(lines[lines.size() - 2].substr(10, 4), "file");
  std::string check = RunTool({"check", file}, &code);
  EXPECT_EQ(code, 0) << check;

  FILE* in = fopen(file.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  // Reads at most 64 KiB, then shrinks the buffer to the number of bytes actually read.
  std::vector<uint8_t> bytes(1 << 16);
  bytes.resize(fread(bytes.data(), 1, bytes.size(), in));
  fclose(in);
  UninstallInfo info = ReadUninstallInfo(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // With no tag given, the install-chosen language wins even though the system language 0x0407 is
  // not in the file.
  EXPECT_EQ(ChooseLanguage(info, kTextRules, nullptr, 0, 0x0407), 0x0411);  // chosen at install
  // An explicit tag overrides the language chosen at install.
  EXPECT_EQ(ChooseLanguage(info, kTextRules, "ar", 2, 0x0407), 0x0401);
  EXPECT_EQ(ChooseLanguage(info, kTextRules, nullptr, 0, 0x3C01), 0x0401);  // Arabic (Bahrain)
}

}  // namespace
