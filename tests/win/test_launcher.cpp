// Launcher mode end to end: the question, the temporary copy, its clean-up value, the
// copy started in removal mode, and the whole uninstall as Add/Remove Programs starts it.

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

#include "app/private_access.h"
#include "removal/format/uninstall_info.h"
#include "res/messages.h"
#include "res/resource.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

void RemoveTempCopies() {
  for (const std::string& name : TempCopies()) {
    SetFileAttributesA((CopyTempDir() + name).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA((CopyTempDir() + name).c_str());
    RemoveDirectoryA((CopyTempDir() + name.substr(0, name.find('\\'))).c_str());
  }
}

// The values under RunOnce, by name; empty when the key is missing.
std::vector<std::string> RunOnceValues() {
  std::vector<std::string> names;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunOnce, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  char name[512];
  for (DWORD i = 0;; ++i) {
    DWORD n = sizeof name;
    if (RegEnumValueA(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  RegCloseKey(key);
  return names;
}

void SetRunOnceKey(bool present) {
  RegDeleteKeyA(HKEY_CURRENT_USER, kRunOnce);
  if (present) {
    ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, kRunOnce));
  }
}

// Answers the launcher's question after checking it.
void Answer(const Child& launcher, int button) {
  HWND box = WaitForMessageBox(launcher.pid());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), msg::kConfirm);
  EXPECT_EQ(OwnerOf(box), nullptr);
  ASSERT_NE(GetDlgItem(box, IDYES), nullptr);
  ASSERT_NE(GetDlgItem(box, IDNO), nullptr);
  // No is the default button.
  EXPECT_EQ(GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongA(GetDlgItem(box, IDYES), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  PressButton(box, button);
  EXPECT_TRUE(WaitForWindowGone(box));
}

// Starts the launcher, answers Yes, and sees the copy's removal through to OK.
void UninstallThroughTheCopy(const std::string& application, const std::string& commandLine,
                             const std::string& doneText) {
  Child launcher;
  ASSERT_TRUE(launcher.Start(application, commandLine));
  Answer(launcher, IDYES);
  EXPECT_EQ(launcher.Wait(), 0u);
  Child copy;
  HWND dialog = WaitForCopyDialog(&copy);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }));
  EXPECT_EQ(ControlText(dialog, IDC_DONE_TEXT), doneText);
  EXPECT_EQ(FindTopWindow("Uninstall", "#32770", copy.pid()), nullptr) << "no failure box";
  PressButton(dialog, IDOK);
  EXPECT_EQ(copy.Wait(), 0u);
}

TEST(Launcher, AnswerNoChangesNothing) {
  RemoveTempCopies();
  SetRunOnceKey(true);
  std::string dir = FreshDirectory("no");
  ASSERT_TRUE(WriteBytes(dir + "\\uninst.dat", Cat({Record(REC_FILE, Z(dir + "\\uninst.dat"))})));
  Child launcher;
  ASSERT_TRUE(launcher.Start(ProgramPath(), "reruzove.exe " + dir + "\\uninst.dat"));
  Answer(launcher, IDNO);
  EXPECT_EQ(launcher.Wait(), 1602u);
  Sleep(500);
  EXPECT_TRUE(TempCopies().empty());
  EXPECT_TRUE(RunOnceValues().empty());
  EXPECT_EQ(FindTopWindow("Remove Application", nullptr, 0), nullptr);
  EXPECT_TRUE(FileExists(dir + "\\uninst.dat"));
}

// A read-only installed program: its copy must not stay read-only, or the restart could
// not delete it. The launcher needs no RunOnce key.
TEST(Launcher, AReadOnlyInstalledProgramGivesAWritableCopy) {
  RemoveTempCopies();
  SetRunOnceKey(false);
  std::string dir = FreshDirectory("readonly-launcher");
  std::string installed = dir + "\\reruzove.exe";
  ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), installed.c_str(), FALSE));
  ASSERT_TRUE(SetFileAttributesA(installed.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(WriteBytes(dir + "\\uninst.dat", Cat({Record(REC_APP_NAME, Z("Ro"))})));
  std::vector<std::string> before = TempCopies();
  Child launcher;
  ASSERT_TRUE(launcher.Start(installed, "reruzove.exe /SILENT " + dir + "\\uninst.dat"));
  EXPECT_EQ(launcher.Wait(60000), 0u);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kRunOnce));
  std::vector<std::string> copies = NewCopies(before);
  ASSERT_EQ(copies.size(), 1u);
  DWORD attributes = GetFileAttributesA((CopyTempDir() + copies[0]).c_str());
  EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA(installed.c_str(), FILE_ATTRIBUTE_NORMAL);
  SetRunOnceKey(true);
}

