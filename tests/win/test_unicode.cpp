// Names in every script and long paths end to end: UTF-8 records against real files,
// directories, Start-menu entries and registry keys named in Japanese, Cyrillic, Greek
// and with a character beyond the Basic Multilingual Plane, on a machine whose ANSI code
// page (1252) holds none of them. The oracle reaches each item through the wide calls.

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "removal/format/uninstall_info.h"
#include "res/resource.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

constexpr uint32_t kHKCU = 0x80000001u;

// UTF-8 text of the source as the system's wide text.
std::wstring W(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], n);
  return wide;
}

// Paths of any length go through the long form.
std::wstring Long(const std::string& path) { return L"\\\\?\\" + W(path); }

bool Exists(const std::string& path) {
  return GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
bool MakeDir(const std::string& path) { return CreateDirectoryW(Long(path).c_str(), nullptr) != 0; }
bool MakeFile(const std::string& path) {
  HANDLE h = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(h, "x", 1, &written, nullptr) && written == 1;
  CloseHandle(h);
  return ok;
}
bool MakeKey(const std::string& subkey) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, W(subkey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}
bool KeyThere(const std::string& subkey) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, W(subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}
std::wstring TextOf(HWND window, int id) {
  wchar_t text[4096] = L"";
  GetDlgItemTextW(window, id, text, 4096);
  return text;
}

// The UTF-8 twins, each its plain type plus 64.
Bytes File8(const std::string& path) { return Record(REC_FILE_UTF8, Z(path)); }
Bytes Dir8(const std::string& path) { return Record(REC_DIRECTORY_UTF8, Z(path)); }
Bytes Folder8(const std::string& folder) { return Record(REC_STARTMENU_FOLDER_UTF8, Z(folder)); }
Bytes Icon8(const std::string& folder, const std::string& file) {
  return Record(REC_STARTMENU_ICON_UTF8, Z(folder) + Z(file));
}
Bytes Key8(const std::string& subkey) { return Key(kHKCU, subkey, REC_REGISTRY_KEY_UTF8); }
Bytes Name8(const std::string& name) { return Record(REC_APP_NAME_UTF8, Z(name)); }

// The Programs folder through the wide call, in UTF-8.
std::string ProgramsUtf8() {
  wchar_t wide[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, 0, wide);
  char utf8[3 * MAX_PATH] = "";
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
  return utf8;
}

struct Removal {
  Child program;
  HWND dialog = nullptr;
};

void Start(Removal* r, const std::string& info, const std::string& switches = "") {
  ASSERT_TRUE(r->program.StartOrphan(ProgramPath() + " /T " + switches + info));
  r->dialog = WaitForWindow("Remove Application", "#32770", r->program.pid());
  ASSERT_NE(r->dialog, nullptr);
}

// Waits for the end of the run; the failure box, when one comes, is read and closed.
std::wstring WaitForEnd(Removal* r) {
  std::wstring box;
  EXPECT_TRUE(WaitUntil(
      [&] {
        return IsControlEnabled(r->dialog, IDOK) ||
               FindTopWindow("Uninstall", "#32770", r->program.pid());
      },
      60000));
  if (HWND b = FindTopWindow("Uninstall", "#32770", r->program.pid())) {
    wchar_t text[8192] = L"";
    GetDlgItemTextW(b, 0xFFFF, text, 8192);
    box = text;
    PressButton(b, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return IsControlEnabled(r->dialog, IDOK); }, 30000));
  }
  return box;
}

void Finish(Removal* r, DWORD code) {
  PressButton(r->dialog, IDOK);
  EXPECT_TRUE(WaitForWindowGone(r->dialog));
  EXPECT_EQ(r->program.Wait(), code);
}

std::string WriteInfo(const std::string& dir, const Bytes& bytes) {
  std::string path = dir + "\\uninst.dat";
  EXPECT_TRUE(WriteBytes(path, bytes));
  return path;
}

const std::string kJapanese = "\u65E5\u672C\u8A9E";  // 日本語
const std::string kCyrillic =
    "\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u0430";       // Программа
const std::string kGreek = "\u0391\u03C1\u03C7\u03B5\u03AF\u03BF";  // Αρχείο
const std::string kBeyond = "\U0001F600";                           // an emoji, a surrogate pair

