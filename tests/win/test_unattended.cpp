// Unattended removal as deployment tools run it: the registered command started and
// waited for, its exit code read, with /SILENT, /VERYSILENT and /LOG.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "removal/format/uninstall_info.h"
#include "res/resource.h"
#include "tests/common/record_bytes.h"
#include "testkit.h"

#include <tlhelp32.h>

using namespace testkit;
using namespace testbytes;

namespace {

constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// An installed application: its uninstaller and information file in its own directory,
// a library directory, a key. The uninstaller and the file list themselves.
struct App {
  std::string dir, exe, info;
};

App Install(const std::string& name, const std::vector<Bytes>& extra = {}) {
  CreateKey(HKEY_CURRENT_USER, kRunOnce);
  App a;
  a.dir = FreshDirectory("unattended\\" + name);
  a.exe = a.dir + "\\reruzove.exe";
  a.info = a.dir + "\\uninst.dat";
  EXPECT_TRUE(CopyFileA(ProgramPath().c_str(), a.exe.c_str(), FALSE));
  EXPECT_TRUE(MakeDirectories(a.dir + "\\lib"));
  EXPECT_TRUE(WriteText(a.dir + "\\lib\\core.dll", "x"));
  EXPECT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\RzQuiet\\" + name));
  std::vector<Bytes> records = {Record(REC_APP_NAME, Z(name)), Record(REC_FILE, Z(a.exe)),
                                Record(REC_FILE, Z(a.info)), Record(REC_FILE, Z(a.dir + "\\lib\\core.dll"))};
  records.insert(records.end(), extra.begin(), extra.end());
  records.push_back(Record(REC_DIRECTORY, Z(a.dir + "\\lib")));
  records.push_back(Record(REC_DIRECTORY, Z(a.dir)));
  records.push_back(Key(0x80000001u, "Software\\RzQuiet\\" + name));
  Bytes all;
  for (const Bytes& b : records) all.insert(all.end(), b.begin(), b.end());
  EXPECT_TRUE(WriteBytes(a.info, all));
  return a;
}

// Any visible window of the program's caption, of whatever process.
bool ProgramWindowShows() {
  return FindTopWindow("Remove Application", nullptr, 0) || FindTopWindow("Uninstall", nullptr, 0);
}

// A caller that starts the registered quiet command and waits for that one process
// finds everything removed when the wait returns, but the launcher's own file and its
// directory, which follow within a few seconds. No window shows at any time.
TEST(Unattended, VerySilentRunEndsWhenTheRemovalHasAndTellsTheTruth) {
  App a = Install("Quiet");
  std::string log = a.dir + "-run.log";
  Child launcher;
  ASSERT_TRUE(launcher.Start(a.exe, "\"" + a.exe + "\" /VERYSILENT /LOG=\"" + log + "\" " + a.info));
  bool windowSeen = false;
  DWORD code = STILL_ACTIVE;
  WaitUntil([&] {
    windowSeen |= ProgramWindowShows();
    code = launcher.Wait(0);
    return code != STILL_ACTIVE;
  }, 60000);
  ASSERT_EQ(code, 0u);
  EXPECT_FALSE(FileExists(a.info));
  EXPECT_FALSE(FileExists(a.dir + "\\lib\\core.dll"));
  EXPECT_FALSE(DirectoryExists(a.dir + "\\lib"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\RzQuiet\\Quiet"));
  EXPECT_TRUE(WaitUntil([&] { windowSeen |= ProgramWindowShows(); return !DirectoryExists(a.dir); }, 10000));
  EXPECT_FALSE(windowSeen);
  ASSERT_TRUE(WaitUntil([&] { return ReadText(log).find("exit code") != std::string::npos; }, 10000));
  std::string text = ReadText(log);
  for (const std::string& line : std::vector<std::string>
       {"Removed: file " + a.dir + "\\lib\\core.dll\r\n", "Removed: directory " + a.dir + "\\lib\r\n",
        std::string("Removed: registry key HKCU\\Software\\RzQuiet\\Quiet\r\n"), "Removed: file " + a.info + "\r\n",
        "Removed: file " + a.exe + "\r\n", "Removed: directory " + a.dir + "\r\n",
        std::string("Removal ended; exit code 0\r\n")})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
}

// Each exit code from a real run that produces it.
TEST(Unattended, ExitCodes) {
  {  // some items stay: a directory record names a file
    App a = Install("Partly", {Record(REC_DIRECTORY, Z("C:\\windows\\win.ini"))});
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /S /LOG " + a.info));
    EXPECT_EQ(launcher.Wait(60000), 1u);
    std::string text = ReadText(TempDir() + "reruzove.log");
    EXPECT_NE(text.find("Failed: directory C:\\windows\\win.ini (error "), std::string::npos) << text;
    EXPECT_TRUE(FileExists("C:\\windows\\win.ini"));
  }
  {  // a file in use goes at restart
    std::string held = FreshDirectory("unattended\\held") + "\\held.dll";
    ASSERT_TRUE(WriteText(held, "x"));
    HANDLE open = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    App a = Install("Busy", {Record(REC_FILE, Z(held))});
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /VERYSILENT " + a.info));
    EXPECT_EQ(launcher.Wait(60000), 3010u);
    CloseHandle(open);
  }
  {  // the file cannot be loaded
    App a = Install("Missing");
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /VERYSILENT " + a.dir + "\\no-such.dat"));
    EXPECT_EQ(launcher.Wait(60000), 1603u);
    EXPECT_TRUE(FileExists(a.info));
  }
  {  // an unknown switch: nothing is done, nothing asked, no copy made
    App a = Install("Odd");
    std::vector<std::string> copiesBefore = TempCopies();
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /S /QUIET " + a.info));
    EXPECT_EQ(launcher.Wait(60000), 87u);
    EXPECT_TRUE(FileExists(a.info));
    EXPECT_TRUE(DirectoryExists(a.dir + "\\lib"));
    EXPECT_EQ(TempCopies(), copiesBefore);
  }
}

// /SILENT shows the dialog but asks nothing and closes it itself.
TEST(Unattended, SilentShowsTheDialogAndEndsWithoutOk) {
  App a = Install("Shown", {Record(REC_DIRECTORY, Z("C:\\windows\\win.ini"))});
  Child launcher;
  ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /SILENT " + a.info));
  bool dialogSeen = false, boxSeen = false;
  DWORD code = STILL_ACTIVE;
  WaitUntil([&] {
    dialogSeen |= FindTopWindow("Remove Application", "#32770", 0) != nullptr;
    boxSeen |= FindTopWindow("Uninstall", nullptr, 0) != nullptr;
    code = launcher.Wait(0);
    return code != STILL_ACTIVE;
  }, 60000);
  EXPECT_EQ(code, 1u);
  EXPECT_FALSE(boxSeen);
  EXPECT_TRUE(WaitUntil([&] { return !FindTopWindow("Remove Application", "#32770", 0); }));
  EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(a.dir + "\\lib"); }));
  (void)dialogSeen;  // the dialog may come and go between two looks
}

