// The launcher's copy and the restart: the copy is scheduled for deletion only once it is
// there to run, and runs in a job that would end it with a launcher ended before the copy
// was let run; a file in use is moved into the copy's own directory, which users cannot
// change, and deleted there at the restart.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "removal/format/uninstall_info.h"
#include "res/messages.h"
#include "res/resource.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The pending deletions under the directory the launcher makes its copies in.
std::vector<std::string> PendingCopyDeletions() {
  std::vector<std::string> found;
  std::string prefix = "\\??\\" + CopyTempDir();
  for (const std::string& p : PendingDeletions())
    if (_strnicmp(p.c_str(), prefix.c_str(), prefix.size()) == 0) found.push_back(p.substr(4));
  return found;
}

// Starts the launcher on info, answers Yes, and finds the copy's dialog.
void LaunchAndConfirm(const std::string& info, Child* launcher, Child* copy, HWND* dialog) {
  ASSERT_TRUE(launcher->Start(ProgramPath(), "reruzove.exe " + info));
  HWND question = WaitForMessageBox(launcher->pid());
  ASSERT_NE(question, nullptr);
  PressButton(question, IDYES);
  *dialog = WaitForCopyDialog(copy);
  ASSERT_NE(*dialog, nullptr);
}

// The launcher's own file replaced, while it asks its question, by one that is no program
// (a running program's file can be renamed): the copy is written from it and cannot be
// started. The launch fails after the copy was written, and no deletion for the restart
// names the copy or its directory, whose names any user could take then.
TEST(CopyRestart, ACopyThatNeverRanLeavesNoPendingDeletion) {
  CreateKey(HKEY_CURRENT_USER, kRunOnce);
  std::string dir = FreshDirectory("never-ran");
  std::string installed = dir + "\\reruzove.exe", info = dir + "\\uninst.dat";
  ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), installed.c_str(), FALSE));
  ASSERT_TRUE(WriteBytes(info, Cat({Record(REC_APP_NAME, Z("Never"))})));
  std::vector<std::string> pendingBefore = PendingCopyDeletions();
  std::vector<std::string> copiesBefore = TempCopies();
  Child launcher;
  ASSERT_TRUE(launcher.Start(installed, "reruzove.exe " + info));
  HWND question = WaitForMessageBox(launcher.pid());
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(MoveFileA(installed.c_str(), (dir + "\\moved.exe").c_str()));
  ASSERT_TRUE(WriteText(installed, "not a program"));
  PressButton(question, IDYES);
  ASSERT_TRUE(WaitForWindowGone(question));
  HWND failed = WaitForMessageBox(launcher.pid());
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(MessageBoxText(failed), msg::kPrepareFailed);
  PressButton(failed, IDOK);
  EXPECT_EQ(launcher.Wait(60000), 1603u);
  EXPECT_EQ(PendingCopyDeletions(), pendingBefore);
  EXPECT_EQ(TempCopies(), copiesBefore);
}

// The copy runs in a job of the launcher's, whose handle is not inherited. A job that
// ends its processes when the launcher's handle closes is what ends a copy still
// suspended when the launcher is ended between the copy's start and its resume; that
// moment cannot be reached from outside (no debug event comes before the resume, and Wine
// enforces no job limit that would stop the launcher there), so that part rests on the
// limit, which Wine carries out as Windows does. Once running, the copy outlives the
// launcher: the launcher ends as soon as the copy reports, which closes its handle to the
// job as ending it would, and the copy, still showing its dialog, must go on.
TEST(CopyRestart, TheCopyRunsInAJobAndOutlivesTheLauncher) {
  CreateKey(HKEY_CURRENT_USER, kRunOnce);
  std::string dir = FreshDirectory("job");
  ASSERT_TRUE(WriteText(dir + "\\file.txt", "x"));
  std::string info = dir + "\\uninst.dat";
  ASSERT_TRUE(WriteBytes(
      info, Cat({Record(REC_APP_NAME, Z("Job")), Record(REC_FILE, Z(dir + "\\file.txt"))})));
  Child launcher, copy;
  HWND dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(LaunchAndConfirm(info, &launcher, &copy, &dialog));
  BOOL inJob = FALSE;
  ASSERT_TRUE(IsProcessInJob(copy.handle(), nullptr, &inJob));
  EXPECT_TRUE(inJob);
  EXPECT_EQ(launcher.Wait(), 0u);
  ASSERT_TRUE(WaitUntil([&] { return !copy.Running() || IsControlEnabled(dialog, IDOK); }));
  EXPECT_EQ(copy.Wait(1000), static_cast<DWORD>(STILL_ACTIVE)) << "the copy goes on";
  PressButton(dialog, IDOK);
  EXPECT_EQ(copy.Wait(), 0u);
  EXPECT_FALSE(FileExists(dir + "\\file.txt"));
}

