// Unattended removal as deployment tools run it: the registered command started and
// waited for, its exit code read, with /SILENT, /VERYSILENT and /LOG and the switches
// such tools pass by habit; and what they and impatient users do: a second start while
// a removal of the same application runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "removal/format/uninstall_info.h"
#include "removal/shared/removal_lock.h"
#include "res/messages.h"
#include "res/resource.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

#include <aclapi.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <algorithm>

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
                                Record(REC_FILE, Z(a.info)),
                                Record(REC_FILE, Z(a.dir + "\\lib\\core.dll"))};
  records.insert(records.end(), extra.begin(), extra.end());
  records.push_back(Record(REC_DIRECTORY, Z(a.dir + "\\lib")));
  records.push_back(Record(REC_DIRECTORY, Z(a.dir)));
  records.push_back(Key(0x80000001u, "Software\\RzQuiet\\" + name));
  Bytes all;
  for (const Bytes& b : records) all.insert(all.end(), b.begin(), b.end());
  EXPECT_TRUE(WriteBytes(a.info, all));
  return a;
}

// Holds the removal lock's object of the information file at infoPath, made with the
// security descriptor sddl, as another process would; null when it cannot be made.
HANDLE HoldLockOf(const std::string& infoPath, const char* sddl, bool asEvent = false) {
  char name[kLockObjectBuffer];
  RemovalLockName(infoPath.c_str(), name);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    return nullptr;
  SECURITY_ATTRIBUTES security = {sizeof security, descriptor, FALSE};
  HANDLE object =
      asEvent ? CreateEventA(&security, TRUE, FALSE, name) : CreateMutexA(&security, FALSE, name);
  if (object && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(object);
    object = nullptr;
  }
  LocalFree(descriptor);
  return object;
}

