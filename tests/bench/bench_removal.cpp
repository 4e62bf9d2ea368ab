// The Windows-side benchmarks, run under wine64 by ./bench.sh in a throwaway prefix
// beside reruzove.exe, spawn.exe and bench_floor.exe. Each lays out what it measures,
// runs it, checks that everything listed went, and prints "RESULT name value" lines.
//   bench_removal.exe removal RUNS FILES...   the whole uninstall against the floors
//   bench_removal.exe threads RUNS FILES      the files pass on one, two and four threads
//   bench_removal.exe responsive RUNS FILES   the dialog's reply time during a removal
//   bench_removal.exe launcher RUNS           from pressing Yes to the copy's dialog
//   bench_removal.exe peer RUNS FILES [W]     the silent uninstall against a peer's (and
//                                             in W of the rounds, all by default, the
//                                             same with their windows)
//   bench_removal.exe layout FILES            prints the layout, one item a line
//   bench_removal.exe count KIND SHAPE        one removal, "program" or a floor's mode,
//                                             between markers for count_requests.sh
// In peer mode the staged peer-FILES-setup.exe (made by tests/bench/make_peer_nsi.py and
// makensis from the layout that the layout mode prints) writes the peer's uninstaller,
// which removes the same items as the program's uninstall information file lists.
// The program is started through spawn.exe, so its parent ends at once as the launcher
// does, and timed from that start until OK is enabled; the floor program is started the
// same way and timed until it has made its last call. Runs of the program and of the
// floor alternate, and each figure is the median of its runs.

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_layout.h"
#include "removal/format/uninstall_info.h"
#include "res/resource.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;

