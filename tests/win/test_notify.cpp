// The removal tells the shell what it removed, so open windows and the Start menu update
// at once. The run is driven in this process, where the shell's registrations are seen.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "removal/removal_core.h"
#include "removal/uninstall_info.h"
#include "tests/common/record_bytes.h"
#include "testkit.h"

using namespace testkit;
using namespace testbytes;

namespace {

constexpr UINT kNotice = WM_APP + 1;

struct Seen {
  LONG event;
  std::string path;
};
std::vector<Seen> seen;

LRESULT CALLBACK Listener(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kNotice) return DefWindowProcA(window, message, wparam, lparam);
  auto pidls = reinterpret_cast<LPITEMIDLIST*>(wparam);
  char path[MAX_PATH] = "";
  if (pidls && pidls[0]) SHGetPathFromIDListA(pidls[0], path);
  seen.push_back({static_cast<LONG>(lparam), path});
  return 0;
}

class Quiet final : public RemovalObserver {
 public:
  void OnPassStarted(int) override {}
  void OnItem(const ItemReport&) override {}
  void OnPassFinished(int) override {}
};

bool Saw(LONG event, const std::string& path) {
  for (const Seen& s : seen)
    if (s.event == event && lstrcmpiA(s.path.c_str(), path.c_str()) == 0) return true;
  return false;
}

bool SawEvent(LONG event) {
  for (const Seen& s : seen)
    if (s.event == event) return true;
  return false;
}

TEST(ShellNotices, RemovedDirectoriesStartMenuEntriesAndFileTypesAreAnnounced) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = Listener;
  wc.lpszClassName = "RzNoticeListener";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND window = CreateWindowA("RzNoticeListener", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  LPITEMIDLIST desktop = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop), S_OK);
  SHChangeNotifyEntry entry = {desktop, TRUE};
  ULONG id = SHChangeNotifyRegister(window, SHCNRF_ShellLevel | SHCNRF_InterruptLevel,
                                    SHCNE_RMDIR | SHCNE_DELETE | SHCNE_ASSOCCHANGED, kNotice, 1, &entry);
  ASSERT_NE(id, 0u);

  std::string dir = FreshDirectory("notify\\App");
  std::string programs = ProgramsFolder();
  ASSERT_TRUE(MakeDirectories(programs + "\\RzNotify"));
  ASSERT_TRUE(WriteText(programs + "\\RzNotify\\App.lnk", "lnk"));
  ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\Classes\\.rznotify"));
  ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\RzNotifyPlain"));
  Bytes info = Cat({Record(REC_DIRECTORY, Z(dir)), Record(REC_STARTMENU_ICON, Z("RzNotify") + Z("App.lnk")),
                    Record(REC_STARTMENU_FOLDER, Z("RzNotify")),
                    Key(0x80000001u, "Software\\RzNotifyPlain")});
  UninstallInfo parsed = ReadUninstallInfo(info.data(), static_cast<uint32_t>(info.size()));
  Quiet quiet;
  RunPasses(parsed, "C:\\none\\uninst.dat", &quiet);
  MSG message;
  WaitUntil([&] {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    return Saw(SHCNE_RMDIR, programs + "\\RzNotify");
  }, 5000);
  EXPECT_TRUE(Saw(SHCNE_RMDIR, dir));
  EXPECT_TRUE(Saw(SHCNE_DELETE, programs + "\\RzNotify\\App.lnk"));
  EXPECT_TRUE(Saw(SHCNE_RMDIR, programs + "\\RzNotify"));
  EXPECT_FALSE(SawEvent(SHCNE_ASSOCCHANGED)) << "no file type was removed";

  // A key of Software\Classes is a file type or a COM class: the shell drops its cache.
  seen.clear();
  Bytes classes = Cat({Key(0x80000001u, "Software\\Classes\\.rznotify")});
  parsed = ReadUninstallInfo(classes.data(), static_cast<uint32_t>(classes.size()));
  RunPasses(parsed, "C:\\none\\uninst.dat", &quiet);
  WaitUntil([&] {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    return SawEvent(SHCNE_ASSOCCHANGED);
  }, 5000);
  EXPECT_TRUE(SawEvent(SHCNE_ASSOCCHANGED));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Classes\\.rznotify"));
  SHChangeNotifyDeregister(id);
  CoTaskMemFree(desktop);
}

}  // namespace
