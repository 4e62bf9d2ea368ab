// A list that another account can change steers no elevated run: the copy, which runs
// elevated here, acts then only on the user's own places (files and directories below the
// profile, HKCU keys, the Start menu) and refuses every other item, in the log and the
// failure box, with the exit code of a run that left items. A list only the runner and
// administrators can change is acted on whole.
// Wine keeps no owner a program sets: a file's owner is its Linux owner's account (the
// runner's), and its access list is made from the Linux mode bits, where an entry for
// Everyone that grants writing stays (as the other users' write bit); it enforces none.
// So the list another account can change is one that Everyone may write to.

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <string>

#include "removal/format/uninstall_info.h"
#include "res/messages.h"
#include "res/resource.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

constexpr uint32_t kHKCU = 0x80000001u, kHKLM = 0x80000002u;

std::string Profile() {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, CSIDL_PROFILE, nullptr, 0, path);
  return path;
}

bool SetDescriptor(const std::string& path, const char* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    return false;
  BOOL set = SetFileSecurityA(
      path.c_str(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
  return set != FALSE;
}

// The items of one run: the user's own and the rest, each made before the run.
struct Items {
  std::string name, info, log;
  std::string ownDir, ownFile, ownKey, startFolder;
  // Outside the user's own places: a Windows file, one beside the profile whose name
  // begins with the profile's, one reached from the profile with "..", a directory below
  // C:\ and a machine key.
  std::string victimFile, prefixFile, climbingFile, victimDir, victimKey;
};

Items Make(const std::string& name) {
  Items i;
  i.name = name;
  std::string dir = FreshDirectory("trust\\" + name);
  i.info = dir + "\\uninst.dat";
  i.log = dir + "-run.log";
  std::string profile = Profile();
  i.ownDir = profile + "\\RzTrust" + name;
  i.ownFile = i.ownDir + "\\own.txt";
  i.ownKey = "Software\\RzTrustOwn\\" + name;
  i.startFolder = "RzTrust" + name;
  i.victimFile = "C:\\windows\\rz-trust-victim-" + name + ".txt";
  i.prefixFile = profile + "-rz-trust-" + name + ".txt";
  i.climbingFile = profile + "\\..\\rz-trust-" + name + ".txt";
  i.victimDir = dir + "\\data";
  i.victimKey = "Software\\RzTrustVictim\\" + name;
  EXPECT_TRUE(MakeDirectories(i.ownDir) && WriteText(i.ownFile, "own"));
  EXPECT_TRUE(CreateKey(HKEY_CURRENT_USER, i.ownKey));
  EXPECT_TRUE(MakeDirectories(ProgramsFolder() + "\\" + i.startFolder));
  EXPECT_TRUE(WriteText(ProgramsFolder() + "\\" + i.startFolder + "\\Readme.lnk", "lnk"));
  for (const std::string& f : {i.victimFile, i.prefixFile, i.climbingFile})
    EXPECT_TRUE(WriteText(f, "victim")) << f;
  EXPECT_TRUE(MakeDirectories(i.victimDir));
  EXPECT_TRUE(CreateKey(HKEY_LOCAL_MACHINE, i.victimKey));
  Bytes all = Cat({Record(REC_APP_NAME, Z(name)), Record(REC_FILE, Z(i.victimFile)),
                   Record(REC_FILE, Z(i.prefixFile)), Record(REC_FILE, Z(i.climbingFile)),
                   Record(REC_FILE, Z(i.ownFile)), Record(REC_DIRECTORY, Z(i.victimDir)),
                   Record(REC_DIRECTORY, Z(i.ownDir)),
                   Record(REC_STARTMENU_ICON, Z(i.startFolder) + Z("Readme.lnk")),
                   Record(REC_STARTMENU_FOLDER, Z(i.startFolder)), Key(kHKLM, i.victimKey),
                   Key(kHKCU, i.ownKey)});
  EXPECT_TRUE(WriteBytes(i.info, all));
  return i;
}

struct Outcome {
  DWORD code = STILL_ACTIVE;
  std::string box, log;
};

// Removal mode with its dialog, as the launcher's elevated copy runs: the failure box's
// text, if one shows, and the exit code once the dialog is closed.
Outcome RunWithDialog(const Items& i) {
  Outcome o;
  Child program;
  if (!program.StartOrphan(ProgramPath() + " /T /LOG=" + i.log + " " + i.info)) return o;
  HWND dialog = WaitForWindow("Remove Application", "#32770", program.pid());
  if (!dialog) return o;
  WaitUntil(
      [&] {
        return IsControlEnabled(dialog, IDOK) ||
               FindTopWindow("Uninstall", "#32770", program.pid());
      },
      60000);
  if (HWND box = FindTopWindow("Uninstall", "#32770", program.pid())) {
    o.box = MessageBoxText(box);
    PressButton(box, IDOK);
    WaitUntil([&] { return IsControlEnabled(dialog, IDOK); });
  }
  PressButton(dialog, IDOK);
  o.code = program.Wait();
  o.log = ReadText(i.log);
  return o;
}

std::string Refused(const std::string& x) {
  return x + msg::kNotUsersOwn + ", so uninstall did not delete it.\r\n";
}

void ExpectOwnItemsGone(const Items& i) {
  EXPECT_FALSE(FileExists(i.ownFile));
  EXPECT_FALSE(DirectoryExists(i.ownDir));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, i.ownKey));
  EXPECT_FALSE(DirectoryExists(ProgramsFolder() + "\\" + i.startFolder));
}

