// Removal mode end to end: the program started with "/T" and a file, from a parent that
// ends, against real files, directories, Start-menu entries and registry keys.

#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <string>
#include <vector>

#include "removal/dialog/dialog_art.h"
#include "removal/dialog/uninstall_dialog.h"
#include "removal/format/uninstall_info.h"
#include "res/messages.h"
#include "res/resource.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

Bytes File(const std::string& path) { return Record(REC_FILE, Z(path)); }
Bytes Dir(const std::string& path) { return Record(REC_DIRECTORY, Z(path)); }
Bytes Icon(const std::string& folder, const std::string& file) {
  return Record(REC_STARTMENU_ICON, Z(folder) + Z(file));
}
Bytes Folder(const std::string& folder) { return Record(REC_STARTMENU_FOLDER, Z(folder)); }
Bytes Name(const std::string& name) { return Record(REC_APP_NAME, Z(name)); }
constexpr uint32_t kHKCU = 0x80000001u, kHKLM = 0x80000002u;

struct Removal {
  Child program;
  HWND dialog = nullptr;
};

// Starts removal mode on the file and waits for its dialog.
void Start(Removal* r, const std::string& infoPath) {
  ASSERT_TRUE(r->program.StartOrphan(ProgramPath() + " /T " + infoPath));
  r->dialog = WaitForWindow("Remove Application", "#32770", r->program.pid());
  ASSERT_NE(r->dialog, nullptr);
}

bool OkEnabled(const Removal& r) { return IsControlEnabled(r.dialog, IDOK); }

// Presses OK and expects the dialog to end and the process to exit with the code: 0
// when everything went, 1 when some items stayed, 3010 when a restart completes it.
void Finish(Removal* r, DWORD code = 0) {
  PressButton(r->dialog, IDOK);
  EXPECT_TRUE(WaitForWindowGone(r->dialog));
  EXPECT_EQ(r->program.Wait(), code);
}

// A removal that ends with no box: OK is enabled, no message box came, and the text
// says everything went.
void ExpectCleanFinish(Removal* r, const char* done) {
  ASSERT_TRUE(WaitUntil(
      [&] { return OkEnabled(*r) || FindTopWindow("Uninstall", "#32770", r->program.pid()); },
      60000));
  EXPECT_EQ(FindTopWindow("Uninstall", "#32770", r->program.pid()), nullptr) << "no failure box";
  EXPECT_EQ(ControlText(r->dialog, IDC_DONE_TEXT), done);
  Finish(r);
}

std::string WriteInfo(const std::string& dir, const Bytes& bytes) {
  std::string path = dir + "\\uninst.dat";
  EXPECT_TRUE(WriteBytes(path, bytes));
  return path;
}