// A file planted beforehand where the copy might go is never used: the copy goes into
// a directory made new for it.
TEST(Launcher, ACopyNamePlantedBeforehandIsNotUsed) {
  RemoveTempCopies();
  SetRunOnceKey(true);
  std::string dir = FreshDirectory("planted");
  ASSERT_TRUE(WriteBytes(dir + "\\uninst.dat", Cat({Record(REC_APP_NAME, Z("Planted"))})));
  // Whatever names are planted in the temporary directory, none of them is written or run.
  ASSERT_TRUE(WriteText(CopyTempDir() + "RERUZOVE-planted.exe", "not a program"));
  ASSERT_TRUE(MakeDirectories(CopyTempDir() + "RERUZOVE-planted-dir"));
  std::vector<std::string> before = TempCopies();
  Child launcher;
  ASSERT_TRUE(launcher.Start(ProgramPath(), "reruzove.exe /SILENT " + dir + "\\uninst.dat"));
  EXPECT_EQ(launcher.Wait(60000), 0u);
  std::vector<std::string> copies = NewCopies(before);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].find("RERUZOVE-planted"), std::string::npos);
  EXPECT_EQ(ReadText(CopyTempDir() + "RERUZOVE-planted.exe"), "not a program");
  DeleteFileA((CopyTempDir() + "RERUZOVE-planted.exe").c_str());
  RemoveDirectoryA((CopyTempDir() + "RERUZOVE-planted-dir").c_str());
}

