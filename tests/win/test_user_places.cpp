// What an unelevated user controls in the places the removal works in must not steer the
// copy, which may run elevated: the user's shell folders, which can put the Start menu's
// Programs folder anywhere, and a desktop.ini in a Start-menu folder the user owns, which
// names a shell handler for the folder; and, beside the record rules, the path the run
// builds for a Start-menu entry must lie below the Programs folder as the system reads it.
// The runs are the quiet line a deployment tool starts, so the log tells what was done.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "removal/format/uninstall_info.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

constexpr char kExplorer[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
constexpr char kMarker[] = "C:\\rz-handler-loaded.txt";  // see shell_handler_dll.cpp

Bytes Icon(const std::string& folder, const std::string& file) {
  return Record(REC_STARTMENU_ICON, Z(folder) + Z(file));
}
Bytes Folder(const std::string& folder) { return Record(REC_STARTMENU_FOLDER, Z(folder)); }

struct QuietRun {
  DWORD code = STILL_ACTIVE;
  std::string log;
};

// The program copied into a directory of its own with the records as its information
// file, run with /VERYSILENT /LOG= and waited for, as a deployment tool runs it.
QuietRun RunQuietly(const std::string& name, const std::vector<Bytes>& records) {
  std::string dir = FreshDirectory("places\\" + name);
  std::string exe = dir + "\\reruzove.exe", info = dir + "\\uninst.dat", log = dir + "-run.log";
  EXPECT_TRUE(CopyFileA(ProgramPath().c_str(), exe.c_str(), FALSE));
  Bytes all = Record(REC_APP_NAME, Z(name));
  for (const Bytes& b : records) all.insert(all.end(), b.begin(), b.end());
  EXPECT_TRUE(WriteBytes(info, all));
  QuietRun run;
  Child launcher;
  if (!launcher.Start(exe, "\"" + exe + "\" /VERYSILENT /LOG=\"" + log + "\" " + info)) return run;
  run.code = launcher.Wait(60000);
  // The copy writes the log's last line as it ends, a moment after the launcher.
  WaitUntil([&] { return ReadText(log).find("Removal ended") != std::string::npos; }, 10000);
  run.log = ReadText(log);
  return run;
}

// A value of HKCU\...\Explorer\<key> set for the test and put back as it was after it.
class ShellFolderValue {
 public:
  ShellFolderValue(const char* key, const char* name, DWORD type, const std::string& value)
      : subkey_(std::string(kExplorer) + key), name_(name) {
    had_ = ReadStringValue(HKEY_CURRENT_USER, subkey_, name, &old_, &oldType_);
    set_ = RegSetKeyValueA(HKEY_CURRENT_USER, subkey_.c_str(), name, type, value.c_str(),
                           static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }
  ~ShellFolderValue() {
    if (had_)
      RegSetKeyValueA(HKEY_CURRENT_USER, subkey_.c_str(), name_, oldType_, old_.c_str(),
                      static_cast<DWORD>(old_.size() + 1));
    else
      RegDeleteKeyValueA(HKEY_CURRENT_USER, subkey_.c_str(), name_);
  }
  bool Set() const { return set_; }

 private:
  std::string subkey_;
  const char* name_;
  bool had_ = false, set_ = false;
  std::string old_;
  DWORD oldType_ = REG_SZ;
};

// The user points the shell's Programs folder at a folder of their choosing, which here
// holds the entries the list names: the copy acts on no Start-menu record, neither there
// nor in the profile's Programs folder, and says why for each, with the exit code of a run
// that left items.
TEST(UserPlaces, AProgramsFolderTheUserRedirectedIsNotActedIn) {
  std::string programs = ProgramsFolder();
  std::string other = FreshDirectory("places\\Other");
  for (const std::string& base : {programs, other}) {
    ASSERT_TRUE(MakeDirectories(base + "\\RzPlaces"));
    ASSERT_TRUE(WriteText(base + "\\RzPlaces\\Readme.lnk", "lnk"));
  }
  {
    ShellFolderValue expandable("User Shell Folders", "Programs", REG_EXPAND_SZ, other);
    ShellFolderValue plain("Shell Folders", "Programs", REG_SZ, other);
    ASSERT_TRUE(expandable.Set() && plain.Set());
    ASSERT_EQ(lstrcmpiA(ProgramsFolder().c_str(), other.c_str()), 0)
        << "the shell follows the values";

    QuietRun run = RunQuietly("Redirected", {Icon("RzPlaces", "Readme.lnk"), Folder("RzPlaces")});
    EXPECT_EQ(run.code, 1u) << run.log;
    const char* why =
        " (refused: the user's shell folders put the Start menu outside this user's profile)\r\n";
    EXPECT_NE(run.log.find("Failed: Start-menu icon RzPlaces\\Readme.lnk" + std::string(why)),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("Failed: Start-menu folder RzPlaces" + std::string(why)),
              std::string::npos)
        << run.log;
  }
  EXPECT_EQ(lstrcmpiA(ProgramsFolder().c_str(), programs.c_str()), 0) << "put back";
  for (const std::string& base : {programs, other})
    EXPECT_TRUE(FileExists(base + "\\RzPlaces\\Readme.lnk")) << base;
  DeleteFileA((programs + "\\RzPlaces\\Readme.lnk").c_str());
  RemoveDirectoryA((programs + "\\RzPlaces").c_str());
}

// Where nothing is redirected, the profile's Programs folder is the one acted in (under
// Wine the profile is C:\users\<name>).
TEST(UserPlaces, TheProfilesProgramsFolderIsActedIn) {
  std::string programs = ProgramsFolder();
  ASSERT_TRUE(MakeDirectories(programs + "\\RzPlacesHome"));
  ASSERT_TRUE(WriteText(programs + "\\RzPlacesHome\\Readme.lnk", "lnk"));
  QuietRun run = RunQuietly("Home", {Icon("RzPlacesHome", "Readme.lnk"), Folder("RzPlacesHome")});
  EXPECT_EQ(run.code, 0u) << run.log;
  EXPECT_NE(run.log.find("Removed: Start-menu folder RzPlacesHome\r\n"), std::string::npos)
      << run.log;
  EXPECT_FALSE(DirectoryExists(programs + "\\RzPlacesHome"));
}

// A handler registered for the machine (so Wine's shell loads it as Windows' would), as
// the shell keeps it: its DLL for the kind of program under test, loaded without COM.
constexpr char kHandler[] = "{6B1F3E2A-52C4-4D8E-9A1B-7C0DE5A11E28}";

class RegisteredHandler {
 public:
  RegisteredHandler() {
    std::string dll = StageDir() + (ProgramIsPe32() ? "shell_handler32.dll" : "shell_handler.dll");
    ok_ = FileExists(dll) &&
          RegCreateKeyExA(HKEY_LOCAL_MACHINE, Key().c_str(), 0, nullptr, 0,
                          KEY_ALL_ACCESS | ProgramView(), nullptr, &key_, nullptr) == ERROR_SUCCESS;
    ok_ =
        ok_ && Set(nullptr, dll) && Set("ThreadingModel", "Apartment") && Set("LoadWithoutCOM", "");
  }
  ~RegisteredHandler() {
    if (key_) RegCloseKey(key_);
    HKEY classes;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID", 0,
                      KEY_ALL_ACCESS | ProgramView(), &classes) == ERROR_SUCCESS) {
      RegDeleteTreeA(classes, kHandler);
      RegCloseKey(classes);
    }
  }
  bool Ok() const { return ok_; }

 private:
  static std::string Key() {
    return "Software\\Classes\\CLSID\\" + std::string(kHandler) + "\\InprocServer32";
  }
  bool Set(const char* name, const std::string& value) {
    return RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }
  HKEY key_ = nullptr;
  bool ok_ = false;
};