// Each item listed in UTF-8 goes; every neighbour whose name is its ASCII spelling or
// shares its start stays, in each of the five kinds of item.
TEST(Unicode, RemovesNamesInEveryScriptAndLeavesTheirNeighbours) {
  std::string dir = FreshDirectory("unicode");
  std::string app = dir + "\\" + kJapanese;
  ASSERT_TRUE(MakeDir(app));
  ASSERT_TRUE(MakeDir(app + "\\" + kGreek));
  ASSERT_TRUE(MakeDir(dir + "\\" + kJapanese.substr(0, 6)));  // 日本, a shared start
  ASSERT_TRUE(MakeDir(dir + "\\Nihongo"));
  const std::string listed[] = {
      app + "\\" + kCyrillic + ".txt", app + "\\" + kGreek + "\\" + kGreek + ".txt",
      app + "\\" + kBeyond + ".txt",
      app + "\\\u30D5\u30A1\u30A4\u30EB.txt",  // ファイル.txt
  };
  const std::string kept[] = {
      dir + "\\Programma.txt",
      dir + "\\" + kCyrillic + "2.txt",
      dir + "\\" + kBeyond + kBeyond + ".txt",
      dir + "\\fairu.txt",
      dir + "\\Arxeio.txt",
  };
  for (const std::string& f : listed) ASSERT_TRUE(MakeFile(f)) << f;
  for (const std::string& f : kept) ASSERT_TRUE(MakeFile(f)) << f;

  std::string programs = ProgramsUtf8();
  std::string menu = kCyrillic + " " + kBeyond;
  ASSERT_TRUE(MakeDir(programs + "\\" + menu));
  ASSERT_TRUE(MakeFile(programs + "\\" + menu + "\\" + kJapanese + ".lnk"));
  ASSERT_TRUE(MakeDir(programs + "\\" + kCyrillic));  // the same start, unlisted
  ASSERT_TRUE(MakeFile(programs + "\\" + kCyrillic + "\\" + kJapanese + ".lnk"));
  ASSERT_TRUE(MakeFile(programs + "\\" + kGreek + ".lnk"));
  ASSERT_TRUE(MakeFile(programs + "\\Arxeio.lnk"));

  const std::string keys = "Software\\RzUnicode\\";
  for (const std::string& k : {kJapanese, kCyrillic, kGreek, kBeyond})
    ASSERT_TRUE(MakeKey(keys + k + "\\" + kGreek));
  for (const std::string& k : {kJapanese + "2", std::string("Programma"), kBeyond + kBeyond})
    ASSERT_TRUE(MakeKey(keys + k));

  Bytes info;
  for (const std::string& f : listed) info = Cat({info, File8(f)});
  info = Cat({info, Dir8(app + "\\" + kGreek), Dir8(app), Icon8(menu, kJapanese + ".lnk"),
              Icon8("", kGreek + ".lnk"), Folder8(menu)});
  for (const std::string& k : {kJapanese, kCyrillic, kGreek, kBeyond})
    info = Cat({info, Key8(keys + k + "\\" + kGreek), Key8(keys + k)});
  Removal r;
  Start(&r, WriteInfo(dir, info));
  EXPECT_EQ(WaitForEnd(&r), L"");
  EXPECT_EQ(TextOf(r.dialog, IDC_DONE_TEXT),
            L"The application has been successfully removed from your computer.");
  Finish(&r, 0);

  for (const std::string& f : listed) EXPECT_FALSE(Exists(f)) << f;
  EXPECT_FALSE(Exists(app));
  for (const std::string& f : kept) EXPECT_TRUE(Exists(f)) << f;
  EXPECT_TRUE(Exists(dir + "\\" + kJapanese.substr(0, 6)));
  EXPECT_TRUE(Exists(dir + "\\Nihongo"));
  EXPECT_FALSE(Exists(programs + "\\" + menu));
  EXPECT_FALSE(Exists(programs + "\\" + kGreek + ".lnk"));
  EXPECT_TRUE(Exists(programs + "\\" + kCyrillic + "\\" + kJapanese + ".lnk"));
  EXPECT_TRUE(Exists(programs + "\\Arxeio.lnk"));
  for (const std::string& k : {kJapanese, kCyrillic, kGreek, kBeyond})
    EXPECT_FALSE(KeyThere(keys + k));
  for (const std::string& k : {kJapanese + "2", std::string("Programma"), kBeyond + kBeyond})
    EXPECT_TRUE(KeyThere(keys + k)) << k;
}

