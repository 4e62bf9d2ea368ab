// The removal tells the shell what it removed, so open windows and the Start menu update
// at once. The run is driven in this process, where the shell's registrations are seen.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "removal/removal_core.h"
#include "removal/shell_notices.h"
#include "removal/format/uninstall_info.h"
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

// A window registered for the shell's notices of the whole namespace, while it lives.
class Listening {
 public:
  Listening() {
    seen.clear();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Listener;
    wc.lpszClassName = "RzNoticeListener";
    RegisterClassA(&wc);
    window_ = CreateWindowA("RzNoticeListener", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (window_ && SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop_) == S_OK) {
      SHChangeNotifyEntry entry = {desktop_, TRUE};
      id_ = SHChangeNotifyRegister(window_, SHCNRF_ShellLevel | SHCNRF_InterruptLevel,
                                   SHCNE_RMDIR | SHCNE_DELETE | SHCNE_ASSOCCHANGED, kNotice, 1, &entry);
    }
  }
  ~Listening() {
    if (id_) SHChangeNotifyDeregister(id_);
    if (desktop_) CoTaskMemFree(desktop_);
    if (window_) DestroyWindow(window_);
  }
  bool Registered() const { return id_ != 0; }

 private:
  HWND window_ = nullptr;
  LPITEMIDLIST desktop_ = nullptr;
  ULONG id_ = 0;
};

void PumpUntil(const std::function<bool()>& done) {
  MSG message;
  WaitUntil([&] {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    return done();
  }, 5000);
}

// Each folder is looked up once and its items named to it; an item whose folder cannot
// be had is told by its path as text. Either way the shell gets the item's own path.
TEST(ShellNotices, EveryItemIsToldByItsOwnPath) {
  Listening listening;
  ASSERT_TRUE(listening.Registered());
  std::string dir = FreshDirectory("notices\\Folder");
  struct Case {
    LONG event;
    std::string path;  // as the removal has it
    std::string told;  // as the shell should see it
  };
  const Case cases[] = {
      {SHCNE_RMDIR, dir + "\\Sub", dir + "\\Sub"},
      {SHCNE_DELETE, dir + "\\App.lnk", dir + "\\App.lnk"},       // the same folder again
      {SHCNE_RMDIR, dir + "\\Data\\", dir + "\\Data"},            // a separator at the end
      {SHCNE_RMDIR, "C:\\RzNoticeTop", "C:\\RzNoticeTop"},          // below a drive's root
      {SHCNE_RMDIR, "C:\\RzNoNotices\\Gone", "C:\\RzNoNotices\\Gone"},  // no such folder
      {SHCNE_RMDIR, dir, dir},                                      // the folder's own folder
  };
  {
    ShellNotices notices;
    for (const Case& c : cases) {
      wchar_t wide[MAX_PATH];
      ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, c.path.c_str(), -1, wide, MAX_PATH), 0);
      notices.Removed(c.event, wide);
    }
  }
  PumpUntil([&] { return seen.size() >= sizeof cases / sizeof cases[0]; });
  ASSERT_EQ(seen.size(), sizeof cases / sizeof cases[0]);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].event, cases[i].event) << cases[i].path;
    EXPECT_EQ(lstrcmpiA(seen[i].path.c_str(), cases[i].told.c_str()), 0)
        << cases[i].path << " was told as " << seen[i].path;
  }
}

TEST(ShellNotices, RemovedDirectoriesStartMenuEntriesAndFileTypesAreAnnounced) {
  Listening listening;
  ASSERT_TRUE(listening.Registered());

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
  PumpUntil([&] { return Saw(SHCNE_RMDIR, programs + "\\RzNotify"); });
  EXPECT_TRUE(Saw(SHCNE_RMDIR, dir));
  EXPECT_TRUE(Saw(SHCNE_DELETE, programs + "\\RzNotify\\App.lnk"));
  EXPECT_TRUE(Saw(SHCNE_RMDIR, programs + "\\RzNotify"));
  EXPECT_FALSE(SawEvent(SHCNE_ASSOCCHANGED)) << "no file type was removed";

  // A key of Software\Classes is a file type or a COM class: the shell drops its cache.
  seen.clear();
  Bytes classes = Cat({Key(0x80000001u, "Software\\Classes\\.rznotify")});
  parsed = ReadUninstallInfo(classes.data(), static_cast<uint32_t>(classes.size()));
  RunPasses(parsed, "C:\\none\\uninst.dat", &quiet);
  PumpUntil([&] { return SawEvent(SHCNE_ASSOCCHANGED); });
  EXPECT_TRUE(SawEvent(SHCNE_ASSOCCHANGED));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Classes\\.rznotify"));
}

}  // namespace