// Binds to the folder through the shell in this process, as the shell itself would for a
// window on it: what makes Wine's shell read the desktop.ini and load its handler.
void BindToFolder(const std::string& path) {
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return;
  wchar_t wide[MAX_PATH];
  LPITEMIDLIST id = nullptr;
  IShellFolder* folder = nullptr;
  if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) > 0 &&
      SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, wide, nullptr, &id, nullptr)) && id &&
      SUCCEEDED(desktop->BindToObject(id, nullptr, IID_IShellFolder,
                                      reinterpret_cast<void**>(&folder))) &&
      folder)
    folder->Release();
  if (id) CoTaskMemFree(id);
  desktop->Release();
}

// A Start-menu folder the user owns names a shell handler in its desktop.ini (with the
// folder's system and read-only attributes, as the shell asks): the copy removes the
// folder's listed entry, keeps the folder that still holds the desktop.ini, and never
// loads the handler; the shell of this process does load it from there. What Wine binds
// when it turns a path into an item id, which it also does for a notice by path, is
// every folder above the path's last part: so under Wine a handler named in the Programs
// folder itself, or a folder above it, would still load in the copy, and only Windows can
// show that a notice by path binds nothing.
TEST(UserPlaces, AShellHandlerNamedInAStartMenuFolderIsNotLoaded) {
  RegisteredHandler handler;
  ASSERT_TRUE(handler.Ok());
  std::string folder = ProgramsFolder() + "\\RzPlacesHandler";
  ASSERT_TRUE(MakeDirectories(folder));
  ASSERT_TRUE(WriteText(folder + "\\Readme.lnk", "lnk"));
  ASSERT_TRUE(WriteText(folder + "\\desktop.ini",
                        std::string("[.ShellClassInfo]\r\nCLSID=") + kHandler + "\r\n"));
  ASSERT_TRUE(SetFileAttributesA((folder + "\\desktop.ini").c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(SetFileAttributesA(
      folder.c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
  DeleteFileA(kMarker);

  QuietRun run =
      RunQuietly("Handler", {Icon("RzPlacesHandler", "Readme.lnk"), Folder("RzPlacesHandler")});
  EXPECT_EQ(run.code, 0u) << run.log;
  EXPECT_NE(run.log.find("Removed: Start-menu icon RzPlacesHandler\\Readme.lnk\r\n"),
            std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find("Kept, not empty: Start-menu folder RzPlacesHandler\r\n"),
            std::string::npos)
      << run.log;
  EXPECT_FALSE(FileExists(folder + "\\Readme.lnk"));
  std::string loaders = ReadText(kMarker);
  EXPECT_EQ(loaders.find("reruzove"), std::string::npos) << "the program loaded the handler:\n"
                                                         << loaders;
  EXPECT_EQ(loaders.find("RERUZOVE"), std::string::npos) << "the copy loaded the handler:\n"
                                                         << loaders;

  if (!ProgramIsPe32()) {  // this process is 64-bit: it loads the 64-bit handler only
    BindToFolder(folder);
    EXPECT_NE(ReadText(kMarker).find("win_unattended_tests"), std::string::npos)
        << "the shell loads the handler from this desktop.ini";
  }
  SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_DIRECTORY);
  SetFileAttributesA((folder + "\\desktop.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA((folder + "\\desktop.ini").c_str());
  RemoveDirectoryA(folder.c_str());
  DeleteFileA(kMarker);
}

// Names the record rules let pass but the system reads otherwise ("/" is a separator to
// it): the full path built from them leaves the Programs folder, or is the folder itself,
// and is left as a name outside it is, without a word.
TEST(UserPlaces, AStartMenuPathTheSystemReadsOutsideTheProgramsFolderIsLeft) {
  std::string programs = ProgramsFolder();
  std::string outside = programs.substr(0, programs.rfind('\\')) + "\\RzPlacesOut";
  ASSERT_TRUE(MakeDirectories(outside));
  ASSERT_TRUE(WriteText(outside + "\\Readme.lnk", "lnk"));
  ASSERT_TRUE(MakeDirectories(programs + "\\RzPlacesKeep"));  // so the folder itself is not empty
  QuietRun run = RunQuietly("Outside", {Icon("RzPlacesX/../../RzPlacesOut", "Readme.lnk"),
                                        Folder("RzPlacesX/../../RzPlacesOut"), Folder("./")});
  EXPECT_EQ(run.code, 0u) << run.log;
  EXPECT_EQ(run.log.find("Start-menu"), std::string::npos) << run.log;
  EXPECT_TRUE(FileExists(outside + "\\Readme.lnk"));
  EXPECT_TRUE(DirectoryExists(programs));
  DeleteFileA((outside + "\\Readme.lnk").c_str());
  RemoveDirectoryA(outside.c_str());
  RemoveDirectoryA((programs + "\\RzPlacesKeep").c_str());
}

}  // namespace