// A tree whose deepest file lies more than 400 characters down goes to its root, through
// paths no 260-character buffer holds; its neighbour stays.
TEST(Unicode, RemovesATreeDeeperThanAnyShortPath) {
  std::string root = FreshDirectory("deep") + "\\" + kJapanese;
  ASSERT_TRUE(MakeDir(root));
  ASSERT_TRUE(MakeFile(root + "-neighbour.txt"));
  std::vector<std::string> dirs = {root};
  std::string part = std::string(40, 'd') + kGreek;  // 46 characters
  while (W(dirs.back()).size() < 420) {
    dirs.push_back(dirs.back() + "\\" + part);
    ASSERT_TRUE(MakeDir(dirs.back())) << dirs.back().size();
  }
  std::string deepest = dirs.back() + "\\" + kBeyond + ".txt";
  ASSERT_GT(W(deepest).size(), 400u);
  ASSERT_TRUE(MakeFile(deepest));
  Bytes info = File8(deepest);
  for (size_t i = dirs.size(); i-- > 0;) info = Cat({info, Dir8(dirs[i])});
  Removal r;
  Start(&r, WriteInfo(FreshDirectory("deep-info"), info));
  EXPECT_EQ(WaitForEnd(&r), L"");
  Finish(&r, 0);
  EXPECT_FALSE(Exists(deepest));
  EXPECT_FALSE(Exists(root));
  EXPECT_TRUE(Exists(root + "-neighbour.txt"));
}

// A UTF-8 name shows as it is in the headline and the completion text; an item that
// stays is named exactly in the failure box and in the log, which is UTF-8.
TEST(Unicode, ShowsAndLogsEveryNameExactly) {
  std::string dir = FreshDirectory("unicode-shown");
  std::string name = "\u00C9diteur " + kJapanese + " " + kCyrillic + " " + kBeyond;
  std::string full = dir + "\\" + kGreek;
  std::string file = full + "\\" + kCyrillic;  // a file, listed as a directory: it stays
  ASSERT_TRUE(MakeDir(full));
  ASSERT_TRUE(MakeFile(file));
  std::string log = dir + "\\run.log";
  Removal r;
  Start(&r, WriteInfo(dir, Cat({Name8(name), Dir8(file), Dir8(full)})), "/LOG=" + log + " ");
  EXPECT_TRUE(WaitUntil([&] { return !TextOf(r.dialog, IDC_HEADLINE).empty(); }, 30000));
  EXPECT_EQ(TextOf(r.dialog, IDC_HEADLINE),
            L"Uninstall is now removing the following components of " + W(name) +
                L" from your computer:");
  EXPECT_EQ(WaitForEnd(&r),
            L"Some items could not be removed. You can remove them manually:\r\n\r\n"
            L"Error removing directory: " +
                W(file) +
                L"\r\n"
                L"Directory " +
                W(full) + L" is not empty, so uninstall did not delete it.\r\n");
  EXPECT_EQ(TextOf(r.dialog, IDC_DONE_TEXT),
            W(name) + L" was removed from your computer, but some items could not be removed.");
  Finish(&r, 1);
  EXPECT_NE(ReadText(log).find("Kept, not empty: directory " + full + "\r\n"), std::string::npos)
      << ReadText(log);
}

// Text that is not UTF-8 in a UTF-8 record is damage at that record: what comes before it
// goes, nothing from it on.
TEST(Unicode, ReportsDamagedUtf8AtItsOffset) {
  std::string dir = FreshDirectory("unicode-damaged");
  std::string before = dir + "\\" + kJapanese + ".txt";
  std::string after = dir + "\\after.txt";
  ASSERT_TRUE(MakeFile(before));
  ASSERT_TRUE(MakeFile(after));
  Bytes good = File8(before);
  Bytes info = Cat({good, File8(dir + "\\\xC0\xAF.txt"), File8(after)});  // an overlong "/"
  Removal r;
  Start(&r, WriteInfo(dir, info));
  EXPECT_EQ(WaitForEnd(&r),
            L"Some items could not be removed. You can remove them manually:\r\n\r\n"
            L"Uninstall information is damaged at byte " +
                std::to_wstring(good.size()) +
                L"; the items listed after it were not removed.\r\n");
  Finish(&r, 1);
  EXPECT_FALSE(Exists(before));
  EXPECT_TRUE(Exists(after));
}