// count files in a folder of their own, as records, so that a removal lasts long enough
// for a second start to meet it.
std::vector<Bytes> ManyFiles(const std::string& name, int count, std::vector<std::string>* files) {
  std::string lib = FreshDirectory("unattended\\" + name + "-many");
  std::vector<Bytes> records;
  for (int i = 0; i < count; ++i) {
    files->push_back(lib + "\\f" + std::to_string(i) + ".txt");
    EXPECT_TRUE(WriteText(files->back(), ""));
    records.push_back(Record(REC_FILE, Z(files->back())));
  }
  records.push_back(Record(REC_DIRECTORY, Z(lib)));
  return records;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

// The log's last line, with the exit code, has been written whole: the run writes each
// line in pieces as it goes.
bool LogHasEnded(const std::string& path) {
  std::string text = ReadText(path);
  size_t end = text.find("Removal ended; exit code ");
  return end != std::string::npos && text.find("\r\n", end) != std::string::npos;
}

// Waits (a minute at most) for the launcher to end, noting whether a box of the program's
// caption showed meanwhile; its exit code, or STILL_ACTIVE.
DWORD WaitNotingBoxes(Child* launcher, bool* boxSeen) {
  DWORD code = STILL_ACTIVE;
  WaitUntil(
      [&] {
        *boxSeen |= FindTopWindow("Uninstall", nullptr, 0) != nullptr;
        code = launcher->Wait(0);
        return code != STILL_ACTIVE;
      },
      60000);
  return code;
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
  ASSERT_TRUE(
      launcher.Start(a.exe, "\"" + a.exe + "\" /VERYSILENT /LOG=\"" + log + "\" " + a.info));
  bool windowSeen = false;
  DWORD code = STILL_ACTIVE;
  WaitUntil(
      [&] {
        windowSeen |= ProgramWindowShows();
        code = launcher.Wait(0);
        return code != STILL_ACTIVE;
      },
      60000);
  ASSERT_EQ(code, 0u);
  EXPECT_FALSE(FileExists(a.info));
  EXPECT_FALSE(FileExists(a.dir + "\\lib\\core.dll"));
  EXPECT_FALSE(DirectoryExists(a.dir + "\\lib"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\RzQuiet\\Quiet"));
  EXPECT_TRUE(WaitUntil(
      [&] {
        windowSeen |= ProgramWindowShows();
        return !DirectoryExists(a.dir);
      },
      10000));
  EXPECT_FALSE(windowSeen);
  ASSERT_TRUE(WaitUntil([&] { return LogHasEnded(log); }, 10000));
  std::string text = ReadText(log);
  // The start line names the Windows version the program sees: 10.0 under Wine 10 (a
  // Windows 10 by default) only for a program whose manifest names Windows 10, else 6.2.
  std::string start = "Removal of " + a.info + " started; quiet: /VERYSILENT; Windows 10.0.";
  EXPECT_EQ(text.rfind(start, 0), 0u) << text.substr(0, 200);
  size_t end = text.find("\r\n");
  ASSERT_NE(end, std::string::npos);
  std::string build = text.substr(start.size(), end - std::min(end, start.size()));
  EXPECT_TRUE(!build.empty() && build.find_first_not_of("0123456789") == std::string::npos)
      << build;
  for (const std::string& line : std::vector<std::string>{
           "Removed: file " + a.dir + "\\lib\\core.dll\r\n",
           "Removed: directory " + a.dir + "\\lib\r\n",
           std::string("Removed: registry key HKCU\\Software\\RzQuiet\\Quiet\r\n"),
           "Removed: file " + a.info + "\r\n", "Removed: file " + a.exe + "\r\n",
           "Removed: directory " + a.dir + "\r\n", std::string("Removal ended; exit code 0\r\n")})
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
      form =
          (i == 17 || i == 24) ? name[i] == '-' : isdigit(static_cast<unsigned char>(name[i])) != 0;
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
    EXPECT_NE(text.find("Failed: directory C:\\windows\\win.ini (error "), std::string::npos)
        << text;
    EXPECT_TRUE(FileExists("C:\\windows\\win.ini"));
  }
  {  // a file in use goes at restart: a program's image, mapped by another process, which
     // the copy moves into its own directory and schedules there
    std::string held = FreshDirectory("unattended\\held") + "\\held.dll";
    ASSERT_TRUE(CopyFileA((StageDir() + "spawn.exe").c_str(), held.c_str(), FALSE));
    HMODULE image = LoadLibraryExA(held.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(image, nullptr);
    App a = Install("Busy", {Record(REC_FILE, Z(held))});
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /VERYSILENT " + a.info));
    EXPECT_EQ(launcher.Wait(60000), 3010u);
    FreeLibrary(image);
  }
  {  // a file in use that cannot be moved, in a folder its user may change (as Wine shows
     // every folder): it stays, reported in use
    std::string held = FreshDirectory("unattended\\held-open") + "\\held.dll";
    ASSERT_TRUE(WriteText(held, "x"));
    HANDLE open = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    App a = Install("BusyOpen", {Record(REC_FILE, Z(held))});
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /VERYSILENT " + a.info));
    EXPECT_EQ(launcher.Wait(60000), 1u);
    CloseHandle(open);
    EXPECT_TRUE(FileExists(held));
  }
  {  // the file does not exist: not installed
    App a = Install("Missing");
    std::string log = a.dir + "-missing.log";
    Child launcher;
    ASSERT_TRUE(launcher.Start(
        a.exe, "reruzove.exe /VERYSILENT /LOG=" + log + " " + a.dir + "\\no-such.dat"));
    EXPECT_EQ(launcher.Wait(60000), 1605u);
    EXPECT_TRUE(FileExists(a.info));
    std::string text = ReadText(log);
    EXPECT_NE(text.find("Not installed: the uninstall information file " + a.dir +
                        "\\no-such.dat does not exist\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Removal ended; exit code 1605\r\n"), std::string::npos) << text;
  }
  {  // the file is there but cannot be read: a directory in its place
    App a = Install("Unreadable");
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /VERYSILENT " + a.dir + "\\lib"));
    EXPECT_EQ(launcher.Wait(60000), 1603u);
    EXPECT_TRUE(FileExists(a.info));
  }
  {  // another removal of the same file is under way, named by its long or short path
    App a = Install("HeldByAnother");
    HANDLE held = HoldLockOf(a.info, "O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)");
    ASSERT_NE(held, nullptr);
    char shortPath[MAX_PATH];
    DWORD n = GetShortPathNameA(a.info.c_str(), shortPath, MAX_PATH);
    ASSERT_TRUE(n > 0 && n < MAX_PATH);
    ASSERT_NE(a.info, shortPath);
    for (const std::string& path : {a.info, std::string(shortPath)}) {
      Child launcher;
      ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /VERYSILENT " + path));
      EXPECT_EQ(launcher.Wait(60000), 1618u) << path;
    }
    EXPECT_TRUE(FileExists(a.info));
    EXPECT_TRUE(FileExists(a.dir + "\\lib\\core.dll"));
    CloseHandle(held);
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
  bool boxSeen = false;
  DWORD code = WaitNotingBoxes(&launcher, &boxSeen);
  EXPECT_EQ(code, 1u);
  EXPECT_FALSE(boxSeen);
  EXPECT_TRUE(WaitUntil([&] { return !FindTopWindow("Remove Application", "#32770", 0); }));
  EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(a.dir + "\\lib"); }));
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
  EXPECT_EQ(MessageBoxText(box),
            "Uninstall will not write its log to " + base +
                "hard.log: the path leads through a link, or the file there has "
                "another name too.  Nothing was removed.");
  PressButton(box, IDOK);
  EXPECT_EQ(run.Wait(), 1622u);
  EXPECT_TRUE(FileExists(a.dir + "\\lib\\core.dll"));
}

// An existing file at the log path is written only when it belongs to the runner,
// Administrators or SYSTEM. C:\rzlog\foreign.log belongs to another account, made so
// before the run (FOREIGN in win_tests.cmake): it is neither emptied nor written, nothing
// is removed, and the exit code is 1622, with a message that says why where messages may
// be shown. The runner's own file is emptied and holds the log. Wine tells only the
// runner from anyone else, so an existing file owned by Administrators or SYSTEM cannot
// be made here.
TEST(Unattended, ALogFileOfAnotherAccountIsRefused) {
  const std::string foreign = "C:\\rzlog\\foreign.log", mine = "C:\\rzlog\\mine.log";
  const std::string foreignText = "another account's file";
  ASSERT_EQ(ReadText(foreign), foreignText);
  ASSERT_FALSE(RunnerSid().empty());
  ASSERT_NE(FileOwnerSid(foreign), RunnerSid()) << "the fixture belongs to the runner";
  ASSERT_TRUE(WriteText(mine, "an old log"));
  ASSERT_EQ(FileOwnerSid(mine), RunnerSid());
  {
    App a = Install("LogForeign");
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /VERYSILENT /LOG=" + foreign + " " + a.info));
    EXPECT_EQ(launcher.Wait(60000), 1622u);
    EXPECT_EQ(ReadText(foreign), foreignText);
    EXPECT_TRUE(FileExists(a.info));
    EXPECT_TRUE(FileExists(a.dir + "\\lib\\core.dll"));
  }
  {
    App a = Install("LogForeignShown");
    Child run;
    ASSERT_TRUE(run.StartOrphan(ProgramPath() + " /T /LOG=" + foreign + " " + a.info));
    HWND box = WaitForMessageBox(run.pid());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box),
              "Uninstall will not write its log to " + foreign +
                  ": the file there belongs to another account.  Nothing was removed.");
    PressButton(box, IDOK);
    EXPECT_EQ(run.Wait(), 1622u);
    EXPECT_EQ(ReadText(foreign), foreignText);
    EXPECT_TRUE(FileExists(a.dir + "\\lib\\core.dll"));
  }
  App a = Install("LogMine");
  Child launcher;
  ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /VERYSILENT /LOG=" + mine + " " + a.info));
  EXPECT_EQ(launcher.Wait(60000), 0u);
  ASSERT_TRUE(WaitUntil([&] { return LogHasEnded(mine); }, 10000));
  std::string text = ReadText(mine);
  EXPECT_EQ(text.rfind("Removal of ", 0), 0u) << text;
  EXPECT_EQ(text.find("an old log"), std::string::npos) << text;
}