TEST(Launcher, WholeUninstallAsAddRemoveProgramsStartsIt) {
  RemoveTempCopies();
  SetRunOnceKey(true);
  std::string app = FreshDirectory("arp\\Rz App");
  std::string installed = app + "\\reruzove.exe";
  ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), installed.c_str(), FALSE));
  ASSERT_TRUE(MakeDirectories(app + "\\lib"));
  ASSERT_TRUE(WriteText(app + "\\lib\\core.dll", "x"));
  ASSERT_TRUE(WriteText(app + "\\app.exe", "x"));
  std::string arpKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\RzApp";
  std::string info = app + "\\uninst.dat";
  Bytes records = Cat({Record(REC_APP_NAME, Z("Rz App")), Record(REC_FILE, Z(app + "\\app.exe")),
                       Record(REC_FILE, Z(app + "\\lib\\core.dll")), Record(REC_FILE, Z(installed)),
                       Record(REC_FILE, Z(info)), Record(REC_DIRECTORY, Z(app + "\\lib")),
                       Record(REC_DIRECTORY, Z(app)), Key(0x80000002u, arpKey)});
  ASSERT_TRUE(WriteBytes(info, records));
  HKEY key;
  // Written where the program's own installer would write it: a 32-bit installer's entry
  // is in the 32-bit view, which Add/Remove Programs reads too.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, arpKey.c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS | ProgramView(), nullptr, &key, nullptr),
            ERROR_SUCCESS);
  std::string uninstallString = "\"" + installed + "\" " + info;
  RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>("Rz App"), 7);
  RegSetValueExA(key, "UninstallString", 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(uninstallString.c_str()),
                 static_cast<DWORD>(uninstallString.size() + 1));
  RegCloseKey(key);

  // Start the registered command as Add/Remove Programs does.
  std::vector<std::string> before = TempCopies();
  std::string command;
  ASSERT_TRUE(ReadStringValue(HKEY_LOCAL_MACHINE, arpKey, "UninstallString", &command));
  UninstallThroughTheCopy("", command, "Rz App has been successfully removed from your computer.");

  EXPECT_FALSE(DirectoryExists(app));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, arpKey));
  std::vector<std::string> copies = NewCopies(before);
  ASSERT_EQ(copies.size(), 1u);
  std::string folder = copies[0].substr(0, copies[0].find('\\'));
  std::string name = copies[0].substr(folder.size() + 1);
  EXPECT_EQ(name.size(), 48u);
  for (size_t i = 9; i < 44; ++i)
    EXPECT_TRUE(name[i] == '-' || isdigit(static_cast<unsigned char>(name[i])) ||
                (name[i] >= 'a' && name[i] <= 'f'))
        << name;
  std::string copyPath = CopyTempDir() + copies[0];
  EXPECT_TRUE(FileExists(copyPath));
  EXPECT_TRUE(RunOnceValues().empty()) << "no clean-up value: the restart deletes the copy";
  // The restart deletes the copy, then its directory.
  std::vector<std::string> pending = PendingDeletions();
  auto at = [&](const std::string& path) {
    for (size_t i = 0; i < pending.size(); ++i)
      if (lstrcmpiA(pending[i].c_str(), ("\\??\\" + path).c_str()) == 0) return static_cast<int>(i);
    return -1;
  };
  int copyAt = at(copyPath), dirAt = at(CopyTempDir() + folder);
  EXPECT_GE(copyAt, 0) << "the copy is scheduled for deletion at restart";
  EXPECT_GT(dirAt, copyAt) << "its directory after it";
  // Wine keeps no access list for files and directories, so what it reads back is its
  // default; the list the program asks for is checked on its own below.
  // The system's temporary directory, which no program of the user can change or
  // redirect: never the user's own.
  EXPECT_NE(lstrcmpiA(CopyTempDir().c_str(), TempDir().c_str()), 0);
  WIN32_FIND_DATAA found;
  HANDLE inUserTemp = FindFirstFileA((TempDir() + "RERUZOVE-*").c_str(), &found);
  EXPECT_EQ(inUserTemp, INVALID_HANDLE_VALUE) << found.cFileName;
  if (inUserTemp != INVALID_HANDLE_VALUE) FindClose(inUserTemp);
  std::string access = AccessList(CopyTempDir() + folder);
  if (access != kPrivateAccess)
    printf("note: Wine reads the copy's directory back as %s\n", access.c_str());
}

// The access list the copy's directory is made with: protected from the temporary
// directory's, full control for SYSTEM and Administrators, read and run for Users,
// nothing for anyone else.
TEST(Launcher, TheCopysDirectoryLetsOnlyAdministratorsAndSystemWrite) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(kPrivateAccess, SDDL_REVISION_1,
                                                                   &descriptor, nullptr));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED);
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  ASSERT_TRUE(present && dacl);
  struct Want {
    WELL_KNOWN_SID_TYPE who;
    DWORD mask;
  };
  const Want want[] = {{WinLocalSystemSid, FILE_ALL_ACCESS},
                       {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
                       {WinBuiltinUsersSid, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE}};
  ASSERT_EQ(dacl->AceCount, 3u);
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
              OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(ace->Mask, want[i].mask) << i;
    EXPECT_TRUE(IsWellKnownSid(&ace->SidStart, want[i].who)) << i;
    EXPECT_FALSE(ace->Mask & (FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC) &&
                 want[i].who == WinBuiltinUsersSid);
  }
  LocalFree(descriptor);
}