TEST(Removal, RemovesEverythingListedInPassOrderAndNothingElse) {
  std::string app = FreshDirectory("whole\\App");
  std::string keep = FreshDirectory("whole\\Keep");
  ASSERT_TRUE(MakeDirectories(app + "\\bin\\plugins"));
  ASSERT_TRUE(MakeDirectories(app + "\\data"));
  for (const char* f :
       {"\\app.exe", "\\readme.txt", "\\bin\\core.dll", "\\bin\\plugins\\p.dll", "\\data\\d.bin"})
    ASSERT_TRUE(WriteText(app + f, "x"));
  ASSERT_TRUE(WriteText(keep + "\\mine.txt", "keep"));
  ASSERT_TRUE(WriteText(app + "-neighbour.txt", "keep"));

  std::string programs = ProgramsFolder();
  ASSERT_TRUE(MakeDirectories(programs + "\\RzWhole App\\Empty Entry"));
  ASSERT_TRUE(WriteText(programs + "\\RzWhole App\\App.lnk", "lnk"));
  ASSERT_TRUE(WriteText(programs + "\\RzWhole Direct.lnk", "lnk"));
  ASSERT_TRUE(MakeDirectories(programs + "\\RzWhole Keep"));
  ASSERT_TRUE(WriteText(programs + "\\RzWhole Keep\\Other.lnk", "lnk"));

  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    ASSERT_TRUE(CreateKey(root, "Software\\RzWhole\\App\\Settings\\Deep"));
    ASSERT_TRUE(CreateKey(root, "Software\\RzWhole\\Keep"));
  }

  // Records in an order no pass follows: keys and directories before the files in them.
  Bytes info = Cat({
      Name("rz whole"),
      Key(kHKCU, "Software\\RzWhole\\App\\Settings\\Deep"),
      Key(kHKCU, "Software\\RzWhole\\App\\Settings"),
      Key(kHKCU, "Software\\RzWhole\\App"),
      Dir(app + "\\bin\\plugins"),
      Dir(app + "\\bin"),
      Folder("RzWhole App"),
      Dir(app + "\\data"),
      Dir(app),
      Key(kHKLM, "Software\\RzWhole\\App\\Settings\\Deep"),
      Key(kHKLM, "Software\\RzWhole\\App\\Settings"),
      Key(kHKLM, "Software\\RzWhole\\App"),
      Icon("RzWhole App", "App.lnk"),
      Icon("RzWhole App", "Empty Entry"),
      Icon("", "RzWhole Direct.lnk"),
      File(app + "\\app.exe"),
      File(app + "\\readme.txt"),
      File(app + "\\bin\\core.dll"),
      File(app + "\\bin\\plugins\\p.dll"),
      File(app + "\\data\\d.bin"),
  });
  std::string infoDir = FreshDirectory("whole\\info");
  Removal r;
  Start(&r, WriteInfo(infoDir, info));
  ASSERT_TRUE(WaitUntil([&] { return OkEnabled(r); }));
  EXPECT_EQ(FindTopWindow("Uninstall", "#32770", r.program.pid()), nullptr) << "no failure box";

  EXPECT_EQ(ControlText(r.dialog, IDC_HEADLINE),
            "Uninstall is now removing the following components of rz whole from your computer:");
  EXPECT_TRUE(IsControlVisible(r.dialog, IDC_DONE_TEXT));
  EXPECT_EQ(ControlText(r.dialog, IDC_DONE_TEXT),
            "Rz whole has been successfully removed from your computer.");
  for (int marker : kPassMarkers) {
    EXPECT_TRUE(IsControlVisible(r.dialog, marker)) << marker;
    EXPECT_TRUE(WaitForMarker(r.dialog, marker, true)) << marker;
  }
  // The picture fills its control, the template's 82 x 161 dialog units, at 96 DPI.
  HWND picture = PictureControl(r.dialog);
  RECT area = {};
  ASSERT_TRUE(GetClientRect(picture, &area));
  EXPECT_EQ(area.right, kArtPictureWidth);
  EXPECT_EQ(area.bottom, kArtPictureHeight);
  EXPECT_TRUE(ControlShows(picture, ArtPicture(), kArtPictureWidth, kArtPictureHeight));
  Finish(&r);

  EXPECT_FALSE(DirectoryExists(app));
  EXPECT_FALSE(DirectoryExists(programs + "\\RzWhole App"));
  EXPECT_FALSE(FileExists(programs + "\\RzWhole Direct.lnk"));
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    EXPECT_FALSE(KeyExists(root, "Software\\RzWhole\\App"));
    EXPECT_TRUE(KeyExists(root, "Software\\RzWhole\\Keep"));
  }
  EXPECT_TRUE(FileExists(keep + "\\mine.txt"));
  EXPECT_TRUE(FileExists(app + "-neighbour.txt"));
  EXPECT_TRUE(FileExists(programs + "\\RzWhole Keep\\Other.lnk"));
  EXPECT_TRUE(FileExists(infoDir + "\\uninst.dat"));
}

