// Launcher mode end to end: the question, the temporary copy, its clean-up value, the
// copy started in removal mode, and the whole uninstall as Add/Remove Programs starts it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/messages.h"
#include "removal/uninstall_info.h"
#include "res/resource.h"
#include "tests/common/record_bytes.h"
#include "testkit.h"

using namespace testkit;
using namespace testbytes;

namespace {

// The launcher's clean-up value for its temporary copy is written under this key of
// HKEY_CURRENT_USER; the tests below read it, delete it, or leave it missing on purpose.
constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Copies left by earlier tests would break the checks that exactly one copy exists; the attribute
// is reset first because DeleteFileA fails on a read-only file.
void RemoveTempCopies() {
  for (const std::string& name : TempCopies()) {
    SetFileAttributesA((TempDir() + name).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA((TempDir() + name).c_str());
  }
}

// The values under RunOnce, by name; empty when the key is missing.
std::vector<std::string> RunOnceValues() {
  std::vector<std::string> names;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunOnce, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  char name[512];
  // The index rises until RegEnumValueA stops succeeding, which ends the loop at the last value; n
  // is reset each time because the call overwrites it with the length of the name it read.
  for (DWORD i = 0;; ++i) {
    DWORD n = sizeof name;
    if (RegEnumValueA(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  RegCloseKey(key);
  return names;
}

void SetRunOnceKey(bool present) {
  // Deleting first gives each test a known start: with present false the key is simply absent,
  // which is what makes the launcher's preparation fail in the test further down.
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
  // No owner window: the launcher shows its question before it has any dialog of its own.
  EXPECT_EQ(OwnerOf(box), nullptr);
  ASSERT_NE(GetDlgItem(box, IDYES), nullptr);
  ASSERT_NE(GetDlgItem(box, IDNO), nullptr);
  // No is the default button.
  EXPECT_EQ(GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  // Yes must be a plain push button, so Enter alone never starts the removal.
  EXPECT_EQ(GetWindowLongA(GetDlgItem(box, IDYES), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  PressButton(box, button);
  EXPECT_TRUE(WaitForWindowGone(box));
}

// The copy's dialog, of whichever process shows it.
HWND CopyDialog(Child* copy) {
  // The copy is started by the launcher, not by this test, so its pid is unknown: the search takes
  // any process, and Adopt takes it over so that Wait can return the copy's exit code.
  HWND dialog = WaitForWindow("Remove Application", "#32770", 0);
  if (!dialog) return nullptr;
  DWORD pid = 0;
  GetWindowThreadProcessId(dialog, &pid);
  copy->Adopt(pid);
  return dialog;
}

// Starts the launcher, answers Yes, and sees the copy's removal through to OK.
void UninstallThroughTheCopy(const std::string& application, const std::string& commandLine,
                             const std::string& doneText) {
  Child launcher;
  ASSERT_TRUE(launcher.Start(application, commandLine));
  Answer(launcher, IDYES);
  // The launcher ends with 0 once the copy is started, before the copy's dialog exists.
  EXPECT_EQ(launcher.Wait(), 0u);
  Child copy;
  HWND dialog = CopyDialog(&copy);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }));
  EXPECT_EQ(ControlText(dialog, IDC_DONE_TEXT), doneText);
  // The removal's failure box has the title "Uninstall"; its absence means every listed item went.
  EXPECT_EQ(FindTopWindow("Uninstall", "#32770", copy.pid()), nullptr) << "no failure box";
  PressButton(dialog, IDOK);
  EXPECT_EQ(copy.Wait(), 0u);
}

TEST(Relaunch, AnswerNoChangesNothing) {
  RemoveTempCopies();
  SetRunOnceKey(true);
  std::string dir = FreshDirectory("no");
  ASSERT_TRUE(WriteBytes(dir + "\\uninst.dat", Cat({Record(REC_FILE, Z(dir + "\\uninst.dat"))})));
  Child launcher;
  ASSERT_TRUE(launcher.Start(ProgramPath(), "reruzove.exe " + dir + "\\uninst.dat"));
  Answer(launcher, IDNO);
  // Answering No ends the launcher with 1602; the half-second sleep gives a late copy or dialog
  // time to appear before their absence is checked.
  EXPECT_EQ(launcher.Wait(), 1602u);
  Sleep(500);
  EXPECT_TRUE(TempCopies().empty());
  EXPECT_TRUE(RunOnceValues().empty());
  EXPECT_EQ(FindTopWindow("Remove Application", nullptr, 0), nullptr);
  EXPECT_TRUE(FileExists(dir + "\\uninst.dat"));
}

TEST(Relaunch, WithoutRunOnceKeyTheCopyStaysAndTheFailureShows) {
  RemoveTempCopies();
  SetRunOnceKey(false);
  // A read-only installed program: its copy must not stay read-only.
  std::string dir = FreshDirectory("norunonce");
  std::string installed = dir + "\\reruzove.exe";
  ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), installed.c_str(), FALSE));
  // The installed program is made read-only so the check on the copy's attributes proves the copy
  // did not keep that attribute; the attribute is reset at the end so the file can be deleted.
  ASSERT_TRUE(SetFileAttributesA(installed.c_str(), FILE_ATTRIBUTE_READONLY));
  Child launcher;
  ASSERT_TRUE(launcher.Start(installed, "reruzove.exe " + dir + "\\uninst.dat"));
  Answer(launcher, IDYES);
  HWND box = WaitForMessageBox(launcher.pid());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), msg::kPrepareFailed);
  EXPECT_EQ(OwnerOf(box), nullptr);
  PressButton(box, IDOK);
  EXPECT_EQ(launcher.Wait(), 1603u);
  // The launcher must not create the RunOnce key itself to store its value.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kRunOnce));
  std::vector<std::string> copies = TempCopies();
  ASSERT_EQ(copies.size(), 1u);
  DWORD attributes = GetFileAttributesA((TempDir() + copies[0]).c_str());
  EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(FindTopWindow("Remove Application", nullptr, 0), nullptr);
  SetFileAttributesA(installed.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Relaunch, WholeUninstallAsAddRemoveProgramsStartsIt) {
  RemoveTempCopies();
  SetRunOnceKey(true);
  // The space in "Rz App" makes the registered command quote the program's path.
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
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, arpKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr), ERROR_SUCCESS);
  std::string uninstallString = "\"" + installed + "\" " + info;
  // The size 7 counts the six characters of "Rz App" and the terminating NUL, as REG_SZ data
  // includes it; the command below is written the same way with size() + 1.
  RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>("Rz App"), 7);
  RegSetValueExA(key, "UninstallString", 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(uninstallString.c_str()),
                 static_cast<DWORD>(uninstallString.size() + 1));
  RegCloseKey(key);

  // Start the registered command as Add/Remove Programs does.
  std::string command;
  ASSERT_TRUE(ReadStringValue(HKEY_LOCAL_MACHINE, arpKey, "UninstallString", &command));
  // No application name is given, so the program is the first token of the registered command, as
  // when Add/Remove Programs runs the string.
  UninstallThroughTheCopy("", command, "Rz App has been successfully removed from your computer.");

  EXPECT_FALSE(DirectoryExists(app));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, arpKey));
  std::vector<std::string> copies = TempCopies();
  ASSERT_EQ(copies.size(), 1u);
  const std::string& name = copies[0];
  // Only the 35 characters at indexes 9 through 43 are checked, each a dash, a digit or a
  // lowercase hexadecimal letter; the other characters of the 48 are not examined.
  EXPECT_EQ(name.size(), 48u);
  for (size_t i = 9; i < 44; ++i)
    EXPECT_TRUE(name[i] == '-' || isdigit(static_cast<unsigned char>(name[i])) ||
                (name[i] >= 'a' && name[i] <= 'f'))
        << name;
  std::string copyPath = TempDir() + name;
  EXPECT_TRUE(FileExists(copyPath));
  // Exactly one value, named from the copy, so the value of each copy is distinct.
  EXPECT_EQ(RunOnceValues(), std::vector<std::string>{"VORN.uninstall." + name});
  std::string data;
  DWORD type = 0, size = 0;
  ASSERT_TRUE(ReadStringValue(HKEY_CURRENT_USER, kRunOnce, "VORN.uninstall." + name, &data, &type,
                              &size));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // RunOnce runs this command at the next logon, deleting the copy quietly once nothing runs it.
  EXPECT_EQ(data, "cmd.exe /q /c del \"" + copyPath + "\"");
  EXPECT_EQ(size, data.size() + 1);
}