// The copy inherits the hand-over's two handles and nothing else that the launcher holds
// inheritable, such as a caller's pipe: an event the caller made inheritable stands for
// them. The launcher has it (which shows the probe works); the copy must not.
TEST(Launcher, TheCopyInheritsOnlyTheHandOver) {
  RemoveTempCopies();
  SetRunOnceKey(true);
  std::string dir = FreshDirectory("inherit");
  ASSERT_TRUE(WriteBytes(dir + "\\uninst.dat", Cat({Record(REC_APP_NAME, Z("Heir"))})));
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE probe = CreateEventA(&inheritable, TRUE, FALSE, nullptr);
  ASSERT_NE(probe, nullptr);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  std::string line = "reruzove.exe " + dir + "\\uninst.dat";
  ASSERT_TRUE(CreateProcessA(ProgramPath().c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &startup, &started));
  CloseHandle(started.hThread);
  Child launcher;
  ASSERT_TRUE(launcher.Adopt(started.dwProcessId));
  CloseHandle(started.hProcess);
  Answer(launcher, IDYES);
  Child copy;
  HWND dialog = WaitForCopyDialog(&copy);
  ASSERT_NE(dialog, nullptr);
  // The handle's value in a process that holds it: set through it, the event is ours.
  auto setThrough = [&](DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, pid);
    HANDLE there = nullptr;
    bool set = process &&
               DuplicateHandle(process, probe, GetCurrentProcess(), &there, 0, FALSE,
                               DUPLICATE_SAME_ACCESS) &&
               SetEvent(there) && WaitForSingleObject(probe, 0) == WAIT_OBJECT_0;
    if (there) CloseHandle(there);
    if (process) CloseHandle(process);
    return set;
  };
  EXPECT_FALSE(setThrough(copy.pid())) << "the copy inherited the caller's handle";
  EXPECT_TRUE(setThrough(launcher.pid())) << "the launcher holds it";
  ASSERT_TRUE(WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }));
  PressButton(dialog, IDOK);
  EXPECT_EQ(copy.Wait(), 0u);
  EXPECT_EQ(launcher.Wait(), 0u);
  CloseHandle(probe);
}

// A long line reaches the copy whole. With switches before a long path, a line cut short
// would name a shorter path inside it, where anybody may have put a file of their own:
// one is planted there, listing a file nobody else listed.
TEST(Launcher, ALongLauncherLineReachesTheCopyWhole) {
  RemoveTempCopies();
  SetRunOnceKey(true);
  std::string dir = FreshDirectory("cut");
  std::string victim = dir + "\\victim.txt";
  ASSERT_TRUE(WriteText(victim, "keep"));
  const std::string switches = "/SILENT /LOG=\"" + dir + "\\cut.log\" ";
  std::string info = dir + "\\" + std::string(250 - dir.size() - 1 - 4, 'c') + ".dat";
  ASSERT_GT(switches.size() + info.size(), 257u);
  std::string planted = info.substr(0, 257 - switches.size());
  ASSERT_TRUE(WriteBytes(info, Cat({Record(REC_APP_NAME, Z("Whole"))})));
  ASSERT_TRUE(
      WriteBytes(planted, Cat({Record(REC_APP_NAME, Z("Planted")), Record(REC_FILE, Z(victim))})));
  Child launcher;
  ASSERT_TRUE(launcher.Start(ProgramPath(), "reruzove.exe " + switches + info));
  EXPECT_EQ(launcher.Wait(60000), 0u);
  EXPECT_EQ(ReadText(victim), "keep");
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadText(dir + "\\cut.log").find("exit code") != std::string::npos; }));
  EXPECT_EQ(ReadText(dir + "\\cut.log").find("Removal of " + info + " started"), 0u);
}

// A relative path is resolved against the launcher's own directory, not the temporary
// directory the copy runs in, where any program of the user may plant a file.
TEST(Launcher, ARelativePathIsResolvedWhereTheLauncherRuns) {
  RemoveTempCopies();
  SetRunOnceKey(true);
  std::string dir = FreshDirectory("relative");
  ASSERT_TRUE(WriteText(dir + "\\listed.txt", "x"));
  ASSERT_TRUE(WriteBytes(dir + "\\uninst.dat", Cat({Record(REC_APP_NAME, Z("Near")),
                                                    Record(REC_FILE, Z(dir + "\\listed.txt"))})));
  // A planted file of the same name in the temporary directory lists nothing.
  ASSERT_TRUE(WriteBytes(TempDir() + "uninst.dat", Cat({Record(REC_APP_NAME, Z("Planted"))})));
  Child launcher;
  ASSERT_TRUE(launcher.Start(ProgramPath(), "reruzove.exe /SILENT uninst.dat", dir.c_str()));
  EXPECT_EQ(launcher.Wait(60000), 0u);
  EXPECT_FALSE(FileExists(dir + "\\listed.txt"));
  DeleteFileA((TempDir() + "uninst.dat").c_str());
}

}  // namespace
