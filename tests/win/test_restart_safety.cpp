// Deletes scheduled for the restart, which the system carries out by name at boot: the
// judgement of a folder's owner and access list, read from descriptors written as SDDL,
// and a listed file in use in a folder its user may change, which must not be scheduled
// where a link put in the folder's place before the restart could turn the delete.

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "removal/format/uninstall_info.h"
#include "removal/items/restart_safety.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

constexpr char kTrustedInstaller[] =
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

bool Judge(const std::string& sddl, FolderRole role, bool* parsed) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  *parsed = ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                                 &descriptor, nullptr) != FALSE;
  if (!*parsed) return false;
  bool kept = DescriptorKeepsOthersOut(descriptor, role);
  LocalFree(descriptor);
  return kept;
}

// Each descriptor as a folder on the path and as the drive's root.
TEST(RestartSafety, OnlyAdministratorsSystemAndTrustedInstallerMayChangeAFolder) {
  const std::string admin = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
  struct Case {
    std::string sddl;
    bool onPath, root;
  } cases[] = {
      {"O:BA" + admin, true, true},
      {"O:SY" + admin, true, true},
      {std::string("O:") + kTrustedInstaller + admin, true, true},
      // The owner can always rewrite the list: a user's, or one of another service.
      {"O:S-1-5-21-1-2-3-1001" + admin, false, false},
      {"O:LS" + admin, false, false},
      {"O:BU" + admin, false, false},
      // No list lets everyone do everything; an empty one lets nobody but the owner.
      {"O:BA", false, false},
      {"O:BAD:P", true, true},
      // Each right that renames, deletes or changes the folder or its entries, for users.
      {"O:BA" + admin + "(A;;SD;;;BU)", false, true},
      {"O:BA" + admin + "(A;;0x2;;;BU)", false, true},  // add a file
      {"O:BA" + admin + "(A;;0x4;;;AU)", false, true},  // add a folder: any user's, in C:\ .
      {"O:BA" + admin + "(A;;GW;;;BU)", false, true},
      {"O:BA" + admin + "(A;;0x40;;;BU)", false, false},  // delete a child
      {"O:BA" + admin + "(A;;WD;;;BU)", false, false},
      {"O:BA" + admin + "(A;;WO;;;S-1-5-21-1-2-3-1001)", false, false},
      {"O:BA" + admin + "(A;;GA;;;WD)", false, false},
      // Modify: it deletes the folder and adds to it, but deletes nothing in it; the
      // root's entries that inherit it fail as folders on the path.
      {"O:BA" + admin + "(A;OICI;0x1301bf;;;AU)", false, true},
      // Reading, listing and traversing change nothing.
      {"O:BA" + admin + "(A;;0x1200a9;;;WD)", true, true},
      // Entries that apply only to what is made inside, creators that match no account
      // here, and denials, which only take away.
      {"O:BA" + admin + "(A;OICIIO;FA;;;BU)(A;OICIIO;GA;;;CO)", true, true},
      {"O:BA" + admin + "(A;;FA;;;CO)(A;;FA;;;CG)", true, true},
      {"O:BA" + admin + "(D;;FA;;;BU)(A;;FA;;;BU)", false, false},
      // A system drive's root as installed: users may make folders in it, and change
      // only what they made.
      {std::string("O:") + kTrustedInstaller +
           "D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)(A;;"
           "LC;;;AU)",
       false, true},
  };
  for (const Case& c : cases) {
    bool parsed = false;
    EXPECT_EQ(Judge(c.sddl, FolderRole::OnPath, &parsed), c.onPath) << c.sddl;
    ASSERT_TRUE(parsed) << c.sddl;
    EXPECT_EQ(Judge(c.sddl, FolderRole::DriveRoot, &parsed), c.root) << c.sddl;
  }
}

// A null access list, which lets everyone do everything (built here: Wine's SDDL reader
// makes an empty list of "D:NO_ACCESS_CONTROL").
TEST(RestartSafety, ANullAccessListKeepsNobodyOut) {
  SECURITY_DESCRIPTOR descriptor;
  ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof sid;
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size));
  ASSERT_TRUE(SetSecurityDescriptorOwner(&descriptor, sid, FALSE));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
  EXPECT_FALSE(DescriptorKeepsOthersOut(&descriptor, FolderRole::OnPath));
  EXPECT_FALSE(DescriptorKeepsOthersOut(&descriptor, FolderRole::DriveRoot));
}

