// Elevation only where the list needs it: a per-user list removed from a start without
// elevation by processes that stay unelevated; a per-machine list from such a start,
// removed by an elevated copy when a prompt may show, refused with 740 when none may; the
// user's cancel of the prompt; the unelevated copy's directory, its clean-up at logon and
// its lock; a run on a window station nobody sees.

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/elevation.h"
#include "app/private_access.h"
#include "removal/format/uninstall_info.h"
#include "removal/shared/exit_codes.h"
#include "removal/shared/removal_lock.h"
#include "res/messages.h"
#include "res/resource.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// A listed application: a file, the information file, and the list in it after head.
struct App {
  std::string dir, file, info;
};

App Install(const std::string& name, const Bytes& head) {
  App a;
  a.dir = FreshDirectory("elevation\\" + name);
  a.file = a.dir + "\\app.exe";
  a.info = a.dir + "\\uninst.dat";
  EXPECT_TRUE(WriteText(a.file, "x"));
  EXPECT_TRUE(
      WriteBytes(a.info, Cat({Record(REC_APP_NAME, Z(name)), head, Record(REC_FILE, Z(a.file)),
                              Record(REC_FILE, Z(a.info)), Record(REC_DIRECTORY, Z(a.dir))})));
  return a;
}

// The lock's object name for a run without elevation: the session's namespace.
std::string LocalLockName(const std::string& info) {
  char name[kLockObjectBuffer];
  RemovalLockName(info.c_str(), name);  // this elevated process's: "Global\..."
  std::string global(name);
  EXPECT_EQ(global.rfind("Global\\", 0), 0u) << global;
  return "Local\\" + global.substr(7);
}

// The account of a process's token, in buffer; null when it cannot be read.
PSID RunnerOf(HANDLE process, unsigned char (&buffer)[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE]) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return nullptr;
  DWORD size = 0;
  bool read = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) != FALSE;
  CloseHandle(token);
  return read ? reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid : nullptr;
}

// The kit itself: the test runs elevated, and its limited start is limited.
TEST(Elevation, TheTestRunsElevatedAndItsLimitedStartIsNot) {
  EXPECT_EQ(ElevationTypeOf(GetCurrentProcess()), TokenElevationTypeFull);
  Child child;
  ASSERT_TRUE(child.StartLimited(ProgramPath(), "reruzove.exe")) << GetLastError();
  EXPECT_EQ(ElevationTypeOf(child.handle()), TokenElevationTypeLimited);
  HWND notice = WaitForMessageBox(child.pid());
  ASSERT_NE(notice, nullptr);
  PressButton(notice, IDOK);
  EXPECT_EQ(child.Wait(), 0u);
}

// A per-user list of the runner: the launcher asks, locks and copies without elevation;
// the copy runs unelevated from a directory the runner may change and a RunOnce value
// removes at the next logon; the lock is the session's, so a second start is told.
TEST(Elevation, APerUserListIsRemovedWithoutElevation) {
  CreateKey(HKEY_CURRENT_USER, kRunOnce);
  App a = Install("peruser", Scope(1, RunnerSid()));
  std::vector<std::string> before = TempCopies();
  Child launcher;
  ASSERT_TRUE(launcher.StartLimited(ProgramPath(), "reruzove.exe " + a.info));
  HWND question = WaitForMessageBox(launcher.pid());
  ASSERT_NE(question, nullptr) << "the launcher itself asks: no elevated one was started";
  EXPECT_EQ(MessageBoxText(question), msg::kConfirm);
  EXPECT_EQ(ElevationTypeOf(launcher.handle()), TokenElevationTypeLimited);
  // The lock is held under the session's name, and a second start is told it runs.
  HANDLE local = OpenMutexA(SYNCHRONIZE, FALSE, LocalLockName(a.info).c_str());
  EXPECT_NE(local, nullptr) << "the lock under Local\\";
  if (local) CloseHandle(local);
  Child second;
  ASSERT_TRUE(second.StartLimited(ProgramPath(), "reruzove.exe /VERYSILENT " + a.info));
  EXPECT_EQ(second.Wait(), 1618u);
  PressButton(question, IDYES);
  Child copy;
  HWND dialog = WaitForCopyDialog(&copy);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ElevationTypeOf(copy.handle()), TokenElevationTypeLimited);
  ASSERT_TRUE(WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }));
  PressButton(dialog, IDOK);
  EXPECT_EQ(copy.Wait(), 0u);
  EXPECT_EQ(launcher.Wait(), 0u);
  EXPECT_FALSE(FileExists(a.file));
  EXPECT_FALSE(DirectoryExists(a.dir));

  std::vector<std::string> copies = NewCopies(before);
  ASSERT_EQ(copies.size(), 1u);
  std::string folder = copies[0].substr(0, copies[0].find('\\'));
  std::string dir = CopyTempDir() + folder;
  // No deletion at restart (that needs administrator rights): the logon's value does it.
  for (const std::string& pending : PendingDeletions())
    EXPECT_EQ(pending.find(folder), std::string::npos) << pending;
  std::string command;
  DWORD type = 0;
  ASSERT_TRUE(ReadStringValue(HKEY_CURRENT_USER, kRunOnce, folder, &command, &type));
  EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(command, "\"%SystemRoot%\\System32\\cmd.exe\" /c rd /s /q \"" + dir + "\"");
  // Wine enforces no access list, and for a directory it reads back its own default
  // rather than the list it was made with: the list is checked on its own below, and
  // what Wine reads back only noted.
  alignas(8) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  char expected[512];
  ASSERT_TRUE(
      FormatPrivateAccess(RunnerOf(GetCurrentProcess(), buffer), expected, sizeof expected));
  std::string access = AccessList(dir);
  if (access != expected)
    printf("note: Wine reads the copy's directory back as %s\n", access.c_str());
  RegDeleteKeyValueA(HKEY_CURRENT_USER, kRunOnce, folder.c_str());
}