TEST(Removal, ReportsWhatItCouldNotRemoveInTheLogsWords) {
  std::string dir = FreshDirectory("fail");
  ASSERT_TRUE(MakeDirectories(dir + "\\outer\\inner"));
  ASSERT_TRUE(MakeDirectories(dir + "\\wild"));
  ASSERT_TRUE(MakeDirectories(dir + "\\full"));
  ASSERT_TRUE(WriteText(dir + "\\full\\unlisted.txt", "keep"));
  ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\RzFail\\Parent\\Child"));
  ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\RzFail\\Odd"));
  ASSERT_TRUE(WriteText(dir + "\\afile.txt", "keep"));

  Bytes oddRoot = Key(0x12345678u, "Software\\RzFail\\Odd");
  Bytes info = Cat({
      Name("my app"), Key(kHKCU, "Software\\RzFail\\Parent"),
      Key(kHKCU, "Software\\RzFail\\Parent\\Child"), oddRoot, Key(kHKCU, ""), Dir(dir + "\\outer"),
      Dir(dir + "\\outer\\inner"), Dir(dir + "\\wi*"), Dir(dir + "\\wild?"), Dir(dir + "\\full"),
      Dir(dir + "\\gone"), Dir(dir + "\\afile.txt"), File(dir + "\\missing.txt"),
      File(std::string(300, 'f')),
      Record(REC_FILE, Z(dir + "\\after-damage.txt"), 5000),  // reaches past the end
  });
  ASSERT_TRUE(WriteText(dir + "\\after-damage.txt", "keep"));
  size_t damageAt = info.size() - (8 + dir.size() + 18);
  Removal r;
  Start(&r, WriteInfo(dir, info));
  HWND box = WaitForMessageBox(r.program.pid());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(OwnerOf(box), r.dialog);
  EXPECT_FALSE(OkEnabled(r));  // OK comes after the box
  EXPECT_EQ(MessageBoxText(box),
            "Some items could not be removed. You can remove them manually:\r\n\r\n"
            "Uninstall information is damaged at byte " +
                std::to_string(damageAt) +
                "; the items listed after it were not removed.\r\n"
                "Error deleting file: " +
                std::string(300, 'f') +
                "\r\n"
                "Directory " +
                dir +
                "\\outer is not empty, so uninstall did not delete it.\r\n"
                "Error removing directory: " +
                dir +
                "\\wi*\r\n"
                "Error removing directory: " +
                dir +
                "\\wild?\r\n"
                "Directory " +
                dir +
                "\\full is not empty, so uninstall did not delete it.\r\n"
                "Error removing directory: " +
                dir +
                "\\afile.txt\r\n"
                "Error deleting registry key: Software\\RzFail\\Parent\r\n"
                "Error deleting registry key: Software\\RzFail\\Odd\r\n"
                "Error deleting registry key: \r\n");
  EXPECT_EQ(ControlText(r.dialog, IDC_DONE_TEXT),
            "My app was removed from your computer, but some items could not be removed.");
  PressButton(box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return OkEnabled(r); }));
  Finish(&r, 1);

  EXPECT_TRUE(DirectoryExists(dir + "\\outer"));
  EXPECT_FALSE(DirectoryExists(dir + "\\outer\\inner"));  // deleted later in the same pass
  EXPECT_TRUE(DirectoryExists(dir + "\\wild"));
  EXPECT_TRUE(FileExists(dir + "\\full\\unlisted.txt"));
  EXPECT_TRUE(FileExists(dir + "\\after-damage.txt"));
  EXPECT_TRUE(FileExists(dir + "\\afile.txt"));  // a directory record never deletes a file
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\RzFail\\Parent"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\RzFail\\Parent\\Child"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\RzFail\\Odd"));
}

TEST(Removal, LoadingFailuresShowTheirMessageOverTheDialogAndEndIt) {
  std::string dir = FreshDirectory("load");
  HANDLE locked = CreateFileA((dir + "\\locked.dat").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteText(dir + "\\quoted.dat", ""));
  const std::string paths[] = {"", dir + "\\missing.dat", "\"" + dir + "\\quoted.dat\"",
                               dir + "\\locked.dat", dir};
  for (const std::string& path : paths) {
    Removal r;
    Start(&r, path);
    HWND box = WaitForMessageBox(r.program.pid());
    ASSERT_NE(box, nullptr) << path;
    EXPECT_EQ(MessageBoxText(box), msg::kOpenFailed) << path;
    EXPECT_EQ(OwnerOf(box), r.dialog) << path;
    EXPECT_FALSE(IsControlVisible(r.dialog, IDC_DONE_TEXT));
    EXPECT_FALSE(OkEnabled(r));
    PressButton(box, IDOK);
    EXPECT_TRUE(WaitForWindowGone(r.dialog)) << path;
    EXPECT_EQ(r.program.Wait(), 1603u) << path;
  }
  CloseHandle(locked);
}

TEST(Removal, EmptyFileShowsTheGenericTextsAndAllCheckMarks) {
  std::string dir = FreshDirectory("empty");
  Removal r;
  Start(&r, WriteInfo(dir, {}));
  ASSERT_TRUE(WaitUntil([&] { return OkEnabled(r); }));
  EXPECT_EQ(ControlText(r.dialog, IDC_HEADLINE),
            "Uninstall is now removing the following application components from your computer:");
  EXPECT_EQ(ControlText(r.dialog, IDC_DONE_TEXT),
            "The application has been successfully removed from your computer.");
  for (int marker : kPassMarkers) {
    EXPECT_TRUE(WaitForMarker(r.dialog, marker, true)) << marker;
    EXPECT_FALSE(ControlShowsMarker(r.dialog, marker, false)) << marker;
  }
  Finish(&r);
}

