// demo_driver: the Windows half of ./demo.sh. It lays out the sample application, starts
// its registered UninstallString as Add/Remove Programs does, follows the launcher and
// the copy through each stage (pressing Yes and OK unless a person does), and counts
// what was removed and what is left.
//
//   demo_driver layout [--per-user]   lay out the sample (for the machine, or for the
//                                      user alone), write sample.manifest
//   demo_driver run [--interactive]   the uninstall, stage by stage, with whether the
//                                      launcher and the copy run elevated
//   demo_driver report                what was removed and what is left
//   demo_driver quiet                 the quiet uninstall, its exit code and its log
// The verbs after layout act on the sample it laid out.
//
// Files of the hand-over with demo.sh live beside this executable (C:\demo\).

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "res/resource.h"
#include "testkit.h"
#include "tools/demo/sample_app.h"
#include "tools/demo/wide_calls.h"

using namespace testkit;

namespace {

constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kDialogCaption[] = "Remove Application";
constexpr char kBoxCaption[] = "Uninstall";
// Bounds for a machine slowed by other work: each stage headless, a picture, the removal.
constexpr DWORD kStageWait = 120000;
constexpr DWORD kShotWait = 60000;
constexpr DWORD kRunWait = 10 * 60 * 1000;
// How long a person may take over each stage in interactive mode.
constexpr DWORD kPersonWait = 15 * 60 * 1000;

// A line of UTF-8 text on standard output: the sample's names go beyond any code page.
void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) vsnprintf(&line[0], line.size() + 1, format, again);
  va_end(again);
  demo::WriteOut(line + "\n");
}

int Fail(const std::string& why) {
  Say("demo: FAILED: %s", why.c_str());
  return 1;
}

// The values under RunOnce, as name and data.
std::vector<std::pair<std::string, std::string>> RunOnceValues() {
  std::vector<std::pair<std::string, std::string>> values;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunOnce, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    char name[512];
    BYTE data[2048];
    DWORD nameSize = sizeof name, dataSize = sizeof data - 1, type = 0;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
      break;
    data[dataSize] = 0;
    values.emplace_back(name, reinterpret_cast<const char*>(data));
  }
  RegCloseKey(key);
  return values;
}