// The list of the unelevated copy's directory: protected, full control for SYSTEM,
// Administrators and the runner, read and run for Users, no write for anyone else. Wine
// enforces none of it, so the list is checked as a descriptor.
TEST(Elevation, TheUnelevatedCopysDirectoryLetsOnlyTheRunnerAndAdministratorsWrite) {
  alignas(8) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  PSID runner = RunnerOf(GetCurrentProcess(), buffer);
  ASSERT_NE(runner, nullptr);
  char text[512];
  ASSERT_TRUE(FormatPrivateAccess(runner, text, sizeof text));
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(text, SDDL_REVISION_1,
                                                                   &descriptor, nullptr));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED);
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  ASSERT_TRUE(present && dacl);
  int writers = 0;
  bool runnerWrites = false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
              OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    PSID who = &ace->SidStart;
    bool writes =
        ace->Mask & (FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER);
    if (!writes) continue;
    ++writers;
    EXPECT_EQ(ace->Mask, static_cast<DWORD>(FILE_ALL_ACCESS)) << i;
    bool known = IsWellKnownSid(who, WinLocalSystemSid) ||
                 IsWellKnownSid(who, WinBuiltinAdministratorsSid) || EqualSid(who, runner);
    EXPECT_TRUE(known) << "ACE " << i << " lets another account write";
    runnerWrites = runnerWrites || EqualSid(who, runner);
  }
  EXPECT_EQ(writers, 3);
  EXPECT_TRUE(runnerWrites);
  LocalFree(descriptor);
  // Elevated, the list is the one of every elevated run.
  ASSERT_TRUE(FormatPrivateAccess(nullptr, text, sizeof text));
  EXPECT_STREQ(text, kPrivateAccess);
}

