// A list that another account installed, removed by this one (an administrator over the
// shoulder): its HKCU and Start-menu records act on that account's hive and profile,
// never on the runner's keys and shortcuts of the same names. Another account is, as
// under Wine it can only be, keys below HKEY_USERS\<SID>, a ProfileList entry and a
// profile folder of its own that the test makes; a signed-out account's hive is a file
// in Wine's own registry format, which RegSaveKeyW writes and RegLoadKeyW reads.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "removal/format/record_types.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

constexpr uint32_t kHKCR = 0x80000000u, kHKCU = 0x80000001u;
constexpr char kProfiles[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
constexpr char kBelowProfile[] = "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
const std::string kSidBase = "S-1-5-21-1004336348-1177238915-682003330-";

Bytes Icon(const std::string& folder, const std::string& file) {
  return Record(REC_STARTMENU_ICON, Z(folder) + Z(file));
}
Bytes Folder(const std::string& folder) { return Record(REC_STARTMENU_FOLDER, Z(folder)); }

// An account of the machine besides the runner: its ProfileList entry, as the system
// writes it (REG_EXPAND_SZ, in the 64-bit view, which the program reads in either build),
// and its profile folder C:\users\<name>; both gone again with the object.
class OtherAccount {
 public:
  OtherAccount(const std::string& rid, const std::string& name)
      : sid(kSidBase + rid), profile("C:\\users\\" + name) {
    std::string value = "%SystemDrive%\\users\\" + name;
    made_ = MakeDirectories(profile + kBelowProfile) &&
            RegSetKeyValueA(HKEY_LOCAL_MACHINE, (kProfiles + sid).c_str(), "ProfileImagePath",
                            REG_EXPAND_SZ, value.c_str(),
                            static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }
  ~OtherAccount() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kProfiles + sid).c_str());
    RegDeleteTreeA(HKEY_USERS, sid.c_str());
    RegDeleteTreeA(HKEY_USERS, (sid + "_Classes").c_str());
    RegDeleteKeyA(HKEY_USERS, sid.c_str());
    RegDeleteKeyA(HKEY_USERS, (sid + "_Classes").c_str());
  }
  bool Made() const { return made_; }
  std::string Programs() const { return profile + kBelowProfile; }
  const std::string sid, profile;

 private:
  bool made_ = false;
};

struct QuietRun {
  DWORD code = STILL_ACTIVE;
  std::string log;
};

// Removal mode on the records, the file naming sid as its per-user installing account,
// run quietly with a log and waited for.
QuietRun RunFor(const std::string& sid, const std::string& name,
                const std::vector<Bytes>& records) {
  std::string dir = FreshDirectory("other\\" + name);
  std::string info = dir + "\\uninst.dat", log = dir + "\\run.log";
  Bytes all = Cat({Record(REC_APP_NAME, Z(name)), Scope(kScopePerUser, sid)});
  for (const Bytes& b : records) all.insert(all.end(), b.begin(), b.end());
  EXPECT_TRUE(WriteBytes(info, all));
  QuietRun run;
  Child program;
  if (!program.StartOrphan(ProgramPath() + " /T /VERYSILENT /LOG=" + log + " " + info)) return run;
  run.code = program.Wait(60000);
  run.log = ReadText(log);
  return run;
}