namespace {

constexpr char kDialogCaption[] = "Remove Application";
constexpr char kRoot[] = "C:\\bench\\App";
constexpr char kInfoDir[] = "C:\\bench\\info";
constexpr double kRunBound = 600000;  // ms; a run that takes longer has hung

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Result(const std::string& name, double value) {
  printf("RESULT %s %.3f\n", name.c_str(), value);
  fflush(stdout);
}

[[noreturn]] void Fail(const std::string& why) {
  printf("FAILED %s\n", why.c_str());
  fflush(stdout);
  ExitProcess(1);
}

HKEY Root(const bench::RegistryKey& key) {
  return key.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// ---- the installation -------------------------------------------------------------

void LayOut(const bench::Layout& layout) {
  for (auto d = layout.directories.rbegin(); d != layout.directories.rend(); ++d)
    if (!MakeDirectories(*d)) Fail("cannot create " + *d);
  const std::string content(64, 'x');
  for (const std::string& f : layout.files)
    if (!WriteText(f, content)) Fail("cannot create " + f);
  std::string programs = ProgramsFolder();
  for (const bench::StartMenuEntry& e : layout.entries) {
    if (!MakeDirectories(programs + "\\" + e.folder)) Fail("cannot create " + e.folder);
    if (!e.file.empty() && !WriteText(programs + "\\" + e.folder + "\\" + e.file, "lnk"))
      Fail("cannot create " + e.file);
  }
  for (const bench::RegistryKey& k : layout.keys)
    if (!CreateKey(Root(k), k.subkey)) Fail("cannot create " + k.subkey);
}

// The uninstall information file an installer would have written for the layout.
// perUserSid, when not empty, makes it a per-user install of that account (a scope record
// after the name).
testbytes::Bytes InfoBytes(const bench::Layout& layout, const std::string& perUserSid = "") {
  using namespace testbytes;
  Bytes info = Record(REC_APP_NAME, Z("Rz Bench"));
  if (!perUserSid.empty()) {
    Bytes scope = Scope(1, perUserSid);
    info.insert(info.end(), scope.begin(), scope.end());
  }
  auto add = [&](const Bytes& b) { info.insert(info.end(), b.begin(), b.end()); };
  for (const std::string& f : layout.files) add(Record(REC_FILE, Z(f)));
  for (const std::string& d : layout.directories) add(Record(REC_DIRECTORY, Z(d)));
  for (const bench::StartMenuEntry& e : layout.entries) {
    add(e.file.empty() ? Record(REC_STARTMENU_FOLDER, Z(e.folder))
                       : Record(REC_STARTMENU_ICON, Z(e.folder) + Z(e.file)));
  }
  for (const bench::RegistryKey& k : layout.keys)
    add(Key(k.machine ? 0x80000002u : 0x80000001u, k.subkey));
  return info;
}

std::string WriteInfo(const bench::Layout& layout, const std::string& perUserSid = "") {
  MakeDirectories(kInfoDir);
  std::string path = std::string(kInfoDir) + "\\uninst.dat";
  if (!WriteBytes(path, InfoBytes(layout, perUserSid))) Fail("cannot write " + path);
  return path;
}

// Fails unless every listed item is gone and the unlisted keys' parent is still there.
void CheckRemoved(const bench::Layout& layout, const char* who) {
  int left = 0;
  for (const std::string& d : layout.directories) left += DirectoryExists(d);
  for (const std::string& f : layout.files) left += FileExists(f);
  std::string programs = ProgramsFolder();
  for (const bench::StartMenuEntry& e : layout.entries) {
    std::string path = programs + "\\" + e.folder + (e.file.empty() ? "" : "\\" + e.file);
    left += FileExists(path) || DirectoryExists(path);
  }
  for (const bench::RegistryKey& k : layout.keys) left += KeyExists(Root(k), k.subkey);
  if (left) Fail(std::string(who) + " left " + std::to_string(left) + " listed items");
  if (!KeyExists(HKEY_CURRENT_USER, bench::kKeyBase) || !DirectoryExists("C:\\bench"))
    Fail(std::string(who) + " removed more than was listed");
}

// ---- starting and watching ----------------------------------------------------------

struct Run {
  double ms = 0;                // from the start to OK enabled, or to the floor's last call
  double peakKiB = 0;           // the peak working set, read before the process ends
  std::vector<double> replies;  // the dialog's reply times to WM_NULL, when pinged
  int timeouts = 0;
  bool byEvent = false;  // the end came from OK's state change event, not from a look
};

double PeakWorkingSetKiB(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return -1;
  return static_cast<double>(counters.PeakWorkingSetSize) / 1024.0;
}

// Starts the command line through spawn.exe, which exits as soon as it has started it.
void StartThroughSpawner(Child* spawner, const std::string& commandLine,
                         const std::string& pidFile) {
  DeleteFileA(pidFile.c_str());
  if (!spawner->Start(StageDir() + "spawn.exe", "spawn.exe " + pidFile + " - " + commandLine))
    Fail("cannot start spawn.exe");
}

DWORD ReadPid(const std::string& pidFile) {
  unsigned long pid = 0;
  FILE* f = fopen(pidFile.c_str(), "r");
  if (f) {
    if (fscanf(f, "%lu", &pid) != 1) pid = 0;
    fclose(f);
  }
  return static_cast<DWORD>(pid);
}

// Sends WM_NULL to the dialog every 50 ms and notes how long each reply took.
struct Pinger {
  HWND dialog;
  Run* run;
  volatile LONG stop = 0;
};

DWORD WINAPI PingDialog(LPVOID parameter) {
  Pinger* p = static_cast<Pinger*>(parameter);
  double next = Now();
  while (!InterlockedCompareExchange(&p->stop, 0, 0)) {
    DWORD_PTR answer = 0;
    double sent = Now();
    LRESULT ok = SendMessageTimeoutA(p->dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
    p->run->replies.push_back(Now() - sent);
    if (!ok) ++p->run->timeouts;
    next += 50;
    double wait = next - Now();
    if (wait > 0)
      Sleep(static_cast<DWORD>(wait));
    else
      next = Now();
  }
  return 0;
}

// The moment OK was enabled, as the system reports the change of its state.
HWND watchedButton = nullptr;
double enabledAt = 0;

void CALLBACK OnStateChange(HWINEVENTHOOK /*hook*/, DWORD /*event*/, HWND window, LONG /*object*/,
                            LONG /*child*/, DWORD /*thread*/, DWORD /*time*/) {
  if (window == watchedButton && enabledAt == 0 && IsWindowEnabled(window)) enabledAt = Now();
}

// Removal mode on the file, from its start through spawn.exe until OK is enabled; then
// reads the process's peak working set and presses OK. The end is taken from the state
// change event of OK, or, should none come, from a look every 20 ms; the harness stays
// asleep in between, so it takes no time from the run it measures.
Run RunProgram(const std::string& info, bool ping) {
  Run run;
  Child spawner;
  std::string pidFile = StageDir() + "bench-program.pid";
  double start = Now();
  StartThroughSpawner(&spawner, ProgramPath() + " /T " + info, pidFile);
  // A program that ends before its dialog shows is told at once, with its exit code,
  // instead of after the bound.
  HANDLE early = nullptr;
  HWND dialog = nullptr;
  while (!(dialog = FindTopWindow(kDialogCaption, "#32770", 0))) {
    if (!early && WaitForSingleObject(spawner.handle(), 0) == WAIT_OBJECT_0)
      early = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, ReadPid(pidFile));
    DWORD code = 0;
    if (early && WaitForSingleObject(early, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(early, &code))
      Fail("the program ended with code " + std::to_string(code) + " before its dialog appeared");
    if (Now() - start > kRunBound) Fail("the program's dialog did not appear");
    Sleep(5);
  }
  if (early) CloseHandle(early);
  DWORD pid = 0;
  GetWindowThreadProcessId(dialog, &pid);
  watchedButton = GetDlgItem(dialog, IDOK);
  enabledAt = 0;
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE, nullptr,
                                       OnStateChange, pid, 0, WINEVENT_OUTOFCONTEXT);
  Pinger pinger{dialog, &run};
  HANDLE pingThread = ping ? CreateThread(nullptr, 0, PingDialog, &pinger, 0, nullptr) : nullptr;
  double seen = 0;
  for (unsigned i = 0; enabledAt == 0; ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (enabledAt == 0 && IsWindowEnabled(watchedButton)) {
      seen = Now();
      break;
    }
    if (Now() - start > kRunBound) Fail("the program did not finish");
    if (i % 16 == 15 && FindTopWindow("Uninstall", "#32770", pid))
      Fail("the program showed a message box: " +
           MessageBoxText(FindTopWindow("Uninstall", "#32770", pid)));
  }
  run.ms = (enabledAt ? enabledAt : seen) - start;
  run.byEvent = enabledAt != 0;
  if (hook) UnhookWinEvent(hook);
  if (pingThread) {
    InterlockedExchange(&pinger.stop, 1);
    WaitForSingleObject(pingThread, INFINITE);
    CloseHandle(pingThread);
  }
  HANDLE process =
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) Fail("cannot open the program's process");
  run.peakKiB = PeakWorkingSetKiB(process);
  PressButton(dialog, IDOK);
  DWORD code = 1;
  if (WaitForSingleObject(process, kWait) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code) ||
      code != 0)
    Fail("the program did not end with 0 after OK");
  CloseHandle(process);
  spawner.Wait();
  return run;
}