// A per-machine list (and one without a scope record) from a start without elevation:
// asked where a prompt may show, the elevated copy removes it; /VERYSILENT cannot ask:
// 740, nothing removed, the log says why.
TEST(Elevation, APerMachineListNeedsAnElevatedRun) {
  App a = Install("permachine", Scope(0, ""));
  Child launcher;
  ASSERT_TRUE(launcher.StartLimited(ProgramPath(), "reruzove.exe " + a.info));
  HWND question = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    question = FindTopWindow("Uninstall", "#32770", 0);
    return question && GetDlgItem(question, kMessageBoxText);
  }));
  DWORD asker = 0;
  GetWindowThreadProcessId(question, &asker);
  EXPECT_NE(asker, launcher.pid()) << "the elevated launcher asks, not the first one";
  PressButton(question, IDYES);
  Child copy;
  HWND dialog = WaitForCopyDialog(&copy);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ElevationTypeOf(copy.handle()), TokenElevationTypeFull);
  ASSERT_TRUE(WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }));
  PressButton(dialog, IDOK);
  EXPECT_EQ(copy.Wait(), 0u);
  EXPECT_EQ(launcher.Wait(), 0u);
  EXPECT_FALSE(FileExists(a.file));

  const struct {
    const char* name;
    Bytes head;
  } lists[] = {{"quiet-permachine", Scope(0, "")}, {"quiet-noscope", Bytes()}};
  for (const auto& l : lists) {
    App q = Install(l.name, l.head);
    std::string log = q.dir + ".log";
    std::vector<std::string> before = TempCopies();
    Child quiet;
    ASSERT_TRUE(quiet.StartLimited(ProgramPath(),
                                   "reruzove.exe /VERYSILENT /LOG=\"" + log + "\" " + q.info));
    EXPECT_EQ(quiet.Wait(), 740u) << l.name;
    EXPECT_TRUE(FileExists(q.file)) << l.name;
    EXPECT_TRUE(NewCopies(before).empty()) << l.name;
    std::string text = ReadText(log);
    EXPECT_NE(text.find("Removal of " + q.info + " started; quiet: /VERYSILENT"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Nothing was removed: a per-machine install needs administrator rights, "
                        "and this run may show no prompt for them"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Removal ended; exit code 740"), std::string::npos) << text;
  }
  // A list that cannot be read asks for no elevation: the copy reports it as it always did.
  Child missing;
  ASSERT_TRUE(missing.StartLimited(ProgramPath(),
                                   "reruzove.exe /VERYSILENT C:\\rz-elevation-none\\uninst.dat"));
  EXPECT_EQ(missing.Wait(), 1605u);
}

// The launcher's "runas" start, with the shell's call stood in for: its request, the
// exit code of the process it started, the user's cancel (1602) and any other failure.
struct Seen {
  std::wstring verb, file, parameters, directory;
  ULONG mask = 0;
};
Seen g_seen;
DWORD g_fail = 0;

BOOL WINAPI StandIn(SHELLEXECUTEINFOW* info) {
  g_seen = {info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory, info->fMask};
  if (g_fail) {
    SetLastError(g_fail);
    return FALSE;
  }
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  wchar_t line[] = L"cmd.exe /c exit 7";
  if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return FALSE;
  CloseHandle(pi.hThread);
  info->hProcess = pi.hProcess;
  return TRUE;
}

TEST(Elevation, TheRunasStartAndItsEndings) {
  const struct {
    DWORD fail;
    int code;
  } cases[] = {{0, 7}, {ERROR_CANCELLED, kExitCancelled}, {ERROR_ACCESS_DENIED, -1}};
  for (const auto& c : cases) {
    g_fail = c.fail;
    EXPECT_EQ(RunElevatedAgain("/SILENT \"C:\\a b\\u.dat\"", StandIn), c.code) << c.fail;
    EXPECT_EQ(g_seen.verb, L"runas");
    EXPECT_EQ(g_seen.parameters, L"/ELEVATED /SILENT \"C:\\a b\\u.dat\"");
    EXPECT_EQ(g_seen.mask,
              static_cast<ULONG>(SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI));
    wchar_t own[MAX_PATH], here[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    GetCurrentDirectoryW(MAX_PATH, here);
    EXPECT_EQ(g_seen.file, own);
    EXPECT_EQ(g_seen.directory, here);
  }
}

// A window station nobody sees: the run shows no window (no question, no dialog) and
// removes the list as /VERYSILENT would, its log saying so.
TEST(Elevation, ARunOnAnInvisibleStationShowsNothing) {
  HWINSTA station = CreateWindowStationA("RzHidden", 0, GENERIC_ALL, nullptr);
  ASSERT_NE(station, nullptr) << GetLastError();
  USEROBJECTFLAGS flags = {};
  DWORD size = 0;
  ASSERT_TRUE(GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, &size));
  if (flags.dwFlags & WSF_VISIBLE) {
    CloseWindowStation(station);
    GTEST_SKIP() << "this system reports a new window station as visible";
  }
  HWINSTA own = GetProcessWindowStation();
  ASSERT_TRUE(SetProcessWindowStation(station));
  HDESK desktop = CreateDesktopA("Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  ASSERT_TRUE(SetProcessWindowStation(own));
  ASSERT_NE(desktop, nullptr) << GetLastError();
  App a = Install("hidden", Scope(0, ""));
  std::string log = a.dir + ".log";
  Child launcher;
  ASSERT_TRUE(launcher.StartOn("RzHidden\\Default", ProgramPath(),
                               "reruzove.exe /LOG=\"" + log + "\" " + a.info));
  EXPECT_EQ(launcher.Wait(60000), 0u);
  EXPECT_FALSE(FileExists(a.file));
  std::string text = ReadText(log);
  EXPECT_NE(text.find("The window station is not visible: the run shows no window"),
            std::string::npos)
      << text;
  CloseDesktop(desktop);
  CloseWindowStation(station);
}

}  // namespace