// A relative log path is resolved where the launcher starts, not in the copy's private
// directory, which nobody would look in and the restart could then not delete.
TEST(Unattended, ARelativeLogPathIsResolvedWhereTheLauncherStarts) {
  App a = Install("RelativeLog");
  std::string here = FreshDirectory("unattended\\here");
  ASSERT_TRUE(MakeDirectories(here + "\\logs"));
  Child launcher;
  ASSERT_TRUE(
      launcher.Start(a.exe, "reruzove.exe /VERYSILENT /LOG=logs\\run.log " + a.info, here.c_str()));
  EXPECT_EQ(launcher.Wait(60000), 0u);
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadText(here + "\\logs\\run.log").find("exit code 0") != std::string::npos; },
      10000));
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
    ASSERT_TRUE(launcher.Start(
        a.exe, std::string("reruzove.exe ") + quiet + " /LOG=" + log + " " + a.info));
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
  EXPECT_EQ(text.find("Removal of " + a.info + " started; quiet: /VERYSILENT; Windows 10.0."), 0u)
      << text.substr(0, 200);
  EXPECT_NE(text.find("Removed: file " + files[100] + "\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Removal ended"), std::string::npos);
}

// The standard silent line of package manifests, and the other switches such tools pass
// by habit in any case and order: everything is removed with 0, and /NORESTART is logged.
TEST(Unattended, TheSwitchLinesDeploymentToolsPassRemoveEverything) {
  const struct {
    const char* label;
    const char* switches;
    bool noRestartLogged;
  } lines[] = {
      {"Standard", "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART", true},
      {"Mixed", "/norestart /Sp- /VerySilent /NOCANCEL /suppressmsgboxes", true},
      {"Shown", "/SILENT /SP- /SUPPRESSMSGBOXES", false},
  };
  for (const auto& line : lines) {
    App a = Install(std::string("Habit") + line.label);
    std::string log = a.dir + "-habit.log";
    Child launcher;
    ASSERT_TRUE(launcher.Start(
        a.exe, "\"" + a.exe + "\" " + line.switches + " /LOG=" + log + " " + a.info));
    bool boxSeen = false;
    DWORD code = WaitNotingBoxes(&launcher, &boxSeen);
    EXPECT_EQ(code, 0u) << line.switches;
    EXPECT_FALSE(boxSeen) << line.switches;
    EXPECT_FALSE(FileExists(a.info)) << line.switches;
    EXPECT_FALSE(
        KeyExists(HKEY_CURRENT_USER, std::string("Software\\RzQuiet\\Habit") + line.label));
    EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(a.dir); }, 10000)) << line.switches;
    ASSERT_TRUE(WaitUntil([&] { return LogHasEnded(log); }, 10000));
    std::string text = ReadText(log);
    EXPECT_EQ(
        text.find("/NORESTART: this program never restarts the computer") != std::string::npos,
        line.noRestartLogged)
        << text;
    EXPECT_NE(text.find("Removal ended; exit code 0\r\n"), std::string::npos) << text;
  }
}