// The floor program in this mode on the layout of this shape (bench::ShapeFromText), from its start
// through spawn.exe until it has made its last call.
Run RunFloor(const char* mode, const std::string& shape) {
  Run run;
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, "RzBenchFloorDone");
  HANDLE exitEvent = CreateEventA(nullptr, TRUE, FALSE, "RzBenchFloorExit");
  ResetEvent(done);
  ResetEvent(exitEvent);
  Child spawner;
  std::string pidFile = StageDir() + "bench-floor.pid";
  double start = Now();
  StartThroughSpawner(&spawner,
                      StageDir() + "bench_floor.exe " + mode + " " + kRoot + " " + shape +
                          " RzBenchFloorDone RzBenchFloorExit",
                      pidFile);
  // Waits in slices so that a floor which ends without finishing is told at once, with
  // its exit code, instead of after the bound; the event still ends each wait at once.
  HANDLE process = nullptr;
  while (WaitForSingleObject(done, 200) != WAIT_OBJECT_0) {
    if (!process && WaitForSingleObject(spawner.handle(), 0) == WAIT_OBJECT_0)
      process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE,
                            ReadPid(pidFile));
    DWORD code = 0;
    if (process && WaitForSingleObject(process, 0) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process, &code))
      Fail("the floor ended with code " + std::to_string(code) + " before it had finished");
    if (Now() - start > kRunBound) Fail("the floor did not finish");
  }
  run.ms = Now() - start;
  spawner.Wait();
  if (!process)
    process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE,
                          ReadPid(pidFile));
  if (!process) Fail("cannot open the floor's process");
  run.peakKiB = PeakWorkingSetKiB(process);
  SetEvent(exitEvent);
  DWORD code = 1;
  if (WaitForSingleObject(process, kWait) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code) ||
      code != 0)
    Fail("the floor did not end with 0");
  CloseHandle(process);
  CloseHandle(done);
  CloseHandle(exitEvent);
  return run;
}