TEST(Removal, RecordsOfOtherTypesAreActedOnByNoPass) {
  std::string dir = FreshDirectory("types");
  std::string listed = dir + "\\listed.txt", other = dir + "\\other.txt";
  ASSERT_TRUE(WriteText(listed, "x"));
  ASSERT_TRUE(WriteText(other, "keep"));
  Bytes info =
      Cat({Record(REC_FILE, Z(listed)), Record(0, Z(other)), Record(8, Z(other)),
           Record(REC_APP_NAME, Z(other)), Record(0x83, Z(other)), Record(0xFF, Z(other))});
  Removal r;
  Start(&r, WriteInfo(dir, info));
  ASSERT_TRUE(WaitUntil([&] { return OkEnabled(r); }));
  // A name record that is not first leaves the generic texts.
  EXPECT_EQ(ControlText(r.dialog, IDC_HEADLINE),
            "Uninstall is now removing the following application components from your computer:");
  Finish(&r);
  EXPECT_FALSE(FileExists(listed));
  EXPECT_TRUE(FileExists(other));
}

// OK pressed the moment its style shows enabled, while the worker may still be sending
// WM_ENABLE: the dialog's wait for the worker must answer that message. The moment is
// narrow, so the run is repeated; on a loaded machine a plain wait hung about one in ten.
TEST(Removal, OkPressedTheMomentItIsEnabledEndsTheRun) {
  std::string path = WriteInfo(FreshDirectory("race"), Cat({Name("Race")}));
  for (int i = 0; i < 20; ++i) {
    Removal r;
    Start(&r, path);
    HWND ok = GetDlgItem(r.dialog, IDOK);
    while (IsWindow(ok) && !IsWindowEnabled(ok)) {
    }
    PressButton(r.dialog, IDOK);
    DWORD code = r.program.Wait(10000);
    ASSERT_EQ(code, 0u) << "run " << i;
  }
}

TEST(Removal, WaitsForAParentThatStaysAlive) {
  std::string dir = FreshDirectory("parent");
  std::string path = WriteInfo(dir, Cat({Name("Late")}));
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "RzParentHold");
  Child program;
  ASSERT_TRUE(program.StartOrphan(ProgramPath() + " /T " + path, "RzParentHold"));
  EXPECT_EQ(WaitForWindow("Remove Application", "#32770", program.pid(), 1500), nullptr);
  EXPECT_TRUE(program.Running());
  SetEvent(go);
  HWND dialog = WaitForWindow("Remove Application", "#32770", program.pid());
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }));
  PressButton(dialog, IDOK);
  EXPECT_EQ(program.Wait(), 0u);
  CloseHandle(go);
}

TEST(Removal, OkAndEscapeWaitUntilTheRunHasFinished) {
  std::string dir = FreshDirectory("long");
  std::vector<Bytes> records;
  for (int i = 0; i < 4000; ++i) {
    std::string f = dir + "\\f" + std::to_string(i) + ".txt";
    ASSERT_TRUE(WriteText(f, ""));
    records.push_back(File(f));
  }
  Bytes info;
  for (const Bytes& b : records) info.insert(info.end(), b.begin(), b.end());
  Removal r;
  Start(&r, WriteInfo(dir, info));
  // Early in the run: OK disabled, completion text hidden; Escape, a close request and
  // a stray OK leave the dialog in place.
  EXPECT_FALSE(OkEnabled(r));
  EXPECT_FALSE(IsControlVisible(r.dialog, IDC_DONE_TEXT));
  PostMessageA(r.dialog, WM_COMMAND, IDCANCEL, 0);
  PostMessageA(r.dialog, WM_CLOSE, 0, 0);
  PostMessageA(r.dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return OkEnabled(r); }, 60000));
  EXPECT_TRUE(IsWindow(r.dialog));
  EXPECT_FALSE(FileExists(dir + "\\f3999.txt"));
  // Once the run is done, Escape ends the dialog.
  PostMessageA(r.dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(WaitForWindowGone(r.dialog));
  EXPECT_EQ(r.program.Wait(), 0u);
}

