// The rules by which the removal run refuses a record, which the checker reports too.

#include <gtest/gtest.h>

#include <string>

#include "removal/format/record_refusal.h"

namespace {

// The ANSI Programs folder handed to RefusalOf, 30 characters long; an accepted icon is built
// below it as the folder and then the file.
constexpr char kPrograms[] = "C:\\Users\\u\\Start Menu\\Programs";

// One ANSI record and its expected Refusal. Type, text, file and root fill an UninstallRecord, and
// programs is the Programs folder passed in, with nullptr meaning none is known.
struct Case {
  const char* label;
  int8_t type;
  std::string text;
  const char* file;
  uint32_t root;
  const char* programs;
  Refusal expected;
};

// Each kind of record is tried where it is accepted and where one rule refuses it. A file of 259
// characters fits and one of 260 does not, and a wildcard is refused only in a directory. A
// directory or Start-menu part ending in a dot or a blank is refused as a name the system trims. A
// folder of just a separator, or one climbing out with .., names nothing inside Programs.
TEST(RecordRefusal, TellsWhyTheRunRefusesARecord) {
  // deep, with one x added, also serves as a subkey that is too long.
  const std::string deep(259, 'd');  // a file path of 259 fits, a directory's pattern not
  // This is 260 characters before anything is added, so no icon built below it can fit.
  const std::string longPrograms = std::string(kPrograms) + std::string(230, 'p');
  // An icon with an empty folder sits directly in Programs, but an empty file as well names
  // nothing. Keys are accepted under roots 0x80000001 and 0x80000002, in either view, and refused
  // under 0x80000004. An empty subkey is refused, and so is one of 260 characters. The name record
  // is accepted even with empty text.
  const Case cases[] = {
      {"file", REC_FILE, "C:\\App\\a.exe", nullptr, 0, kPrograms, Refusal::None},
      {"file of 259", REC_FILE, deep, nullptr, 0, kPrograms, Refusal::None},
      {"file of 260", REC_FILE, deep + "x", nullptr, 0, kPrograms, Refusal::DoesNotFit},
      {"file with a wildcard", REC_FILE, "C:\\App\\*.exe", nullptr, 0, kPrograms, Refusal::None},
      {"directory", REC_DIRECTORY, "C:\\App\\bin", nullptr, 0, kPrograms, Refusal::None},
      {"directory with its pattern too long", REC_DIRECTORY, deep, nullptr, 0, kPrograms,
       Refusal::DoesNotFit},
      {"directory with a wildcard", REC_DIRECTORY, "C:\\App\\b?n", nullptr, 0, kPrograms,
       Refusal::Wildcard},
      {"directory ending in a dot", REC_DIRECTORY, "C:\\App\\bin.", nullptr, 0, kPrograms,
       Refusal::TrimmedName},
      {"directory ending in a blank and \\", REC_DIRECTORY, "C:\\App\\bin \\", nullptr, 0,
       kPrograms, Refusal::TrimmedName},
      {"folder", REC_STARTMENU_FOLDER, "App", nullptr, 0, kPrograms, Refusal::None},
      {"folder naming nothing", REC_STARTMENU_FOLDER, "\\", nullptr, 0, kPrograms,
       Refusal::OutsidePrograms},
      {"folder climbing out", REC_STARTMENU_FOLDER, "..\\Startup", nullptr, 0, kPrograms,
       Refusal::OutsidePrograms},
      {"folder with a part ending in a dot", REC_STARTMENU_FOLDER, "App.\\Sub", nullptr, 0,
       kPrograms, Refusal::TrimmedName},
      {"icon whose file ends in a blank", REC_STARTMENU_ICON, "App", "App.lnk ", 0, kPrograms,
       Refusal::TrimmedName},
      {"folder without a Programs folder", REC_STARTMENU_FOLDER, "App", nullptr, 0, nullptr,
       Refusal::NoProgramsFolder},
      {"folder of dots", REC_STARTMENU_FOLDER, "...", nullptr, 0, kPrograms, Refusal::TrimmedName},
      {"folder of a blank", REC_STARTMENU_FOLDER, " ", nullptr, 0, kPrograms, Refusal::TrimmedName},
      {"icon", REC_STARTMENU_ICON, "App", "App.lnk", 0, kPrograms, Refusal::None},
      {"icon directly in Programs", REC_STARTMENU_ICON, "", "App.lnk", 0, kPrograms, Refusal::None},
      {"icon naming nothing", REC_STARTMENU_ICON, "", "", 0, kPrograms, Refusal::OutsidePrograms},
      {"icon too long below Programs", REC_STARTMENU_ICON, "App", "a.lnk", 0, longPrograms.c_str(),
       Refusal::DoesNotFit},
      {"key", REC_REGISTRY_KEY, "Software\\App", nullptr, 0x80000001u, kPrograms, Refusal::None},
      {"key of the 64-bit view", REC_REGISTRY_KEY_64, "Software\\App", nullptr, 0x80000002u,
       kPrograms, Refusal::None},
      {"key of another root", REC_REGISTRY_KEY, "Software\\App", nullptr, 0x80000004u, kPrograms,
       Refusal::RootNotAllowed},
      {"key with an empty subkey", REC_REGISTRY_KEY, "", nullptr, 0x80000001u, kPrograms,
       Refusal::EmptySubkey},
      {"key too long", REC_REGISTRY_KEY, deep + "x", nullptr, 0x80000001u, kPrograms,
       Refusal::DoesNotFit},
      {"the name", REC_APP_NAME, "", nullptr, 0, kPrograms, Refusal::None},
  };
  for (const Case& c : cases) {
    UninstallRecord r = {0, c.type, 0, c.text.c_str(), c.file, c.root};
    // built receives the path that RefusalOf puts together; it starts empty and is read only for
    // accepted icons.
    char built[kPathBuffer] = "";
    // The folders hold the ANSI Programs folder and no UTF-8 one, and the lead-byte test is
    // nullptr, so every byte is read as a character of its own.
    EXPECT_EQ(RefusalOf(r, {c.programs, nullptr}, nullptr, built), c.expected) << c.label;
    // Only the accepted icons with folder App check the built path, which joins Programs, the
    // folder and the file with backslashes.
    if (c.expected == Refusal::None && c.type == REC_STARTMENU_ICON && c.text == "App")
      EXPECT_STREQ(built, (std::string(kPrograms) + "\\App\\App.lnk").c_str()) << c.label;
  }
}

// While the user's shell folders put the Start menu elsewhere, every Start-menu record is
// refused as such, but a name outside the Programs folder is still only that, and the
// other records do not depend on it.
TEST(RecordRefusal, StartMenuRecordsWhileTheUsersProgramsFolderIsElsewhere) {
  const Case cases[] = {
      {"folder", REC_STARTMENU_FOLDER, "App", nullptr, 0, kPrograms, Refusal::ProgramsElsewhere},
      {"icon", REC_STARTMENU_ICON_UTF8, "App", "App.lnk", 0, kPrograms, Refusal::ProgramsElsewhere},
      {"folder climbing out", REC_STARTMENU_FOLDER, "..\\Startup", nullptr, 0, kPrograms,
       Refusal::OutsidePrograms},
      {"folder without a Programs folder", REC_STARTMENU_FOLDER, "App", nullptr, 0, nullptr,
       Refusal::NoProgramsFolder},
      {"directory", REC_DIRECTORY, "C:\\App", nullptr, 0, kPrograms, Refusal::None},
      {"key", REC_REGISTRY_KEY, "Software\\App", nullptr, 0x80000001u, kPrograms, Refusal::None},
  };
  for (const Case& c : cases) {
    UninstallRecord r = {0, c.type, 0, c.text.c_str(), c.file, c.root};
    // The third member, true, marks the Programs folder as set elsewhere. Both folder members are
    // given, so the UTF-8 icon is refused for that alone and not for a missing folder.
    EXPECT_EQ(RefusalOf(r, {c.programs, c.programs, true}, nullptr), c.expected) << c.label;
  }
}

// UTF-8 records: measured in UTF-16 units of the "\\?\" form against the long-path limit,
// with no byte taken for a trail byte, and the Programs folder given in UTF-8.
TEST(RecordRefusal, MeasuresUtf8RecordsInUnitsOfTheLongForm) {
  // A stand-in double-byte code page in which 0xA9 opens a character: in ANSI text
  // "\xC3\xA9\\.." is one part (the "\\" is a trail byte), in UTF-8 "\xC3\xA9" is e acute,
  // then a separator and a step back out of it.
  LeadByteTest fakeLead = [](unsigned char c) { return c == 0xA9; };
  const std::string e = "\xC3\xA9";              // one unit, two bytes
  const std::string smile = "\xF0\x9F\x98\x80";  // two units, four bytes
  const size_t room = kLongPathUnits - 4;        // after "\\?\"
  const std::string atLimit = "C:\\" + std::string(room - 3, 'a');
  // Three, then room - 5, then the pair's two units again make room; the pair counts as two units
  // although it takes four bytes.
  const std::string pairsAtLimit = "C:\\" + std::string(room - 5, 'a') + smile;
  const std::string share = "\\\\srv\\" + std::string(kLongPathUnits - 6 - 6, 'a');
  // 37 bytes but 33 units, since the four two-byte characters count one unit each.
  const std::string programs = "C:\\Users\\\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\\Start Menu\\Programs";
  // "\\?\", the 33 units of programs, "\" and the folder fill the long form.
  const std::string deepFolder(kLongPathUnits - 4 - 33 - 1, 'f');
  // One unit past deepFolder, so a folder or an icon file of this length is refused.
  const std::string deeperFolder = deepFolder + "f";
  // A UTF-8 record with the UTF-8 Programs folder it is measured against. root defaults to
  // 0x80000001, and only the last case changes it.
  struct Utf8Case {
    const char* label;
    int8_t type;
    std::string text;
    const char* file;
    const char* programsUtf8;
    Refusal expected;
    // A directory two units short of the limit fits and one unit short does not, so its pattern
    // adds two units. A file of 400 characters fits here where an ANSI one does not, and a subkey
    // may be kLongPathUnits units long but not one more.
    uint32_t root = 0x80000001u;
  } cases[] = {
      {"file of 400 characters", REC_FILE_UTF8, "C:\\" + std::string(397, 'a') + e, nullptr,
       nullptr, Refusal::None},
      {"file at the limit", REC_FILE_UTF8, atLimit, nullptr, nullptr, Refusal::None},
      {"file one unit over", REC_FILE_UTF8, atLimit + "a", nullptr, nullptr, Refusal::DoesNotFit},
      {"file whose last character is two units, at the limit", REC_FILE_UTF8, pairsAtLimit, nullptr,
       nullptr, Refusal::None},
      {"file whose pair passes the limit", REC_FILE_UTF8, pairsAtLimit + "a", nullptr, nullptr,
       Refusal::DoesNotFit},
      {"share at the limit (\\\\?\\UNC)", REC_FILE_UTF8, share, nullptr, nullptr, Refusal::None},
      {"share one over", REC_FILE_UTF8, share + "a", nullptr, nullptr, Refusal::DoesNotFit},
      {"directory whose pattern fits", REC_DIRECTORY_UTF8, atLimit.substr(0, atLimit.size() - 2),
       nullptr, nullptr, Refusal::None},
      {"directory whose pattern does not", REC_DIRECTORY_UTF8,
       atLimit.substr(0, atLimit.size() - 1), nullptr, nullptr, Refusal::DoesNotFit},
      {"directory ending in a dot after a two-byte character", REC_DIRECTORY_UTF8,
       "C:\\x\\" + e + ".", nullptr, nullptr, Refusal::TrimmedName},
      {"folder whose 0xA9 is no lead byte", REC_STARTMENU_FOLDER_UTF8, e + "\\..", nullptr,
       programs.c_str(), Refusal::OutsidePrograms},
      {"directory with a wildcard", REC_DIRECTORY_UTF8, "C:\\" + e + "*", nullptr, nullptr,
       Refusal::Wildcard},
      {"folder below a Cyrillic Programs folder", REC_STARTMENU_FOLDER_UTF8, "\xD0\x90pp", nullptr,
       programs.c_str(), Refusal::None},
      {"folder without the Programs folder in UTF-8", REC_STARTMENU_FOLDER_UTF8, "App", nullptr,
       nullptr, Refusal::NoProgramsFolder},
      {"folder at the limit", REC_STARTMENU_FOLDER_UTF8, deepFolder, nullptr, programs.c_str(),
       Refusal::None},
      {"folder one over", REC_STARTMENU_FOLDER_UTF8, deeperFolder, nullptr, programs.c_str(),
       Refusal::DoesNotFit},
      {"icon directly in Programs at the limit", REC_STARTMENU_ICON_UTF8, "", deepFolder.c_str(),
       programs.c_str(), Refusal::None},
      {"icon directly in Programs, one over", REC_STARTMENU_ICON_UTF8, "", deeperFolder.c_str(),
       programs.c_str(), Refusal::DoesNotFit},
      {"icon climbing out", REC_STARTMENU_ICON_UTF8, "..", "x.lnk", programs.c_str(),
       Refusal::OutsidePrograms},
      {"key with a long subkey", REC_REGISTRY_KEY_UTF8, std::string(kLongPathUnits, 'k'), nullptr,
       nullptr, Refusal::None},
      {"key over the limit", REC_REGISTRY_KEY_64_UTF8, std::string(kLongPathUnits + 1, 'k'),
       nullptr, nullptr, Refusal::DoesNotFit},
      {"key of another root", REC_REGISTRY_KEY_UTF8, "Software\\" + e, nullptr, nullptr,
       Refusal::RootNotAllowed, 0x80000004u},
  };
  for (const Utf8Case& c : cases) {
    // Since the ANSI folder is never used for these records, the case with programsUtf8 nullptr is
    // refused for a missing folder even though kPrograms is passed.
    UninstallRecord r = {0, c.type, 0, c.text.c_str(), c.file, c.root};
    // The ANSI Programs folder is given too: a UTF-8 record never takes it.
    EXPECT_EQ(RefusalOf(r, {kPrograms, c.programsUtf8}, fakeLead), c.expected) << c.label;
  }
  // The same bytes as an ANSI folder name are one part inside the Programs folder, whose
  // name ends in the dots the system trims.
  UninstallRecord ansi = {0, REC_STARTMENU_FOLDER, 0, "\xC3\xA9\\..", nullptr, 0};
  EXPECT_EQ(RefusalOf(ansi, {kPrograms, nullptr}, fakeLead), Refusal::TrimmedName);
  // And a 400-character ANSI file keeps its 260-character limit.
  std::string ansiLong = "C:\\" + std::string(397, 'a');
  UninstallRecord ansiFile = {0, REC_FILE, 0, ansiLong.c_str(), nullptr, 0};
  // Empty folders are enough here, since a file record uses no Programs folder.
  EXPECT_EQ(RefusalOf(ansiFile, {}, nullptr), Refusal::DoesNotFit);
}

// Paths read as the system parses them: "/" separates parts as "\" does, a "\\?\" path is
// taken as it stands, the device namespace and shares that name this machine are refused.
TEST(RecordRefusal, ReadsPathsAsTheSystemParsesThem) {
  // A stand-in double-byte code page: 0x81 to 0x9F open a character.
  LeadByteTest fakeLead = [](unsigned char c) { return c >= 0x81 && c <= 0x9F; };
  // One ANSI or UTF-8 record, read either with the lead-byte test for 0x81 to 0x9F or with none.
  // root stays 0, as no case is a key.
  struct FormCase {
    const char* label;
    int8_t type;
    const char* text;
    const char* file;
    bool doubleByte;  // read with fakeLead
    Refusal expected;
  } cases[] = {
      // "/" in Start-menu names and directories.
      {"folder climbing out by /", REC_STARTMENU_FOLDER, "a/../../X", nullptr, false,
       Refusal::OutsidePrograms},
      {"folder ./", REC_STARTMENU_FOLDER, "./", nullptr, false, Refusal::OutsidePrograms},
      {"folder /", REC_STARTMENU_FOLDER, "/", nullptr, false, Refusal::OutsidePrograms},
      {"icon climbing out by /", REC_STARTMENU_ICON, "", "../x.lnk", false,
       Refusal::OutsidePrograms},
      {"folder with a trimmed part before /", REC_STARTMENU_FOLDER, "App./Sub", nullptr, false,
       Refusal::TrimmedName},
      {"folder ending in /", REC_STARTMENU_FOLDER, "App/Sub/", nullptr, false, Refusal::None},
      {"directory x./", REC_DIRECTORY, "C:\\App\\x./", nullptr, false, Refusal::TrimmedName},
      {"directory of / ending in a blank", REC_DIRECTORY, "C:/App/x /", nullptr, false,
       Refusal::TrimmedName},
      {"directory of /", REC_DIRECTORY, "C:/App/bin/", nullptr, false, Refusal::None},
      // The "\\?\" form, taken as it stands.
      {"file in the long form", REC_FILE, "\\\\?\\C:\\App\\a.exe", nullptr, false, Refusal::None},
      {"directory in the long form, its ? no wildcard", REC_DIRECTORY, "\\\\?\\C:\\App\\", nullptr,
       false, Refusal::None},
      {"share in the long form", REC_FILE, "\\\\?\\UNC\\srv\\share\\a", nullptr, false,
       Refusal::None},
      {"long form with ..", REC_FILE, "\\\\?\\C:\\App\\..\\a", nullptr, false,
       Refusal::LiteralNotPlain},
      {"long form with .", REC_DIRECTORY, "\\\\?\\C:\\App\\.\\a", nullptr, false,
       Refusal::LiteralNotPlain},
      {"long form with /", REC_FILE, "\\\\?\\C:\\App/a", nullptr, false, Refusal::LiteralNotPlain},
      {"long form with an empty part", REC_FILE, "\\\\?\\C:\\App\\\\a", nullptr, false,
       Refusal::LiteralNotPlain},
      {"long form with a part ending in a dot", REC_FILE, "\\\\?\\C:\\App.\\a", nullptr, false,
       Refusal::LiteralNotPlain},
      {"long form ending in a blank", REC_FILE, "\\\\?\\C:\\App\\a ", nullptr, false,
       Refusal::LiteralNotPlain},
      {"long share with ..", REC_FILE, "\\\\?\\UNC\\srv\\share\\..\\x", nullptr, false,
       Refusal::LiteralNotPlain},
      {"long form with a trail byte 0x5C", REC_FILE, "\\\\?\\C:\\x\x95\x5C\\a", nullptr, true,
       Refusal::None},
      {"the same bytes without lead bytes: an empty part", REC_FILE, "\\\\?\\C:\\x\x95\x5C\\a",
       nullptr, false, Refusal::LiteralNotPlain},
      // The device namespace and "\\?\" forms that name no drive's file nor a share's.
      {"device", REC_FILE, "\\\\.\\C:\\a", nullptr, false, Refusal::DevicePath},
      {"device of /", REC_FILE, "//./C:/a", nullptr, false, Refusal::DevicePath},
      {"//?/ resolved as a device path", REC_FILE, "//?/C:/a", nullptr, false, Refusal::DevicePath},
      {"\\\\?/ resolved as a device path", REC_DIRECTORY, "\\\\?/C:\\a", nullptr, false,
       Refusal::DevicePath},
      {"volume", REC_DIRECTORY, "\\\\?\\Volume{12345678-0000-0000-0000-000000000000}\\a", nullptr,
       false, Refusal::DevicePath},
      {"object root", REC_FILE, "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\a", nullptr, false,
       Refusal::DevicePath},
      {"drive without its root", REC_FILE, "\\\\?\\C:a", nullptr, false, Refusal::DevicePath},
      {"long share without a share", REC_FILE, "\\\\?\\UNC\\srv", nullptr, false,
       Refusal::DevicePath},
      {"the namespace alone", REC_FILE, "\\\\.", nullptr, false, Refusal::DevicePath},
      // Shares that name this machine by their text, or an administrative share.
      {"localhost", REC_FILE, "\\\\localhost\\share\\a", nullptr, false, Refusal::ThisMachine},
      {"LOCALHOST. of /", REC_FILE, "//LOCALHOST./share/a", nullptr, false, Refusal::ThisMachine},
      {"a name below localhost", REC_FILE, "\\\\x.localhost\\s\\a", nullptr, false,
       Refusal::ThisMachine},
      {"127.0.0.1", REC_DIRECTORY, "\\\\127.0.0.1\\s\\a", nullptr, false, Refusal::ThisMachine},
      {"127.1", REC_FILE, "\\\\127.1\\s\\a", nullptr, false, Refusal::ThisMachine},
      {"127.0.0.1 in octal", REC_FILE, "\\\\0177.0.0.1\\s\\a", nullptr, false,
       Refusal::ThisMachine},
      {"127.0.0.1 in hexadecimal", REC_FILE, "\\\\0x7f000001\\s\\a", nullptr, false,
       Refusal::ThisMachine},
      {"127.0.0.1 as one number", REC_FILE, "\\\\2130706433\\s\\a", nullptr, false,
       Refusal::ThisMachine},
      {"0.0.0.0", REC_FILE, "\\\\0.0.0.0\\s\\a", nullptr, false, Refusal::ThisMachine},
      {"127.300: the last number fills three bytes", REC_FILE, "\\\\127.300\\s\\a", nullptr, false,
       Refusal::ThisMachine},
      // IPv6 text in any spelling: the rules do not tell its addresses apart.
      {"[::1]", REC_FILE, "\\\\[::1]\\s\\a", nullptr, false, Refusal::ThisMachine},
      {"::1 bare", REC_FILE, "\\\\::1\\s\\a", nullptr, false, Refusal::ThisMachine},
      {"::1 as a share path writes it", REC_FILE, "\\\\0--1.IPV6-LITERAL.NET\\s\\a", nullptr, false,
       Refusal::ThisMachine},
      {"another IPv6 address", REC_FILE, "\\\\[2001:db8::1]\\s\\a", nullptr, false,
       Refusal::ThisMachine},
      {"the namespace ? as a server", REC_FILE, "\\\\?\\UNC\\?\\C:\\a", nullptr, false,
       Refusal::ThisMachine},
      {"the namespace . as a server, a part the long form keeps", REC_FILE, "\\\\?\\UNC\\.\\C:\\a",
       nullptr, false, Refusal::LiteralNotPlain},
      {"long share on localhost", REC_FILE, "\\\\?\\UNC\\localhost\\s\\a", nullptr, false,
       Refusal::ThisMachine},
      {"a drive's administrative share", REC_FILE, "\\\\srv\\C$\\a", nullptr, false,
       Refusal::ThisMachine},
      {"ADMIN$ after an empty part", REC_DIRECTORY, "//srv//admin$/x", nullptr, false,
       Refusal::ThisMachine},
      {"IPC$", REC_FILE, "\\\\srv\\IPC$\\a", nullptr, false, Refusal::ThisMachine},
      {"localhost in a UTF-8 record", REC_FILE_UTF8, "\\\\localhost\\s\\\xC3\xA9", nullptr, false,
       Refusal::ThisMachine},
      {"another server", REC_FILE, "\\\\srv\\share\\a", nullptr, false, Refusal::None},
      {"a hidden share", REC_FILE, "\\\\srv\\apps$\\a", nullptr, false, Refusal::None},
      {"128.0.0.1", REC_FILE, "\\\\128.0.0.1\\s\\a", nullptr, false, Refusal::None},
      {"a name of numbers and dots", REC_FILE, "\\\\127.0.0.1.example\\s\\a", nullptr, false,
       Refusal::None},
      {"localhostx", REC_FILE, "\\\\localhostx\\s\\a", nullptr, false, Refusal::None},
      {"not an address: five numbers", REC_FILE, "\\\\127.0.0.1.5\\s\\a", nullptr, false,
       Refusal::None},
      {"not an address: 127.0.0.256", REC_FILE, "\\\\127.0.0.256\\s\\a", nullptr, false,
       Refusal::None},
      {"not an address: 08 is no octal number", REC_FILE, "\\\\127.08\\s\\a", nullptr, false,
       Refusal::None},
      // A "/" right after a lead byte: no code page's trail byte, so the parts are not certain.
      {"folder with / after a lead byte", REC_STARTMENU_FOLDER, "\x81/x\\..", nullptr, true,
       Refusal::SlashAfterLeadByte},
      {"icon file with / after a lead byte", REC_STARTMENU_ICON, "App", "\x81/a.lnk", true,
       Refusal::SlashAfterLeadByte},
      {"file with / after a lead byte", REC_FILE, "C:\\\x81/a", nullptr, true,
       Refusal::SlashAfterLeadByte},
      {"the same file in a single-byte code page", REC_FILE, "C:\\\x81/a", nullptr, false,
       Refusal::None},
      {"folder with a trail byte 0x5C before /..", REC_STARTMENU_FOLDER, "App\x95\x5C/..", nullptr,
       true, Refusal::OutsidePrograms},
  };
  for (const FormCase& c : cases) {
    // In \\?\C:\x followed by 0x95, 0x5C and \a, the lead-byte test makes 0x5C a trail byte and
    // the path plain. Without the test, 0x5C separates and leaves an empty part. Likewise App with
    // 0x95 and 0x5C is one part, and the following /.. leads back to Programs itself, which names
    // nothing.
    UninstallRecord r = {0, c.type, 0, c.text, c.file, 0};
    EXPECT_EQ(RefusalOf(r, {kPrograms, kPrograms}, c.doubleByte ? fakeLead : nullptr), c.expected)
        << c.label;
  }
}

}  // namespace