// ---- the benchmarks -------------------------------------------------------------------

void BenchRemoval(int runs, int files) {
  bench::Layout layout = bench::MakeLayout(kRoot, bench::ShapeForFiles(files));
  CreateKey(HKEY_CURRENT_USER, bench::kKeyBase);
  std::vector<double> program, floor, checked, bare, windowed, programPeak, floorPeak;
  for (int r = 0; r < runs; ++r) {
    // The kinds take turns at going first, so that whatever one run leaves to the file
    // system (deletes still being written, say) falls on each kind alike.
    Run p, f, c, b, w;
    struct Kind {
      const char* floorMode;  // null for the program itself
      const char* what;
      Run* run;
    } kinds[] = {{nullptr, "the program", &p},
                 {"exact", "the floor", &f},
                 {"checked", "the checked floor", &c},
                 {"bare", "the bare floor", &b},
                 {"windowed", "the windowed floor", &w}};
    constexpr int kKinds = sizeof kinds / sizeof kinds[0];
    for (int k = 0; k < kKinds; ++k) {
      const Kind& kind = kinds[(k + r) % kKinds];
      LayOut(layout);
      *kind.run = kind.floorMode ? RunFloor(kind.floorMode, std::to_string(files))
                                 : RunProgram(WriteInfo(layout), false);
      CheckRemoved(layout, kind.what);
    }
    printf(
        "run %d of %d files: program %.1f ms (%s), floor %.1f ms, checked %.1f ms, bare %.1f ms, "
        "windowed %.1f ms\n",
        r + 1, files, p.ms, p.byEvent ? "by event" : "by look", f.ms, c.ms, b.ms, w.ms);
    program.push_back(p.ms);
    floor.push_back(f.ms);
    checked.push_back(c.ms);
    bare.push_back(b.ms);
    windowed.push_back(w.ms);
    programPeak.push_back(p.peakKiB);
    floorPeak.push_back(f.peakKiB);
  }
  std::string name = "removal." + std::to_string(files) + ".";
  Result(name + "program_ms", Median(program));
  Result(name + "floor_ms", Median(floor));
  Result(name + "bare_ms", Median(bare));
  Result(name + "windowed_ms", Median(windowed));
  Result(name + "ratio", Median(program) / Median(floor));
  // The shortest runs are the least disturbed by whatever else the machine is doing.
  Result(name + "program_min_ms", *std::min_element(program.begin(), program.end()));
  Result(name + "floor_min_ms", *std::min_element(floor.begin(), floor.end()));
  Result(name + "min_ratio", *std::min_element(program.begin(), program.end()) /
                                 *std::min_element(floor.begin(), floor.end()));
  Result(name + "bare_ratio", Median(program) / Median(bare));
  Result(name + "checked_ms", Median(checked));
  Result(name + "checked_ratio", Median(program) / Median(checked));
  Result(name + "checked_min_ms", *std::min_element(checked.begin(), checked.end()));
  Result(name + "checked_min_ratio", *std::min_element(program.begin(), program.end()) /
                                         *std::min_element(checked.begin(), checked.end()));
  Result(name + "program_peak_kib", Median(programPeak));
  Result(name + "floor_peak_kib", Median(floorPeak));
  Result(name + "info_bytes", static_cast<double>(InfoBytes(layout).size()));
}

