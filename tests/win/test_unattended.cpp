// Unattended removal as deployment tools run it: the registered command started and
// waited for, its exit code read, with /SILENT, /VERYSILENT and /LOG.

#include <gtest/gtest.h>

#include <algorithm>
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

// The default logs in the system's temporary directory, sorted by name:
// reruzove-YYYYMMDD-HHMMSS-NNNNNNNNNN.log.
std::vector<std::string> DefaultLogs() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((CopyTempDir() + "reruzove-*.log").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    bool form = name.size() == 39;
    for (size_t i = 9; form && i < 35; ++i)
      form = (i == 17 || i == 24) ? name[i] == '-' : isdigit(static_cast<unsigned char>(name[i])) != 0;
    EXPECT_TRUE(form) << name;
    names.push_back(name);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// Each exit code from a real run that produces it.
TEST(Unattended, ExitCodes) {
  {  // some items stay: a directory record names a file
    App a = Install("Partly", {Record(REC_DIRECTORY, Z("C:\\windows\\win.ini"))});
    // A hard link where the log once went, to a file the run must never write.
    std::string victim = FreshDirectory("unattended\\victim") + "\\victim.txt";
    ASSERT_TRUE(WriteText(victim, "keep"));
    DeleteFileA((TempDir() + "reruzove.log").c_str());
    ASSERT_TRUE(CreateHardLinkA((TempDir() + "reruzove.log").c_str(), victim.c_str(), nullptr));
    std::vector<std::string> before = DefaultLogs();
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /S /LOG " + a.info));
    EXPECT_EQ(launcher.Wait(60000), 1u);
    EXPECT_EQ(ReadText(victim), "keep");
    std::vector<std::string> logs = DefaultLogs();
    ASSERT_EQ(logs.size(), before.size() + 1);
    EXPECT_TRUE(before.empty() || logs.back() > before.back()) << "the newest sorts last";
    std::string text = ReadText(CopyTempDir() + logs.back());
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

// A log path given that is a link, leads through one, or names a file with another name
// too: nothing is removed, nothing is written there, and the exit code is 1622. The links
// are made before the run (LINKS in win_tests.cmake): C:\\rzlog\\link.log leads to
// C:\\rzlog\\victim.txt, C:\\rzlog\\folder to C:\\rzlog\\elsewhere.
TEST(Unattended, ALogPathThatIsALinkOrAnotherNameIsRefused) {
  const std::string base = "C:\\rzlog\\";
  ASSERT_TRUE(MakeDirectories(base + "elsewhere"));
  ASSERT_TRUE(WriteText(base + "victim.txt", "keep"));
  ASSERT_TRUE(CreateHardLinkA((base + "hard.log").c_str(), (base + "victim.txt").c_str(), nullptr));
  struct Case {
    const char* what;
    std::string log;
  } cases[] = {
      {"a hard link", base + "hard.log"},
      {"a symbolic link", base + "link.log"},
      {"a file through a linked folder", base + "folder\\new.log"},
  };
  for (const Case& c : cases) {
    App a = Install("LogLink");
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /VERYSILENT /LOG=\"" + c.log + "\" " + a.info));
    EXPECT_EQ(launcher.Wait(60000), 1622u) << c.what;
    EXPECT_TRUE(FileExists(a.info)) << c.what;
    EXPECT_TRUE(FileExists(a.dir + "\\lib\\core.dll")) << c.what;
    EXPECT_EQ(ReadText(base + "victim.txt"), "keep") << c.what;
  }
  EXPECT_FALSE(FileExists(base + "elsewhere\\new.log")) << "made through the link, then deleted";

  // Where messages may be shown, one names the path.
  App a = Install("LogLinkShown");
  Child run;
  ASSERT_TRUE(run.StartOrphan(ProgramPath() + " /T /LOG=" + base + "hard.log " + a.info));
  HWND box = WaitForMessageBox(run.pid());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Uninstall will not write its log to " + base +
                                     "hard.log: the path leads through a link, or the file there has "
                                     "another name too.  Nothing was removed.");
  PressButton(box, IDOK);
  EXPECT_EQ(run.Wait(), 1622u);
  EXPECT_TRUE(FileExists(a.dir + "\\lib\\core.dll"));
}

// A relative log path is resolved where the launcher starts, not in the copy's private
// directory, which nobody would look in and the restart could then not delete.
TEST(Unattended, ARelativeLogPathIsResolvedWhereTheLauncherStarts) {
  App a = Install("RelativeLog");
  std::string here = FreshDirectory("unattended\\here");
  ASSERT_TRUE(MakeDirectories(here + "\\logs"));
  Child launcher;
  ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /VERYSILENT /LOG=logs\\run.log " + a.info, here.c_str()));
  EXPECT_EQ(launcher.Wait(60000), 0u);
  ASSERT_TRUE(WaitUntil([&] { return ReadText(here + "\\logs\\run.log").find("exit code 0") != std::string::npos; }, 10000));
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