bool Enable(const char* privilege) {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return false;
  TOKEN_PRIVILEGES wanted = {1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
  bool ok = LookupPrivilegeValueA(nullptr, privilege, &wanted.Privileges[0].Luid) &&
            AdjustTokenPrivileges(token, FALSE, &wanted, 0, nullptr, nullptr) &&
            GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return ok;
}

// The account's HKCU and HKCR records act on its hive and its store of classes (an HKCR
// key where it is there, else the machine's, as its merged view shows them), its
// Start-menu records in its profile's Programs folder; the runner's keys and shortcuts of
// the same names stay.
TEST(OtherUser, ItsKeysAndShortcutsGoAndTheRunnersOfTheSameNamesStay) {
  OtherAccount other("2001", "rzother");
  ASSERT_TRUE(other.Made());
  struct Place {
    HKEY root;
    std::string subkey;
    bool goes;
  };
  const std::string hive = other.sid + "\\", classes = other.sid + "_Classes\\";
  const std::vector<Place> places = {
      {HKEY_USERS, hive + "Software\\RzOther\\App", true},
      {HKEY_USERS, hive + "Software\\RzOther", true},
      {HKEY_CURRENT_USER, "Software\\RzOther\\App", false},
      {HKEY_USERS, classes + "RzOther.Doc", true},  // the account's own: removed there
      {HKEY_LOCAL_MACHINE, "Software\\Classes\\RzOther.Doc", false},
      {HKEY_LOCAL_MACHINE, "Software\\Classes\\RzOther.Machine", true},  // only the machine's
      {HKEY_CURRENT_USER, "Software\\Classes\\RzOther.Doc", false},
      {HKEY_CURRENT_USER, "Software\\Classes\\RzOther.Machine", false},
  };
  // The runner's classes key, where the test makes it, is taken away again with them: a
  // later test makes a link of that name.
  bool hadClasses = KeyExists(HKEY_CURRENT_USER, "Software\\Classes");
  for (const Place& p : places) ASSERT_TRUE(CreateKey(p.root, p.subkey)) << p.subkey;
  for (const std::string& programs : {other.Programs(), ProgramsFolder()}) {
    ASSERT_TRUE(MakeDirectories(programs + "\\RzOther"));
    ASSERT_TRUE(WriteText(programs + "\\RzOther\\Readme.lnk", "lnk"));
  }

  QuietRun run = RunFor(
      other.sid, "Other",
      {Icon("RzOther", "Readme.lnk"), Folder("RzOther"), Key(kHKCU, "Software\\RzOther\\App"),
       Key(kHKCU, "Software\\RzOther"), Key(kHKCR, "RzOther.Doc"), Key(kHKCR, "RzOther.Machine")});
  EXPECT_EQ(run.code, 0u) << run.log;
  EXPECT_NE(
      run.log.find("Acting on the items of " + other.sid + "; profile " + other.profile + "\r\n"),
      std::string::npos)
      << run.log;
  EXPECT_EQ(run.log.find("Loaded the registry"), std::string::npos) << "it was loaded already";
  for (const Place& p : places) EXPECT_EQ(KeyExists(p.root, p.subkey), !p.goes) << p.subkey;
  EXPECT_FALSE(DirectoryExists(other.Programs() + "\\RzOther"));
  EXPECT_TRUE(FileExists(ProgramsFolder() + "\\RzOther\\Readme.lnk"));

  for (const Place& p : places) RegDeleteKeyExA(p.root, p.subkey.c_str(), ViewFor(p.root), 0);
  if (!hadClasses) RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Classes");
  DeleteFileA((ProgramsFolder() + "\\RzOther\\Readme.lnk").c_str());
  RemoveDirectoryA((ProgramsFolder() + "\\RzOther").c_str());
}

// A signed-out account's hive is no key below HKEY_USERS: loaded from its NTUSER.DAT for
// the run, its key removed there, and unloaded when the run ends. Under Wine the unload
// works (the key leaves HKEY_USERS), but what the run changed is not written back to the
// file (loaded again, it still holds the removed key), so the file is not checked here.
TEST(OtherUser, ASignedOutAccountsHiveIsLoadedForTheRunAndUnloadedAfter) {
  OtherAccount other("2002", "rzgone");
  ASSERT_TRUE(other.Made());
  ASSERT_TRUE(Enable(SE_BACKUP_NAME) && Enable(SE_RESTORE_NAME));
  // The hive's file, made as Wine's RegSaveKeyW writes one, from a key of the test's.
  std::string file = other.profile + "\\NTUSER.DAT";
  DeleteFileA(file.c_str());
  ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\RzHiveSource\\Software\\RzGone\\App"));
  ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\RzHiveSource\\Software\\RzGone\\Kept"));
  HKEY source;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\RzHiveSource", 0, KEY_READ, &source),
            ERROR_SUCCESS);
  LONG saved = RegSaveKeyA(source, file.c_str(), nullptr);
  RegCloseKey(source);
  ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\RzHiveSource"), ERROR_SUCCESS);
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\RzHiveSource");
  ASSERT_EQ(saved, ERROR_SUCCESS);
  ASSERT_FALSE(KeyExists(HKEY_USERS, other.sid));
  ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\RzGone\\App"));

  QuietRun run = RunFor(other.sid, "Gone", {Key(kHKCU, "Software\\RzGone\\App")});
  EXPECT_EQ(run.code, 0u) << run.log;
  for (const std::string& line :
       {"Loaded the registry of " + other.sid + " for the run\r\n",
        std::string("Removed: registry key HKCU\\Software\\RzGone\\App\r\n"),
        "Unloaded the registry of " + other.sid + "\r\n"})
    EXPECT_NE(run.log.find(line), std::string::npos) << line << run.log;
  EXPECT_FALSE(KeyExists(HKEY_USERS, other.sid)) << "unloaded";
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\RzGone\\App"));
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\RzGone\\App");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\RzGone");
}

// An account whose hive cannot be had (a profile without its NTUSER.DAT; no ProfileList
// entry at all): its HKCU records are left, failed with the system's error in the log
// and the box, exit 1; the runner's keys of the same names stay. Without the profile its
// Start-menu records are refused as for a Programs folder that cannot be told.
TEST(OtherUser, AnAccountWhoseHiveCannotBeHadHasItsKeysLeftAndNamed) {
  OtherAccount other("2003", "rznohive");
  ASSERT_TRUE(other.Made());
  ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\RzNoHive\\App"));
  for (const std::string& sid : {other.sid, kSidBase + "2004"}) {
    QuietRun run = RunFor(sid, "NoHive", {Key(kHKCU, "Software\\RzNoHive\\App")});
    EXPECT_EQ(run.code, 1u) << run.log;
    EXPECT_NE(run.log.find("Failed: registry key HKCU\\Software\\RzNoHive\\App (error "),
              std::string::npos)
        << run.log;
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\RzNoHive\\App")) << sid;
  }
  // The box of a run with the dialog names the key as any key that could not be removed.
  std::string dir = FreshDirectory("other\\NoHiveBox");
  std::string info = dir + "\\uninst.dat";
  ASSERT_TRUE(
      WriteBytes(info, Cat({Record(REC_APP_NAME, Z("NoHiveBox")), Scope(kScopePerUser, other.sid),
                            Key(kHKCU, "Software\\RzNoHive\\App")})));
  Child program;
  ASSERT_TRUE(program.StartOrphan(ProgramPath() + " /T " + info));
  HWND dialog = WaitForWindow("Remove Application", "#32770", program.pid());
  ASSERT_NE(dialog, nullptr);
  HWND box = WaitForMessageBox(program.pid());
  ASSERT_NE(box, nullptr);
  EXPECT_NE(MessageBoxText(box).find("Error deleting registry key: Software\\RzNoHive\\App"),
            std::string::npos)
      << MessageBoxText(box);
  PressButton(box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }));
  PressButton(dialog, IDOK);
  EXPECT_EQ(program.Wait(), 1u);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\RzNoHive\\App"));
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\RzNoHive\\App");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\RzNoHive");
}

}  // namespace