// The bare calls with the files pass on one thread against the same on two and on four
// threads, in turns: whether the system deletes files faster when asked on more threads.
void BenchThreads(int runs, int files) {
  bench::Layout layout = bench::MakeLayout(kRoot, bench::ShapeForFiles(files));
  CreateKey(HKEY_CURRENT_USER, bench::kKeyBase);
  const char* modes[] = {"bare", "threads-2", "threads-4"};
  const char* names[] = {"one", "two", "four"};
  std::vector<double> ms[3];
  for (int r = 0; r < runs; ++r) {
    double taken[3] = {};
    for (int k = 0; k < 3; ++k) {
      int m = (k + r) % 3;
      LayOut(layout);
      taken[m] = RunFloor(modes[m], std::to_string(files)).ms;
      CheckRemoved(layout, modes[m]);
      ms[m].push_back(taken[m]);
    }
    printf("run %d of %d files: one thread %.1f ms, two %.1f ms, four %.1f ms\n", r + 1, files,
           taken[0], taken[1], taken[2]);
  }
  std::string name = "threads." + std::to_string(files) + ".";
  for (int m = 0; m < 3; ++m) {
    Result(name + names[m] + "_ms", Median(ms[m]));
    Result(name + names[m] + "_min_ms", *std::min_element(ms[m].begin(), ms[m].end()));
  }
  Result(name + "two_ratio", Median(ms[1]) / Median(ms[0]));
  Result(name + "four_ratio", Median(ms[2]) / Median(ms[0]));
}

void BenchResponsive(int runs, int files) {
  bench::Layout layout = bench::MakeLayout(kRoot, bench::ShapeForFiles(files));
  CreateKey(HKEY_CURRENT_USER, bench::kKeyBase);
  std::vector<double> totals, replies;
  int timeouts = 0;
  for (int r = 0; r < runs; ++r) {
    LayOut(layout);
    Run p = RunProgram(WriteInfo(layout), true);
    CheckRemoved(layout, "the program");
    printf("run %d of %d files: %.1f ms, %zu pings, worst reply %.2f ms\n", r + 1, files, p.ms,
           p.replies.size(),
           p.replies.empty() ? 0.0 : *std::max_element(p.replies.begin(), p.replies.end()));
    totals.push_back(p.ms);
    replies.insert(replies.end(), p.replies.begin(), p.replies.end());
    timeouts += p.timeouts;
  }
  if (replies.empty()) Fail("the dialog was never pinged");
  std::string name = "responsive." + std::to_string(files) + ".";
  Result(name + "worst_ms", *std::max_element(replies.begin(), replies.end()));
  Result(name + "median_reply_ms", Median(replies));
  // A single stall of the machine sets the worst reply; the 99th percentile says how
  // often replies are slow.
  std::vector<double> sorted = replies;
  std::sort(sorted.begin(), sorted.end());
  Result(name + "p99_reply_ms", sorted[(sorted.size() - 1) * 99 / 100]);
  Result(name + "pings", static_cast<double>(replies.size()));
  Result(name + "timeouts", timeouts);
  Result(name + "total_ms", Median(totals));
}

constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

std::string TempDir() {
  char path[MAX_PATH];
  GetTempPathA(MAX_PATH, path);
  return path;
}