// An application whose information file sits in its own directory and lists itself
// first, as installers write it; files, a directory, a key.
struct ListedApp {
  std::string app, info;
  Bytes bytes;
  std::vector<std::string> files;
};

ListedApp LayOutApp(const std::string& name, int files) {
  ListedApp a;
  a.app = FreshDirectory(name + "\\App");
  a.info = a.app + "\\uninst.dat";
  EXPECT_TRUE(MakeDirectories(a.app + "\\lib"));
  EXPECT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\Rz" + name + "\\App"));
  std::vector<Bytes> records = {Name(name), File(a.info)};
  for (int i = 0; i < files; ++i) {
    std::string f = a.app + "\\lib\\f" + std::to_string(i) + ".txt";
    EXPECT_TRUE(WriteText(f, ""));
    a.files.push_back(f);
    records.push_back(File(f));
  }
  records.push_back(Dir(a.app + "\\lib"));
  records.push_back(Dir(a.app));
  records.push_back(Key(kHKCU, "Software\\Rz" + name + "\\App"));
  records.push_back(Key(kHKCU, "Software\\Rz" + name));
  for (const Bytes& b : records) a.bytes.insert(a.bytes.end(), b.begin(), b.end());
  EXPECT_TRUE(WriteBytes(a.info, a.bytes));
  return a;
}

void ExpectAppGone(const ListedApp& a, const std::string& name) {
  EXPECT_FALSE(DirectoryExists(a.app));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Rz" + name));
}

// Items removed by hand beforehand are already gone: not failures, no box.
TEST(Removal, ItemsAlreadyGoneCountAsRemoved) {
  ListedApp a = LayOutApp("Gone", 6);
  for (int i = 0; i < 6; i += 2) ASSERT_TRUE(DeleteFileA(a.files[i].c_str()));
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\RzGone\\App"), ERROR_SUCCESS);
  Removal r;
  Start(&r, a.info);
  ExpectCleanFinish(&r, "Gone has been successfully removed from your computer.");
  ExpectAppGone(a, "Gone");
}

// The copy ended in the middle of its files pass (a power cut, a time limit): the
// information file is still there, so running the uninstaller again finishes the job.
TEST(Removal, AnInterruptedRunIsFinishedByRunningItAgain) {
  ListedApp a = LayOutApp("Again", 3000);
  Removal first;
  Start(&first, a.info);
  ASSERT_TRUE(WaitUntil([&] { return !FileExists(a.files[100]); }, 60000));
  ASSERT_FALSE(IsControlVisible(first.dialog, IDC_MARK_DIRS)) << "still in the files pass";
  EXPECT_TRUE(ControlShowsMarker(first.dialog, IDC_MARK_FILES, false)) << "the arrow meanwhile";
  first.program.Kill();
  ASSERT_TRUE(FileExists(a.info));
  ASSERT_TRUE(FileExists(a.files.back()));

  Removal second;
  Start(&second, a.info);
  ExpectCleanFinish(&second, "Again has been successfully removed from your computer.");
  ExpectAppGone(a, "Again");
}