// A run that shows no box and finds no information file (removed by hand, or already
// uninstalled) says "not installed"; an interactive run keeps its message.
TEST(Unattended, AMissingFileIsNotInstalledWhenNoBoxMayShow) {
  App a = Install("NotThere");
  const struct {
    const char* switches;
    std::string path;
    DWORD code;
  } cases[] = {
      // Each case its own path: a run's copy lets go of the file's lock only as it ends,
      // a moment after its launcher has.
      {"/VERYSILENT", a.dir + "\\gone1.dat", 1605},
      {"/SILENT", a.dir + "\\gone2.dat", 1605},
      {"/SUPPRESSMSGBOXES", a.dir + "\\gone3.dat", 1605},
      {"/VERYSILENT", a.dir + "\\gone\\uninst.dat", 1605},  // its folder is gone too
      {"/VERYSILENT", "\"" + a.info + "\"", 1603},          // a name no file can have
  };
  for (const auto& c : cases) {
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, std::string("reruzove.exe ") + c.switches + " " + c.path));
    bool boxSeen = false;
    DWORD code = WaitNotingBoxes(&launcher, &boxSeen);
    EXPECT_EQ(code, c.code) << c.switches << " " << c.path;
    EXPECT_FALSE(boxSeen) << c.switches << " " << c.path;
  }
  // Interactive: asked, then told as before.
  Child launcher;
  ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe " + a.dir + "\\gone4.dat"));
  HWND question = WaitForMessageBox(launcher.pid());
  ASSERT_NE(question, nullptr);
  ASSERT_EQ(MessageBoxText(question), msg::kConfirm);
  PressButton(question, IDYES);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    box = FindTopWindow("Uninstall", "#32770", 0);
    return box && box != question && MessageBoxText(box) == msg::kOpenFailed;
  }));
  PressButton(box, IDOK);
  EXPECT_EQ(launcher.Wait(60000), 1603u);
  EXPECT_TRUE(FileExists(a.info));
}