// The launcher's copies in the temporary directory and their RunOnce values go after
// each run, so every run copies to a directory in the same state.
void RemoveCopies() {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((TempDir() + "RERUZOVE-*.exe").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do DeleteFileA((TempDir() + data.cFileName).c_str());
    while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RegDeleteKeyA(HKEY_CURRENT_USER, kRunOnce);
  if (!CreateKey(HKEY_CURRENT_USER, kRunOnce)) Fail("cannot create the RunOnce key");
}

void BenchLauncher(int runs) {
  std::string app = FreshDirectory("launch\\App");
  std::string installed = app + "\\reruzove.exe";
  if (!CopyFileA(ProgramPath().c_str(), installed.c_str(), FALSE))
    Fail("cannot install the program");
  std::vector<double> toQuestion, yesToDialog;
  for (int r = 0; r < runs; ++r) {
    RemoveCopies();
    std::string payload = app + "\\payload.txt", info = app + "\\uninst.dat";
    using namespace testbytes;
    if (!WriteText(payload, "x") || !WriteBytes(info, Cat({Record(REC_APP_NAME, Z("Rz Launch")),
                                                           Record(REC_FILE, Z(payload))})))
      Fail("cannot lay out the launcher's application");
    Child launcher;
    double start = Now();
    if (!launcher.Start(installed, "\"" + installed + "\" " + info))
      Fail("cannot start the launcher");
    HWND box = nullptr;
    while (!(box = FindTopWindow("Uninstall", "#32770", launcher.pid())) ||
           !GetDlgItem(box, kMessageBoxText)) {
      if (Now() - start > kWait) Fail("no question");
      Sleep(1);
    }
    double asked = Now();
    PressButton(box, IDYES);
    HWND dialog = nullptr;
    while (!(dialog = FindTopWindow(kDialogCaption, "#32770", 0))) {
      if (Now() - asked > kWait) Fail("the copy's dialog did not appear");
      Sleep(1);
    }
    double shown = Now();
    toQuestion.push_back(asked - start);
    yesToDialog.push_back(shown - asked);
    printf("run %d: question after %.1f ms, copy's dialog %.1f ms after Yes\n", r + 1,
           asked - start, shown - asked);
    Child copy;
    DWORD pid = 0;
    GetWindowThreadProcessId(dialog, &pid);
    if (!copy.Adopt(pid) || !WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }))
      Fail("the copy did not finish");
    // The launcher waits for its copy to report, which it does once the list is done.
    if (launcher.Wait() != 0) Fail("the launcher did not end with 0");
    PressButton(dialog, IDOK);
    if (copy.Wait() != 0) Fail("the copy did not end with 0");
    if (FileExists(payload)) Fail("the copy did not remove the payload");
  }
  Result("launcher.start_to_question_ms", Median(toQuestion));
  Result("launcher.yes_to_dialog_ms", Median(yesToDialog));
}

// ---- requests to the system --------------------------------------------------------

// One removal of a small layout by the program's quiet run ("program": /T /VERYSILENT,
// started through spawn.exe, which holds until the program is adopted, so that its
// removal mode finds a parent that ends) or by the floor in that mode, between two
// named events made on this thread: tests/bench/count_requests.sh finds them in the
// wineserver's trace and counts the requests in between, this thread's left out.
void CountOnce(const std::string& kind, const std::string& shape) {
  bench::Layout layout = bench::MakeLayout(kRoot, bench::ShapeFromText(shape.c_str()));
  CreateKey(HKEY_CURRENT_USER, bench::kKeyBase);
  LayOut(layout);
  std::string info = WriteInfo(layout, kind == "user" ? RunnerSid() : "");
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, "RzCountRelease");
  if (!release) Fail("cannot create the spawner's event");
  CloseHandle(CreateEventA(nullptr, TRUE, FALSE, "RzCountBegin"));
  if (kind == "program" || kind == "user") {
    // "user": the per-user install of the harness's own account, with its limited token.
    Child program;
    if (!program.StartOrphan(ProgramPath() + " /T /VERYSILENT " + info, "RzCountRelease",
                             kind == "user"))
      Fail("cannot start the program");
    SetEvent(release);
    DWORD code = program.Wait(static_cast<DWORD>(kRunBound));
    if (code != 0) Fail("the program ended with code " + std::to_string(code));
  } else {
    RunFloor(kind.c_str(), shape);
  }
  CloseHandle(CreateEventA(nullptr, TRUE, FALSE, "RzCountEnd"));
  CloseHandle(release);
  CheckRemoved(layout, kind.c_str());
  printf("counted %s on %s\n", kind.c_str(), shape.c_str());
}

// ---- against a peer uninstaller -------------------------------------------------------

constexpr char kUninstallers[] = "C:\\bench\\uninstallers";  // outside every listed item

// One line an item, in the layout's order: "F path", "D path", "S folder" or
// "S folder\icon" (below the Programs folder), "K HKCU|HKLM subkey".
void PrintLayout(int files) {
  bench::Layout layout = bench::MakeLayout(kRoot, bench::ShapeForFiles(files));
  printf("R %s\n", layout.root.c_str());
  for (const std::string& f : layout.files) printf("F %s\n", f.c_str());
  for (const std::string& d : layout.directories) printf("D %s\n", d.c_str());
  for (const bench::StartMenuEntry& e : layout.entries)
    printf("S %s%s%s\n", e.folder.c_str(), e.file.empty() ? "" : "\\", e.file.c_str());
  for (const bench::RegistryKey& k : layout.keys)
    printf("K %s %s\n", k.machine ? "HKLM" : "HKCU", k.subkey.c_str());
  fflush(stdout);
}