// A listed read-only file is removed; an unlisted one beside it keeps its attribute.
TEST(Removal, ReadOnlyFilesAreRemoved) {
  std::string dir = FreshDirectory("readonly");
  std::string listed = dir + "\\listed.txt", other = dir + "\\other.txt";
  ASSERT_TRUE(WriteText(listed, "x"));
  ASSERT_TRUE(WriteText(other, "x"));
  ASSERT_TRUE(SetFileAttributesA(listed.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesA(other.c_str(), FILE_ATTRIBUTE_READONLY));
  Removal r;
  Start(&r, WriteInfo(FreshDirectory("readonly-info"), Cat({Name("ro"), File(listed)})));
  ExpectCleanFinish(&r, "Ro has been successfully removed from your computer.");
  EXPECT_FALSE(FileExists(listed));
  EXPECT_TRUE(GetFileAttributesA(other.c_str()) & FILE_ATTRIBUTE_READONLY);
}

// A file held open without delete sharing cannot be moved out of the way, and the system
// would delete it by name at the next restart: that is done only where no account but
// the administrators' and the system's can change the folders on its path. Wine shows
// every folder as owned by the user who runs the test (it stores no access lists), the
// case of a folder the user owns: the file stays, reported as not removed, and its
// directory with it; nothing goes at the restart. (A file in use that can be moved goes
// at the restart: CopyRestart in the launcher's tests.)
TEST(Removal, FilesInUseInAFolderItsUserMayChangeStayAndAreReported) {
  std::string dir = FreshDirectory("inuse\\App");
  std::string held = dir + "\\held.dll", free = dir + "\\free.txt";
  ASSERT_TRUE(WriteText(held, "x"));
  ASSERT_TRUE(WriteText(free, "x"));
  HANDLE open = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  Removal r;
  Start(&r, WriteInfo(FreshDirectory("inuse\\info"),
                      Cat({Name("busy"), File(held), File(free), Dir(dir)})));
  HWND box = WaitForMessageBox(r.program.pid());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box),
            "Some items could not be removed. You can remove them manually:\r\n\r\n"
            "Error deleting file: " +
                held +
                "\r\n"
                "Directory " +
                dir + " is not empty, so uninstall did not delete it.\r\n");
  EXPECT_EQ(ControlText(r.dialog, IDC_DONE_TEXT),
            "Busy was removed from your computer, but some items could not be removed.");
  PressButton(box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return OkEnabled(r); }));
  Finish(&r, 1);
  EXPECT_FALSE(FileExists(free));
  EXPECT_TRUE(FileExists(held));
  CloseHandle(open);
  for (const std::string& p : PendingDeletions()) EXPECT_EQ(p.find(dir), std::string::npos) << p;

  Child restart;
  ASSERT_TRUE(restart.Start("", "wineboot.exe -r"));
  EXPECT_EQ(restart.Wait(60000), 0u);
  EXPECT_TRUE(FileExists(held));
}

bool KeyInView(const std::string& subkey, REGSAM view) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool CreateKeyInView(const std::string& subkey, REGSAM view) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// A type-7 record removes its key from the 64-bit view and leaves the 32-bit view's
// namesake; it keeps type 1's rules: a key before its subkey, a refused root.
TEST(Removal, KeysOfThe64BitViewGoAndTheir32BitNamesakesStay) {
  const std::string key = "Software\\RzView\\App";
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    ASSERT_TRUE(CreateKeyInView(key + "\\Deep", view));
  }
  ASSERT_TRUE(CreateKeyInView("Software\\RzView\\Parent\\Child", KEY_WOW64_64KEY));
  const int k64 = REC_REGISTRY_KEY_64;
  Bytes info =
      Cat({Name("views"), Key(kHKLM, key + "\\Deep", k64), Key(kHKLM, key, k64),
           Key(kHKLM, "Software\\RzView\\Parent", k64), Key(0x12345678u, "Software\\RzView", k64)});
  Removal r;
  Start(&r, WriteInfo(FreshDirectory("views"), info));
  HWND box = WaitForMessageBox(r.program.pid());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box),
            "Some items could not be removed. You can remove them manually:\r\n\r\n"
            "Error deleting registry key: Software\\RzView\\Parent\r\n"
            "Error deleting registry key: Software\\RzView\r\n");
  PressButton(box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return OkEnabled(r); }));
  Finish(&r, 1);
  EXPECT_FALSE(KeyInView(key, KEY_WOW64_64KEY));
  EXPECT_TRUE(KeyInView(key + "\\Deep", KEY_WOW64_32KEY));
  EXPECT_TRUE(KeyInView("Software\\RzView\\Parent\\Child", KEY_WOW64_64KEY));
}

// A WM_QUIT posted to the dialog's thread ends its modal loop while the worker still
// runs: the run completes all the same, and the process ends only after it.
TEST(Removal, AQuitMessageDuringTheRunDoesNotCutItShort) {
  std::string dir = FreshDirectory("quit");
  Bytes info;
  std::vector<std::string> files;
  for (int i = 0; i < 3000; ++i) {
    files.push_back(dir + "\\f" + std::to_string(i) + ".txt");
    ASSERT_TRUE(WriteText(files.back(), ""));
    Bytes b = File(files.back());
    info.insert(info.end(), b.begin(), b.end());
  }
  Removal r;
  Start(&r, WriteInfo(FreshDirectory("quit-info"), info));
  ASSERT_TRUE(WaitUntil([&] { return !FileExists(files[50]); }));
  DWORD thread = GetWindowThreadProcessId(r.dialog, nullptr);
  ASSERT_TRUE(PostThreadMessageA(thread, WM_QUIT, 0, 0));
  EXPECT_EQ(r.program.Wait(60000), 0u);
  EXPECT_FALSE(FileExists(files.back()));
}