// A deployment tool's retry while its first try still runs: two launchers of one file
// started together. One removes everything; the other ends with 1618, making no copy and
// removing nothing, so the log, which both name, holds each item once.
TEST(Unattended, TwoLaunchersForOneFileRemoveItOnce) {
  std::vector<std::string> files;
  App a = Install("Twice", ManyFiles("Twice", 1500, &files));
  std::string log = a.dir + "-twice.log";
  std::vector<std::string> copiesBefore = TempCopies();
  std::string line = "\"" + a.exe + "\" /VERYSILENT /LOG=" + log + " " + a.info;
  Child first, second;
  ASSERT_TRUE(first.Start(a.exe, line));
  ASSERT_TRUE(second.Start(a.exe, line));
  DWORD codes[2] = {first.Wait(120000), second.Wait(120000)};
  std::sort(codes, codes + 2);
  EXPECT_EQ(codes[0], 0u);
  EXPECT_EQ(codes[1], 1618u);
  EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(a.dir); }, 10000));
  for (const std::string& f : files) ASSERT_FALSE(FileExists(f)) << f;
  size_t newCopies = 0;
  for (const std::string& c : TempCopies())
    newCopies += std::find(copiesBefore.begin(), copiesBefore.end(), c) == copiesBefore.end();
  EXPECT_EQ(newCopies, 1u) << "the second launcher made no copy";
  ASSERT_TRUE(WaitUntil([&] { return LogHasEnded(log); }, 10000));
  std::string text = ReadText(log);
  EXPECT_EQ(Occurrences(text, " started; "), 1u) << text.substr(0, 300);
  // The many files and their folder, three files, two folders and a key of Install's.
  EXPECT_EQ(Occurrences(text, "\r\nRemoved: "), files.size() + 7) << "each item once";
  for (const std::string& f : {files.front(), files[700], files.back(), a.info, a.exe})
    EXPECT_EQ(Occurrences(text, "Removed: file " + f + "\r\n"), 1u) << f;
  EXPECT_EQ(Occurrences(text, "Removal ended; exit code "), 1u);
}

// Removals of two applications run side by side: while the first one's copy still holds
// its lock (its dialog waits for OK), the second application is removed whole, neither
// waiting nor refused.
TEST(Unattended, TwoApplicationsAreRemovedSideBySide) {
  App a = Install("SideA");
  App b = Install("SideB");
  Child first;
  ASSERT_TRUE(first.Start(a.exe, "reruzove.exe " + a.info));
  HWND question = WaitForMessageBox(first.pid());
  ASSERT_NE(question, nullptr);
  PressButton(question, IDYES);
  EXPECT_EQ(first.Wait(60000), 0u);
  HWND dialog = WaitForWindow("Remove Application", "#32770", 0);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }, 60000));

  Child second;
  ASSERT_TRUE(second.Start(b.exe, "reruzove.exe /VERYSILENT " + b.info));
  EXPECT_EQ(second.Wait(60000), 0u);
  EXPECT_FALSE(FileExists(b.info));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\RzQuiet\\SideB"));
  EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(b.dir); }, 10000));
  EXPECT_TRUE(IsWindow(dialog)) << "the first removal was still under way";

  PressButton(dialog, IDOK);
  EXPECT_TRUE(WaitForWindowGone(dialog));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\RzQuiet\\SideA"));
}