// Runs the command line to its end and returns the time from its start, failing unless
// it ends with 0.
double RunToExit(const std::string& application, const std::string& commandLine, const char* who,
                 bool limited = false) {
  Child child;
  double start = Now();
  if (!(limited ? child.StartLimited(application, commandLine)
                : child.Start(application, commandLine)))
    Fail(std::string("cannot start ") + who);
  DWORD code = child.Wait(static_cast<DWORD>(kRunBound));
  double ms = Now() - start;
  if (code != 0) Fail(std::string(who) + " ended with code " + std::to_string(code));
  return ms;
}

// The peer's installer writes its uninstaller into a directory of its own, from where
// it goes beside the program's, so that neither is inside the tree they remove.
std::string PlacePeer(int files) {
  std::string setup = StageDir() + "peer-" + std::to_string(files) + "-setup.exe";
  if (!FileExists(setup)) Fail("no " + setup);
  std::string target = std::string("C:\\bench\\peer-install");
  RunToExit(setup, "\"" + setup + "\" /S /D=" + target, "the peer's installer");
  std::string written = target + "\\uninst.exe",
              placed = std::string(kUninstallers) + "\\uninst.exe";
  MakeDirectories(kUninstallers);
  if (!CopyFileA(written.c_str(), placed.c_str(), FALSE))
    Fail("the peer's installer wrote no uninstaller");
  DeleteFileA(written.c_str());
  RemoveDirectoryA(target.c_str());
  return placed;
}

// The program's silent run started as a launcher, and the peer's silent run in place
// (_?= keeps it from copying itself elsewhere and lets its exit be waited for), each
// timed from its start to its exit; then the same with their windows: /SILENT for the
// program, whose progress dialog closes itself, and no switch for the peer, whose script
// has no page but the progress and closes it at the end.
// Only the first windowedRuns rounds take the runs with windows, which cost the peer
// several times its silent run.
void BenchPeer(int runs, int files, int windowedRuns) {
  bench::Layout layout = bench::MakeLayout(kRoot, bench::ShapeForFiles(files));
  CreateKey(HKEY_CURRENT_USER, bench::kKeyBase);
  std::string peer = PlacePeer(files);
  std::string ours = std::string(kUninstallers) + "\\reruzove.exe";
  if (!CopyFileA(ProgramPath().c_str(), ours.c_str(), FALSE)) Fail("cannot install the program");
  std::vector<double> oursMs, peerMs, oursWindowMs, peerWindowMs;
  for (int r = 0; r < runs; ++r) {
    for (int k = 0; k < (r < windowedRuns ? 4 : 2); ++k) {
      // Ours and the peer take turns at going first, silent runs before windowed ones.
      bool isPeer = (k + r) % 2 == 1, windowed = k >= 2;
      LayOut(layout);
      if (isPeer) {
        std::string line = "\"" + peer + "\"" + (windowed ? "" : " /S") + " _?=" + kRoot;
        (windowed ? peerWindowMs : peerMs).push_back(RunToExit(peer, line, "the peer"));
      } else {
        RemoveCopies();
        std::string info = WriteInfo(layout);
        std::string line = "\"" + ours + "\" " + (windowed ? "/SILENT " : "/VERYSILENT ") + info;
        (windowed ? oursWindowMs : oursMs).push_back(RunToExit(ours, line, "the program"));
      }
      CheckRemoved(layout, isPeer ? "the peer" : "the program");
    }
    if (r < windowedRuns)
      printf(
          "run %d of %d files: ours %.1f ms, peer %.1f ms; with windows ours %.1f ms, peer %.1f "
          "ms\n",
          r + 1, files, oursMs.back(), peerMs.back(), oursWindowMs.back(), peerWindowMs.back());
    else
      printf("run %d of %d files: ours %.1f ms, peer %.1f ms\n", r + 1, files, oursMs.back(),
             peerMs.back());
  }
  RemoveCopies();
  std::string name = "peer." + std::to_string(files) + ".";
  auto shortest = [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  };
  Result(name + "ours_ms", Median(oursMs));
  Result(name + "peer_ms", Median(peerMs));
  Result(name + "ratio", Median(oursMs) / Median(peerMs));
  Result(name + "ours_min_ms", shortest(oursMs));
  Result(name + "peer_min_ms", shortest(peerMs));
  Result(name + "min_ratio", shortest(oursMs) / shortest(peerMs));
  if (windowedRuns < 1) return;
  Result(name + "ours_window_ms", Median(oursWindowMs));
  Result(name + "peer_window_ms", Median(peerWindowMs));
  Result(name + "window_ratio", Median(oursWindowMs) / Median(peerWindowMs));
}