// The elevated run of a list that every account may write to acts on the user's own items
// and refuses each other one, before acting on it.
TEST(UserList, AListTheUserCanChangeActsOnlyInTheUsersOwnPlaces) {
  Items i = Make("User");
  ASSERT_TRUE(SetDescriptor(i.info, "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;WD)"));
  Outcome o = RunWithDialog(i);
  EXPECT_EQ(o.code, 1u) << o.log;
  EXPECT_EQ(o.box, "Some items could not be removed. You can remove them manually:\r\n\r\n" +
                       Refused(i.victimFile) + Refused(i.prefixFile) + Refused(i.climbingFile) +
                       Refused(i.victimDir) + Refused("HKLM\\" + i.victimKey));
  const std::string why = std::string(" (refused: it") + msg::kNotUsersOwn + ")\r\n";
  for (const std::string& line :
       {"Failed: file " + i.victimFile + why, "Failed: file " + i.prefixFile + why,
        "Failed: file " + i.climbingFile + why, "Failed: directory " + i.victimDir + why,
        "Failed: registry key HKLM\\" + i.victimKey + why, "Removed: file " + i.ownFile + "\r\n",
        "Removed: registry key HKCU\\" + i.ownKey + "\r\n"})
    EXPECT_NE(o.log.find(line), std::string::npos) << line << "\n" << o.log;
  const std::string start =
      "Other accounts can change the list (access entry): only the user's own "
      "items are removed\r\n";
  size_t at = o.log.find(start);
  EXPECT_NE(at, std::string::npos) << o.log;
  EXPECT_EQ(o.log.find(start, at + 1), std::string::npos) << "said once";
  EXPECT_LT(at, o.log.find("Failed: ")) << "before the items";
  for (const std::string& f : {i.victimFile, i.prefixFile, i.climbingFile})
    EXPECT_TRUE(FileExists(f)) << f;
  EXPECT_TRUE(DirectoryExists(i.victimDir));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, i.victimKey));
  ExpectOwnItemsGone(i);
  for (const std::string& f : {i.victimFile, i.prefixFile, i.climbingFile}) DeleteFileA(f.c_str());
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, i.victimKey.c_str(), ProgramView(), 0);
}

// The same list, which only the runner (its owner) and administrators can change, is acted
// on whole: the run is one the runner could make itself.
TEST(UserList, AListOnlyTheRunnerAndAdministratorsCanChangeIsActedOnWhole) {
  Items i = Make("Admins");
  ASSERT_TRUE(SetDescriptor(i.info, "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;WD)"));
  std::string owner = FileOwnerSid(i.info);
  ASSERT_TRUE(owner == RunnerSid() || owner == "S-1-5-32-544") << owner;
  Outcome o = RunWithDialog(i);
  EXPECT_EQ(o.code, 0u) << o.log;
  EXPECT_EQ(o.box, "");
  EXPECT_EQ(o.log.find("Other accounts can change the list"), std::string::npos) << o.log;
  for (const std::string& f : {i.victimFile, i.prefixFile, i.climbingFile})
    EXPECT_FALSE(FileExists(f)) << f;
  EXPECT_FALSE(DirectoryExists(i.victimDir));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, i.victimKey));
  ExpectOwnItemsGone(i);
}

}  // namespace
