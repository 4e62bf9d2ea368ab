// The removal tells the shell which folders it changed, so open windows and the Start menu
// update at once: one notice for each folder that held removed items and is still there,
// by its path. The run is driven in this process, where the shell's registrations are seen.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "removal/format/uninstall_info.h"
#include "removal/passes/pass_runner.h"
#include "removal/passes/shell_notices.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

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

size_t Count(LONG event, const std::string& path) {
  size_t n = 0;
  for (const Seen& s : seen) n += s.event == event && lstrcmpiA(s.path.c_str(), path.c_str()) == 0;
  return n;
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
    window_ = CreateWindowA("RzNoticeListener", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                            nullptr);
    if (window_ && SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop_) == S_OK) {
      SHChangeNotifyEntry entry = {desktop_, TRUE};
      id_ = SHChangeNotifyRegister(
          window_, SHCNRF_ShellLevel | SHCNRF_InterruptLevel,
          SHCNE_RMDIR | SHCNE_DELETE | SHCNE_UPDATEDIR | SHCNE_ASSOCCHANGED, kNotice, 1, &entry);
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

void PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
  MSG message;
  WaitUntil(
      [&] {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        return done();
      },
      timeoutMs);
}

// Each folder that held removed items is told once when the pass ends, whatever it held
// and however its items were named, and a folder the run removed too is not told: its own
// folder is. Nothing is told before Tell.
TEST(ShellNotices, EachFolderThatHeldRemovedItemsIsToldOnce) {
  Listening listening;
  ASSERT_TRUE(listening.Registered());
  std::string dir = FreshDirectory("notices\\Folder");
  std::string other = FreshDirectory("notices\\Other");
  struct Item {
    std::string path;  // as the removal has it
    bool directory;
  };
  const Item items[] = {
      {dir + "\\Sub", true},
      {dir + "\\App.lnk", false},        // the same folder again
      {dir + "\\data\\", true},          // a separator at the end
      {"C:\\RzNoticeTop", true},         // below a drive's root
      {"C:\\RzNoNotices\\Gone", true},   // a folder that is not there: told as text
      {other + "\\Deep\\Deeper", true},  // its folder removed next: not told
      {other + "\\Deep", true},
  };
  const std::string told[] = {dir, "C:\\", "C:\\RzNoNotices", other};
  ShellNotices notices;
  for (const Item& item : items) {
    wchar_t wide[MAX_PATH];
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, item.path.c_str(), -1, wide, MAX_PATH), 0);
    notices.Removed(wide, item.directory);
  }
  PumpUntil([&] { return !seen.empty(); }, 500);
  EXPECT_TRUE(seen.empty()) << "told before the pass ended";
  notices.Tell();
  PumpUntil([&] { return seen.size() >= sizeof told / sizeof told[0]; });
  for (const std::string& folder : told) EXPECT_EQ(Count(SHCNE_UPDATEDIR, folder), 1u) << folder;
  EXPECT_EQ(seen.size(), sizeof told / sizeof told[0]);
  for (const Seen& s : seen) EXPECT_EQ(s.event, SHCNE_UPDATEDIR) << s.path;

  // Told folders are forgotten: a later pass tells only its own.
  seen.clear();
  notices.Removed(L"C:\\RzNoticeAgain", true);
  notices.Tell();
  PumpUntil([&] { return !seen.empty(); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(Saw(SHCNE_UPDATEDIR, "C:\\"));
}

TEST(ShellNotices, TheRunTellsTheFoldersOfRemovedDirectoriesStartMenuEntriesAndFileTypes) {
  Listening listening;
  ASSERT_TRUE(listening.Registered());

  std::string dir = FreshDirectory("notify\\App");
  std::string programs = ProgramsFolder();
  ASSERT_TRUE(MakeDirectories(programs + "\\RzNotify"));
  ASSERT_TRUE(WriteText(programs + "\\RzNotify\\App.lnk", "lnk"));
  ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\Classes\\.rznotify"));
  ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\RzNotifyPlain"));
  Bytes info = Cat(
      {Record(REC_DIRECTORY, Z(dir)), Record(REC_STARTMENU_ICON, Z("RzNotify") + Z("App.lnk")),
       Record(REC_STARTMENU_FOLDER, Z("RzNotify")), Key(0x80000001u, "Software\\RzNotifyPlain")});
  UninstallInfo parsed = ReadUninstallInfo(info.data(), static_cast<uint32_t>(info.size()));
  Quiet quiet;
  RunTotals totals;
  ASSERT_TRUE(RemoveInPasses(parsed, "C:\\none\\uninst.dat", &quiet, &totals));
  std::string parent = dir.substr(0, dir.rfind('\\'));
  PumpUntil([&] { return Saw(SHCNE_UPDATEDIR, programs) && Saw(SHCNE_UPDATEDIR, parent); });
  EXPECT_FALSE(DirectoryExists(dir));
  EXPECT_FALSE(DirectoryExists(programs + "\\RzNotify"));
  EXPECT_EQ(Count(SHCNE_UPDATEDIR, parent), 1u) << "the removed directory's folder";
  EXPECT_EQ(Count(SHCNE_UPDATEDIR, programs), 1u) << "the removed Start-menu folder's folder";
  EXPECT_EQ(Count(SHCNE_UPDATEDIR, programs + "\\RzNotify"), 0u) << "removed itself";
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FALSE(SawEvent(SHCNE_ASSOCCHANGED)) << "no file type was removed";

  // A key of Software\Classes is a file type or a COM class: the shell drops its cache.
  seen.clear();
  Bytes classes = Cat({Key(0x80000001u, "Software\\Classes\\.rznotify")});
  parsed = ReadUninstallInfo(classes.data(), static_cast<uint32_t>(classes.size()));
  ASSERT_TRUE(RemoveInPasses(parsed, "C:\\none\\uninst.dat", &quiet, &totals));
  PumpUntil([&] { return SawEvent(SHCNE_ASSOCCHANGED); });
  EXPECT_TRUE(SawEvent(SHCNE_ASSOCCHANGED));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Classes\\.rznotify"));
}

}  // namespace