// The silent uninstall of the same layout as a per-machine install, started elevated as a
// deployment tool starts it (this harness runs elevated), against a per-user install of the
// harness's own account, started with its limited token as the user starts it: the two
// paths, in turns at going first.
void BenchPaths(int runs, int files) {
  bench::Layout layout = bench::MakeLayout(kRoot, bench::ShapeForFiles(files));
  CreateKey(HKEY_CURRENT_USER, bench::kKeyBase);
  MakeDirectories(kUninstallers);
  std::string ours = std::string(kUninstallers) + "\\reruzove.exe";
  if (!CopyFileA(ProgramPath().c_str(), ours.c_str(), FALSE)) Fail("cannot install the program");
  std::string sid = RunnerSid();
  std::vector<double> machineMs, userMs;
  for (int r = 0; r < runs; ++r) {
    for (int k = 0; k < 2; ++k) {
      bool user = (k + r) % 2 == 1;
      LayOut(layout);
      RemoveCopies();
      std::string line = "\"" + ours + "\" /VERYSILENT " + WriteInfo(layout, user ? sid : "");
      (user ? userMs : machineMs)
          .push_back(
              RunToExit(ours, line, user ? "the per-user run" : "the per-machine run", user));
      CheckRemoved(layout, user ? "the per-user run" : "the per-machine run");
    }
    printf("run %d of %d files: per-machine %.1f ms, per-user %.1f ms\n", r + 1, files,
           machineMs.back(), userMs.back());
  }
  RemoveCopies();
  std::string name = "paths." + std::to_string(files) + ".";
  auto shortest = [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  };
  Result(name + "machine_ms", Median(machineMs));
  Result(name + "user_ms", Median(userMs));
  Result(name + "ratio", Median(userMs) / Median(machineMs));
  Result(name + "machine_min_ms", shortest(machineMs));
  Result(name + "user_min_ms", shortest(userMs));
  Result(name + "min_ratio", shortest(userMs) / shortest(machineMs));
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  if (what == "layout" && argc == 3 && atoi(argv[2]) > 0) {
    PrintLayout(atoi(argv[2]));
    return 0;
  }
  int runs = argc > 2 ? atoi(argv[2]) : 0;
  if (runs < 1 && what != "count") what.clear();
  if (what == "removal" && argc > 3) {
    for (int i = 3; i < argc; ++i) BenchRemoval(runs, atoi(argv[i]));
  } else if (what == "threads" && argc == 4) {
    BenchThreads(runs, atoi(argv[3]));
  } else if (what == "responsive" && argc == 4) {
    BenchResponsive(runs, atoi(argv[3]));
  } else if (what == "launcher" && argc == 3) {
    BenchLauncher(runs);
  } else if (what == "count" && argc == 4) {
    CountOnce(argv[2], argv[3]);
  } else if (what == "paths" && argc == 4) {
    BenchPaths(runs, atoi(argv[3]));
  } else if (what == "peer" && (argc == 4 || argc == 5)) {
    BenchPeer(runs, atoi(argv[3]), argc == 5 ? atoi(argv[4]) : runs);
  } else {
    fprintf(stderr,
            "usage: bench_removal.exe removal RUNS FILES... | threads RUNS FILES | responsive RUNS "
            "FILES | launcher RUNS | paths RUNS FILES | peer RUNS FILES [WINDOWED-RUNS] | layout "
            "FILES | count KIND SHAPE\n");
    return 2;
  }
  return 0;
}
