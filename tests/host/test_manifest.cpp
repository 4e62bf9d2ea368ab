/*
 * Checks the manifest reader: ParseManifest turns UTF-8 text into UninstallEntry records and into
 * ManifestError messages tagged with their line, and Parse flattens both into strings through
 * Describe so that a whole result compares as one vector. The tests cover how entries, blanks,
 * comments and line ends are read, and how an icon path is split. They also cover which registry
 * roots are named, how every bad line is reported while the good ones are kept, the scope entry,
 * how unreadable text is quoted, UTF-8 checking and empty input. ParseRootName is also called on
 * its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/uninstall-info/manifest.h"

namespace {

// An entry as one comparable string: type, root, text and icon file.
std::string Describe(const UninstallEntry& e) {
  // The type number comes first, then a root for registry and scope entries, then the text in
  // brackets; a key under HKLM, for one, reads as 1 80000002 [Software\Maker\My App].
  std::string s = std::to_string(e.type) + " ";
  if (e.type == REC_REGISTRY_KEY || e.type == REC_REGISTRY_KEY_64 || e.type == REC_INSTALL_SCOPE) {
    // "%08X " writes eight digits and a blank, which is nine characters plus the terminator and
    // fits in the 16 bytes.
    char root[16];
    snprintf(root, sizeof root, "%08X ", static_cast<unsigned>(e.root));
    s += root;
  }
  s += "[" + e.text + "]";
  // The file is compared only for icons; every other type leaves it out of the string.
  if (e.type == REC_STARTMENU_ICON) s += "[" + e.file + "]";
  return s;
}

// Every entry the manifest knows, as an unknown one's error lists them.
const std::string kWords = "name, scope, file, dir, icon, folder, key or key64";

// One run's outcome: ok as ParseManifest returned it, with entries and errors in the order it gave
// them.
struct Parsed {
  bool ok;
  std::vector<std::string> entries;
  std::vector<std::string> errors;  // "line: message"
};

// The text goes in by pointer and size, so a NUL byte inside it reaches the parser instead of
// ending the input early.
Parsed Parse(const std::string& text) {
  std::vector<UninstallEntry> entries;
  std::vector<ManifestError> errors;
  Parsed p;
  p.ok = ParseManifest(text.data(), text.size(), &entries, &errors);
  for (const UninstallEntry& e : entries) p.entries.push_back(Describe(e));
  for (const ManifestError& e : errors)
    p.errors.push_back(std::to_string(e.line) + ": " + e.message);
  return p;
}

TEST(Manifest, ReadsEveryEntryInOrderWithBlanksCommentsAndLineEndsAsEditorsWriteThem) {
  // The expected list shows the reading rules. A leading byte-order mark and CRLF line ends are
  // dropped, and blanks or tabs separate the word from its text. Outer blanks are trimmed but
  // inner ones are kept, as in "My  App". A # starts a comment only as a line's first non-blank
  // character, root names ignore case, and the last line counts without a newline.
  Parsed p = Parse(
      "\xEF\xBB\xBF# made by hand\r\n"
      "name   My  App \r\n"
      "\r\n"
      "  file\tC:\\Program Files\\My App\\app.exe\n"
      "dir C:\\Program Files\\My App\t\n"
      "icon My App\\My App.lnk\n"
      "\t# a comment after blanks\n"
      "folder My App\n"
      "key HKLM Software\\Maker\\My App\n"
      "key64 HKLM Software\\Maker\\My App\n"
      "key64\t0x80000004\tSoftware\\Maker\\My App 64 \n"
      "key hkey_current_user  Software\\Maker # not a comment");  // no final newline
  EXPECT_TRUE(p.ok);
  EXPECT_TRUE(p.errors.empty());
  // Type numbers as the entries show them: 6 name, 3 file, 2 dir, 5 icon, 4 folder, 1 key and 7
  // key64, with the hex root 0x80000004 kept as given.
  EXPECT_EQ(p.entries, (std::vector<std::string>{
                           "6 [My  App]",
                           "3 [C:\\Program Files\\My App\\app.exe]",
                           "2 [C:\\Program Files\\My App]",
                           "5 [My App][My App.lnk]",
                           "4 [My App]",
                           "1 80000002 [Software\\Maker\\My App]",
                           "7 80000002 [Software\\Maker\\My App]",
                           "7 80000004 [Software\\Maker\\My App 64]",
                           "1 80000001 [Software\\Maker # not a comment]",
                       }));
}

// The split is made at the last backslash only: with two backslashes in a row the folder keeps the
// first one, and a leading backslash leaves an empty folder, the same as a bare file name.
TEST(Manifest, IconFileNameIsWhatFollowsTheLastBackslash) {
  struct Case {
    const char* line;
    const char* entry;
  } cases[] = {
      {"icon My App\\App.lnk", "5 [My App][App.lnk]"},
      {"icon App.lnk", "5 [][App.lnk]"},  // directly in the Programs folder
      {"icon Maker\\My App\\App.lnk", "5 [Maker\\My App][App.lnk]"},
      {"icon My App\\\\App.lnk", "5 [My App\\][App.lnk]"},
      {"icon \\App.lnk", "5 [][App.lnk]"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.line);
    EXPECT_EQ(p.entries, std::vector<std::string>{c.entry}) << c.line;
  }
}

// Names match without regard to case, in short or long form. A hex value needs the 0x or 0X
// prefix, at least one digit, only hex digits and no more than 32 bits. Anything after the root,
// such as \Software, makes the whole name unknown.
TEST(Manifest, RegistryRootsByShortOrLongNameOrHexValue) {
  struct Case {
    const char* name;
    bool ok;
    uint32_t root;
  } cases[] = {
      {"HKCR", true, kRootClassesRoot},
      {"hkcu", true, kRootCurrentUser},
      {"HKEY_LOCAL_MACHINE", true, kRootLocalMachine},
      {"HKU", true, kRootUsers},
      {"HKEY_current_CONFIG", true, kRootCurrentConfig},
      {"0x80000004", true, 0x80000004u},
      {"0X7", true, 7u},
      {"0xffffffff", true, 0xFFFFFFFFu},
      {"0x", false, 0},
      {"0x100000000", false, 0},  // more than 32 bits
      {"0x8000000g", false, 0},
      {"80000002", false, 0},
      {"HKLM\\Software", false, 0},
      {"HKPD", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t root = 0;
    EXPECT_EQ(ParseRootName(c.name, &root), c.ok) << c.name;
    // The root is compared only when the name was accepted, since a refusal gives no root to
    // check.
    if (c.ok) EXPECT_EQ(root, c.root) << c.name;
  }
}

TEST(Manifest, ReportsEveryLineInErrorAndKeepsTheOthers) {
  // Each bad line gives one error with its line number, counted from 1, and reading goes on; of
  // the 18 lines only the first and the last give entries. Entry words match case exactly, so
  // Key64 and File are unknown, and a second name is refused while the first stays. The sixteenth
  // line is built with its length of 12 so that its NUL byte is kept.
  Parsed p = Parse(
      "name A\n"
      "fil C:\\typo\n"
      "file\n"
      "dir   \n"
      "folder\n"
      "icon My App\\\n"
      "key HKXX Software\n"
      "key HKLM\n"
      "key\n"
      "key64 HKLM\n"
      "key64 HKLX Software\n"
      "key64\n"
      "Key64 HKLM Software\n"
      "key_64 HKLM Software\n"
      "name B\n" +
      std::string("file C:\\a\0b\n", 12) +
      "File C:\\upper\n"
      "file C:\\good\n");
  // A single error makes the result false even though other entries were read.
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.errors, (std::vector<std::string>{
                          "2: unknown entry \"fil\" (" + kWords + ")",
                          "3: \"file\" needs a full path",
                          "4: \"dir\" needs a full path",
                          "5: \"folder\" needs a folder name below the Programs folder",
                          "6: \"icon\" needs a shortcut's file name, as in My App\\App.lnk",
                          "7: unknown registry root \"HKXX\" (HKCR, HKCU, HKLM, HKU, HKCC or 0x "
                          "and hex digits)",
                          "8: \"key\" needs a subkey path after the root",
                          "9: \"key\" needs a root and a subkey, as in HKLM Software\\App",
                          "10: \"key64\" needs a subkey path after the root",
                          "11: unknown registry root \"HKLX\" (HKCR, HKCU, HKLM, HKU, HKCC or 0x "
                          "and hex digits)",
                          "12: \"key64\" needs a root and a subkey, as in HKLM Software\\App",
                          "13: unknown entry \"Key64\" (" + kWords + ")",
                          "14: unknown entry \"key_64\" (" + kWords + ")",
                          "15: a second \"name\"; the file holds one display name",
                          "16: holds a NUL byte, which would end the string early",
                          "17: unknown entry \"File\" (" + kWords + ")",
                      }));
  EXPECT_EQ(p.entries, (std::vector<std::string>{"6 [A]", "3 [C:\\good]"}));
}

// "scope per-user SID" or "scope per-machine [SID]", once: a per-user install names its
// user, and the SID is one the reader takes.
TEST(Manifest, ScopeIsPerUserWithItsUserOrPerMachineAndAtMostOnce) {
  const std::string sid = "S-1-5-21-1004336348-1177238915-682003330-1000";
  const std::string needs =
      "\"scope\" needs per-user or per-machine, then the installing user's SID";
  const std::string notSid = " is not a SID's text, as in " + sid;
  struct Case {
    std::string line;
    std::string entry;  // empty: the error below
    std::string error;
  } cases[] = {
      {"scope per-user " + sid, "9 00000001 [" + sid + "]", ""},
      {"scope  per-machine\t" + sid + " ", "9 00000000 [" + sid + "]", ""},
      {"scope per-machine", "9 00000000 []", ""},
      {"scope", "", needs},
      {"scope everyone " + sid, "", needs},
      {"scope Per-User " + sid, "", needs},
      {"scope per-user", "", "\"scope per-user\" needs the installing user's SID, as in " + sid},
      {"scope per-user bob", "", "\"scope\" user \"bob\"" + notSid},
      {"scope per-machine S-1-5", "", "\"scope\" user \"S-1-5\"" + notSid},
      {"scope per-user " + sid + " jo", "",
       "\"scope\" user \"" + sid.substr(0, 40) + "\"..." + notSid},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.line);
    // ok is true exactly when the case expects no error, and a refused line adds no entry.
    EXPECT_EQ(p.ok, c.error.empty()) << c.line;
    EXPECT_EQ(p.entries,
              c.entry.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.entry})
        << c.line;
    EXPECT_EQ(p.errors, c.error.empty() ? std::vector<std::string>{}
                                        : std::vector<std::string>{"1: " + c.error})
        << c.line;
  }
  // A second scope is refused at its own line, the third, while the first scope and the name
  // between them are kept.
  Parsed twice = Parse("scope per-machine\nname A\nscope per-user " + sid + "\n");
  EXPECT_EQ(twice.errors,
            std::vector<std::string>{"3: a second \"scope\"; the file holds one scope"});
  EXPECT_EQ(twice.entries, (std::vector<std::string>{"9 00000000 []", "6 [A]"}));
}

// The first word, 100 x's and a control byte, is quoted only to 40 characters. The second root
// starts with a quote and an escape byte, which come out as \x22 and \x1B, so the message stays on
// one printable line.
TEST(Manifest, QuotesWhatItCannotReadOnOneShortLine) {
  Parsed p = Parse(std::string(100, 'x') + "\x01 C:\\a\nkey \"\x1b[31m Software");
  EXPECT_EQ(p.errors,
            (std::vector<std::string>{
                "1: unknown entry \"" + std::string(40, 'x') + "\"... (" + kWords + ")",
                "2: unknown registry root \"\\x22\\x1B[31m\" (HKCR, HKCU, HKLM, HKU, HKCC or 0x "
                "and hex digits)",
            }));
}

// The manifest is UTF-8: a line that is not, such as one saved in an ANSI code page, is
// an error of its own, and text beyond ASCII stays as it is for the writer.
TEST(Manifest, IsUtf8TextLineByLine) {
  // The second line holds a lone byte above 127, and the fourth holds a three-byte sequence that
  // the check refuses; the first, third and fifth lines hold multi-byte sequences that pass.
  Parsed p = Parse(
      "name \xE3\x82\xA8\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xBF\n"
      "file C:\\caf\xE9.txt\n"
      "folder \xD0\xA0\xD0\xB5\xD0\xB4\n"
      "key HKCU Software\\\xED\xA0\x80\n"
      "dir C:\\\xF0\x9F\x98\x80\n");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.errors, (std::vector<std::string>{
                          "2: is not valid UTF-8 text; write the manifest in UTF-8",
                          "4: is not valid UTF-8 text; write the manifest in UTF-8",
                      }));
  // Each accepted line keeps its bytes unchanged, and the two refused lines add no entries.
  EXPECT_EQ(p.entries,
            (std::vector<std::string>{"6 [\xE3\x82\xA8\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xBF]",
                                      "4 [\xD0\xA0\xD0\xB5\xD0\xB4]", "2 [C:\\\xF0\x9F\x98\x80]"}));
}

// Neither a name nor any entry is required: empty text, and text of only blank lines and a
// comment, both succeed with nothing read.
TEST(Manifest, EmptyTextHoldsNoEntries) {
  Parsed p = Parse("");
  EXPECT_TRUE(p.ok);
  EXPECT_TRUE(p.entries.empty());
  p = Parse("\n# only a comment\n\n");
  EXPECT_TRUE(p.ok);
  EXPECT_TRUE(p.entries.empty());
}

}  // namespace