bool WriteFileText(const std::string& path, const std::string& text) {
  // Written under another name and renamed, so demo.sh never reads half of it.
  std::string partial = path + ".part";
  return WriteText(partial, text) &&
         MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

/* How the screenshots are taken: Windows programs cannot see the X display, so the
   driver asks demo.sh. For stage NAME it writes shots\NAME.req holding the window's
   screen rectangle ("left top right bottom") and waits; demo.sh takes the picture of
   that part of the screen, saves NAME.png and answers with shots\NAME.ack. The window
   stays as it is meanwhile: the driver presses nothing until the answer has come. */
bool Screenshot(const char* stage, HWND window, HWND beside = nullptr) {
  // Wine's virtual desktop, with no window manager, leaves the caption of the foreground
  // window drawn as inactive; WM_NCACTIVATE has it drawn as the active one it is.
  SetForegroundWindow(window);
  DWORD_PTR ignored;
  if (GetForegroundWindow() == window)
    SendMessageTimeoutA(window, WM_NCACTIVATE, TRUE, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
  // Let the window's thread handle what is queued (painting included) first.
  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
  Sleep(200);
  RECT r, other;
  GetWindowRect(window, &r);
  if (beside && GetWindowRect(beside, &other)) UnionRect(&r, &r, &other);
  std::string shots = StageDir() + "shots\\";
  std::string ack = shots + stage + ".ack";
  DeleteFileA(ack.c_str());
  char rect[64];
  snprintf(rect, sizeof rect, "%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
  if (!WriteFileText(shots + stage + ".req", rect)) return false;
  return WaitUntil([&] { return FileExists(ack); }, kShotWait);
}

// A message box of this program's caption shown by the process.
HWND FindBox(DWORD pid) {
  HWND box = FindTopWindow(kBoxCaption, "#32770", pid);
  return box && GetDlgItem(box, kMessageBoxText) ? box : nullptr;
}

// Which sample layout laid out: its file says "per-user" or "per-machine".
std::string ScopePath() { return StageDir() + "sample-scope"; }
std::string FirstLine(const std::string& path) {
  std::string text;
  FILE* f = fopen(path.c_str(), "r");
  if (f) {
    char line[64] = "";
    if (fgets(line, sizeof line, f)) text = std::string(line, strcspn(line, "\r\n"));
    fclose(f);
  }
  return text;
}
SampleApp LaidOutSample() { return DescribeSampleApp(FirstLine(ScopePath()) == "per-user"); }

// Whether a running process is elevated, read from its token through a handle of the
// process: TokenElevation says whether it is, TokenElevationType which of a split
// token's halves it holds.
struct Elevation {
  bool read = false;
  bool elevated = false;
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
};

Elevation ElevationOf(DWORD pid) {
  Elevation result;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return result;
  HANDLE token = nullptr;
  if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    result.read =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
        GetTokenInformation(token, TokenElevationType, &result.type, sizeof result.type, &size);
    result.elevated = elevation.TokenIsElevated != 0;
    CloseHandle(token);
  }
  CloseHandle(process);
  return result;
}

std::string Describe(const Elevation& e) {
  if (!e.read) return "of unknown elevation (its token cannot be read)";
  const char* type = e.type == TokenElevationTypeFull      ? "the full one of a split token"
                     : e.type == TokenElevationTypeLimited ? "the limited one of a split token"
                                                           : "not split";
  return std::string(e.elevated ? "elevated" : "not elevated") + " (its token " + type + ")";
}

// What the run read of each process, for the report: "launcher" or "copy", then 1 when
// its token was read, 1 when elevated, and the elevation type, a line each.
std::string ElevationPath() { return StageDir() + "elevation"; }

// The run's outcome for demo.sh: "yes" (removed), "no" (answered No), "failed" (a
// failure message stopped it) or "stopped" (a stage did not happen).
std::string ResultPath() { return StageDir() + "result"; }
bool WriteResult(const char* result) {
  return WriteFileText(ResultPath(), std::string(result) + "\n");
}

class Run {
 public:
  explicit Run(bool interactive) : interactive_(interactive) {}
  int Go();

 private:
  DWORD Bound() const { return interactive_ ? kPersonWait : kStageWait; }
  bool Shot(const char* stage, HWND window, HWND beside = nullptr);
  bool ShotWithNote(const char* stage, HWND dialog);
  void FailureBox(HWND box, const char* who);
  void ReadElevation(const char* who, DWORD pid);

  bool interactive_;
  std::string elevation_;  // the lines of ElevationPath()
  std::string seen_;       // what ReadElevation said, for the per-user picture's note
  bool perUser_ = false;
};

bool Run::Shot(const char* stage, HWND window, HWND beside) {
  if (interactive_) return true;
  if (!Screenshot(stage, window, beside)) {
    Fail(std::string("no screenshot of the stage \"") + stage + "\" was taken");
    return false;
  }
  return true;
}

// Shows, pictures and (headless) confirms a message box; the caller decides what follows.
void Run::FailureBox(HWND box, const char* who) {
  Say("The %s shows a failure message:\n  \"%s\"", who,
      demo::ControlText(box, kMessageBoxText).c_str());
  Shot("failure", box);
  if (!interactive_) PressButton(box, IDOK);
  WaitForWindowGone(box, Bound());
}

// The per-user sample's picture shows, below the dialog, a note of the driver's own that
// says what was read of each process's elevation: a message box of a thread of its own,
// moved under the dialog, pictured with it and closed.
constexpr char kNoteCaption[] = "Demo: the per-user sample";

DWORD WINAPI ShowNote(void* text) {
  MessageBoxW(nullptr, demo::Wide(*static_cast<std::string*>(text)).c_str(),
              demo::Wide(kNoteCaption).c_str(), MB_OK | MB_ICONINFORMATION);
  return 0;
}

bool Run::ShotWithNote(const char* stage, HWND dialog) {
  if (interactive_ || !perUser_) return Shot(stage, dialog);
  std::string text = "Read from each process's token while it ran:" + seen_;
  HANDLE thread = CreateThread(nullptr, 0, ShowNote, &text, 0, nullptr);
  if (!thread) {
    Fail("cannot show the note below the per-user sample's dialog");
    return false;
  }
  HWND note = WaitForWindow(kNoteCaption, "#32770", GetCurrentProcessId(), kStageWait);
  RECT d;
  bool shown =
      note && GetWindowRect(dialog, &d) &&
      SetWindowPos(note, HWND_TOP, d.left, d.bottom + 8, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  bool taken = Shot(stage, dialog, shown ? note : nullptr);
  if (note) PressButton(note, IDOK);
  WaitForSingleObject(thread, kStageWait);
  CloseHandle(thread);
  if (!shown) Fail("the note below the per-user sample's dialog did not show");
  return taken && shown;
}

void Run::ReadElevation(const char* who, DWORD pid) {
  Elevation e = ElevationOf(pid);
  Say("The %s (process %lu) runs %s.", who, static_cast<unsigned long>(pid), Describe(e).c_str());
  seen_ += std::string("\nthe ") + who + " ran " + Describe(e);
  elevation_ += std::string(who) + " " + (e.read ? "1 " : "0 ") + (e.elevated ? "1 " : "0 ") +
                std::to_string(static_cast<int>(e.type)) + "\n";
}

int Run::Go() {
  SampleApp app = LaidOutSample();
  perUser_ = app.perUser;
  DeleteFileA(ElevationPath().c_str());
  std::string command;
  if (!demo::ReadStringValue(app.arpRoot, app.arpKey, "UninstallString", &command))
    return Fail("the sample's Add/Remove Programs entry has no UninstallString");
  Say("Starting the UninstallString as Add/Remove Programs does:\n  %s", command.c_str());
  Child launcher;
  if (!launcher.Start("", command)) return Fail("the UninstallString does not start");

  // Stage 1: the question. A per-machine list's launcher, not elevated, starts itself again
  // elevated, and that one asks: the question is the first box of either.
  DWORD asker = launcher.pid();
  HWND question = WaitForMessageBox(perUser_ ? launcher.pid() : 0, kBoxCaption, Bound());
  if (!question) return Fail("the launcher asked no question");
  GetWindowThreadProcessId(question, &asker);
  Say("The launcher asks:\n  \"%s\"", demo::ControlText(question, kMessageBoxText).c_str());
  if (asker != launcher.pid())
    Say("The launcher (process %lu) started itself again with administrator rights; that one "
        "asks.",
        static_cast<unsigned long>(launcher.pid()));
  ReadElevation("launcher", asker);
  if (!Shot("question", question)) return 1;
  if (interactive_) {
    Say("Waiting for your answer.");
  } else {
    PressButton(question, IDYES);
    Say("Answered Yes.");
  }
  if (!WaitForWindowGone(question, Bound())) return Fail("the question was not answered");

  // The launcher now starts its copy and waits for it, or shows its one failure message,
  // or (after No) ends at once.
  HWND failure = nullptr;
  HWND dialog = nullptr;
  DWORD copyPid = 0;
  WaitUntil(
      [&] {
        if ((failure = FindBox(asker)) != nullptr) return true;
        dialog = FindTopWindow(kDialogCaption, "#32770", 0);
        if (dialog) GetWindowThreadProcessId(dialog, &copyPid);
        if (dialog && copyPid != launcher.pid() && copyPid != asker) return true;
        dialog = nullptr;
        return !launcher.Running();
      },
      Bound());
  if (failure) {
    FailureBox(failure, "launcher");
    WriteResult("failed");
    return Fail("the launcher could not start the copy");
  }
  if (!dialog && !launcher.Running()) {
    if (TempCopies().empty()) {
      // Yes always leaves a copy (or the failure message): this was No.
      Say("The answer was No: the launcher ended and nothing was changed.");
      return WriteResult("no") ? 0 : Fail("cannot write the result");
    }
    return Fail("the launcher ended before its copy showed a dialog");
  }
  if (!dialog) return Fail("the copy showed no \"Remove Application\" dialog");
  DWORD shownAt = GetTickCount();
  Say("The launcher made its copy in a private directory, scheduled both for deletion at the\n"
      "next restart, started it and waits for it.");

  // Stage 2: the copy's dialog at work, while the launcher waits.
  Child copy;
  if (!copy.Adopt(copyPid)) return Fail("cannot follow the copy's process");
  ReadElevation("copy", copyPid);
  if (!WriteFileText(ElevationPath(), elevation_)) return Fail("cannot write what was read");
  // The headline names the application as its name record spells it, in wide text; the
  // copy's worker sets it once it has read the list, which may be after the dialog shows.
  std::string headline;
  WaitUntil([&] { return !(headline = demo::ControlText(dialog, IDC_HEADLINE)).empty(); }, Bound());
  Say("The copy shows \"%s\":\n  \"%s\"", kDialogCaption, headline.c_str());
  if (headline.find(app.name) == std::string::npos)
    return Fail("the dialog's headline does not name \"" + app.name + "\"");
  if (!interactive_) {
    bool runningBefore = !IsControlEnabled(dialog, IDOK);
    if (!Shot("running", dialog)) return 1;
    // OK is enabled by the run's last step: disabled on both sides of the picture, the
    // picture shows the run under way.
    if (runningBefore && !IsControlEnabled(dialog, IDOK)) {
      Say("Pictured while the removal was running.");
    } else {
      // demo.sh drops the picture: it shows the end, not the run.
      Say("demo: warning: the removal finished before its picture was taken");
      WriteFileText(StageDir() + "shots\\running.late", "late\n");
    }
  }

  // Stage 3: the run finishes (OK enabled), perhaps after a message that lists what it
  // could not remove, or a failure message ends the dialog.
  for (;;) {
    failure = nullptr;
    WaitUntil(
        [&] {
          return IsControlEnabled(dialog, IDOK) || (failure = FindBox(copyPid)) != nullptr ||
                 !IsWindow(dialog);
        },
        interactive_ ? kPersonWait : kRunWait);
    if (!failure) break;
    FailureBox(failure, "copy");
  }
  if (!IsWindow(dialog)) {
    WriteResult("failed");
    return Fail("the copy ended its dialog without removing anything");
  }
  if (!IsControlEnabled(dialog, IDOK)) return Fail("the removal did not finish");
  std::string done = demo::ControlText(dialog, IDC_DONE_TEXT);
  Say("The removal has finished, %.1f s after the dialog appeared:\n  \"%s\"",
      (GetTickCount() - shownAt) / 1000.0, done.c_str());
  if (done.compare(0, app.name.size(), app.name) != 0)
    return Fail("the completion text does not name \"" + app.name + "\"");
  if (!ShotWithNote("finished", dialog)) return 1;
  if (interactive_) {
    Say("Waiting for you to press OK.");
  } else {
    PressButton(dialog, IDOK);
    Say("Pressed OK.");
  }
  if (copy.Wait(Bound()) != 0) return Fail("the copy did not end after OK");
  DWORD launcherCode = launcher.Wait(Bound());
  if (launcherCode == STILL_ACTIVE) return Fail("the launcher did not end after its copy");
  if (launcherCode != 0)
    return Fail("the launcher ended with exit code " + std::to_string(launcherCode));
  Say("The copy has ended, and the launcher after it with exit code 0.");
  return WriteResult("yes") ? 0 : Fail("cannot write the result");
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int Layout(bool perUser) {
  SampleApp app = DescribeSampleApp(perUser);
  // The account this runs as installs the per-user sample, and its scope record says so.
  std::string installUser = perUser ? demo::RunnerSid() : std::string();
  if (perUser && installUser.empty()) return Fail("cannot read the SID of the demo's account");
  std::string error;
  if (!LayOutSampleApp(app, StageDir() + "reruzove.exe", &error)) return Fail(error);
  if (!WriteFileText(ScopePath(), perUser ? "per-user\n" : "per-machine\n") ||
      !WriteFileText(StageDir() + "sample.manifest", SampleManifest(app, installUser)) ||
      !WriteFileText(StageDir() + "info-path", app.infoFile))
    return Fail("cannot write the sample's manifest");

  Say("Installed %s%s:", app.name.c_str(), perUser ? " for this user alone" : "");
  if (perUser)
    Say("  its information file's scope record: per-user, installed by %s (this account)",
        installUser.c_str());
  std::string top = app.appDir + "\\";
  Say("  %s in %s, under %s", Plural(app.files.size(), "file", "files").c_str(),
      Plural(app.directories.size(), "directory", "directories").c_str(), top.c_str());
  const std::string clipart = "clipart\\";
  const std::string deep = app.deepTree.substr(top.size()) + "\\";
  for (const std::string& file : app.files) {
    std::string name = file.substr(top.size());
    if (name.compare(0, clipart.size(), clipart) != 0 && name.compare(0, deep.size(), deep) != 0)
      Say("    %s", name.c_str());
  }
  Say("    %s (%s in %s)", clipart.c_str(), Plural(app.clipArtFiles, "file", "files").c_str(),
      Plural(app.clipArtFolders, "folder", "folders").c_str());
  ItemLists tree = InDeepTree(app, ListedItems(app));
  Say("    %s (%s in %s); the deepest path, %zu characters long:", deep.c_str(),
      Plural(tree.files.size(), "file", "files").c_str(),
      Plural(tree.directories.size(), "folder", "folders").c_str(),
      demo::Utf16Length(app.deepestFile));
  Say("      %s", app.deepestFile.c_str());
  Say("  Start-menu icons, under %s:", demo::ProgramsFolder().c_str());
  for (const StartMenuIcon& icon : app.icons)
    Say("    %s\\%s", icon.folder.c_str(), icon.file.c_str());
  Say("  Start-menu folders, inner first:");
  for (const std::string& folder : app.startMenuFolders) Say("    %s", folder.c_str());
  Say("  Registry keys, deepest first as the information file lists them:");
  for (const RegistryKey& key : app.keys) Say("    %s", KeyName(key).c_str());
  std::string command;
  demo::ReadStringValue(app.arpRoot, app.arpKey, "UninstallString", &command);
  std::string shown;
  demo::ReadStringValue(app.arpRoot, app.arpKey, "DisplayName", &shown);
  Say("  Add/Remove Programs entry %s:", KeyName({app.arpRoot, app.arpKey}).c_str());
  Say("    DisplayName     %s", shown.c_str());
  Say("    UninstallString %s", command.c_str());
  std::string quiet;
  demo::ReadStringValue(app.arpRoot, app.arpKey, "QuietUninstallString", &quiet);
  Say("    QuietUninstallString %s", quiet.c_str());
  Say("    DisplayIcon, NoModify, NoRepair, EstimatedSize");
  return 0;
}

void SayCount(const char* what, size_t total, size_t left) {
  Say("  %-20s %5zu of %zu", what, total - left, total);
}

// The first few of what is still there; a long list would bury the rest.
void SayEach(const std::vector<std::string>& items) {
  constexpr size_t kShown = 5;
  for (size_t i = 0; i < items.size() && i < kShown; ++i)
    Say("    still there: %s", items[i].c_str());
  if (items.size() > kShown) Say("    and %zu more", items.size() - kShown);
}

// What of each kind was removed, with the first few of what is left; then how many of the
// items named beyond the ANSI code page went (the first of each kind shown, as it is
// spelled), and what of the deep tree.
void SayRemoved(const SampleApp& app, const ItemLists& left) {
  ItemLists listed = ListedItems(app);
  Say("Removed:");
  SayCount("files", listed.files.size(), left.files.size());
  SayEach(left.files);
  SayCount("directories", listed.directories.size(), left.directories.size());
  SayEach(left.directories);
  SayCount("Start-menu icons", listed.icons.size(), left.icons.size());
  SayEach(left.icons);
  SayCount("Start-menu folders", listed.startMenuFolders.size(), left.startMenuFolders.size());
  SayEach(left.startMenuFolders);
  SayCount("registry keys", listed.keys.size(), left.keys.size());
  SayEach(left.keys);

  ItemLists beyond = BeyondAnsi(listed), beyondLeft = BeyondAnsi(left);
  Say("  of them, named beyond the ANSI code page (%u):", GetACP());
  SayCount("  all kinds", beyond.Count(), beyondLeft.Count());
  const std::pair<const char*, const std::vector<std::string>*> kinds[] = {
      {"a file", &beyond.files},  {"a directory", &beyond.directories},
      {"an icon", &beyond.icons}, {"a folder", &beyond.startMenuFolders},
      {"a key", &beyond.keys},
  };
  std::vector<std::string> leftAll = beyondLeft.files;
  for (const auto* v :
       {&beyondLeft.directories, &beyondLeft.icons, &beyondLeft.startMenuFolders, &beyondLeft.keys})
    leftAll.insert(leftAll.end(), v->begin(), v->end());
  for (const auto& kind : kinds) {
    if (kind.second->empty()) continue;
    const std::string& item = kind.second->front();
    bool there = std::find(leftAll.begin(), leftAll.end(), item) != leftAll.end();
    Say("    %-12s %s: %s", kind.first, there ? "still there" : "gone", item.c_str());
  }

  ItemLists tree = InDeepTree(app, listed), treeLeft = InDeepTree(app, left);
  Say("  the deep tree %s, its deepest path %zu characters long:", app.deepTree.c_str(),
      demo::Utf16Length(app.deepestFile));
  SayCount("  files", tree.files.size(), treeLeft.files.size());
  SayCount("  directories", tree.directories.size(), treeLeft.directories.size());
  Say("    its deepest file %s, its top folder %s",
      demo::FileThere(app.deepestFile) ? "still there" : "gone",
      demo::DirectoryThere(app.deepTree) ? "still there" : "gone");
  Say("  %s: %s", app.appDir.c_str(),
      demo::DirectoryThere(app.appDir) ? "still there" : "gone, with the installed uninstaller");
}

// Whether the launcher and the copy ran elevated, as the run read them. The per-user
// sample is removed without elevation: either one elevated, or unread, fails it.
bool ReportElevation(const SampleApp& app) {
  Say("Elevation, read from each process's token while it ran:");
  bool unelevated = true;
  int seen = 0;
  FILE* f = fopen(ElevationPath().c_str(), "r");
  char who[16];
  int read = 0, elevated = 0, type = 0;
  while (f && fscanf(f, "%15s %d %d %d", who, &read, &elevated, &type) == 4) {
    Elevation e;
    e.read = read != 0;
    e.elevated = elevated != 0;
    e.type = static_cast<TOKEN_ELEVATION_TYPE>(type);
    Say("  the %s ran %s", who, Describe(e).c_str());
    unelevated = unelevated && e.read && !e.elevated;
    ++seen;
  }
  if (f) fclose(f);
  if (seen != 2) {
    Fail("the run did not read the launcher's and the copy's elevation");
    return false;
  }
  if (!app.perUser) return true;
  if (!unelevated) {
    Fail("the per-user sample was not removed without elevation");
    return false;
  }
  Say("The per-user sample went without elevation: neither process was elevated.");
  return true;
}

// After Yes: everything listed is gone, and the copy and its clean-up value are left.
// After No: everything is still there, and there is neither. After a run that failed
// or stopped: what there is, without a verdict.
int Report() {
  SampleApp app = LaidOutSample();
  std::string result = FirstLine(ResultPath());
  ItemLists left = FindRemains(app);
  std::vector<std::string> copies = TempCopies();
  auto values = RunOnceValues();
  size_t total = ListedItems(app).Count();

  if (left.Count() == total) {
    Say("Nothing was removed: all %zu listed items are still there.", total);
  } else {
    SayRemoved(app, left);
  }

  Say("Left in the system's temporary directory:");
  for (const std::string& name : copies)
    Say("  the temporary copy %s%s, which %s", CopyTempDir().c_str(), name.c_str(),
        app.perUser ? "the user's RunOnce value removes with its directory at the next logon"
                    : "the system deletes with its directory at the next restart");
  if (copies.empty()) Say("  no temporary copy");

  if (result == "no") {
    if (left.Count() != total || !copies.empty()) return Fail("answering No changed something");
    return 0;
  }
  // The run has already been stopped by a failure; this only shows where.
  if (result == "failed" || result == "stopped") return 0;
  if (left.Count() != 0)
    return Fail(Plural(left.Count(), "listed item is", "listed items are") + " still there");
  if (copies.size() != 1)
    return Fail("expected one temporary copy, found " + std::to_string(copies.size()));
  // An elevated launcher schedules its copy's deletion for the restart; one that runs with
  // the user's rights (a per-user install) cannot, and leaves one RunOnce value instead,
  // which removes the copy's directory at the user's next logon.
  if (!app.perUser && !values.empty()) return Fail("the launcher wrote a RunOnce value");
  if (app.perUser) {
    if (values.size() != 1 ||
        values[0].second.find(copies[0].substr(0, copies[0].find('\\'))) == std::string::npos)
      return Fail("the per-user launcher did not leave one RunOnce value that removes its copy");
    Say("The user's RunOnce value %s removes the copy's directory at the next logon:\n  %s",
        values[0].first.c_str(), values[0].second.c_str());
  }
  return ReportElevation(app) ? 0 : 1;
}

// The name of the newest default log in the system's temporary directory, or "".
std::string NewestDefaultLog() {
  std::string newest;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((CopyTempDir() + "reruzove-*.log").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return newest;
  do {
    if (found.cFileName > newest) newest = found.cFileName;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return newest;
}

// Starts command (a quoted program path, then its arguments) with "runas" and adopts the
// process into child.
bool StartElevated(const std::string& command, Child* child) {
  size_t end = command.size() > 1 && command[0] == '"' ? command.find('"', 1) : std::string::npos;
  if (end == std::string::npos) return false;
  std::string file = command.substr(1, end - 1);
  std::string parameters = command.substr(end + 1);
  SHELLEXECUTEINFOA execute = {};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  execute.lpVerb = "runas";
  execute.lpFile = file.c_str();
  execute.lpParameters = parameters.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&execute) || !execute.hProcess) return false;
  bool adopted = child->Adopt(GetProcessId(execute.hProcess));
  CloseHandle(execute.hProcess);
  return adopted;
}

// A quiet removal as a deployment tool runs it: the registered QuietUninstallString,
// waited for, its exit code read, then the log it wrote.
int Quiet() {
  SampleApp app = LaidOutSample();
  std::string command;
  if (!demo::ReadStringValue(app.arpRoot, app.arpKey, "QuietUninstallString", &command))
    return Fail("the sample's Add/Remove Programs entry has no QuietUninstallString");
  Say("Starting the QuietUninstallString as a deployment tool does, and waiting for it:\n  %s",
      command.c_str());
  std::string before = NewestDefaultLog();
  Child launcher;
  // A per-machine install is removed elevated, as deployment tools run (as SYSTEM, or an
  // administrator's full token): started with "runas", which Wine grants without a prompt.
  // Not elevated, the program would refuse it with 740 rather than ask.
  if (!app.perUser) {
    Say("(started with administrator rights, as a deployment tool runs)");
    if (!StartElevated(command, &launcher)) return Fail("the QuietUninstallString does not start");
  } else if (!launcher.Start("", command)) {
    return Fail("the QuietUninstallString does not start");
  }
  DWORD started = GetTickCount();
  DWORD code = launcher.Wait(kRunWait);
  if (code == STILL_ACTIVE) return Fail("the quiet removal did not end within ten minutes");
  Say("It ended after %.1f s with exit code %lu%s.", (GetTickCount() - started) / 1000.0,
      static_cast<unsigned long>(code), code == 0 ? " (everything listed was removed)" : "");
  bool gone = WaitUntil([&] { return !demo::DirectoryThere(app.appDir); }, kStageWait);
  Say("The application's folder %s %s.", app.appDir.c_str(),
      gone ? "followed within seconds, once the launcher had ended" : "is still there");
  // /LOG makes a new file in the system's temporary directory, named so the newest sorts last.
  std::string newest = NewestDefaultLog();
  if (newest.empty() || newest == before)
    return Fail("the quiet removal wrote no log in " + CopyTempDir());
  std::string log = CopyTempDir() + newest;
  FILE* f = fopen(log.c_str(), "r");
  if (!f) return Fail("the quiet removal's log " + log + " cannot be read");
  std::vector<std::string> lines;
  char line[4096];
  while (fgets(line, sizeof line, f)) lines.push_back(line);
  fclose(f);
  Say("Its log, %s (%zu lines):", log.c_str(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 6 && lines.size() > 12) {
      Say("  ... %zu more lines ...", lines.size() - 12);
      i = lines.size() - 6;
    }
    std::string text = lines[i];
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    Say("  %s", text.c_str());
  }
  // The log spells every name as listed: its lines of names the ANSI code page cannot
  // spell, the first few, and the line of the deepest file.
  std::vector<std::string> beyond;
  std::string deepest;
  for (std::string text : lines) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!demo::FitsAnsiCodePage(text)) beyond.push_back(text);
    if (text.find(app.deepestFile) != std::string::npos) deepest = text;
  }
  Say("Its lines of names beyond the ANSI code page (%zu lines), the first few:", beyond.size());
  for (size_t i = 0; i < beyond.size() && i < 5; ++i) Say("  %s", beyond[i].c_str());
  Say("Its line of the deepest file:\n  %s", deepest.empty() ? "(none)" : deepest.c_str());
  size_t named = BeyondAnsi(ListedItems(app)).Count();
  if (beyond.size() != named || deepest.empty())
    return Fail("the log spells " + std::to_string(beyond.size()) + " of the " +
                std::to_string(named) + " names beyond the ANSI code page" +
                (deepest.empty() ? ", and not the deepest file's path" : ""));
  // Exit code 0 says everything listed went; the items are counted here all the same.
  ItemLists left = FindRemains(app);
  SayRemoved(app, left);
  if (left.Count() != 0)
    return Fail(Plural(left.Count(), "listed item is", "listed items are") + " still there");
  return code == 0 && gone ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string verb = argc > 1 ? argv[1] : "";
  std::string option = argc > 2 ? argv[2] : "";
  if (verb == "layout" && (option.empty() || option == "--per-user"))
    return Layout(!option.empty());
  if (verb == "run" && (option.empty() || option == "--interactive")) {
    DeleteFileA(ResultPath().c_str());
    WriteFileText(StageDir() + "started", "run\n");
    int result = Run(!option.empty()).Go();
    if (!FileExists(ResultPath())) WriteResult("stopped");
    return result;
  }
  if (verb == "report" && option.empty()) return Report();
  if (verb == "quiet" && option.empty()) return Quiet();
  fprintf(stderr,
          "usage: demo_driver layout [--per-user] | run [--interactive] | report | quiet\n");
  return 2;
}
