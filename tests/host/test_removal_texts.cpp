/*
 * Host tests pin down the exact wording, length limits and path rules behind the removal dialog's
 * texts. The three helpers wrap the compose functions so that each test compares plain std::string
 * values. The tests check the headline and completion texts, the failure lines an ItemReport adds
 * to a TextBuffer log, and the summary built from that log. They also check the record-limit
 * helpers that decide whether a path fits its buffer, how a path splits, and whether a Start-menu
 * name stays inside the Programs folder. The fixture at the end swaps in translated texts through
 * the global g_shownTexts and restores the defaults around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "removal/dialog/failure_log.h"
#include "removal/dialog/removal_texts.h"
#include "removal/format/record_limits.h"
#include "removal/format/uninstall_info.h"
#include "removal/format/utf8_text.h"
#include "removal/shared/shown_texts.h"
#include "res/text_ids.h"

namespace {

// Composes into a stack buffer of kTextBytes and copies it out as a string, so each test also
// checks that the composed text is NUL-terminated within that buffer.
std::string Headline(const char* name) {
  char out[kTextBytes];
  ComposeHeadline(name, out);
  return out;
}

// Maps the flag onto the two completions most tests need; the restart completion is exercised by
// calling ComposeDoneText directly.
std::string Done(const char* name, bool failed) {
  char out[kTextBytes];
  ComposeDoneText(name, failed ? Completion::SomeLeft : Completion::Removed, out);
  return out;
}

// lost is the count of log lines that could not be stored; at 0 no memory note is added, as the
// one-line cases below show.
std::string Summary(const TextBuffer& log, Completion completion, bool restart, uint32_t lost = 0) {
  TextBuffer out;
  ComposeSummary(log, completion, restart, lost, &out);
  return out.Text();
}

TEST(RemovalTexts, NameAppearsUnchangedInHeadlineAndCapitalisedInCompletion) {
  EXPECT_EQ(Headline("my app"),
            "Uninstall is now removing the following components of my app from your computer:");
  EXPECT_EQ(Done("my app", false), "My app has been successfully removed from your computer.");
  EXPECT_EQ(Done("my app", true),
            "My app was removed from your computer, but some items could not be removed.");
  // A first byte above 0x7F comes back unchanged, while the digit in "1st" shows that a non-letter
  // start is also left alone.
  EXPECT_EQ(Done("\xe9t\xe9", false).substr(0, 1), "\xe9");  // only a to z are raised
  EXPECT_EQ(Done("1st", false), "1st has been successfully removed from your computer.");
}

TEST(RemovalTexts, GenericTextsWithoutAName) {
  EXPECT_EQ(Headline(nullptr),
            "Uninstall is now removing the following application components from your computer:");
  EXPECT_EQ(Done(nullptr, false),
            "The application has been successfully removed from your computer.");
  EXPECT_EQ(Done(nullptr, true),
            "The application was removed from your computer, but some items could not be removed.");
}

// A headline has 54 characters of text before the name and 20 after, so a 185-character name gives
// 54 + 185 + 20 = 259, the length both checks below expect.
TEST(RemovalTexts, LongNamesAreCutToFitEveryText) {
  std::string fits(185, 'n');
  EXPECT_EQ(Headline(fits.c_str()).size(), 259u);
  // A 1000-character name must come out at that same 259, with the closing words kept whole rather
  // than cut.
  std::string tooLong(1000, 'n');
  std::string h = Headline(tooLong.c_str());
  EXPECT_EQ(h.size(), 259u);
  EXPECT_EQ(h.substr(h.size() - 20), " from your computer:");
  // The completion text caps the name at the same 185 characters (an upper-case N plus 184), even
  // though its own template is shorter than the headline's.
  std::string d = Done(tooLong.c_str(), true);
  EXPECT_EQ(d, "N" + std::string(184, 'n') +
                   " was removed from your computer, but some items could not be removed.");
  char out[kTextBytes];
  ComposeDoneText(tooLong.c_str(), Completion::AtRestart, out);
  EXPECT_EQ(std::string(out), "N" + std::string(184, 'n') +
                                  " was removed. Restart your computer to complete the removal.");
  // With no name and a restart completion, the generic text is used, with no cut.
  ComposeDoneText(nullptr, Completion::AtRestart, out);
  EXPECT_STREQ(out, "The application was removed. Restart your computer to complete the removal.");
}

// The summary lists the first 20 log lines and replaces the other 3 of 23 with a count; the
// restart sentence follows after a blank line.
TEST(FailureSummary, ShowsTwentyLinesThenCountsTheRest) {
  TextBuffer log;
  // Each call passes several fragments ended by nullptr; AppendLog joins them into one log line.
  for (int i = 1; i <= 23; ++i)
    AppendLog(&log, "Error deleting file: C:\\f", std::to_string(i).c_str(), "\r\n", nullptr);
  std::string s = Summary(log, Completion::SomeLeft, false);
  std::string expected = "Some items could not be removed. You can remove them manually:\r\n\r\n";
  for (int i = 1; i <= 20; ++i)
    expected += "Error deleting file: C:\\f" + std::to_string(i) + "\r\n";
  expected += "... and 3 more.";
  EXPECT_EQ(s, expected);
  EXPECT_EQ(Summary(log, Completion::SomeLeft, true),
            expected + "\r\n\r\nRestart your computer to complete the removal.");

  TextBuffer one;
  AppendLog(&one, "Error deleting file: C:\\x\r\n", nullptr);
  EXPECT_EQ(Summary(one, Completion::SomeLeft, false),
            "Some items could not be removed. You can remove them manually:\r\n\r\n"
            "Error deleting file: C:\\x\r\n");
  // A nonzero lost count adds a line after a blank line naming that many lines lost to lack of
  // memory, even when nothing was cut from the list.
  EXPECT_EQ(Summary(one, Completion::SomeLeft, false, 7),
            "Some items could not be removed. You can remove them manually:\r\n\r\n"
            "Error deleting file: C:\\x\r\n"
            "\r\n7 more lines could not be kept: the computer is out of memory.");
}

// Each outcome's line, and which outcomes stay out of the log: the box lists only what
// the user has to deal with.
TEST(FailureSummary, LinesByOutcome) {
  // listed says whether AddsFailureLine should accept the report; line is the exact text
  // AppendFailureLine writes, empty when none is written.
  struct Case {
    int8_t type;
    ItemOutcome outcome;
    bool listed;
    const char* line;
  };
  // Removed and AlreadyGone never add a line, and Start-menu entries add none for a plain failure
  // or a non-empty folder; ThroughLink is listed for every type shown.
  const Case cases[] = {
      {REC_FILE, ItemOutcome::Removed, false, ""},
      {REC_FILE, ItemOutcome::AlreadyGone, false, ""},
      {REC_FILE, ItemOutcome::Failed, true, "Error deleting file: X\r\n"},
      {REC_FILE, ItemOutcome::AtRestart, true,
       "File X is in use; it will be deleted when the computer restarts.\r\n"},
      {REC_DIRECTORY, ItemOutcome::AlreadyGone, false, ""},
      {REC_DIRECTORY, ItemOutcome::KeptNotEmpty, true,
       "Directory X is not empty, so uninstall did not delete it.\r\n"},
      {REC_DIRECTORY, ItemOutcome::Failed, true, "Error removing directory: X\r\n"},
      {REC_DIRECTORY, ItemOutcome::AtRestart, true,
       "Directory X will be deleted when the computer restarts.\r\n"},
      {REC_REGISTRY_KEY, ItemOutcome::Failed, true, "Error deleting registry key: X\r\n"},
      {REC_REGISTRY_KEY_64, ItemOutcome::Failed, true, "Error deleting registry key: X\r\n"},
      {REC_REGISTRY_KEY, ItemOutcome::AlreadyGone, false, ""},
      {REC_STARTMENU_ICON, ItemOutcome::Failed, false, ""},
      {REC_STARTMENU_FOLDER, ItemOutcome::KeptNotEmpty, false, ""},
      {REC_FILE, ItemOutcome::ThroughLink, true,
       "X is reached through a link, so uninstall did not delete it.\r\n"},
      {REC_DIRECTORY, ItemOutcome::ThroughLink, true,
       "X is reached through a link, so uninstall did not delete it.\r\n"},
      {REC_STARTMENU_FOLDER, ItemOutcome::ThroughLink, true,
       "X is reached through a link, so uninstall did not delete it.\r\n"},
      {REC_FILE, ItemOutcome::ReadOnlyLinked, true,
       "File X is read-only and has other names, so uninstall did not delete it.\r\n"},
  };
  for (const Case& c : cases) {
    // The path is "X" so every expected line shows where the path lands in its template.
    ItemReport report = {c.type, "X", nullptr, 0, c.outcome, 5};
    EXPECT_EQ(AddsFailureLine(report), c.listed) << int(c.type) << " " << int(c.outcome);
    TextBuffer log;
    // Only listed reports are appended, so an unlisted one must leave the log empty.
    if (c.listed) EXPECT_TRUE(AppendFailureLine(&log, report));
    EXPECT_EQ(std::string(log.Text()), c.line) << int(c.type) << " " << int(c.outcome);
  }
  // A Start-menu icon is named by its folder and file, as the Programs folder holds it.
  for (const char* folder : {"App", ""}) {
    // An empty folder name gives the bare file name, with no leading separator.
    ItemReport icon = {REC_STARTMENU_ICON, folder, "App.lnk", 0, ItemOutcome::ThroughLink, 0};
    TextBuffer log;
    EXPECT_TRUE(AppendFailureLine(&log, icon));
    EXPECT_EQ(std::string(log.Text()),
              std::string(folder[0] ? "App\\" : "") +
                  "App.lnk is reached through a link, so uninstall did not delete it.\r\n");
  }

  // A Start-menu entry refused because the user's shell folders put the Start menu
  // elsewhere is listed, as it is listed; the entries refused for other reasons are not. An
  // item outside the user's own places in a list the user can change is listed by its
  // path, a key by its root and subkey.
  struct Refused {
    int8_t type;
    const char* file;
    Refusal refusal;
    const char* line;
    // Only the registry case sets a root, and its line shows that root as the "HKLM" prefix.
    uint32_t root = 0;
  } refused[] = {
      {REC_STARTMENU_ICON, "App.lnk", Refusal::ProgramsElsewhere,
       "App\\App.lnk is not in this user's Start menu, so uninstall did not delete it.\r\n"},
      {REC_STARTMENU_FOLDER, nullptr, Refusal::ProgramsElsewhere,
       "App is not in this user's Start menu, so uninstall did not delete it.\r\n"},
      {REC_STARTMENU_FOLDER, nullptr, Refusal::NoProgramsFolder, ""},
      {REC_STARTMENU_ICON, "App.lnk", Refusal::TrimmedName, ""},
      {REC_DIRECTORY, nullptr, Refusal::NotUsersOwn,
       "App is outside the user's own folders and the list can be changed by that user, so "
       "uninstall did not delete it.\r\n"},
      {REC_REGISTRY_KEY_64, nullptr, Refusal::NotUsersOwn,
       "HKLM\\App is outside the user's own folders and the list can be changed by that user, "
       "so uninstall did not delete it.\r\n",
       0x80000002u},
  };
  // A refusal with an empty expected line must be rejected by AddsFailureLine, so the check is
  // that the report is listed exactly when its line is non-empty.
  for (const Refused& r : refused) {
    // Every case is reported as Failed, so only the refusal decides whether a line appears.
    ItemReport report = {r.type, "App", r.file, r.root, ItemOutcome::Failed, 0, r.refusal};
    EXPECT_EQ(AddsFailureLine(report), r.line[0] != 0) << int(r.refusal);
    TextBuffer log;
    if (r.line[0]) EXPECT_TRUE(AppendFailureLine(&log, report));
    EXPECT_EQ(std::string(log.Text()), r.line);
  }

  TextBuffer log;
  AppendLog(&log, "File C:\\a is in use; it will be deleted when the computer restarts.\r\n",
            nullptr);
  // When the completion is AtRestart, the heading says files are in use instead of that items
  // could not be removed.
  EXPECT_EQ(Summary(log, Completion::AtRestart, true),
            "Some files are in use. They will be deleted when you restart your computer:\r\n\r\n"
            "File C:\\a is in use; it will be deleted when the computer restarts.\r\n"
            "\r\nRestart your computer to complete the removal.");
}

// Each of the 1000 lines is 62 bytes, about 62000 in all; growing by a factor keeps the number of
// capacity changes small.
TEST(FailureLog, AppendsInOrderAndGrowsGeometrically) {
  TextBuffer log;
  // The first fragment is already null, so the list ends at once and "ignored" is never read.
  AppendLog(&log, nullptr, "ignored", nullptr);
  EXPECT_EQ(log.length, 0u);
  uint32_t grows = 0, capacity = 0;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    AppendLog(&log, "Directory ", "C:\\d", " is not empty, so uninstall did not delete it.\r\n",
              nullptr);
    expected += "Directory C:\\d is not empty, so uninstall did not delete it.\r\n";
    // A capacity change is counted as one growth step.
    if (log.capacity != capacity) ++grows, capacity = log.capacity;
    // The text must stay NUL-terminated after every append, not only at the end.
    ASSERT_EQ(log.chars[log.length], '\0');
  }
  EXPECT_EQ(std::string(log.chars, log.length), expected);
  EXPECT_LE(grows, 20u);  // exact growth would regrow on every one of the 1000 lines
}

// A file path may take 259 characters and a subkey the same, while a directory needs room for the
// separator and wildcard added when it is searched.
TEST(RecordLimits, PathsMustFitTheirBuffersWithTheirAdditions) {
  std::string p259(259, 'a'), p257(257, 'a'), p258(258, 'a');
  EXPECT_TRUE(FileFits(p259.c_str()));
  EXPECT_FALSE(FileFits((p259 + "a").c_str()));
  // Past the limit, a trailing separator counts toward it as well: 258 characters plus one is
  // rejected.
  EXPECT_TRUE(DirectoryFits(p257.c_str()));  // + "\" + "*" + NUL = 260
  EXPECT_FALSE(DirectoryFits(p258.c_str()));
  EXPECT_TRUE(DirectoryFits((p257 + "\\").c_str()));  // no separator added
  EXPECT_FALSE(DirectoryFits((p258 + "\\").c_str()));
  EXPECT_TRUE(SubkeyFits(p259.c_str()));
  EXPECT_FALSE(SubkeyFits((p259 + "k").c_str()));
}

// Programs folder, folder and file are joined with one separator between non-empty parts, and a
// part that already ends in one gets none added.
TEST(RecordLimits, StartMenuPathsTakeOneSeparatorEach) {
  struct Case {
    const char* programs;
    const char* folder;
    const char* file;
    const char* path;
  };
  const Case cases[] = {
      {"C:\\P", "App", nullptr, "C:\\P\\App"},
      {"C:\\P\\", "App", nullptr, "C:\\P\\App"},
      {"C:\\P", "App", "a.lnk", "C:\\P\\App\\a.lnk"},
      {"C:\\P", "App\\", "a.lnk", "C:\\P\\App\\a.lnk"},
      {"C:\\P", "", "a.lnk", "C:\\P\\a.lnk"},  // an empty folder name adds no separator
      {"C:\\P\\", "", "a.lnk", "C:\\P\\a.lnk"},
  };
  for (const Case& c : cases) {
    char out[kPathBuffer];
    ASSERT_TRUE(BuildStartMenuPath(c.programs, c.folder, c.file, out)) << c.path;
    EXPECT_STREQ(out, c.path);
  }
  char out[kPathBuffer];
  // 250 + 1 separator + 8 = 259 characters fit; adding a separator and "x" makes 261, which is
  // rejected.
  std::string programs(250, 'p'), folder(8, 'f');
  EXPECT_TRUE(BuildStartMenuPath(programs.c_str(), folder.c_str(), nullptr, out));  // 259
  EXPECT_FALSE(BuildStartMenuPath(programs.c_str(), folder.c_str(), "x", out));
}

// Only the listed root values 0x80000000 to 0x80000003 and 0x80000005 are accepted; the gaps and
// the values on either side are rejected.
TEST(RecordLimits, OnlyPredefinedRootsAreAccepted) {
  for (uint32_t root : {0x80000000u, 0x80000001u, 0x80000002u, 0x80000003u, 0x80000005u})
    EXPECT_TRUE(IsPredefinedRoot(root)) << root;
  for (uint32_t root : {0u, 1u, 0x80000004u, 0x80000006u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    EXPECT_FALSE(IsPredefinedRoot(root)) << root;
  // Either wildcard character, "*" or "?", counts.
  EXPECT_TRUE(HasWildcard("C:\\App\\*"));
  EXPECT_TRUE(HasWildcard("C:\\A?p"));
  EXPECT_FALSE(HasWildcard("C:\\App"));
  // An empty path and one of only separators name nothing, while one real part is enough.
  EXPECT_TRUE(NamesNothing(""));
  EXPECT_TRUE(NamesNothing("\\\\"));
  EXPECT_FALSE(NamesNothing("\\App"));
}

// Stands in for a code page's lead-byte test: bytes 0x81 to 0x9F start a two-byte character, so a
// following 0x5C is a trail byte and not a separator.
bool FakeLead(unsigned char c) { return c >= 0x81 && c <= 0x9F; }

// The folder and the last part of a removed item's path, as the shell is told of it.
TEST(RecordLimits, PathsSplitIntoFolderAndLastPart) {
  struct Case {
    const char* path;
    // Paths with no folder before the last part, or no last part at all, do not split.
    const char* folder;  // null: no split
    const char* name;
  };
  const Case cases[] = {
      {"C:\\App\\Data", "C:\\App", "Data"},
      {"C:\\App\\Data\\\\", "C:\\App", "Data"},  // separators after the last part aside
      {"C:\\App", "C:\\", "App"},                // a drive's root keeps its separator
      {"\\\\srv\\share\\App", "\\\\srv\\share", "App"},
      {"C:\\", nullptr, nullptr},
      {"App", nullptr, nullptr},
      {"\\App", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    size_t folderLength = 0, nameLength = 0;
    const char* name = nullptr;
    // Passing nullptr for the lead-byte test makes every byte a single character.
    bool split = SplitLastPart(c.path, &folderLength, &name, &nameLength, nullptr);
    ASSERT_EQ(split, c.folder != nullptr) << c.path;
    if (!split) continue;
    EXPECT_EQ(std::string(c.path, folderLength), c.folder) << c.path;
    EXPECT_EQ(std::string(name, nameLength), c.name) << c.path;
  }
  // "\x95\x5C" is one character: its trail byte splits nothing.
  size_t folderLength = 0, nameLength = 0;
  const char* name = nullptr;
  ASSERT_TRUE(SplitLastPart("C:\\A\\B\x95\x5C", &folderLength, &name, &nameLength, FakeLead));
  EXPECT_EQ(std::string("C:\\A\\B\x95\x5C", folderLength), "C:\\A");
  EXPECT_EQ(std::string(name, nameLength), "B\x95\x5C");
  // Without the lead-byte test the trailing 0x5C is read as a separator and dropped, so the last
  // part loses that byte.
  ASSERT_TRUE(SplitLastPart("C:\\A\\B\x95\x5C", &folderLength, &name, &nameLength, nullptr));
  EXPECT_EQ(std::string(name, nameLength), "B\x95");
}

// Trailing dots and blanks in a directory's last part, and Start-menu names that do not
// name something inside the Programs folder. "\x95\x5C" is one double-byte character
// whose trail byte is a backslash's.
TEST(RecordLimits, TrimmedNamesAndNamesOutsidePrograms) {
  // A last part ending in a dot or blank counts, even behind a trailing separator; ".." and "."
  // count too.
  for (const char* path : {"C:\\App.", "C:\\App\\Data ", "C:\\App.\\", "C:\\App\\..", "C:\\x\\."})
    EXPECT_TRUE(EndsTrimmed(path, nullptr)) << path;
  // Dots inside a part, or a dot at its start, do not make it trimmed; neither does a bare drive
  // root.
  for (const char* path : {"C:\\App", "C:\\App\\", "C:\\.App\\Data", "C:\\a.b\\c", "C:\\"})
    EXPECT_FALSE(EndsTrimmed(path, nullptr)) << path;
  EXPECT_FALSE(EndsTrimmed("C:\\App.\x95\x5C", FakeLead));  // the last part is one character

  struct Case {
    const char* folder;
    const char* file;
    bool inside;
  };
  // A folder must name at least one real part, unless a file is given; a ".." that climbs back to
  // or above the Programs folder is rejected anywhere, in the folder or in the file.
  const Case cases[] = {
      {"App", nullptr, true},
      {"App\\Sub", nullptr, true},
      {"", "a.lnk", true},
      {"App", "a.lnk", true},
      {"", nullptr, false},
      {"\\", nullptr, false},
      {".", nullptr, false},
      {"App\\..", nullptr, false},
      {"App\\.\\..\\", nullptr, false},
      {"..\\Other", nullptr, false},
      {"App", "..", false},
      {"App", "..\\..\\x.lnk", false},
      {".\\App", nullptr, true},
      {"", "", false},
  };
  // A null file means the entry is a folder.
  for (const Case& c : cases)
    EXPECT_EQ(StaysInsidePrograms(c.folder, c.file, nullptr), c.inside)
        << c.folder << " | " << (c.file ? c.file : "(none)");
  // Every part but "." and ".." that ends in a dot or a blank, the file's included.
  const Case trimmed[] = {
      {"...", nullptr, true},          {" ", nullptr, true},
      {". ", nullptr, true},           {"App.\\Sub", nullptr, true},
      {"App", "a.lnk ", true},         {"App", "a.", true},
      {"App\\.\\Sub", nullptr, false}, {"App\\Sub\\..\\x", nullptr, false},
      {"A.pp", "a.lnk", false},        {"", "a.lnk", false},
  };
  // Here the inside field holds the expected result of HasTrimmedPart; "." and ".." parts are not
  // counted as trimmed.
  for (const Case& c : trimmed)
    EXPECT_EQ(HasTrimmedPart(c.folder, c.file, nullptr), c.inside)
        << c.folder << " | " << (c.file ? c.file : "(none)");
  // A folder that ends in such a character still takes its separator.
  char out[kPathBuffer];
  // With the lead-byte test, the trailing 0x5C is part of a character, so a separator is still
  // added before the file.
  ASSERT_TRUE(BuildStartMenuPath("C:\\P", "App\x95\x5C", "a.lnk", out, FakeLead));
  EXPECT_STREQ(out, "C:\\P\\App\x95\x5C\\a.lnk");
  // Without it, that byte is taken as the folder's separator and the file is joined directly.
  ASSERT_TRUE(BuildStartMenuPath("C:\\P", "App\x95\x5C", "a.lnk", out, nullptr));
  EXPECT_STREQ(out,
               "C:\\P\\App\x95\x5C"
               "a.lnk");
  // The length is the number of bytes to examine: 5 ends on a real separator, while 4 ends on a
  // trail byte.
  EXPECT_TRUE(EndsInSeparator("a\\\x95\x5C\\", 5, FakeLead));
  EXPECT_FALSE(EndsInSeparator("a\\\x95\x5C", 4, FakeLead));
  // "\x95\x5C.." is a character and two dots, not a parent step.
  EXPECT_TRUE(StaysInsidePrograms("App\x95\x5C..", nullptr, FakeLead));
  // Read byte by byte, the 0x5C separates a ".." part, which leaves the Programs folder.
  EXPECT_FALSE(StaysInsidePrograms("App\x95\x5C..", nullptr, nullptr));
}

}  // namespace

// The dialog's texts in a chosen language: its translation with the name or path for %1
// (%% a percent sign), isolated in a right-to-left language, the name cut so that the text
// still fits the dialog's buffer on a whole character; English where it has no text.
class ShownLanguage : public ::testing::Test {
 protected:
  // Resets the global texts before each test and again after it, so a translation set here never
  // reaches the English tests above.
  void SetUp() override { g_shownTexts = ShownTexts(); }
  void TearDown() override { g_shownTexts = ShownTexts(); }
};

TEST_F(ShownLanguage, TranslationsTakeTheNameOrPathAndIsolateItRightToLeft) {
  // Only some ids are translated; any other text falls back to its English form, as the Done(...,
  // true) case below shows.
  g_shownTexts.text[txt::kHeadlineNamed] = "Suppression de %1 :";
  g_shownTexts.text[txt::kDone] = "%1 est supprim\xc3\xa9 \xc3\xa0 100 %%.";
  g_shownTexts.text[txt::kDirectoryNotEmpty] = "Le dossier %1 n'est pas vide.";
  g_shownTexts.text[txt::kSummaryHeading] = "Restes :";
  g_shownTexts.text[txt::kMoreLines] = "... et %1 de plus.";
  EXPECT_EQ(Headline("app"), "Suppression de app :");
  // The name is capitalised inside the translation too, and "%%" becomes one percent sign.
  EXPECT_EQ(Done("app", false), "App est supprim\xc3\xa9 \xc3\xa0 100 %.");
  EXPECT_EQ(Done("app", true),
            "App was removed from your computer, but some items could not be removed.");
  TextBuffer log;
  ItemReport report = {REC_DIRECTORY, "C:\\d", nullptr, 0, ItemOutcome::KeptNotEmpty, 5};
  ASSERT_TRUE(AppendFailureLine(&log, report));
  EXPECT_STREQ(log.Text(), "Le dossier C:\\d n'est pas vide.\r\n");
  TextBuffer many;
  // 22 lines give 20 listed and "... et 2 de plus." for the rest, with the count put in for %1.
  for (int i = 0; i < 22; ++i) ASSERT_TRUE(AppendFailureLine(&many, report));
  std::string summary = Summary(many, Completion::SomeLeft, false);
  // The heading "Restes :" is 8 bytes, followed by two CRLF pairs, 12 in all.
  EXPECT_EQ(summary.substr(0, 12), "Restes :\r\n\r\n");
  EXPECT_EQ(summary.substr(summary.size() - 17), "... et 2 de plus.");

  // In right-to-left mode the inserted name or path is wrapped between fsi and pdi, and the
  // template around it is left unchanged.
  g_shownTexts.rightToLeft = true;
  const std::string fsi = "\xe2\x81\xa8", pdi = "\xe2\x81\xa9";
  EXPECT_EQ(Headline("app"), "Suppression de " + fsi + "app" + pdi + " :");
  TextBuffer rtl;
  ASSERT_TRUE(AppendFailureLine(&rtl, report));
  EXPECT_EQ(std::string(rtl.Text()), "Le dossier " + fsi + "C:\\d" + pdi + " n'est pas vide.\r\n");
}

TEST_F(ShownLanguage, ALongNameLeavesTheTranslationWholeAndCutsOnACharacter) {
  // 160 units of text, the most a headline may take, with a name of three-byte characters.
  std::string text = "%1" + std::string(158, 'x');
  // g_shownTexts keeps this pointer, so text must outlive the compose calls in this test.
  g_shownTexts.text[txt::kHeadlineNamed] = text.c_str();
  g_shownTexts.rightToLeft = true;
  std::string name;
  // 300 three-byte characters, 900 bytes, far longer than the room the template leaves.
  for (int i = 0; i < 300; ++i) name += "\xe6\x97\xa5";
  std::string h = Headline(name.c_str());
  // All 158 characters of the template's own text survive; only the name is shortened.
  EXPECT_EQ(h.substr(h.size() - 158), std::string(158, 'x'));
  EXPECT_TRUE(IsValidUtf8(h.c_str(), h.size())) << "cut on a whole character";
  // The limit is counted in UTF-16 units, not bytes, and one unit is left for the terminator.
  EXPECT_LE(Utf16Length(h.c_str(), h.size()), kTextBuffer - 1) << "fits the dialog's buffer";
  // The isolate mark opens the text, so it is kept even though the name must be cut.
  EXPECT_EQ(h.substr(0, 3), "\xe2\x81\xa8");
}