// The launcher hands the lock to its copy, which keeps it after the launcher has ended
// and until its dialog is closed: every second start in that time, whatever its switches,
// spelling of the path or way of starting, ends with 1618 and removes nothing. Once the
// copy has ended the lock is free, and the application is gone.
TEST(Unattended, TheCopyHoldsTheLockUntilItHasFinished) {
  App a = Install("Handed");
  std::string info = a.info;
  Child launcher;
  ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe " + info));
  HWND question = WaitForMessageBox(launcher.pid());
  ASSERT_NE(question, nullptr);
  PressButton(question, IDYES);
  EXPECT_EQ(launcher.Wait(60000), 0u);
  HWND dialog = WaitForWindow("Remove Application", "#32770", 0);
  ASSERT_NE(dialog, nullptr);
  DWORD copyId = 0;
  GetWindowThreadProcessId(dialog, &copyId);
  Child copy;
  ASSERT_TRUE(copy.Adopt(copyId));
  ASSERT_TRUE(WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }, 60000));
  ASSERT_FALSE(FileExists(info));

  // The same file by other spellings: another case, a relative path.
  std::string lower = info;
  CharLowerBuffA(&lower[0], static_cast<DWORD>(lower.size()));
  std::string parent = a.dir.substr(0, a.dir.rfind('\\'));
  std::string relative = "x\\..\\" + a.dir.substr(parent.size() + 1) + "\\uninst.dat";
  ASSERT_TRUE(MakeDirectories(parent + "\\x"));
  std::vector<std::string> copiesBefore = TempCopies();
  const struct {
    const char* label;
    bool orphan;  // a "/T" start from a process that ends, not a launcher
    std::string args;
    const char* currentDir;
    bool box;
  } starts[] = {
      {"a silent launcher", false, "/VERYSILENT " + info, nullptr, false},
      {"another case", false, "/S " + lower, nullptr, false},
      {"a relative path", false, "/VERYSILENT " + relative, parent.c_str(), false},
      {"an interactive launcher", false, info, nullptr, true},
      {"a silent /T start", true, "/T /VERYSILENT " + info, nullptr, false},
      {"an interactive /T start", true, "/T " + info, nullptr, true},
  };
  for (const auto& s : starts) {
    Child second;
    if (s.orphan)
      ASSERT_TRUE(second.StartOrphan(ProgramPath() + " " + s.args)) << s.label;
    else
      ASSERT_TRUE(second.Start(ProgramPath(), "reruzove.exe " + s.args, s.currentDir)) << s.label;
    if (s.box) {
      HWND box = WaitForMessageBox(second.pid());
      ASSERT_NE(box, nullptr) << s.label;
      EXPECT_EQ(MessageBoxText(box), msg::kAlreadyRunning) << s.label;
      PressButton(box, IDOK);
    }
    EXPECT_EQ(second.Wait(60000), 1618u) << s.label;
    EXPECT_EQ(FindTopWindow("Uninstall", nullptr, second.pid()), nullptr) << s.label;
  }
  EXPECT_EQ(TempCopies().size(), copiesBefore.size()) << "no second launcher made a copy";

  PressButton(dialog, IDOK);
  ASSERT_TRUE(WaitForWindowGone(dialog));
  EXPECT_EQ(copy.Wait(), 0u);
  Child after;
  ASSERT_TRUE(after.Start(ProgramPath(), "reruzove.exe /VERYSILENT " + info));
  EXPECT_EQ(after.Wait(60000), 1605u) << "the lock is free, and the application is gone";
}

// Whatever another program puts under the lock's name first, it can neither stop the
// removal nor pass for one; the log says the removal ran unguarded. Only an object whose
// owner is Administrators counts as another removal. (Wine runs every process with one
// token and lets it name any owner, so here each object is made by the test itself.)
TEST(Unattended, AnObjectAnotherProgramPutUnderTheNameNeitherStopsNorFoolsTheRemoval) {
  const struct {
    const char* label;
    const char* sddl;
    bool asEvent;
  } squatters[] = {
      {"Owner", "O:S-1-5-21-1-2-3-1001D:(A;;GA;;;WD)", false},  // an ordinary user's, open to all
      {"Closed", "O:S-1-5-21-1-2-3-1001D:P", false},            // one that lets nobody in
      {"Event", "O:BAD:(A;;GA;;;WD)", true},                    // an object of another type
  };
  for (const auto& s : squatters) {
    App a = Install(std::string("Squat") + s.label);
    HANDLE squat = HoldLockOf(a.info, s.sddl, s.asEvent);
    ASSERT_NE(squat, nullptr) << s.label;
    std::string log = a.dir + "-squat.log";
    Child launcher;
    ASSERT_TRUE(launcher.Start(a.exe, "reruzove.exe /VERYSILENT /LOG=" + log + " " + a.info));
    EXPECT_EQ(launcher.Wait(60000), 0u) << s.label;
    EXPECT_FALSE(FileExists(a.info)) << s.label;
    EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(a.dir); }, 10000)) << s.label;
    ASSERT_TRUE(WaitUntil([&] { return LogHasEnded(log); }, 10000));
    EXPECT_NE(ReadText(log).find("Not guarded against a second removal of this application: "),
              std::string::npos)
        << s.label << "\n"
        << ReadText(log);
    CloseHandle(squat);
  }
}

}  // namespace