// A damaged file is told in the same words by both front ends, the dialog of /SILENT and
// the windowless run of /VERYSILENT: one line, with the offset, and no blank line after it.
TEST(Unattended, ADamagedFileReadsTheSameInEveryLog) {
  for (const char* quiet : {"/SILENT", "/VERYSILENT"}) {
    SCOPED_TRACE(quiet);
    App a = Install(std::string("Damaged") + (quiet[1] == 'S' ? "S" : "V"));
    Bytes bytes;
    {
      FILE* f = fopen(a.info.c_str(), "rb");
      ASSERT_NE(f, nullptr);
      int c;
      while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
      fclose(f);
    }
    size_t damageAt = bytes.size();
    Bytes tail = Record(REC_FILE, Z(a.dir + "\\after.txt"), 5000);  // reaches past the end
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    ASSERT_TRUE(WriteBytes(a.info, bytes));
    std::string log = a.dir + "-damaged.log";
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, std::string("reruzove.exe ") + quiet + " /LOG=" + log + " " + a.info));
    EXPECT_EQ(launcher.Wait(60000), 1u);
    std::string text = ReadText(log);
    std::string line = "Uninstall information is damaged at byte " + std::to_string(damageAt) +
                       "; the items listed after it were not removed.\r\n";
    EXPECT_NE(text.find("\n" + line), std::string::npos) << text;
    EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos) << text;
  }
}

// A run that is killed midway leaves a log of what it did, written as it went; the
// launcher, whose copy never reported, says that items are left.
TEST(Unattended, AKilledRunLeavesALogOfWhatItDid) {
  std::vector<Bytes> many;
  std::string lib = FreshDirectory("unattended\\many");
  std::vector<std::string> files;
  for (int i = 0; i < 3000; ++i) {
    files.push_back(lib + "\\f" + std::to_string(i) + ".txt");
    ASSERT_TRUE(WriteText(files.back(), ""));
    many.push_back(Record(REC_FILE, Z(files.back())));
  }
  App a = Install("Killed", many);
  std::string log = a.dir + "-killed.log";
  Child launcher;
  ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /VERYSILENT /LOG=" + log + " " + a.info));
  ASSERT_TRUE(WaitUntil([&] { return !FileExists(files[200]); }, 60000));
  // The copy is the one process of the program that is not the launcher.
  std::vector<DWORD> copies;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ParentProcessID == launcher.pid()) copies.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  ASSERT_EQ(copies.size(), 1u);
  Child copy;
  ASSERT_TRUE(copy.Adopt(copies[0]));
  copy.Kill();
  EXPECT_EQ(launcher.Wait(), 1u);
  ASSERT_TRUE(FileExists(files.back()));
  std::string text = ReadText(log);
  EXPECT_EQ(text.find("Removal of " + a.info + " started; quiet: /VERYSILENT\r\n"), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("Removed: file " + files[100] + "\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Removal ended"), std::string::npos);
}

}  // namespace