// Wine stores no access lists on files (what a program sets reads back as the Unix mode
// gives it) and enforces none: every folder a test makes reads back as owned by the user
// who runs the test, which is the case of a folder the user owns. So the judgement of
// admin-only folders is shown above on descriptors alone; here a path that fails it.
TEST(RestartSafety, FoldersOwnedByTheUserDoNotKeepOthersOut) {
  std::string dir = FreshDirectory("safety\\App");
  std::wstring wide(dir.begin(), dir.end());
  EXPECT_FALSE(PathKeepsOthersOut(wide.c_str(), true));
  EXPECT_FALSE(PathKeepsOthersOut((wide + L"\\file.txt").c_str(), false));
  EXPECT_FALSE(PathKeepsOthersOut(L"\\\\server\\share\\file.txt", false));
}

bool Pending(const std::string& path) {
  for (const std::string& p : PendingDeletions())
    if (_stricmp(p.c_str(), ("\\??\\" + path).c_str()) == 0) return true;
  return false;
}

// A listed file in use in a folder its user owns, held without delete sharing or mapped as
// a program: it is reported in use and not removed (exit code 1), and nothing is scheduled.
// The user then empties the folder and puts another folder of theirs in its place; the
// restart, which wineboot -r carries out as Windows does at boot, must delete nothing in
// it. On Windows that other folder would be a link to one the user cannot change; Wine
// renames what a link leads to, not the link (MoveFileW, and a rename through a handle
// opened with FILE_FLAG_OPEN_REPARSE_POINT, both move the link's target), and makes no
// link itself, so the other folder is renamed into place itself: the delete by name at
// boot reaches it as it would reach it behind a link.
TEST(RestartSafety, AFileInUseInAUsersFolderIsNotScheduledWhereAnotherFolderCouldTakeItsPlace) {
  for (bool mapped : {false, true}) {
    SCOPED_TRACE(mapped ? "mapped as a program" : "held without delete sharing");
    std::string base = FreshDirectory(mapped ? "swap-mapped" : "swap-held");
    std::string app = base + "\\App", other = base + "\\other";
    ASSERT_TRUE(MakeDirectories(app));
    ASSERT_TRUE(MakeDirectories(other));
    std::string listed = app + "\\held.exe";
    ASSERT_TRUE(CopyFileA((StageDir() + "spawn.exe").c_str(), listed.c_str(), FALSE));
    ASSERT_TRUE(WriteText(other + "\\held.exe", "the other folder's"));
    HANDLE open = INVALID_HANDLE_VALUE;
    HMODULE image = nullptr;
    if (mapped) {
      image = LoadLibraryExA(listed.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
      ASSERT_NE(image, nullptr);
    } else {
      open = CreateFileA(listed.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
      ASSERT_NE(open, INVALID_HANDLE_VALUE);
    }
    std::string info = base + "\\uninst.dat", log = base + "\\run.log";
    ASSERT_TRUE(WriteBytes(info, Cat({Record(REC_APP_NAME, Z("swap")), Record(REC_FILE, Z(listed)),
                                      Record(REC_DIRECTORY, Z(app))})));
    Child run;
    ASSERT_TRUE(run.StartOrphan(ProgramPath() + " /T /VERYSILENT /LOG=" + log + " " + info));
    EXPECT_EQ(run.Wait(60000), 1u);
    std::string text = ReadText(log);
    EXPECT_NE(text.find("Failed: file " + listed + " (error "), std::string::npos) << text;
    EXPECT_EQ(text.find("restart"), std::string::npos) << text;
    EXPECT_FALSE(Pending(listed));
    EXPECT_FALSE(Pending(app));

    if (mapped)
      FreeLibrary(image);
    else
      CloseHandle(open);
    ASSERT_TRUE(DeleteFileA(listed.c_str()));
    ASSERT_TRUE(RemoveDirectoryA(app.c_str()));
    ASSERT_TRUE(MoveFileA(other.c_str(), app.c_str()));
    Child restart;
    ASSERT_TRUE(restart.Start("", "wineboot.exe -r"));
    EXPECT_EQ(restart.Wait(60000), 0u);
    EXPECT_EQ(ReadText(listed), "the other folder's");
  }
}

}  // namespace