// The completion text and the exit code come from one rule. A kept directory that still
// holds what nobody listed is kept on purpose: the run ends as a success, exit code 0 and
// no box. A refused Start-menu entry adds no line of its own, but it is left: the text
// says some items stayed, the box shows its heading, and the exit code is 1.
TEST(Removal, TheCompletionTextAndTheExitCodeTellTheSameOutcome) {
  std::string dir = FreshDirectory("agree\\App");
  ASSERT_TRUE(WriteText(dir + "\\listed.txt", "x"));
  ASSERT_TRUE(WriteText(dir + "\\unlisted.txt", "keep"));
  Removal kept;
  Start(&kept, WriteInfo(FreshDirectory("agree\\kept"),
                         Cat({Name("kept"), File(dir + "\\listed.txt"), Dir(dir)})));
  ExpectCleanFinish(&kept, "Kept has been successfully removed from your computer.");
  EXPECT_TRUE(FileExists(dir + "\\unlisted.txt"));
  EXPECT_FALSE(FileExists(dir + "\\listed.txt"));

  std::string programs = ProgramsFolder();
  ASSERT_TRUE(MakeDirectories(programs + "\\RzAgree"));
  Removal refused;
  Start(&refused,
        WriteInfo(FreshDirectory("agree\\refused"), Cat({Name("refused"), Folder("RzAgree.")})));
  ASSERT_TRUE(WaitUntil([&] {
    return OkEnabled(refused) || FindTopWindow("Uninstall", "#32770", refused.program.pid());
  }));
  EXPECT_EQ(ControlText(refused.dialog, IDC_DONE_TEXT),
            "Refused was removed from your computer, but some items could not be removed.");
  HWND box = WaitForMessageBox(refused.program.pid(), "Uninstall", 2000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box),
            "Some items could not be removed. You can remove them manually:\r\n\r\n");
  PressButton(box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return OkEnabled(refused); }));
  Finish(&refused, 1);
  EXPECT_TRUE(DirectoryExists(programs + "\\RzAgree"));
}

// Directory records whose last part the system would trim, and Start-menu names that
// lead back to the Programs folder, are left; so is everything they might have named.
TEST(Removal, NamesTheSystemTrimsAndNamesOfTheProgramsFolderAreLeft) {
  std::string dir = FreshDirectory("trim");
  ASSERT_TRUE(MakeDirectories(dir + "\\App"));
  ASSERT_TRUE(MakeDirectories(dir + "\\Data"));
  std::string programs = ProgramsFolder();
  ASSERT_TRUE(MakeDirectories(programs + "\\RzTrimEmpty"));
  // Unlisted entries that names with a trimmed part would reach.
  ASSERT_TRUE(MakeDirectories(programs + "\\RzTrimKeep"));
  ASSERT_TRUE(MakeDirectories(programs + "\\RzTrimKeep2"));
  ASSERT_TRUE(WriteText(programs + "\\RzTrimKeep2\\Other.lnk", "lnk"));
  Bytes info = Cat({Name("trim"), Dir(dir + "\\App."), Dir(dir + "\\Data "), Folder("."),
                    Folder("RzTrimEmpty\\.."), Icon("RzTrimEmpty", ".."), Folder("RzTrimEmpty"),
                    Folder("RzTrimKeep."), Folder("RzTrimKeep "), Icon("RzTrimKeep2", "Other.lnk "),
                    Icon("RzTrimKeep2.", "Other.lnk"), Folder("..."), Folder(" "), Folder(". ")});
  Removal r;
  Start(&r, WriteInfo(dir, info));
  HWND box = WaitForMessageBox(r.program.pid());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box),
            "Some items could not be removed. You can remove them manually:\r\n\r\n"
            "Error removing directory: " +
                dir +
                "\\App.\r\n"
                "Error removing directory: " +
                dir + "\\Data \r\n");
  PressButton(box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return OkEnabled(r); }));
  Finish(&r, 1);
  EXPECT_TRUE(DirectoryExists(dir + "\\App"));
  EXPECT_TRUE(DirectoryExists(dir + "\\Data"));
  EXPECT_TRUE(DirectoryExists(programs));
  EXPECT_FALSE(DirectoryExists(programs + "\\RzTrimEmpty"));  // the one real folder record
  EXPECT_TRUE(DirectoryExists(programs + "\\RzTrimKeep"));
  EXPECT_TRUE(FileExists(programs + "\\RzTrimKeep2\\Other.lnk"));
}

