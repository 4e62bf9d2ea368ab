/*
 * Tests the uninstall-info checker's report: each test builds a file with the tool's writer, may
 * append hand-made bytes, runs CheckUninstallInfo and compares problem lines, warning lines,
 * findings and per-pass counts. The byte offsets in the expected lines follow from the record
 * layout: an 8-byte header, then the payload, whose strings each end in a terminator. A registry
 * payload begins with a 4-byte root. Raw, Plain and PlainKey get round the writer's own choices,
 * so records that Add would not produce can be checked too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/uninstall-info/info_check.h"
#include "tools/uninstall-info/uninstall_info_writer.h"

namespace {

using Lines = std::vector<std::string>;

// Sets only the type and the payload. Check writes a non-empty payload byte for byte through
// AddRecord, so the bytes need no terminator and may stop short, as the damage cases need.
UninstallEntry Raw(int8_t type, const std::string& payload) {
  UninstallEntry e;
  e.type = type;
  e.payload = payload;
  return e;
}

// Plain records as an older writer made them, whatever their length: the writer puts a
// path too long for a plain record into its UTF-8 twin.
std::string Root(uint32_t root) {
  // Writes the root low byte first: 0x80000004 becomes the bytes 04 00 00 80.
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(root >> (8 * i));
  return bytes;
}
// Writes the text and one terminator with no length check, so a path of 300 characters stays a
// plain record and is judged against the 260-character buffer.
UninstallEntry Plain(int8_t type, const std::string& text) { return Raw(type, text + '\0'); }
// Root, subkey and terminator: a subkey of n characters gives a record of 8 + 4 + n + 1 bytes.
UninstallEntry PlainKey(int8_t type, uint32_t root, const std::string& subkey) {
  return Raw(type, Root(root) + subkey + '\0');
}

// C(259) is "C:\" followed by 256 letters. An n below 3 would wrap the size_t count, so every
// caller passes at least 3.
std::string C(size_t n) { return "C:\\" + std::string(n - 3, 'a'); }  // a path of n characters
std::string A(size_t n) { return std::string(n, 'a'); }

// One check: the entries go through the writer, the tail is appended raw after them, and the file
// is checked against the Programs folder path in programs.
struct Case {
  const char* what;
  std::vector<UninstallEntry> entries;
  std::string tail;  // bytes after the records, for damage no writer would produce
  // The expected lines: problem lines in ProblemLines and warning lines in the warnings test.
  // Check itself compares neither.
  Lines lines;
  // Only the edge case sets another value, "C:\P" of 4 characters. The typical value gives the 83
  // characters that the other expected lines quote.
  std::string programs = kTypicalProgramsFolder;
};

// Each Add or AddRecord must succeed, so a case whose record the writer refused fails instead of
// checking a shorter file.
CheckReport Check(const Case& c) {
  UninstallInfoWriter w;
  for (const UninstallEntry& e : c.entries) {
    // An empty payload, as in Raw(0, ""), therefore goes through Add. The offsets in the
    // passed-over case show such a record taking 8 bytes.
    bool raw = !e.payload.empty();  // a known type with a payload no Add would write
    EXPECT_TRUE(raw ? w.AddRecord(e.type, e.payload.data(), e.payload.size()) : w.Add(e)) << c.what;
  }
  // A copy, so the tail can follow the records. The size passed on is the whole buffer, tail
  // included.
  std::vector<uint8_t> bytes = w.bytes();
  bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
  return CheckUninstallInfo(bytes.data(), static_cast<uint32_t>(bytes.size()), c.programs);
}

// Keeps only the text, in report order, so a mismatch prints the lines themselves.
Lines LinesOf(const CheckReport& report) {
  Lines lines;
  for (const CheckProblem& p : report.problems) lines.push_back(p.line);
  return lines;
}

// Every damage line ends this way. The reader stops at the damaged record, so in each damage case
// the damage is the only line.
const char kDamageEnd[] =
    "; the uninstaller logs the damage and removes nothing listed from here on";
// Follows "path of N" or "subkey of N". The 260 counts the terminator, so 259 characters fit and
// 260 do not, as the edge cases below show.
const char kTooLong[] = " characters does not fit the uninstaller's 260-character buffer";

// A name at the headline's 185-character limit, a share path, forward slashes, a trailing
// separator, an icon in the Programs folder itself, and inner keys and directories listed before
// outer ones all pass without a line.
TEST(InfoCheck, FileThatUninstallsCleanlyHasNoProblemsAndCountsEachPass) {
  Case c = {"clean",
            {AppNameEntry(A(185)), FileEntry("C:\\App\\app.exe"), FileEntry("\\\\srv\\share\\x"),
             DirectoryEntry("C:/App/data/"), DirectoryEntry("C:\\App"),
             StartMenuIconEntry("App", "App.lnk"), StartMenuIconEntry("", "Readme.lnk"),
             StartMenuFolderEntry("app\\"), RegistryKeyEntry(kRootLocalMachine, "Software\\M\\App"),
             RegistryKeyEntry(kRootLocalMachine, "Software\\M"),
             RegistryKeyEntry(kRootCurrentUser, "Software\\M\\App\\Settings")},
            "",
            {}};
  CheckReport report = Check(c);
  EXPECT_EQ(LinesOf(report), Lines{});
  // The name is counted too: eleven entries make eleven records.
  EXPECT_EQ(report.records, 11u);
  EXPECT_TRUE(report.hasName);
  EXPECT_EQ(report.appName, A(185));
  // One count per pass, in the order files, directories, icons, folders, keys: 2, 2, 2, 1 and 3
  // here. The name is in no pass. The refused-record test confirms the order with {0, 0, 0, 0, 1}
  // for its one accepted key.
  EXPECT_EQ(std::vector<size_t>(report.actedOn, report.actedOn + 5),
            (std::vector<size_t>{2, 2, 2, 1, 3}));
}

// Offsets follow from record sizes. FileEntry("C:\a") is 8 header bytes plus 4 characters and a
// terminator, 13 bytes, so whatever follows it starts at byte 13.
TEST(InfoCheck, ProblemLines) {
  const std::string device =
      "a device path (\"\\\\.\\\" or a \"\\\\?\\\" form other than \"\\\\?\\X:\\\" and "
      "\"\\\\?\\UNC\\\"), not a file on a drive or a share; not removed";
  // The refusal for loopback names, IPv6 addresses and administrative shares such as C$. An
  // ordinary \\srv\share path passes.
  const std::string thisMachine =
      "a share on this machine (a loopback name or any IPv6 address) or an administrative "
      "share, whose server follows links the uninstaller cannot see; not removed";
  // The 64-bit root cut sits after the 13-byte file record and adds 8 + 1 bytes before the 13-byte
  // tail, hence 22 bytes left. A length of 0xFFFFFFFF is reported as reaching past the end, not
  // wrapped back inside. In "length below 8" the tail's second record is well formed yet draws no
  // line. The passed-over offsets 13, 21, 30 and 38 show records of 8, 9 and 8 bytes.
  const Case cases[] = {
      // Damage: each limit the reader applies; nothing after the damage is looked at.
      {"header cut",
       {FileEntry("C:\\a")},
       std::string("\x03\0\0\0\x10", 5),
       {std::string("byte 13: damaged record: the record's 8-byte header runs past the end of "
                    "the file (type 3, 5 bytes left)") +
        kDamageEnd}},
      {"length below 8",
       {FileEntry("C:\\a")},
       std::string("\x03\0\0\0\x04\0\0\0"
                   "\x02\0\0\0\x0D\0\0\0C:\\*\0",
                   21),
       {std::string("byte 13: damaged record: the record's length is below 8 (type 3, length 4, "
                    "21 bytes left)") +
        kDamageEnd}},
      {"length that would wrap",
       {FileEntry("C:\\a")},
       std::string("\x02\0\0\0\xFF\xFF\xFF\xFF"
                   "C:\\b\0",
                   13),
       {std::string("byte 13: damaged record: the record's length reaches past the end of the "
                    "file (type 2, length 4294967295, 13 bytes left)") +
        kDamageEnd}},
      {"unterminated",
       {FileEntry("C:\\a"), Raw(REC_FILE, "C:\\b")},
       "",
       {std::string("byte 13: damaged record: a string is not terminated inside the record "
                    "(type 3, length 12, 12 bytes left)") +
        kDamageEnd}},
      {"registry root cut",
       {Raw(REC_REGISTRY_KEY, std::string("\x02\0", 2))},
       "",
       {std::string("byte 0: damaged record: the registry record has no 4-byte root key "
                    "(type 1, length 10, 10 bytes left)") +
        kDamageEnd}},
      {"64-bit registry root cut",
       {FileEntry("C:\\a"), Raw(REC_REGISTRY_KEY_64, "\x02")},
       std::string("\x03\0\0\0\x0D\0\0\0C:\\b\0", 13),
       {std::string("byte 13: damaged record: the registry record has no 4-byte root key "
                    "(type 7, length 9, 22 bytes left)") +
        kDamageEnd}},
      {"64-bit subkey unterminated",
       {Raw(REC_REGISTRY_KEY_64, std::string("\x01\0\0\x80S", 5))},
       "",
       {std::string("byte 0: damaged record: a string is not terminated inside the record "
                    "(type 7, length 13, 13 bytes left)") +
        kDamageEnd}},

      {"passed over",
       {FileEntry("C:\\a"), Raw(0, ""), Raw(8, "x"), Raw(-128, ""), AppNameEntry("B")},
       "",
       {"byte 13: record of unknown type 0 is passed over",
        "byte 21: record of unknown type 8 is passed over",
        "byte 30: record of unknown type -128 is passed over",
        "byte 38: name record that is not the first record is passed over"}},
      {"long name",
       {AppNameEntry(A(186))},
       "",
       {"byte 0: name of 186 characters is longer than the 185 the dialog's headline holds; "
        "the dialog shows it cut"}},

      // The 260-character buffers, at their edges.
      {"file fits", {FileEntry(C(259))}, "", {}},
      {"file too long",
       {Plain(REC_FILE, C(260))},
       "",
       {"byte 0: file \"" + C(260) + "\": path of 260" + kTooLong + "; not removed"}},
      {"dir fits", {DirectoryEntry(C(257)), DirectoryEntry("D:\\" + A(254) + "\\")}, "", {}},
      {"dir too long",
       {Plain(REC_DIRECTORY, C(258))},
       "",
       {"byte 0: dir \"" + C(258) + "\": path of 258" + kTooLong + " with \"\\*\"; not removed"}},
      {"subkey fits", {RegistryKeyEntry(kRootUsers, A(259))}, "", {}},
      {"subkey too long",
       {PlainKey(REC_REGISTRY_KEY, kRootUsers, A(260))},
       "",
       {"byte 0: key HKU \"" + A(260) + "\": subkey of 260" + kTooLong + "; not removed"}},
      {"64-bit subkey fits", {RegistryKey64Entry(kRootUsers, A(259))}, "", {}},
      {"64-bit subkey too long",
       {PlainKey(REC_REGISTRY_KEY_64, kRootUsers, A(260))},
       "",
       {"byte 0: key64 HKU \"" + A(260) + "\": subkey of 260" + kTooLong + "; not removed"}},

      {"not full paths",
       {FileEntry("app.exe"), FileEntry("\\App\\x"), DirectoryEntry("C:App"), FileEntry("C:/x")},
       "",
       {"byte 0: file \"app.exe\": not a full path; the uninstaller resolves it against the "
        "temporary directory it runs in",
        "byte 16: file \"\\App\\x\": not a full path; the uninstaller resolves it against the "
        "temporary directory it runs in",
        "byte 31: dir \"C:App\": not a full path; the uninstaller resolves it against the "
        "temporary directory it runs in"}},
      {"wildcards",
       {DirectoryEntry("C:\\App\\*"), DirectoryEntry("?x"), FileEntry("C:\\*.txt")},
       "",
       {"byte 0: dir \"C:\\App\\*\": holds a wildcard (\"*\" or \"?\"); not removed",
        "byte 17: dir \"?x\": holds a wildcard (\"*\" or \"?\"); not removed",
        "byte 28: file \"C:\\*.txt\": holds a wildcard (\"*\" or \"?\"), which no file name can; "
        "the delete fails and logs an error"}},
      {"registry roots",
       {RegistryKeyEntry(7, "S"), RegistryKeyEntry(0x80000004u, ""),
        RegistryKeyEntry(kRootClassesRoot, "")},
       "",
       {"byte 0: key 0x00000007 \"S\": the root is not a predefined key; not removed",
        "byte 14: key 0x80000004 \"\": the root is not a predefined key; not removed",
        "byte 27: key HKCR \"\": empty subkey path would address the root key itself; not "
        "acted on"}},
      {"64-bit registry roots",
       {RegistryKey64Entry(0x80000004u, "S"), RegistryKey64Entry(kRootCurrentUser, "")},
       "",
       {"byte 0: key64 0x80000004 \"S\": the root is not a predefined key; not removed",
        "byte 14: key64 HKCU \"\": empty subkey path would address the root key itself; not "
        "acted on"}},

      // Order: each outer listing before one inside it, found once, case-insensitively.
      {"key before subkey",
       {RegistryKeyEntry(kRootCurrentUser, "Software\\Maker"),
        RegistryKeyEntry(kRootLocalMachine, "Software\\Make"),
        RegistryKeyEntry(kRootLocalMachine, "software\\maker\\App"),
        RegistryKeyEntry(kRootLocalMachine, "Software\\Maker"),
        RegistryKeyEntry(kRootLocalMachine, "SOFTWARE\\Maker\\App\\Deep")},
       "",
       {"byte 53: key HKLM \"software\\maker\\App\": listed before its subkey HKLM "
        "\"SOFTWARE\\Maker\\App\\Deep\" (byte 111); the system does not delete a key that has "
        "subkeys, so it is left",
        "byte 84: key HKLM \"Software\\Maker\": listed before its subkey HKLM "
        "\"SOFTWARE\\Maker\\App\\Deep\" (byte 111); the system does not delete a key that has "
        "subkeys, so it is left"}},
      // Each view has its keys: a key of one view does not hold a key of the other.
      {"64-bit key before subkey",
       {RegistryKey64Entry(kRootLocalMachine, "Software\\Maker"),
        RegistryKeyEntry(kRootLocalMachine, "Software\\Maker\\App"),
        RegistryKey64Entry(kRootCurrentUser, "Software\\Maker\\App"),
        RegistryKey64Entry(kRootLocalMachine, "SOFTWARE\\maker\\App")},
       "",
       {"byte 0: key64 HKLM \"Software\\Maker\": listed before its subkey HKLM "
        "\"SOFTWARE\\maker\\App\" (byte 89); the system does not delete a key that has "
        "subkeys, so it is left"}},
      {"32-bit key before subkey of the 64-bit view",
       {RegistryKeyEntry(kRootCurrentUser, "Software\\Maker"),
        RegistryKey64Entry(kRootCurrentUser, "Software\\Maker\\App")},
       "",
       {}},
      {"dir before inner dir",
       {DirectoryEntry("C:\\App"), DirectoryEntry("C:\\Apple"), DirectoryEntry("c:/app/data"),
        DirectoryEntry("C:\\Other\\x"), DirectoryEntry("C:\\Other")},
       "",
       {"byte 0: dir \"C:\\App\": listed before \"c:/app/data\" (byte 32), which is inside it; "
        "it is not empty at its turn and is left"}},
      {"folder before inner folder",
       {StartMenuFolderEntry("Maker"), StartMenuFolderEntry("Maker\\Tool"),
        StartMenuFolderEntry("maker\\tool")},
       "",
       {"byte 0: folder \"Maker\": listed before \"Maker\\Tool\" (byte 14), which is inside it; "
        "it is not empty at its turn and is left"}},
      {"listed twice",
       {FileEntry("C:\\a"), FileEntry("c:/A"), DirectoryEntry("C:\\d\\"), DirectoryEntry("C:\\D"),
        RegistryKeyEntry(kRootCurrentUser, "S"), RegistryKeyEntry(kRootCurrentUser, "s\\"),
        RegistryKeyEntry(kRootLocalMachine, "S")},
       "",
       {"byte 13: file \"c:/A\": already listed at byte 0; the second finds it already gone",
        "byte 40: dir \"C:\\D\": already listed at byte 26; the second finds it already gone",
        "byte 67: key HKCU \"s\\\": already listed at byte 53; the second finds it already gone"}},
      {"listed twice in a view",
       {RegistryKey64Entry(kRootCurrentUser, "S"), RegistryKeyEntry(kRootCurrentUser, "S"),
        RegistryKey64Entry(kRootCurrentUser, "s")},
       "",
       {"byte 28: key64 HKCU \"s\": already listed at byte 0; the second finds it already gone"}},

      // Start-menu entries.
      {"icon folders",
       {StartMenuIconEntry("App", "a.lnk"), StartMenuIconEntry("", "b.lnk"),
        StartMenuIconEntry("Tools\\", "c.lnk"), StartMenuFolderEntry("tools")},
       "",
       {"byte 0: icon \"App\" \"a.lnk\": its folder is never listed, so the folder is left"}},
      {"the Programs folder itself",
       {StartMenuFolderEntry(""), StartMenuFolderEntry("\\\\"), StartMenuIconEntry("", ""),
        StartMenuIconEntry("\\", "\\"), StartMenuIconEntry("App", ""),
        StartMenuIconEntry("", "App"), StartMenuFolderEntry("App")},
       "",
       {"byte 0: folder \"\": names no folder, so it would address the Programs folder itself; "
        "not acted on",
        "byte 9: folder \"\\\\\": names no folder, so it would address the Programs folder "
        "itself; not acted on",
        "byte 20: icon \"\" \"\": names neither folder nor file, so it would address the "
        "Programs folder itself; not acted on",
        "byte 30: icon \"\\\" \"\\\": names neither folder nor file, so it would address the "
        "Programs folder itself; not acted on",
        "byte 42: icon \"App\" \"\": no file name, so it addresses the folder, not a shortcut"}},
      {"out of the Programs folder",
       {StartMenuFolderEntry("..\\Desktop"), StartMenuFolderEntry("a/../.."),
        StartMenuIconEntry("", "..\\x.lnk"), StartMenuFolderEntry("..x\\x..\\.")},
       "",
       {"byte 0: folder \"..\\Desktop\": its \".\" and \"..\" parts lead back to the Programs "
        "folder or out of it; not acted on",
        "byte 19: folder \"a/../..\": its \".\" and \"..\" parts lead back to the Programs "
        "folder or out of it; not acted on",
        "byte 35: icon \"\" \"..\\x.lnk\": its \".\" and \"..\" parts lead back to the Programs "
        "folder or out of it; not acted on",
        "byte 53: folder \"..x\\x..\\.\": a part ends in a dot or a blank, which the system "
        "trims, so it may name another entry; not acted on"}},
      {"Start-menu names that lead back to the Programs folder, directories the system trims",
       {StartMenuFolderEntry("."), StartMenuFolderEntry("App\\.."), DirectoryEntry("C:\\App."),
        DirectoryEntry("C:\\App\\Data ")},
       "",
       {"byte 0: folder \".\": its \".\" and \"..\" parts lead back to the Programs folder or out "
        "of it; not acted on",
        "byte 10: folder \"App\\..\": its \".\" and \"..\" parts lead back to the Programs folder "
        "or out of it; not acted on",
        "byte 25: dir \"C:\\App.\": ends in a dot or a blank, which the system trims, so it may "
        "name another directory; not removed",
        "byte 41: dir \"C:\\App\\Data \": ends in a dot or a blank, which the system trims, so it "
        "may name another directory; not removed"}},
      {"Start-menu names the system trims",
       {StartMenuFolderEntry("..."), StartMenuIconEntry("App", "a.lnk "), StartMenuFolderEntry(" "),
        StartMenuFolderEntry("App.\\Sub")},
       "",
       {"byte 0: folder \"...\": a part ends in a dot or a blank, which the system trims, so it "
        "may name another entry; not acted on",
        "byte 12: icon \"App\" \"a.lnk \": a part ends in a dot or a blank, which the system "
        "trims, so it may name another entry; not acted on",
        "byte 31: folder \" \": a part ends in a dot or a blank, which the system trims, so it may "
        "name another entry; not acted on",
        "byte 41: folder \"App.\\Sub\": a part ends in a dot or a blank, which the system trims, "
        "so it may name another entry; not acted on"}},
      {"Start-menu paths at the edge",
       {StartMenuFolderEntry(A(254)), StartMenuFolderEntry(A(255)), StartMenuIconEntry("F", A(252)),
        StartMenuIconEntry("F", A(253)), StartMenuFolderEntry("F")},
       "",
       {"byte 263: folder \"" + A(255) +
            "\": path does not fit 260 characters below a Programs folder of 4 characters; "
            "skipped",
        "byte 790: icon \"F\" \"" + A(253) +
            "\": path does not fit 260 characters below a Programs folder of 4 characters; "
            "skipped"},
       "C:\\P"},
      // Paths as the system parses them: "/" separates parts, "\\?\" is taken as it
      // stands, the device namespace and this machine's shares are refused.
      {"path forms",
       {FileEntry("\\\\?\\C:\\App\\a.exe"), DirectoryEntry("\\\\?\\C:\\App\\"),
        FileEntry("\\\\srv\\share\\a"), FileEntry("\\\\.\\PhysicalDrive0"),
        FileEntry("\\\\?\\Volume{1}\\a"), FileEntry("\\\\?\\C:\\App\\..\\x"),
        FileEntry("//127.0.0.1/share/a"), DirectoryEntry("\\\\srv\\C$\\App"),
        FileEntry("\\\\?\\UNC\\localhost\\share\\a"), DirectoryEntry("C:\\App\\x./"),
        StartMenuFolderEntry("./")},
       "",
       {"byte 67: file \"\\\\.\\PhysicalDrive0\": " + device,
        "byte 94: file \"\\\\?\\Volume{1}\\a\": " + device,
        "byte 118: file \"\\\\?\\C:\\App\\..\\x\": the system takes a \"\\\\?\\\" path as it "
        "stands, and a \"/\", an empty, \".\" or \"..\" part, or a part that ends in a dot or a "
        "blank makes it name something else than the same path without \"\\\\?\\\"; not removed",
        "byte 142: file \"//127.0.0.1/share/a\": " + thisMachine,
        "byte 170: dir \"\\\\srv\\C$\\App\": " + thisMachine,
        "byte 191: file \"\\\\?\\UNC\\localhost\\share\\a\": " + thisMachine,
        "byte 225: dir \"C:\\App\\x./\": ends in a dot or a blank, which the system trims, so it "
        "may name another directory; not removed",
        "byte 244: folder \"./\": its \".\" and \"..\" parts lead back to the Programs folder or "
        "out of it; not acted on"}},
      {"typical Programs folder",
       {StartMenuFolderEntry(A(175)), StartMenuFolderEntry(A(176))},
       "",
       {"byte 184: folder \"" + A(176) +
        "\": path does not fit 260 characters below a Programs folder of 83 characters; "
        "skipped"}},
  };
  // Each case compares the whole list in order, so a missing, extra or reordered line fails. A
  // directory has "\*" appended, so C(257) fits and C(258) does not, while a trailing separator is
  // not doubled. Below "C:\P", 4 + 1 + 254 = 259 characters fit and 255 letters do not. Below the
  // typical 83-character folder, 175 letters fit. Keys are matched case-insensitively within one
  // root and one view, and a prefix counts only when it ends at a separator, as "Software\Make"
  // shows.
  for (const Case& c : cases) EXPECT_EQ(LinesOf(Check(c)), c.lines) << c.what;
}

// Like LinesOf, but over the warnings, which the checker keeps apart from the problems.
Lines WarningsOf(const CheckReport& report) {
  Lines lines;
  for (const CheckProblem& p : report.warnings) lines.push_back(p.line);
  return lines;
}

// A printf format with one %s for the subkey. The line quotes the subkey as listed, keeping its
// case and trailing separator.
const char kView32[] =
    ": warning: key HKLM \"%s\": on 64-bit Windows the 32-bit uninstaller removes it from the "
    "32-bit view, HKLM\\Software\\WOW6432Node; if the installer wrote it from a 64-bit "
    "process, list it as key64";

// Prefixes the offset: View32(32, "Software\Other") is the line for that key when it follows a
// 32-byte record. The 512 bytes hold the format and the short subkeys used here.
std::string View32(uint32_t offset, const std::string& subkey) {
  char line[512];
  snprintf(line, sizeof line, kView32, subkey.c_str());
  return "byte " + std::to_string(offset) + line;
}

// Builds the System32 warning from the listed head and two paths that each case spells out. Those
// paths keep the listed path's drive, case and separators, as c:/windows/SysWOW64 shows.
std::string System32(uint32_t offset, const std::string& head, const std::string& syswow64,
                     const std::string& sysnative) {
  return "byte " + std::to_string(offset) + ": warning: " + head +
         ": on 64-bit Windows the 32-bit uninstaller reaches " + syswow64 +
         " there; if a 64-bit installer put it in System32, list it as \"" + sysnative + "\"";
}

// What 64-bit Windows redirects for the 32-bit uninstaller is a warning, not a problem:
// right when a 32-bit installer wrote the item, wrong when a 64-bit one did.
TEST(InfoCheck, WarningsAboutWhat64BitWindowsShowsThe32BitUninstaller) {
  // The offsets are 0, 32 and 59, because "software\Maker\App\" is 19 characters and its record is
  // 8 + 4 + 20 = 32 bytes. Only HKLM keys of type 1 whose first part is Software are warned of.
  // HKCU, key64, a WOW6432Node path in any case, SoftwareX, other first parts and HKU are not.
  // Among files, only a drive's Windows\System32 as whole parts draws the warning; SysWOW64,
  // System32x, a nested Windows folder and a share do not.
  const Case cases[] = {
      {"HKLM Software keys of type 1",
       {RegistryKeyEntry(kRootLocalMachine, "software\\Maker\\App\\"),
        RegistryKeyEntry(kRootLocalMachine, "Software\\Other"),
        RegistryKeyEntry(kRootLocalMachine, "SOFTWARE")},
       "",
       {View32(0, "software\\Maker\\App\\"), View32(32, "Software\\Other"),
        View32(59, "SOFTWARE")}},
      {"keys no view redirects differently, or named in their view",
       {RegistryKeyEntry(kRootCurrentUser, "Software\\Maker"),
        RegistryKey64Entry(kRootLocalMachine, "Software\\Maker"),
        RegistryKeyEntry(kRootLocalMachine, "Software\\WOW6432Node\\Maker"),
        RegistryKeyEntry(kRootLocalMachine, "Software\\wow6432node"),
        RegistryKeyEntry(kRootLocalMachine, "SoftwareX\\Maker"),
        RegistryKeyEntry(kRootLocalMachine, "System\\CurrentControlSet\\Services\\Maker"),
        RegistryKeyEntry(kRootUsers, "Software\\Maker")},
       "",
       {}},
      {"files and directories in System32",
       {FileEntry("C:\\Windows\\System32\\maker.dll"),
        FileEntry("c:/windows/SYSTEM32/drivers/maker.sys"),
        DirectoryEntry("D:\\WINDOWS\\System32\\Maker"), DirectoryEntry("C:\\Windows\\System32\\")},
       "",
       {System32(0, "file \"C:\\Windows\\System32\\maker.dll\"", "C:\\Windows\\SysWOW64",
                 "C:\\Windows\\Sysnative\\maker.dll"),
        System32(38, "file \"c:/windows/SYSTEM32/drivers/maker.sys\"", "c:/windows/SysWOW64",
                 "c:/windows/Sysnative/drivers/maker.sys"),
        System32(84, "dir \"D:\\WINDOWS\\System32\\Maker\"", "D:\\WINDOWS\\SysWOW64",
                 "D:\\WINDOWS\\Sysnative\\Maker"),
        System32(118, "dir \"C:\\Windows\\System32\\\"", "C:\\Windows\\SysWOW64",
                 "C:\\Windows\\Sysnative\\")}},
      {"paths outside System32",
       {FileEntry("C:\\Windows\\SysWOW64\\x"), FileEntry("C:\\Windows\\Sysnative\\x"),
        FileEntry("C:\\Windows\\System32x\\x"), FileEntry("C:\\Windows\\System\\x"),
        FileEntry("C:\\App\\Windows\\System32\\x"), FileEntry("\\\\srv\\Windows\\System32\\x"),
        FileEntry("C:\\WindowsX\\System32\\x"), FileEntry("C:\\Windows")},
       "",
       {}},
  };
  // Every case must give warnings only, with no problems, and each warning must carry one of the
  // two redirection findings.
  for (const Case& c : cases) {
    CheckReport report = Check(c);
    EXPECT_EQ(WarningsOf(report), c.lines) << c.what;
    EXPECT_EQ(LinesOf(report), Lines{}) << c.what;
    for (const CheckProblem& w : report.warnings) {
      EXPECT_TRUE(w.finding == Finding::Key32BitView || w.finding == Finding::System32Path)
          << w.line;
    }
  }
}

// Each record lies where the previous test warns: an HKLM Software key and two System32 paths.
// Each is refused, for a 260-letter subkey, a wildcard, and a path of 19 + 250 = 269 characters. A
// refused record draws its problem and no warning.
TEST(InfoCheck, RecordsItDoesNotActOnGetNoWarnings) {
  Case c = {"refused",
            {PlainKey(REC_REGISTRY_KEY, kRootLocalMachine, "Software\\" + A(260)),
             DirectoryEntry("C:\\Windows\\System32\\*"),
             Plain(REC_FILE, "C:\\Windows\\System32\\" + A(250))},
            "",
            {}};
  CheckReport report = Check(c);
  EXPECT_EQ(report.problems.size(), 3u);
  EXPECT_EQ(WarningsOf(report), Lines{});
}

TEST(InfoCheck, RecordsItDoesNotActOnAreNeitherCountedNorOrdered) {
  // The refused outer directory and key are not reported as listed before their inner
  // ones, and the refused duplicate is not a duplicate.
  Case c = {"refused",
            {DirectoryEntry("C:\\App*"), DirectoryEntry("C:\\App*\\x"),
             RegistryKeyEntry(kRootLocalMachine, ""), RegistryKeyEntry(kRootLocalMachine, "S"),
             Plain(REC_FILE, C(300)), Plain(REC_FILE, C(300))},
            "",
            {}};
  CheckReport report = Check(c);
  // Five problems: two wildcards, the empty subkey and the two 300-character files. Only the key
  // "S" is acted on, counted in the last pass.
  ASSERT_EQ(report.problems.size(), 5u);
  for (const CheckProblem& p : report.problems) {
    EXPECT_NE(p.finding, Finding::ListedBeforeInner) << p.line;
    EXPECT_NE(p.finding, Finding::Duplicate) << p.line;
  }
  EXPECT_EQ(std::vector<size_t>(report.actedOn, report.actedOn + 5),
            (std::vector<size_t>{0, 0, 0, 0, 1}));
}

// Whose items a scoped install lists: per-user ones outside the user's own places, and
// per-machine ones that belong to one user, are warned of; so is a scope record where a
// damaged record could hide it, or one after the first. A file without a scope record
// gets none of these warnings. Each warning is given as the listed record's index.
TEST(InfoCheck, WarningsAboutItemsOutsideTheirScopesPlacesAndMisplacedScopes) {
  // The SID also forms an HKU subkey below, which per-user scope still counts as outside the
  // user's places.
  const std::string sid = "S-1-5-21-7-1000";
  const UninstallEntry name = AppNameEntry("App"), perUser = ScopeEntry(kScopePerUser, sid),
                       perMachine = ScopeEntry(kScopePerMachine, sid),
                       nobodys = ScopeEntry(kScopePerMachine, "");
  // Records that belong to one user (an HKCU key, an icon, a folder) and records that belong to
  // the machine (a 64-bit HKLM key, a Program Files file).
  const UninstallEntry userKey = RegistryKeyEntry(kRootCurrentUser, "Software\\App"),
                       icon = StartMenuIconEntry("App", "App.lnk"),
                       folder = StartMenuFolderEntry("App"),
                       machineKey = RegistryKey64Entry(kRootLocalMachine, "Software\\App"),
                       programFile = FileEntry("C:\\Program Files\\App\\a.exe");
  using Expected = std::vector<std::pair<size_t, Finding>>;
  const Finding outside = Finding::OutsideUserPlaces, one = Finding::InstallingUserOnly;
  // Unlike Case, the expected warnings are (record index, finding) pairs, so a case reads as which
  // records are warned of and why.
  struct ScopeCase {
    const char* what;
    std::vector<UninstallEntry> entries;
    Expected warnings;
  } cases[] = {
      {"per-user: the user's own places",
       {name, perUser, FileEntry("C:\\Users\\jo\\AppData\\Local\\App\\a.exe"),
        DirectoryEntry("d:/users/JO/App/"), DirectoryEntry("\\\\?\\C:\\Users\\jo\\App"), userKey,
        icon, folder},
       {}},
      {"per-user: other places",
       {name, perUser, programFile, DirectoryEntry("C:\\Users\\Public\\App"),
        DirectoryEntry("C:\\Users\\Default\\App"), DirectoryEntry("C:\\Users\\jo"),
        FileEntry("C:\\Users\\jo\\..\\ann\\a"), FileEntry("\\\\srv\\share\\Users\\jo\\a"),
        FileEntry("C:\\App\\Users\\jo\\a"), machineKey, RegistryKeyEntry(kRootClassesRoot, ".app"),
        RegistryKeyEntry(kRootUsers, sid + "\\Software\\App")},
       {{2, outside},
        {3, outside},
        {4, outside},
        {5, outside},
        {6, outside},
        {7, outside},
        {8, outside},
        {9, outside},
        {10, outside},
        {11, outside}}},
      {"per-machine: one user's items",
       {name, perMachine, userKey, RegistryKey64Entry(kRootCurrentUser, "Software\\App"), icon,
        folder, machineKey, programFile, FileEntry("C:\\Users\\jo\\a")},
       {{2, one}, {3, one}, {4, one}, {5, one}}},
      {"per-machine naming nobody", {nobodys, userKey, machineKey}, {{1, one}}},
      {"no scope record", {name, userKey, icon, folder, programFile, machineKey}, {}},
      {"scope not right after the name",
       {name, userKey, perMachine},
       {{1, one}, {2, Finding::MisplacedScope}}},
      {"scope first, no name", {perUser, userKey}, {}},
      {"scope after a file, no name", {programFile, perMachine}, {{1, Finding::MisplacedScope}}},
      {"the first scope decides",
       {name, perMachine, perUser, programFile, userKey},
       {{2, Finding::SecondScope}, {4, one}}},
  };
  // Under per-user scope, only a path below a user folder under Users on a drive counts as the
  // user's own place, in any case and with / or \\?\. The user folder itself, Public, Default, a
  // .. step out, a share and a nested Users folder are outside. Per-machine scope warns of HKCU
  // keys of either view, icons and folders, even with an empty SID. A scope record after another
  // record is misplaced yet still applies. The first scope decides, and a second one is warned of.
  for (const ScopeCase& c : cases) {
    UninstallInfoWriter w;
    for (const UninstallEntry& e : c.entries) ASSERT_TRUE(w.Add(e)) << c.what;
    const std::vector<uint8_t>& bytes = w.bytes();
    CheckReport report = CheckUninstallInfo(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                            kTypicalProgramsFolder);
    // The reader's own walk gives each record's offset, so a warning's offset maps to the record's
    // position, with the name, when present, at index 0.
    std::vector<uint32_t> offsets;
    UninstallInfo info = ReadUninstallInfo(bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint32_t cursor = 0;
    UninstallRecord record;
    while (NextRecord(info, &cursor, &record)) offsets.push_back(record.offset);
    Expected got;
    for (const CheckProblem& warning : report.warnings) {
      // An offset that no record starts at maps to offsets.size(), an index no case expects, so
      // the comparison fails.
      size_t index = std::find(offsets.begin(), offsets.end(), warning.offset) - offsets.begin();
      got.push_back({index, warning.finding});
    }
    EXPECT_EQ(got, c.warnings) << c.what;
    // Scope findings are warnings only. None of these records is a problem.
    EXPECT_EQ(LinesOf(report), Lines{}) << c.what;
  }
}

// UTF-8 records: measured against the long-path limit, shown as u8"...", and each one a
// warning that uninstallers from before UTF-8 records leave it.
TEST(InfoCheck, Utf8RecordsKeepTheLongPathLimitAndWarnThatOlderUninstallersLeaveThem) {
  // Three bytes, one UTF-16 unit. The checks count units, so the paths below are measured as 401
  // units and as kLongPathUnits - 3 units, not by their byte sizes.
  const std::string jp = "\xE6\x97\xA5";                         // one unit
  const std::string deep = "C:\\" + std::string(397, 'd') + jp;  // 401 units
  // 3 + (kLongPathUnits - 7) + 1 units, which the expected line gives as 32764. It is refused
  // against the limit of 32767, while deep's 401 units pass.
  const std::string over = "C:\\" + std::string(kLongPathUnits - 4 - 3, 'd') + jp;
  const std::string kLeaves =
      ": UTF-8 text; an uninstaller from before UTF-8 records passes it over and leaves the item";
  Case c = {"UTF-8",
            {AppNameEntry("\xD0\x98\xD0\xBC\xD1\x8F"), FileEntry(deep), FileEntry(over),
             Raw(REC_FILE, C(300) + std::string(1, '\0')),  // ANSI keeps its 260 characters
             StartMenuFolderEntry(std::string(kLongPathUnits, 'f') + jp),
             RegistryKeyEntry(kRootCurrentUser, "Software\\" + jp)},
            "",
            {}};
  CheckReport report = Check(c);
  EXPECT_EQ(report.appName, "\xD0\x98\xD0\xBC\xD1\x8F");
  // The Cyrillic name is 6 bytes plus a terminator behind the 8-byte header, so the first file
  // starts at byte 15. deep is 3 + 397 + 3 = 403 bytes, so over starts 8 + 403 + 1 bytes later.
  // Offsets count bytes while limits count units.
  const uint32_t file = 15, overAt = file + 8 + uint32_t(deep.size()) + 1;
  const uint32_t ansiAt = overAt + 8 + uint32_t(over.size()) + 1;
  // The raw ANSI payload already holds its terminator: 300 characters and one zero make 301 bytes.
  const uint32_t folderAt = ansiAt + 8 + 301;
  // The folder holds kLongPathUnits letters, the 3-byte character and a terminator.
  const uint32_t keyAt = folderAt + 8 + kLongPathUnits + 3 + 1;
  // Only over, the ANSI file and the folder are problems. The folder is measured in units against
  // the 83-unit Programs folder.
  EXPECT_EQ(LinesOf(report),
            (Lines{"byte " + std::to_string(overAt) + ": file u8\"" + over +
                       "\": path of 32764 UTF-16 units does not fit the long-path limit of 32767 "
                       "UTF-16 units; not removed",
                   "byte " + std::to_string(ansiAt) + ": file \"" + C(300) + "\": path of 300" +
                       kTooLong + "; not removed",
                   "byte " + std::to_string(folderAt) + ": folder u8\"" +
                       std::string(kLongPathUnits, 'f') + jp +
                       "\": path does not fit the long-path limit of 32767 UTF-16 units below a "
                       "Programs folder of 83 units; skipped"}));
  // Warnings come only for the UTF-8 records that are acted on: the name, deep and the key. The
  // refused over and folder draw their problem alone, and the ANSI record draws nothing.
  EXPECT_EQ(
      WarningsOf(report),
      (Lines{"byte 0: warning: name u8\"\xD0\x98\xD0\xBC\xD1\x8F\": UTF-8 text; an uninstaller "
             "from before UTF-8 records passes it over and speaks of \"the application\"",
             "byte " + std::to_string(file) + ": warning: file u8\"" + deep + "\"" + kLeaves,
             "byte " + std::to_string(keyAt) + ": warning: key HKCU u8\"Software\\" + jp + "\"" +
                 kLeaves}));
  for (const CheckProblem& w : report.warnings) EXPECT_EQ(w.finding, Finding::Utf8Record) << w.line;
  // deep is the one file acted on and the key the one key. The refused folder is not counted.
  EXPECT_EQ(std::vector<size_t>(report.actedOn, report.actedOn + 5),
            (std::vector<size_t>{1, 0, 0, 0, 1}));
  // The name's room in the headline is counted in UTF-16 units, not bytes: 185 Cyrillic
  // letters (370 bytes) fit, 186 do not.
  std::string letters;
  // 185 letters of two bytes each make 370 bytes but 185 units, exactly the headline's limit.
  for (int i = 0; i < 185; ++i) letters += "\xD0\x96";
  EXPECT_EQ(LinesOf(Check({"185", {AppNameEntry(letters)}, "", {}})), Lines{});
  EXPECT_EQ(LinesOf(Check({"186", {AppNameEntry(letters + "\xD0\x96")}, "", {}})),
            Lines{"byte 0: name of 186 characters is longer than the 185 the dialog's headline "
                  "holds; the dialog shows it cut"});
}

}  // namespace