// ANSI records are read with the machine's ANSI code page (1252 here) exactly as before:
// their items go, their name shows in the dialog as the system's A functions would show
// it, and the log, which is UTF-8, names them in UTF-8.
TEST(Unicode, ReadsAnsiRecordsWithTheAnsiCodePage) {
  std::string dir = FreshDirectory("unicode-ansi");
  const std::string cafe = dir + "\\caf\u00E9.txt";  // listed in 1252 as "caf\xE9.txt"
  const std::string angstrom = dir + "\\\u00C5ngstr\u00F6m";
  ASSERT_TRUE(MakeFile(cafe));
  ASSERT_TRUE(MakeFile(dir + "\\cafe.txt"));  // its ASCII spelling, unlisted
  ASSERT_TRUE(MakeDir(angstrom));
  ASSERT_TRUE(MakeDir(dir + "\\Angstrom"));
  std::string log = dir + "\\run.log";
  Removal r;
  Start(&r,
        WriteInfo(dir, Cat({Record(REC_APP_NAME, Z("caf\xE9 \x80")),
                            Record(REC_FILE, Z(dir + "\\caf\xE9.txt")),
                            Record(REC_DIRECTORY, Z(dir + "\\\xC5ngstr\xF6m"))})),
        "/LOG=" + log + " ");
  EXPECT_TRUE(WaitUntil([&] { return !TextOf(r.dialog, IDC_HEADLINE).empty(); }, 30000));
  EXPECT_EQ(TextOf(r.dialog, IDC_HEADLINE),
            L"Uninstall is now removing the following components of caf\u00E9 \u20AC from your "
            L"computer:");
  EXPECT_EQ(WaitForEnd(&r), L"");
  EXPECT_EQ(TextOf(r.dialog, IDC_DONE_TEXT),
            L"Caf\u00E9 \u20AC has been successfully removed from your computer.");
  Finish(&r, 0);
  EXPECT_FALSE(Exists(cafe));
  EXPECT_FALSE(Exists(angstrom));
  EXPECT_TRUE(Exists(dir + "\\cafe.txt"));
  EXPECT_TRUE(Exists(dir + "\\Angstrom"));
  std::string text = ReadText(log);
  EXPECT_NE(text.find("Removed: file " + cafe + "\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Removed: directory " + angstrom + "\r\n"), std::string::npos) << text;
}

}  // namespace

namespace {

// The bytes of a file of any name, or "" when it cannot be read.
std::string ReadAnyName(const std::string& path) {
  HANDLE h = CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "";
  std::string text;
  char block[4096];
  DWORD read = 0;
  while (ReadFile(h, block, sizeof block, &read, nullptr) && read > 0) text.append(block, read);
  CloseHandle(h);
  return text;
}

// An application installed in a folder named beyond the ANSI code page, removed from its
// registered command as a deployment tool starts it, through the wide call: the launcher,
// its copy, the lock and the log all reach the folder and the information file by their
// names, and the launcher's own file and folder go last. The log, outside, names them.
TEST(Unicode, AnApplicationInAFolderOfAnyNameIsRemovedFromItsCommandLine) {
  std::string parent = FreshDirectory("unicode-app");
  for (const char* quiet : {"/VERYSILENT", "/SILENT"}) {
    SCOPED_TRACE(quiet);
    std::string dir = parent + "\\" + kCyrillic + " " + kJapanese + kBeyond + (quiet + 1);
    std::string exe = dir + "\\reruzove.exe", info = dir + "\\uninst.dat";
    std::string data = dir + "\\" + kGreek + ".txt";
    std::string log = dir + "-" + kGreek + ".log";
    ASSERT_TRUE(MakeDir(dir));
    ASSERT_TRUE(CopyFileW(W(ProgramPath()).c_str(), Long(exe).c_str(), FALSE));
    ASSERT_TRUE(MakeFile(data));
    // WriteBytes takes ANSI names: the file is written here.
    Bytes bytes = Cat({Name8(kCyrillic), File8(data), File8(exe), File8(info), Dir8(dir)});
    HANDLE h = CreateFileW(Long(info).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(h);
    Child launcher;
    ASSERT_TRUE(launcher.StartWide(
        W(exe), W("\"" + exe + "\" " + quiet + " /LOG=\"" + log + "\" " + info)));
    EXPECT_EQ(launcher.Wait(60000), 0u);
    EXPECT_FALSE(Exists(data));
    EXPECT_FALSE(Exists(info));
    EXPECT_TRUE(WaitUntil([&] { return !Exists(dir); }, 10000));
    ASSERT_TRUE(WaitUntil(
        [&] { return ReadAnyName(log).find("Removal ended; exit code 0") != std::string::npos; },
        10000));
    std::string text = ReadAnyName(log);
    for (const std::string& line :
         {"Removed: file " + data + "\r\n", "Removed: file " + info + "\r\n",
          "Removed: file " + exe + "\r\n", "Removed: directory " + dir + "\r\n"})
      EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  }
}

}  // namespace
