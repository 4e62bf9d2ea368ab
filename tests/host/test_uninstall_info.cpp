/*
 * Checks ReadUninstallInfo, which scans an uninstall information file once. It records how far the
 * file is valid and why it stops, and takes the application name and the install scope. It also
 * checks NextRecord, which walks the valid part record by record, and the record type table, which
 * tells each pass which types it takes. Walk turns a walk into types and readable texts, so a
 * whole file compares in one expectation. Damage cases check that the valid part ends at the
 * offset of the first bad record and that the walk stops there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "removal/format/uninstall_info.h"
#include "tests/common/record_bytes.h"

using namespace testbytes;

namespace {

// The types as signed ints, with one readable text per record.
struct Walked {
  std::vector<int> types;
  std::vector<std::string> texts;
};

// A record with no text shows "-", a second string is added after "|", and records in the registry
// pass get their root in decimal first. So root 0x80000002 shows as "2147483650:".
Walked Walk(const UninstallInfo& info) {
  Walked w;
  uint32_t cursor = 0;
  UninstallRecord r;
  // Starts at cursor 0 and lets NextRecord advance it until it returns false.
  while (NextRecord(info, &cursor, &r)) {
    w.types.push_back(r.type);
    std::string t = r.text ? r.text : "-";
    if (r.file) t += std::string("|") + r.file;
    if (InRegistryPass(r.type)) {
      t = std::to_string(r.root) + ":" + t;
    }
    w.texts.push_back(t);
  }
  return w;
}

// The first record is the name, which is also returned on its own as appName. The icon record
// carries both its folder and its link name. A clean file's valid part runs to its end.
TEST(UninstallInfo, WalksEveryTypeInFileOrder) {
  Bytes file = Cat({Record(6, Z("My App")), Record(3, Z("C:\\App\\a.exe")), Record(2, Z("C:\\App")),
                    Record(5, Z("My App") + Z("App.lnk")), Record(4, Z("My App")),
                    Key(0x80000002u, "Software\\Maker\\App"),
                    Key(0x80000001u, "Software\\Maker\\App64", 7)});
  UninstallInfo info = ReadUninstallInfo(file.data(), static_cast<uint32_t>(file.size()));
  EXPECT_EQ(info.damage, Damage::None);
  EXPECT_EQ(info.validEnd, file.size());
  ASSERT_NE(info.appName, nullptr);
  EXPECT_STREQ(info.appName, "My App");
  Walked w = Walk(info);
  EXPECT_EQ(w.types, (std::vector<int>{6, 3, 2, 5, 4, 1, 7}));
  EXPECT_EQ(w.texts, (std::vector<std::string>{
                         "My App", "C:\\App\\a.exe", "C:\\App", "My App|App.lnk", "My App",
                         "2147483650:Software\\Maker\\App", "2147483649:Software\\Maker\\App64"}));
}

// Bytes after a payload's terminator are passed over, and the next record still starts where the
// length says.
TEST(UninstallInfo, BytesAfterTheLastTerminatorAreIgnored) {
  Bytes file = Cat({Record(3, Z("C:\\a") + "trailing junk"), Record(3, Z("C:\\b"))});
  UninstallInfo info = ReadUninstallInfo(file.data(), static_cast<uint32_t>(file.size()));
  EXPECT_EQ(info.damage, Damage::None);
  EXPECT_EQ(Walk(info).texts, (std::vector<std::string>{"C:\\a", "C:\\b"}));
}

// A null pointer with size 0 is an empty file, not damage.
TEST(UninstallInfo, EmptyFileHoldsNoRecords) {
  UninstallInfo info = ReadUninstallInfo(nullptr, 0);
  EXPECT_EQ(info.damage, Damage::None);
  EXPECT_EQ(info.appName, nullptr);
  EXPECT_TRUE(Walk(info).types.empty());
}

TEST(UninstallInfo, NameCountsOnlyAsFirstRecordAndOtherTypesAreNotInspected) {
  // A name record later on, and types 0, 8 and above, and 0x80 and above, are passed over
  // without their payload being read: none of them holds a terminated string.
  Bytes file = Cat({Record(3, Z("C:\\a")), Record(6, "no terminator"), Record(0, "x"),
                    Record(8, "y"), Record(0x80, "z"), Record(0xFF, ""), Record(3, Z("C:\\b"))});
  UninstallInfo info = ReadUninstallInfo(file.data(), static_cast<uint32_t>(file.size()));
  EXPECT_EQ(info.damage, Damage::None);
  EXPECT_EQ(info.appName, nullptr);
  Walked w = Walk(info);
  // Types are int8_t, so 0x80 and 0xFF read back as -128 and -1.
  EXPECT_EQ(w.types, (std::vector<int>{3, 6, 0, 8, -128, -1, 3}));
  EXPECT_EQ(w.texts, (std::vector<std::string>{"C:\\a", "-", "-", "-", "-", "-", "C:\\b"}));
}

// Without a scope record, the install is per machine with no user. The first scope record sets
// both scope and user, and later ones are passed over. An empty user reads as null.
TEST(UninstallInfo, TheFirstScopeRecordNamesTheScopeAndTheInstallingUser) {
  const char* sid = "S-1-5-21-1004336348-1177238915-682003330-1000";
  struct Case {
    const char* what;
    Bytes file;
    InstallScope scope;
    const char* user;
  } cases[] = {
      {"no scope record", Cat({Record(3, Z("C:\\a"))}), InstallScope::PerMachine, nullptr},
      {"per-user, after the name", Cat({Record(6, Z("App")), Scope(1, sid), Record(3, Z("C:\\a"))}),
       InstallScope::PerUser, sid},
      {"per-machine with its installer", Cat({Record(3, Z("C:\\a")), Scope(0, sid)}),
       InstallScope::PerMachine, sid},
      {"per-user naming nobody", Cat({Scope(1, "")}), InstallScope::PerUser, nullptr},
      {"a second record is passed over", Cat({Scope(0, "S-1-5-18"), Scope(1, sid)}),
       InstallScope::PerMachine, "S-1-5-18"},
  };
  for (const Case& c : cases) {
    UninstallInfo info = ReadUninstallInfo(c.file.data(), static_cast<uint32_t>(c.file.size()));
    EXPECT_EQ(info.damage, Damage::None) << c.what;
    EXPECT_EQ(info.scope, c.scope) << c.what;
    if (c.user)
      EXPECT_STREQ(info.installUser, c.user) << c.what;
    else
      EXPECT_EQ(info.installUser, nullptr) << c.what;
  }
  // The name still counts only as the first record, whatever follows.
  Bytes named = Cat({Record(6, Z("App")), Scope(1, sid)});
  EXPECT_STREQ(ReadUninstallInfo(named.data(), static_cast<uint32_t>(named.size())).appName, "App");
}

// The expected damage kind and its offset, which is also where the valid part ends, plus how many
// records the walk still yields before it.
struct DamageCase {
  const char* what;
  Bytes file;
  Damage damage;
  uint32_t offset;
  size_t recordsBefore;
};

TEST(UninstallInfo, DamageEndsTheValidPartAtThatRecord) {
  Bytes good = Record(3, Z("C:\\a"));  // 13 bytes
  // With one good 13-byte record first, damage lands at offset 13, and the walk yields that one
  // record.
  const uint32_t g = static_cast<uint32_t>(good.size());
  // Damage kinds shown include a length below the 8-byte header (zero included), and a length
  // running past the end, even one that would wrap 32 bits. Others are fewer than 8 bytes left for
  // a header, a missing terminator, and a key payload shorter than its 4-byte root. A scope is
  // damage if its value is missing or neither 0 nor 1. So is a scope user not shaped like a SID:
  // it needs a capital S, no empty part, a part after the authority and no trailing dash. Good
  // records after a bad one are not walked.
  const DamageCase cases[] = {
      {"length below 8", Cat({good, Record(3, Z("C:\\b"), 7), good}), Damage::LengthBelowHeader, g,
       1},
      {"length 0", Cat({Record(3, Z("C:\\b"), 0)}), Damage::LengthBelowHeader, 0, 0},
      {"length past end", Cat({good, Record(3, Z("C:\\b"), 100)}), Damage::LengthPastEnd, g, 1},
      {"length that would wrap", Cat({good, Record(3, Z("C:\\b"), 0xFFFFFFF8u)}),
       Damage::LengthPastEnd, g, 1},
      {"header cut short", Cat({good, Bytes{3, 0, 0, 0, 20}}), Damage::HeaderPastEnd, g, 1},
      {"unterminated path", Cat({good, Record(2, "C:\\no-nul"), good}), Damage::Unterminated, g, 1},
      {"icon without file name", Cat({Record(5, Z("Folder") + "App.lnk")}), Damage::Unterminated, 0,
       0},
      {"key without root", Cat({good, Record(1, "ab")}), Damage::PayloadTooShort, g, 1},
      {"key root only", Cat({good, Record(1, std::string(4, '\x01'))}), Damage::Unterminated, g, 1},
      {"64-bit key without root", Cat({good, Record(7, "abc")}), Damage::PayloadTooShort, g, 1},
      {"64-bit key with an empty payload", Cat({Record(7, "")}), Damage::PayloadTooShort, 0, 0},
      {"64-bit key root only", Cat({good, Record(7, std::string(4, '\x02')), good}),
       Damage::Unterminated, g, 1},
      {"64-bit key subkey unterminated",
       Cat({good, Record(7, std::string("\x02\0\0\x80Software", 12))}), Damage::Unterminated, g, 1},
      {"first name unterminated", Cat({Record(6, "My App"), good}), Damage::Unterminated, 0, 0},
      {"scope without its value", Cat({good, Record(9, "ab")}), Damage::BadScope, g, 1},
      {"scope of an unknown kind", Cat({good, Scope(2, "")}), Damage::BadScope, g, 1},
      {"scope's user unterminated", Cat({good, Record(9, std::string("\1\0\0\0S-1-5", 9))}),
       Damage::Unterminated, g, 1},
      {"scope's user not a SID", Cat({good, Scope(1, "bob")}), Damage::BadScope, g, 1},
      {"scope's user without a sub-authority", Cat({good, Scope(1, "S-1-5")}), Damage::BadScope, g,
       1},
      {"scope's user with an empty part", Cat({good, Scope(1, "S-1-5--21")}), Damage::BadScope, g,
       1},
      {"scope's user ending in a dash", Cat({good, Scope(1, "S-1-5-21-")}), Damage::BadScope, g, 1},
      {"scope's user of another letter", Cat({good, Scope(1, "s-1-5-21")}), Damage::BadScope, g, 1},
  };
  for (const DamageCase& c : cases) {
    UninstallInfo info = ReadUninstallInfo(c.file.data(), static_cast<uint32_t>(c.file.size()));
    EXPECT_EQ(info.damage, c.damage) << c.what;
    EXPECT_EQ(info.damageOffset, c.offset) << c.what;
    EXPECT_EQ(info.validEnd, c.offset) << c.what;
    EXPECT_EQ(Walk(info).types.size(), c.recordsBefore) << c.what;
    // None of these files has a good name record first, so appName is null in each.
    EXPECT_EQ(info.appName, nullptr) << c.what;
  }
}

TEST(UninstallInfo, ReadsTheRootLittleEndianAsAnUnsignedValue) {
  for (int type : {REC_REGISTRY_KEY, REC_REGISTRY_KEY_64}) {
    Bytes file = Key(0x80000001u, "Software\\X", type);
    UninstallInfo info = ReadUninstallInfo(file.data(), static_cast<uint32_t>(file.size()));
    uint32_t cursor = 0;
    UninstallRecord r;
    ASSERT_TRUE(NextRecord(info, &cursor, &r)) << type;
    EXPECT_EQ(r.type, type);
    // The four root bytes are read little-endian into an unsigned value, so a root with the top
    // bit set stays positive.
    EXPECT_EQ(r.root, 0x80000001u) << type;
    EXPECT_STREQ(r.text, "Software\\X") << type;
    EXPECT_EQ(r.file, nullptr) << type;
    EXPECT_EQ(r.offset, 0u) << type;
    // The record's length covers the whole record, header included, which here is the whole file.
    EXPECT_EQ(r.length, file.size()) << type;
    EXPECT_FALSE(NextRecord(info, &cursor, &r)) << type;
  }
}

// What the removal run asks of the table: which pass takes a type, and in which view a
// registry record is removed. Types the format never defined belong to no pass.
TEST(RecordTypes, PassAndRegistryViewOfEachType) {
  // For each type, the row gives its pass, whether the registry pass takes it, whether it is
  // removed in the 64-bit view, and whether its strings are read. The name's strings are read only
  // as the first record, the scope's anywhere, and those of types outside the table never.
  struct Case {
    int type;
    RecordPass pass;
    bool registry;
    bool view64;
    bool stringsAtZero;  // HasReadStrings as the first record
    bool stringsLater;   // HasReadStrings further on
  } cases[] = {
      {REC_REGISTRY_KEY, RecordPass::Registry, true, false, true, true},
      {REC_DIRECTORY, RecordPass::Directories, false, false, true, true},
      {REC_FILE, RecordPass::Files, false, false, true, true},
      {REC_STARTMENU_FOLDER, RecordPass::StartMenuFolders, false, false, true, true},
      {REC_STARTMENU_ICON, RecordPass::StartMenuIcons, false, false, true, true},
      {REC_APP_NAME, RecordPass::None, false, false, true, false},
      {REC_REGISTRY_KEY_64, RecordPass::Registry, true, true, true, true},
      // The UTF-8 twins, each its plain type plus 64.
      {65, RecordPass::Registry, true, false, true, true},
      {66, RecordPass::Directories, false, false, true, true},
      {67, RecordPass::Files, false, false, true, true},
      {68, RecordPass::StartMenuFolders, false, false, true, true},
      {69, RecordPass::StartMenuIcons, false, false, true, true},
      {70, RecordPass::None, false, false, true, false},
      {71, RecordPass::Registry, true, true, true, true},
      {0, RecordPass::None, false, false, false, false},
      {8, RecordPass::None, false, false, false, false},
      {REC_INSTALL_SCOPE, RecordPass::None, false, false, true, true},
      {10, RecordPass::None, false, false, false, false},
      {64, RecordPass::None, false, false, false, false},
      {72, RecordPass::None, false, false, false, false},
      {127, RecordPass::None, false, false, false, false},
      {-128, RecordPass::None, false, false, false, false},
      {-1, RecordPass::None, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Narrowed to int8_t, as records store the type, so -128 and -1 stand for the bytes 0x80 and
    // 0xFF.
    int8_t type = static_cast<int8_t>(c.type);
    EXPECT_EQ(PassOf(type), c.pass) << c.type;
    EXPECT_EQ(InRegistryPass(type), c.registry) << c.type;
    EXPECT_EQ(UsesRegistryView64(type), c.view64) << c.type;
    EXPECT_EQ(HasReadStrings(type, 0), c.stringsAtZero) << c.type;
    EXPECT_EQ(HasReadStrings(type, 13), c.stringsLater) << c.type;
  }
}

// Each table entry is found by its type. A UTF-8 twin is its plain type plus 64 and shares the
// plain type's name, so looking up a name always finds the plain entry. TypeInEncoding moves a
// type between the two encodings in either direction.
TEST(RecordTypes, EachTypeAndEachNameIsListedOnceAndFoundByIt) {
  for (size_t i = 0; i < kRecordTypeCount; ++i) {
    const RecordType& t = kRecordTypes[i];
    EXPECT_EQ(FindRecordType(t.type), &t) << t.name;
    // A twin has its plain type's word, which finds the plain type: the manifest names the
    // item, and the writer picks the encoding.
    bool utf8 = t.encoding == TextEncoding::Utf8;
    // For a plain entry, plain is the entry itself.
    const RecordType* plain = FindRecordType(static_cast<int8_t>(utf8 ? t.type - 64 : t.type));
    ASSERT_NE(plain, nullptr) << t.name;
    EXPECT_EQ(plain->encoding, TextEncoding::Ansi) << t.name;
    EXPECT_EQ(FindRecordTypeNamed(t.name), plain) << t.name;
    EXPECT_EQ(EncodingOf(t.type), t.encoding) << t.name;
    EXPECT_EQ(TypeInEncoding(t.type, TextEncoding::Ansi), plain->type) << t.name;
    EXPECT_EQ(TypeInEncoding(t.type, TextEncoding::Utf8), plain->type + 64) << t.name;
    if (utf8) {
      // The same layout, pass, view and words as its plain type.
      EXPECT_EQ(t.strings, plain->strings) << t.name;
      EXPECT_EQ(t.pass, plain->pass) << t.name;
      EXPECT_EQ(t.onlyFirst, plain->onlyFirst) << t.name;
      EXPECT_EQ(t.registryView64, plain->registryView64) << t.name;
      EXPECT_STREQ(t.logWord, plain->logWord) << t.name;
      EXPECT_EQ(t.failureText == nullptr, plain->failureText == nullptr) << t.name;
    }
  }
  // Type 8 is in no table entry, so neither encoding changes it. EncodingOf likewise calls type
  // 72, also outside the table, ANSI.
  EXPECT_EQ(TypeInEncoding(8, TextEncoding::Utf8), 8);  // unknown types stay as they are
  EXPECT_EQ(EncodingOf(72), TextEncoding::Ansi);
  EXPECT_EQ(FindRecordTypeNamed("Key64"), nullptr);  // the tool's words are exact
  EXPECT_EQ(FindRecordTypeNamed(""), nullptr);
  // The name first, then the passes in the order the run takes them.
  for (size_t i = 1; i < kRecordTypeCount; ++i) {
    // Passes never decrease along the table, so reading it in order visits them in the run's
    // order.
    EXPECT_LE(static_cast<int>(kRecordTypes[i - 1].pass), static_cast<int>(kRecordTypes[i].pass))
        << kRecordTypes[i].name;
  }
}

// UTF-8 records are read like their plain twins, and each of their strings is checked:
// text that is not well-formed UTF-8 is damage at that record's offset.
TEST(UninstallInfo, ReadsUtf8RecordsAndTheirName) {
  const std::string jp = "\xE6\x97\xA5\xE6\x9C\xAC";  // two Japanese characters
  // The type-70 name record comes first, so it becomes appName with UTF-8 encoding. The last
  // record is plain type 3, whose bytes are not checked as UTF-8.
  Bytes file = Cat({Record(70, Z("\xD0\xA0\xD0\xB5\xD0\xB4")), Record(67, Z("C:\\" + jp + ".txt")),
                    Record(69, Z("\xCE\xA9") + Z("\xF0\x9F\x98\x80.lnk")),
                    Key(0x80000001u, "Software\\" + jp, 65), Record(3, Z("C:\\caf\xE9"))});
  UninstallInfo info = ReadUninstallInfo(file.data(), static_cast<uint32_t>(file.size()));
  EXPECT_EQ(info.damage, Damage::None);
  ASSERT_NE(info.appName, nullptr);
  EXPECT_STREQ(info.appName, "\xD0\xA0\xD0\xB5\xD0\xB4");
  EXPECT_EQ(info.appNameEncoding, TextEncoding::Utf8);
  Walked w = Walk(info);
  EXPECT_EQ(w.types, (std::vector<int>{70, 67, 69, 65, 3}));
  EXPECT_EQ(w.texts[2], "\xCE\xA9|\xF0\x9F\x98\x80.lnk");
  EXPECT_EQ(w.texts[3], "2147483649:Software\\" + jp);
  EXPECT_EQ(w.texts[4], "C:\\caf\xE9");  // ANSI bytes are no UTF-8 and need not be

  // A plain name record gives the name ANSI encoding.
  Bytes ansiName = Record(6, Z("caf\xE9"));
  UninstallInfo plain = ReadUninstallInfo(ansiName.data(), static_cast<uint32_t>(ansiName.size()));
  EXPECT_EQ(plain.appNameEncoding, TextEncoding::Ansi);
}

TEST(UninstallInfo, InvalidUtf8IsDamageAtThatRecord) {
  Bytes good = Record(67, Z("C:\\\xC3\xA9"));  // 14 bytes
  const uint32_t g = static_cast<uint32_t>(good.size());
  // Every string a UTF-8 record carries is checked, including a key's subkey and an icon's second
  // string. Overlong forms, surrogates, values beyond the Unicode range and sequences cut by the
  // terminator are all InvalidUtf8 at the record's offset.
  const DamageCase cases[] = {
      {"overlong file path", Cat({good, Record(67, Z("C:\\\xC0\xAF")), good}), Damage::InvalidUtf8,
       g, 1},
      {"surrogate in a directory", Cat({good, Record(66, Z("C:\\\xED\xA0\x80"))}),
       Damage::InvalidUtf8, g, 1},
      {"beyond U+10FFFF in a folder", Cat({Record(68, Z("\xF4\x90\x80\x80"))}), Damage::InvalidUtf8,
       0, 0},
      {"sequence cut by the terminator", Cat({good, Record(67, Z("C:\\\xE6\x97"))}),
       Damage::InvalidUtf8, g, 1},
      {"icon's file name cut", Cat({good, Record(69, Z("App") + Z("\xF0\x9F\x98"))}),
       Damage::InvalidUtf8, g, 1},
      {"key's subkey overlong", Cat({good, Key(0x80000002u, "S\xE0\x80\x80", 65)}),
       Damage::InvalidUtf8, g, 1},
      {"64-bit key's subkey with an ANSI byte", Cat({good, Key(0x80000002u, "S\xE9", 71)}),
       Damage::InvalidUtf8, g, 1},
      {"first name", Cat({Record(70, Z("\xFF")), good}), Damage::InvalidUtf8, 0, 0},
      // Unterminated comes first: the string is not there to check.
      {"unterminated UTF-8 path", Cat({good, Record(67, "C:\\\xC3")}), Damage::Unterminated, g, 1},
  };
  for (const DamageCase& c : cases) {
    UninstallInfo info = ReadUninstallInfo(c.file.data(), static_cast<uint32_t>(c.file.size()));
    EXPECT_EQ(info.damage, c.damage) << c.what;
    EXPECT_EQ(info.damageOffset, c.offset) << c.what;
    EXPECT_EQ(info.validEnd, c.offset) << c.what;
    EXPECT_EQ(Walk(info).types.size(), c.recordsBefore) << c.what;
  }
  // A UTF-8 name that is not first is passed over unread, like the plain one: no damage.
  Bytes later = Cat({good, Record(70, Z("\xFF")), good});
  UninstallInfo info = ReadUninstallInfo(later.data(), static_cast<uint32_t>(later.size()));
  EXPECT_EQ(info.damage, Damage::None);
  // The later name record is still walked but shows no text, since its strings are not read.
  EXPECT_EQ(Walk(info).texts, (std::vector<std::string>{"C:\\\xC3\xA9", "-", "C:\\\xC3\xA9"}));
}

}  // namespace