// A listed file in use that the copy may open for its delete (a program's image, mapped
// by another process, which delete sharing does not help) is moved through that handle
// into the copy's own directory, which only administrators and the system may change, and
// scheduled there, before that directory; the folder it was listed in is then empty and
// goes at once. The restart deletes the moved file and the directory.
TEST(CopyRestart, AFileInUseIsMovedIntoTheCopysDirectoryAndDeletedThereAtRestart) {
  CreateKey(HKEY_CURRENT_USER, kRunOnce);
  std::string app = FreshDirectory("moved\\App");
  std::string held = app + "\\held.exe", free = app + "\\free.txt";
  ASSERT_TRUE(CopyFileA((StageDir() + "spawn.exe").c_str(), held.c_str(), FALSE));
  ASSERT_TRUE(WriteText(free, "x"));
  HMODULE image = LoadLibraryExA(held.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(image, nullptr);
  std::string info = FreshDirectory("moved\\info") + "\\uninst.dat";
  ASSERT_TRUE(WriteBytes(info, Cat({Record(REC_APP_NAME, Z("busy")), Record(REC_FILE, Z(held)),
                                    Record(REC_FILE, Z(free)), Record(REC_DIRECTORY, Z(app))})));
  std::vector<std::string> pendingBefore = PendingCopyDeletions();
  Child launcher, copy;
  HWND dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(LaunchAndConfirm(info, &launcher, &copy, &dialog));
  HWND box = WaitForMessageBox(copy.pid());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box),
            "Some files are in use. They will be deleted when you restart your computer:\r\n\r\n"
            "File " +
                held +
                " is in use; it will be deleted when the computer restarts.\r\n"
                "\r\nRestart your computer to complete the removal.");
  EXPECT_EQ(ControlText(dialog, IDC_DONE_TEXT),
            "Busy was removed. Restart your computer to complete the removal.");
  PressButton(box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }));
  PressButton(dialog, IDOK);
  EXPECT_EQ(launcher.Wait(60000), 3010u);
  EXPECT_FALSE(FileExists(held));
  EXPECT_FALSE(DirectoryExists(app));
  for (const std::string& p : PendingDeletions()) EXPECT_EQ(p.find(app), std::string::npos) << p;

  // The entries this run added: the copy and its directory (the launcher's), the moved
  // file in that directory, and the directory again, after it.
  std::vector<std::string> added = PendingCopyDeletions();
  ASSERT_GE(added.size(), pendingBefore.size());
  added.erase(added.begin(), added.begin() + pendingBefore.size());
  ASSERT_EQ(added.size(), 4u);
  std::string copyDir = added[1] + "\\RERUZOVE-";
  for (int i : {0, 2})
    EXPECT_EQ(_strnicmp(added[i].c_str(), copyDir.c_str(), copyDir.size()), 0) << added[i];
  EXPECT_EQ(added[2].substr(added[2].size() - 4), ".tmp");
  EXPECT_EQ(_stricmp(added[3].c_str(), added[1].c_str()), 0) << added[3];
  copyDir = added[1];
  EXPECT_TRUE(FileExists(added[2]));

  FreeLibrary(image);
  ASSERT_TRUE(copy.Wait(60000) != STILL_ACTIVE);
  Child restart;
  ASSERT_TRUE(restart.Start("", "wineboot.exe -r"));
  EXPECT_EQ(restart.Wait(60000), 0u);
  EXPECT_FALSE(FileExists(added[2]));
  EXPECT_FALSE(DirectoryExists(copyDir));
}

}  // namespace
