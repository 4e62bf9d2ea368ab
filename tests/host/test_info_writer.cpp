/*
 * Tests the library under the uninstall-info tool directly. UninstallInfoWriter turns entries into
 * the byte records the uninstaller reads, ReadUninstallInfo and NextRecord read them back, and the
 * removal-order helpers compare paths and reorder entries. Writer tests fix exact bytes, the
 * refusal of NULs, bad UTF-8 and malformed scope records, the choice between a plain type and its
 * UTF-8 twin, and saving to disk. A refused Add returns false and leaves the bytes and the record
 * count as they were. Order tests fix how paths compare and how SortForRemoval and
 * PlaceScopeAfterName arrange entries.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/uninstall-info/removal_order.h"
#include "tools/uninstall-info/uninstall_info_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Turns a string of bytes, embedded NULs included, into the vector form that bytes() returns.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The bytes each kind of record is laid out as: type, three zero bytes, the little-endian
// length with its header, the payload.
TEST(InfoWriter, LaysOutEachRecordAsTheUninstallerReadsIt) {
  // Lengths count the 8-byte header. "My App" and its NUL are 7 bytes, so 8+7 = 15, and an empty
  // Start-menu folder is the header plus a NUL, 9. An icon holds folder and file each with its
  // NUL, 8+2+6 = 16. A key puts a 4-byte root before the subkey, 8+4+4 = 16.
  struct Case {
    UninstallEntry entry;
    std::string bytes;
  } cases[] = {
      {AppNameEntry("My App"), std::string("\x06\0\0\0\x0F\0\0\0My App\0", 15)},
      {FileEntry("C:\\a"), std::string("\x03\0\0\0\x0D\0\0\0C:\\a\0", 13)},
      {DirectoryEntry("C:\\"), std::string("\x02\0\0\0\x0C\0\0\0C:\\\0", 12)},
      {StartMenuFolderEntry(""), std::string("\x04\0\0\0\x09\0\0\0\0", 9)},
      {StartMenuIconEntry("F", "a.lnk"), std::string("\x05\0\0\0\x10\0\0\0F\0a.lnk\0", 16)},
      {RegistryKeyEntry(kRootLocalMachine, "S\\A"),
       std::string("\x01\0\0\0\x10\0\0\0\x02\0\0\x80S\\A\0", 16)},
      {RegistryKey64Entry(kRootCurrentConfig, "S\\A"),
       std::string("\x07\0\0\0\x10\0\0\0\x05\0\0\x80S\\A\0", 16)},
  };
  // all receives every record in turn, so its bytes must be the plain concatenation: records
  // follow one another with no padding and no file header.
  UninstallInfoWriter all;
  std::string expected;
  for (const Case& c : cases) {
    UninstallInfoWriter one;
    ASSERT_TRUE(one.Add(c.entry));
    EXPECT_EQ(one.bytes(), B(c.bytes)) << "type " << int(c.entry.type);
    ASSERT_TRUE(all.Add(c.entry));
    expected += c.bytes;
  }
  EXPECT_EQ(all.bytes(), B(expected));
  EXPECT_EQ(all.recordCount(), 7u);
}

// The reader gives back each entry's type and strings as written, in the order added.
TEST(InfoWriter, WhatItWritesReadsBackUnchanged) {
  UninstallInfoWriter w;
  ASSERT_TRUE(w.AddAppName("App"));
  ASSERT_TRUE(w.AddRegistryKey64(kRootLocalMachine, "Software\\Maker\\App"));
  ASSERT_TRUE(w.AddRegistryKey(kRootLocalMachine, "Software\\Maker\\App"));
  // A raw root value and an empty subkey are still written and read back.
  ASSERT_TRUE(w.Add(RegistryKey64Entry(0x80000004u, "")));
  ASSERT_TRUE(w.AddStartMenuIcon("F", "a.lnk"));
  const std::vector<uint8_t>& bytes = w.bytes();
  UninstallInfo info = ReadUninstallInfo(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_EQ(info.damage, Damage::None);
  std::vector<std::string> read;
  // NextRecord moves cursor past each record it returns and returns false after the last one.
  uint32_t cursor = 0;
  UninstallRecord r;
  while (NextRecord(info, &cursor, &r)) {
    char root[16];
    // Roots print as eight hex digits. Records that are not keys read back a root of zero, and
    // only the icon has a second string in file.
    snprintf(root, sizeof root, "%08X", static_cast<unsigned>(r.root));
    read.push_back(std::to_string(r.type) + " " + root + " " + r.text + "|" +
                   (r.file ? r.file : "-"));
  }
  EXPECT_EQ(read, (std::vector<std::string>{
                      "6 00000000 App|-",
                      "7 80000002 Software\\Maker\\App|-",
                      "1 80000002 Software\\Maker\\App|-",
                      "7 80000004 |-",
                      "5 00000000 F|a.lnk",
                  }));
}

TEST(InfoWriter, RawRecordsKeepTheirTypeAndPayload) {
  UninstallInfoWriter w;
  ASSERT_TRUE(w.AddRecord(-128, "xy", 2));  // 0x80: a type the uninstaller passes over
  // A null payload of length 0 writes the header alone, with length 8.
  ASSERT_TRUE(w.AddRecord(REC_FILE, nullptr, 0));
  UninstallEntry other;
  // Add with a type none of the entry helpers make writes the payload unchanged, NUL included: 8+3
  // = 11 bytes.
  other.type = 10;
  other.payload = std::string("p\0q", 3);
  ASSERT_TRUE(w.Add(other));
  EXPECT_EQ(w.bytes(), B(std::string("\x80\0\0\0\x0A\0\0\0xy"
                                     "\x03\0\0\0\x08\0\0\0"
                                     "\x0A\0\0\0\x0B\0\0\0p\0q",
                                     29)));
}

// A scope record is written only where the reader takes it as written: one of the two
// scopes, and a SID's text or nothing; anything else would make the file damaged there.
TEST(InfoWriter, WritesScopeRecordsTheReaderTakesAndRefusesTheOthers) {
  const std::string sid = "S-1-5-21-1004336348-1177238915-682003330-1000";
  struct Case {
    uint32_t scope;
    std::string user;
    bool written;
  } cases[] = {
      {kScopePerUser, sid, true},
      {kScopePerMachine, sid, true},
      {kScopePerMachine, "", true},
      {kScopePerUser, "", true},  // the reader's rule; the manifest asks more
      {kScopePerUser, "S-1-5-18", true},
      {2, sid, false},
      {0xFFFFFFFFu, "", false},
      {kScopePerUser, "bob", false},
      {kScopePerUser, "S-1-5", false},
      {kScopePerUser, "S-1-5-21-", false},
      {kScopePerUser, "S-1-5--21", false},
      {kScopePerUser, "s-1-5-21", false},
      {kScopePerUser, sid + " ", false},
      {kScopePerUser, std::string("S-1-5-18\0", 9), false},
      {kScopePerMachine, "S-1-5-" + std::string(200, '1'), false},
  };
  // Each case writes a name and then tries the scope. A refused scope leaves one record, and
  // either way the file reads back undamaged, so only a written scope's fields are compared.
  for (const Case& c : cases) {
    UninstallInfoWriter w;
    ASSERT_TRUE(w.AddAppName("App"));
    // Accepted users are empty or text of the S-1-… shape. A lowercase s, a missing, empty or
    // doubled part, a trailing space, an embedded NUL and a 200-digit part are all refused, as are
    // scope values other than the two constants.
    EXPECT_EQ(w.AddScope(c.scope, c.user), c.written) << c.scope << " " << c.user;
    EXPECT_EQ(w.recordCount(), c.written ? 2u : 1u) << c.user;
    UninstallInfo info =
        ReadUninstallInfo(w.bytes().data(), static_cast<uint32_t>(w.bytes().size()));
    EXPECT_EQ(info.damage, Damage::None) << c.user;
    if (!c.written) continue;
    EXPECT_EQ(info.scope,
              c.scope == kScopePerUser ? InstallScope::PerUser : InstallScope::PerMachine);
    EXPECT_EQ(info.installUser ? std::string(info.installUser) : std::string(), c.user);
  }
  UninstallInfoWriter w;
  // Type 9, then 8+4+8+1 = 21: the header, the 4-byte scope value and "S-1-5-18" with its NUL.
  ASSERT_TRUE(w.Add(ScopeEntry(kScopePerUser, "S-1-5-18")));
  EXPECT_EQ(w.bytes(), B(std::string("\x09\0\0\0\x15\0\0\0\x01\0\0\0S-1-5-18\0", 21)));
}

TEST(InfoWriter, RefusesStringsThatHoldANul) {
  // Every string-taking helper refuses an embedded NUL, in either string of an icon.
  const std::string nul("a\0b", 3);
  UninstallInfoWriter w;
  EXPECT_FALSE(w.AddAppName(nul));
  EXPECT_FALSE(w.AddFile(nul));
  EXPECT_FALSE(w.AddDirectory(nul));
  EXPECT_FALSE(w.AddStartMenuFolder(nul));
  EXPECT_FALSE(w.AddStartMenuIcon(nul, "a.lnk"));
  EXPECT_FALSE(w.AddStartMenuIcon("F", nul));
  EXPECT_FALSE(w.AddRegistryKey(kRootCurrentUser, nul));
  EXPECT_FALSE(w.AddRegistryKey64(kRootCurrentUser, nul));
  EXPECT_FALSE(w.Add(RegistryKey64Entry(kRootLocalMachine, nul)));
  // Nine refusals add nothing: the bytes stay empty and the count stays 0.
  EXPECT_TRUE(w.bytes().empty());
  EXPECT_EQ(w.recordCount(), 0u);
}

// The writer takes UTF-8: plain ASCII goes into the plain type, which every uninstaller
// reads, anything else into its UTF-8 twin (the type plus 64) with the same layout.
TEST(InfoWriter, PutsTextBeyondAsciiIntoTheUtf8Twin) {
  const std::string jp = "\xE6\x97\xA5";  // a Japanese character
  const std::string smile = "\xF0\x9F\x98\x80";
  struct Case {
    const char* label;
    UninstallEntry entry;
    int type;
  } cases[] = {
      {"ASCII name", AppNameEntry("App \x7F"), REC_APP_NAME},
      {"Cyrillic name", AppNameEntry("\xD0\x90pp"), REC_APP_NAME_UTF8},
      {"ASCII file", FileEntry("C:\\a"), REC_FILE},
      {"Japanese file", FileEntry("C:\\" + jp), REC_FILE_UTF8},
      {"directory outside the plane", DirectoryEntry("C:\\" + smile), REC_DIRECTORY_UTF8},
      {"Greek folder", StartMenuFolderEntry("\xCE\xA9"), REC_STARTMENU_FOLDER_UTF8},
      {"icon with only its folder beyond ASCII", StartMenuIconEntry(jp, "a.lnk"),
       REC_STARTMENU_ICON_UTF8},
      {"icon with only its file beyond ASCII", StartMenuIconEntry("F", jp + ".lnk"),
       REC_STARTMENU_ICON_UTF8},
      {"key", RegistryKeyEntry(kRootCurrentUser, "Software\\" + jp), REC_REGISTRY_KEY_UTF8},
      {"64-bit key", RegistryKey64Entry(kRootCurrentUser, "S\\" + jp), REC_REGISTRY_KEY_64_UTF8},
      {"ASCII file of 259 characters", FileEntry("C:\\" + std::string(256, 'a')), REC_FILE},
      {"ASCII file of 260, beyond the plain limit", FileEntry("C:\\" + std::string(257, 'a')),
       REC_FILE_UTF8},
      {"ASCII directory whose pattern does not fit", DirectoryEntry("C:\\" + std::string(255, 'a')),
       REC_DIRECTORY_UTF8},
      {"ASCII subkey of 260", RegistryKey64Entry(kRootLocalMachine, std::string(260, 'k')),
       REC_REGISTRY_KEY_64_UTF8},
      {"ASCII Start-menu folder of 300, measured by the uninstaller",
       StartMenuFolderEntry(std::string(300, 'f')), REC_STARTMENU_FOLDER},
      {"ASCII in a twin stays a twin",
       [] {
         UninstallEntry e = FileEntry("C:\\a");
         e.type = REC_FILE_UTF8;
         return e;
       }(),
       REC_FILE_UTF8},
  };
  // 0x7F is still ASCII and stays plain, and one string beyond ASCII in an icon is enough to move
  // it to the twin. Plain file paths stay plain up to 259 characters ("C:\" plus 256) and move to
  // the twin at 260. The 258-character directory and the 260-character subkey move too, while a
  // 300-character folder stays plain.
  for (const Case& c : cases) {
    UninstallInfoWriter w;
    ASSERT_TRUE(w.Add(c.entry)) << c.label;
    ASSERT_FALSE(w.bytes().empty()) << c.label;
    // The type is the first byte, read as a signed byte as AddRecord takes it.
    EXPECT_EQ(static_cast<int8_t>(w.bytes()[0]), c.type) << c.label;
    // Read back, the strings are the bytes given.
    UninstallInfo info =
        ReadUninstallInfo(w.bytes().data(), static_cast<uint32_t>(w.bytes().size()));
    ASSERT_EQ(info.damage, Damage::None) << c.label;
    uint32_t cursor = 0;
    UninstallRecord r;
    ASSERT_TRUE(NextRecord(info, &cursor, &r)) << c.label;
    EXPECT_EQ(std::string(r.text), c.entry.text) << c.label;
    // r.file is null for every record but an icon, so only then is the second string compared.
    if (r.file) EXPECT_EQ(std::string(r.file), c.entry.file) << c.label;
    EXPECT_EQ(r.root, c.entry.root) << c.label;
  }
  // The exact bytes of one: "C:\日" as type 67.
  UninstallInfoWriter w;
  ASSERT_TRUE(w.AddFile("C:\\" + jp));
  // 0x43 is 3 + 64, the file type's twin; the length is 8 + 6 bytes of text + NUL = 15.
  EXPECT_EQ(w.bytes(), B(std::string("\x43\0\0\0\x0F\0\0\0C:\\\xE6\x97\xA5\0", 15)));
}

TEST(InfoWriter, RefusesTextThatIsNotUtf8) {
  UninstallInfoWriter w;
  EXPECT_FALSE(w.AddAppName("caf\xE9"));                                 // ANSI e acute
  EXPECT_FALSE(w.AddFile("C:\\\xC0\xAF"));                               // overlong "/"
  EXPECT_FALSE(w.AddDirectory("C:\\\xED\xA0\x80"));                      // a surrogate
  EXPECT_FALSE(w.AddStartMenuIcon("F", "\xE6\x97"));                     // cut short
  EXPECT_FALSE(w.AddRegistryKey(kRootCurrentUser, "\xF4\x90\x80\x80"));  // beyond U+10FFFF
  EXPECT_TRUE(w.bytes().empty());
  // Raw records are written as given, for fixtures no writer would make.
  EXPECT_TRUE(w.AddRecord(REC_FILE_UTF8, "\xC0\xAF", 3));
}

TEST(InfoWriter, SavesTheBytesAndLeavesNothingWhenItCannot) {
  UninstallInfoWriter w;
  ASSERT_TRUE(w.AddFile("C:\\a"));
  std::string dir = testing::TempDir();
  std::string path = dir + "/info_writer_save.bin";
  ASSERT_TRUE(w.Save(path.c_str()));
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  Bytes read(64);
  // The vector is cut to what fread returns, so the comparison sees the file's real length.
  read.resize(fread(read.data(), 1, read.size(), f));
  fclose(f);
  // The file is removed before the comparison, so a failing expectation still leaves nothing in
  // the temporary directory.
  remove(path.c_str());
  EXPECT_EQ(read, w.bytes());

  std::string nowhere = dir + "/no-such-folder/x.bin";
  // Save fails when the folder does not exist.
  EXPECT_FALSE(w.Save(nowhere.c_str()));
}

// ComparablePath prepares each side for IsInside, which is true only for a strict descendant. Case
// and trailing separators are ignored, "/" counts as a separator only in file-system paths, and a
// whole path part must match, so C:\Apple is not inside C:\App.
TEST(InfoSortOrder, ComparesPathsAsWindowsDoes) {
  struct Case {
    const char* inner;
    const char* outer;
    bool fileSystem;
    bool inside;
  } cases[] = {
      {"C:\\App\\data", "C:\\App", true, true},
      {"c:\\APP\\Data\\", "C:\\app\\", true, true},  // case and trailing separators
      {"C:/App/data", "C:\\App", true, true},        // "/" is a separator in paths
      {"C:\\Apple", "C:\\App", true, false},         // a prefix that is not a part
      {"C:\\App", "C:\\App", true, false},           // the same path is not inside
      {"C:\\App", "C:\\App\\data", true, false},
      {"C:\\App", "C:\\", true, true},
      {"Software\\Maker\\App", "software\\MAKER", false, true},
      {"Software/Maker", "Software", false, false},  // but not in registry paths
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        IsInside(ComparablePath(c.inner, c.fileSystem), ComparablePath(c.outer, c.fileSystem)),
        c.inside)
        << c.inner << " in " << c.outer;
  }
}

// Sorts a copy and writes each entry as its type and text, with an icon's file after a bar, so a
// whole order compares as one vector.
std::vector<std::string> Order(std::vector<UninstallEntry> entries) {
  SortForRemoval(&entries);
  std::vector<std::string> order;
  for (const UninstallEntry& e : entries) {
    std::string s = std::to_string(e.type) + " " + e.text;
    if (e.type == REC_STARTMENU_ICON) s += "|" + e.file;
    order.push_back(s);
  }
  return order;
}

TEST(InfoSortOrder, SortPutsTheNameFirstAndEachPassInnerBeforeOuter) {
  UninstallEntry unknown;
  unknown.type = 10;
  // Entries listed out of order, mixing every type, both key views and two roots.
  std::vector<UninstallEntry> entries = {
      RegistryKeyEntry(kRootLocalMachine, "Software\\Maker"),
      unknown,
      DirectoryEntry("C:\\App"),
      FileEntry("C:\\App\\b.txt"),
      StartMenuFolderEntry("Maker"),
      RegistryKeyEntry(kRootLocalMachine, "Software\\Maker\\App\\Settings"),
      DirectoryEntry("C:/App/data/cache/"),
      StartMenuIconEntry("Maker\\App", "App.lnk"),
      DirectoryEntry("C:\\Other"),  // same depth as C:\App: keeps its place after it
      FileEntry("C:\\App\\a.txt"),
      AppNameEntry("App"),
      StartMenuFolderEntry("Maker\\App"),
      DirectoryEntry("C:\\App\\data"),
      RegistryKeyEntry(kRootCurrentUser, "Software\\Maker\\App"),
      RegistryKey64Entry(kRootLocalMachine, "Software\\Maker64"),
      RegistryKey64Entry(kRootLocalMachine, "Software\\Maker64\\App\\Settings\\Deep"),
  };
  // The name comes first, then the passes in order: files, directories, icons, folders, keys, with
  // the unknown type last. Files keep their given order. Within directories, folders and keys,
  // deeper paths come first and equal depths keep their given order, so C:\Other stays after
  // C:\App and Software\Maker stays before Software\Maker64. Both key views and both roots share
  // one pass ordered by depth.
  EXPECT_EQ(Order(entries), (std::vector<std::string>{
                                "6 App",
                                "3 C:\\App\\b.txt",
                                "3 C:\\App\\a.txt",
                                "2 C:/App/data/cache/",
                                "2 C:\\App\\data",
                                "2 C:\\App",
                                "2 C:\\Other",
                                "5 Maker\\App|App.lnk",
                                "4 Maker\\App",
                                "4 Maker",
                                "7 Software\\Maker64\\App\\Settings\\Deep",
                                "1 Software\\Maker\\App\\Settings",
                                "1 Software\\Maker\\App",
                                "1 Software\\Maker",
                                "7 Software\\Maker64",
                                "10 ",
                            }));
}

// Wherever a scope entry stands, it goes right after a name that comes first, or first:
// there no damaged record can come before it, and the name keeps the only place where it
// counts. Sorting keeps it there too.
TEST(InfoSortOrder, TheScopeGoesRightAfterTheNameOrFirst) {
  // a and b are two scope entries, one per-user with a SID and one per-machine with none.
  const UninstallEntry name = AppNameEntry("App"), file = FileEntry("C:\\App\\a"),
                       dir = DirectoryEntry("C:\\App"),
                       a = ScopeEntry(kScopePerUser, "S-1-5-21-1-1000"),
                       b = ScopeEntry(kScopePerMachine, "");
  struct Case {
    const char* what;
    bool sort;
    std::vector<UninstallEntry> entries;
    std::vector<std::string> order;
  } cases[] = {
      {"after the name",
       false,
       {name, dir, file, a},
       {"6 App", "9 S-1-5-21-1-1000", "2 C:\\App", "3 C:\\App\\a"}},
      {"first without a name",
       false,
       {dir, a, file},
       {"9 S-1-5-21-1-1000", "2 C:\\App", "3 C:\\App\\a"}},
      {"before a name that is not first",
       false,
       {file, name, a},
       {"9 S-1-5-21-1-1000", "3 C:\\App\\a", "6 App"}},
      {"two, in their order",
       false,
       {name, b, file, a},
       {"6 App", "9 ", "9 S-1-5-21-1-1000", "3 C:\\App\\a"}},
      {"no scope: nothing moves", false, {dir, name, file}, {"2 C:\\App", "6 App", "3 C:\\App\\a"}},
      {"sorted, after the name",
       true,
       {a, dir, file, name},
       {"6 App", "9 S-1-5-21-1-1000", "3 C:\\App\\a", "2 C:\\App"}},
      {"sorted, no name", true, {dir, file, a}, {"9 S-1-5-21-1-1000", "3 C:\\App\\a", "2 C:\\App"}},
  };
  // Unsorted cases call PlaceScopeAfterName alone: a scope moves right after a name that is first,
  // otherwise to the front, even ahead of a later name. Several scopes keep their relative order,
  // and every other entry keeps its order. Sorted cases go through Order, where the scope again
  // lands after the name, or first when there is none.
  for (const Case& c : cases) {
    std::vector<UninstallEntry> entries = c.entries;
    if (c.sort) {
      EXPECT_EQ(Order(entries), c.order) << c.what;
      continue;
    }
    PlaceScopeAfterName(&entries);
    std::vector<std::string> order;
    for (const UninstallEntry& e : entries) order.push_back(std::to_string(e.type) + " " + e.text);
    EXPECT_EQ(order, c.order) << c.what;
  }
}

}  // namespace