// Links made before the run (see LINKS in win_tests.cmake): C:\rzlink\app\data leads to
// C:\rzlink\victim, which nobody listed, and C:\rzlink\app\linked.txt to a file in it.
// Wine follows them as Windows follows a junction or a link, and opens a link itself never,
// so under Wine the listed link is reported too; Windows removes it, as the link alone.
// Nothing behind a link is touched, and the box says what was left and why.
TEST(Removal, NothingReachedThroughALinkIsTouched) {
  const std::string app = "C:\\rzlink\\app", victim = "C:\\rzlink\\victim";
  ASSERT_TRUE(MakeDirectories(victim + "\\sub"));
  ASSERT_TRUE(WriteText(victim + "\\secret.txt", "keep"));
  ASSERT_TRUE(WriteText(victim + "\\target.txt", "keep"));
  ASSERT_TRUE(WriteText(app + "\\own.txt", "x"));
  ASSERT_TRUE(FileExists(app + "\\data\\secret.txt")) << "the link is in place";
  // A hard link is one file with two names: its read-only attribute belongs to both.
  ASSERT_TRUE(WriteText(victim + "\\readonly.txt", "keep"));
  ASSERT_TRUE(SetFileAttributesA((victim + "\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(
      CreateHardLinkA((app + "\\hard.txt").c_str(), (victim + "\\readonly.txt").c_str(), nullptr));

  // Held open without delete sharing, as a file in use: not scheduled for the restart
  // either, whose delete by name would go through the link again.
  ASSERT_TRUE(WriteText(victim + "\\held.txt", "keep"));
  HANDLE held = CreateFileA((victim + "\\held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  Bytes info =
      Cat({Name("linked"), File(app + "\\data\\held.txt"), File(app + "\\data\\secret.txt"),
           File(app + "\\own.txt"), File(app + "\\linked.txt"), File(app + "\\hard.txt"),
           Dir(app + "\\data\\sub"), Dir(app + "\\data"), Dir(app)});
  Removal r;
  Start(&r, WriteInfo(FreshDirectory("link-info"), info));
  HWND box = WaitForMessageBox(r.program.pid());
  ASSERT_NE(box, nullptr);
  std::string text = MessageBoxText(box);
  for (const std::string& left :
       {app + "\\data\\held.txt", app + "\\data\\secret.txt", app + "\\data\\sub"})
    EXPECT_NE(text.find("\r\n" + left +
                        " is reached through a link, so uninstall did not delete it.\r\n"),
              std::string::npos)
        << text;
  EXPECT_EQ(text.find("own.txt"), std::string::npos) << text;
  EXPECT_EQ(text.find("restart"), std::string::npos) << text;
  PressButton(box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return OkEnabled(r); }));
  Finish(&r, 1);

  EXPECT_FALSE(FileExists(app + "\\own.txt"));
  EXPECT_FALSE(FileExists(app + "\\hard.txt"));
  EXPECT_EQ(ReadText(victim + "\\secret.txt"), "keep");
  EXPECT_EQ(ReadText(victim + "\\target.txt"), "keep");
  EXPECT_TRUE(DirectoryExists(victim + "\\sub"));
  DWORD attributes = GetFileAttributesA((victim + "\\readonly.txt").c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY) << "the other name keeps its attribute";
  CloseHandle(held);
  EXPECT_EQ(ReadText(victim + "\\held.txt"), "keep");
  for (const std::string& pending : PendingDeletions())
    EXPECT_EQ(pending.find("held.txt"), std::string::npos) << pending;
}

// A file of 4 GiB or more is refused as too large before anything is read.
TEST(Removal, AFileOfFourGibibytesIsRefused) {
  std::string path = FreshDirectory("huge") + "\\huge.dat";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD ignored = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER size;
  size.QuadPart = 0x100000000LL + 16;  // the low 32 bits alone would say 16 bytes
  ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file));
  CloseHandle(file);
  Removal r;
  Start(&r, path);
  HWND box = WaitForMessageBox(r.program.pid());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), msg::kNoMemory);
  PressButton(box, IDOK);
  EXPECT_EQ(r.program.Wait(), 1603u);
  DeleteFileA(path.c_str());
}

}  // namespace