TEST(Relaunch, ALongLauncherLineReachesTheCopyCut) {
  RemoveTempCopies();
  SetRunOnceKey(true);
  std::string dir = FreshDirectory("cut");
  // A 257-character path to a real file, followed by more: only the path reaches the copy.
  std::string info = dir + "\\" + std::string(257 - dir.size() - 1 - 4, 'c') + ".dat";
  ASSERT_EQ(info.size(), 257u);
  ASSERT_TRUE(WriteBytes(info, Cat({Record(REC_APP_NAME, Z("Cut Short"))})));
  // The suffix follows the path with no space; the done text shows the copy opened the real file
  // and read its name record.
  UninstallThroughTheCopy(ProgramPath(), "reruzove.exe " + info + "-and-more-after-it",
                          "Cut Short has been successfully removed from your computer.");
}

// A relative path is resolved against the launcher's own directory, not the temporary
// directory the copy runs in, where any program of the user may plant a file.
TEST(Relaunch, ARelativePathIsResolvedWhereTheLauncherRuns) {
  RemoveTempCopies();
  SetRunOnceKey(true);
  std::string dir = FreshDirectory("relative");
  ASSERT_TRUE(WriteText(dir + "\\listed.txt", "x"));
  ASSERT_TRUE(WriteBytes(dir + "\\uninst.dat", Cat({Record(REC_APP_NAME, Z("Near")),
                                                     Record(REC_FILE, Z(dir + "\\listed.txt"))})));
  // A planted file of the same name in the temporary directory lists nothing.
  ASSERT_TRUE(WriteBytes(TempDir() + "uninst.dat", Cat({Record(REC_APP_NAME, Z("Planted"))})));
  Child launcher;
  // The third argument sets the launcher's working directory; /SILENT skips the question, and the
  // relative name must resolve to dir's file, whose listed file is then removed.
  ASSERT_TRUE(launcher.Start(ProgramPath(), "reruzove.exe /SILENT uninst.dat", dir.c_str()));
  EXPECT_EQ(launcher.Wait(60000), 0u);
  EXPECT_FALSE(FileExists(dir + "\\listed.txt"));
  // The planted file is removed so later tests using the temporary directory do not meet it.
  DeleteFileA((TempDir() + "uninst.dat").c_str());
}

}  // namespace
