#include "app/launcher.h"

#include <windows.h>
#include <sddl.h>

#include <cstdlib>
#include <cstring>

#include "app/elevation.h"
#include "app/private_access.h"
#include "app/temp_copy.h"
#include "base/bounded_format.h"
#include "base/checked_path.h"
#include "base/random_bytes.h"
#include "base/scoped_handle.h"
#include "base/scoped_local.h"
#include "base/system_places.h"
#include "base/wide_text.h"
#include "removal/core/text_choice.h"
#include "removal/format/record_limits.h"
#include "removal/log/log_opening.h"
#include "removal/shared/exit_codes.h"
#include "removal/shared/launcher_link.h"
#include "removal/shared/message_box.h"
#include "removal/shared/removal_lock.h"
#include "removal/shared/switches.h"
#include "removal/shared/window_station.h"
#include "res/messages.h"

static_assert(sizeof(void*) != 4 || sizeof(STARTUPINFOW) == 68, "the 32-bit start-up info");

namespace {

// A new directory in the system's temporary directory, under a name nobody can guess,
// with the private access list; a name that already exists is never used. It is opened
// at once and checked to be what was made: the handle, without delete sharing, keeps it
// from being renamed or replaced until the copy is running. INVALID_HANDLE_VALUE when no
// such directory can be had.
// Unelevated (elevated false), the runner is given full control too, as the launcher
// and its copy must be able to make and change what is in it.
ScopedHandle MakePrivateDirectory(const char* tempDir, char* dir, bool elevated) {
  char access[sizeof kPrivateAccess + 32 + SECURITY_MAX_SID_SIZE * 4];
  RunnerAccount account;
  PSID runner = elevated ? nullptr : ReadRunnerAccount(&account);
  ScopedLocal<PSECURITY_DESCRIPTOR> descriptor;
  if ((!elevated && !runner) || !FormatPrivateAccess(runner, access, sizeof access) ||
      !ConvertStringSecurityDescriptorToSecurityDescriptorA(access, SDDL_REVISION_1,
                                                            descriptor.Receive(), nullptr))
    return ScopedHandle();
  SECURITY_ATTRIBUTES security = {sizeof security, descriptor.Get(), FALSE};
  bool made = false;
  for (int attempt = 0; attempt < 32 && !made; ++attempt) {
    int draws[4];
    if (!FillRandom(draws, sizeof draws) ||
        !FormatPrivateDirectory(tempDir, GetTickCount(), draws, dir, MAX_PATH))
      break;
    if (CreateDirectoryA(dir, &security))
      made = true;
    else if (GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  if (!made) return ScopedHandle();
  wchar_t named[kWidePath];
  ScopedHandle held(MakeCheckedFormFromBytes(CP_ACP, dir, named)
                        ? OpenUnfollowed(named, FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         FILE_FLAG_BACKUP_SEMANTICS)
                        : INVALID_HANDLE_VALUE);
  if (held.Valid() && ReachedAsNamed(held.Get(), named, nullptr)) return held;
  held.Reset();
  RemoveDirectoryA(dir);
  return ScopedHandle();
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Writes this program's bytes into a file made new at copyPath (never one that was there
// before), then opens it again without write or delete sharing, so nobody can change it
// until the copy has started: that handle, checked to be the file written. None when any
// step fails; a file made stays for the caller to delete.
ScopedHandle WriteCopy(const wchar_t* ownPath, const char* copyPath) {
  ScopedHandle source(CreateFileW(ownPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!source.Valid()) return ScopedHandle();
  BY_HANDLE_FILE_INFORMATION made, guarded;
  {
    ScopedHandle target(CreateFileA(copyPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    bool ok = target.Valid();
    char block[8192];
    for (DWORD read = 0; ok;) {
      DWORD written = 0;
      ok = ReadFile(source.Get(), block, sizeof block, &read, nullptr) != FALSE;
      if (!ok || read == 0) break;
      ok = WriteFile(target.Get(), block, read, &written, nullptr) && written == read;
    }
    if (!ok || !GetFileInformationByHandle(target.Get(), &made)) return ScopedHandle();
  }
  ScopedHandle guard(CreateFileA(copyPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (guard.Valid() && GetFileInformationByHandle(guard.Get(), &guarded) && SameFile(made, guarded))
    return guard;
  return ScopedHandle();
}

// Ends a copy that was never let run, and closes its handles.
void EndSuspendedCopy(PROCESS_INFORMATION* process) {
  ScopedHandle thread(process->hThread), started(process->hProcess);
  TerminateProcess(started.Get(), kExitFatal);
  WaitForSingleObject(started.Get(), 5000);
}

// A job that ends the process put in it when its last handle closes: the launcher's,
// which is not inherited, so a copy still suspended ends with a launcher that is ended.
// None when the system makes none.
ScopedHandle MakeSuspendedCopyJob() {
  ScopedHandle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job.Valid() && !SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits,
                                              sizeof limits))
    job.Reset();
  return job;
}

// Starts the copy suspended, inheriting only the hand-over's two handles, in job when
// there is one, and checks that the image the system loaded is the file written
// (guard's). True with the copy still suspended; false, with no process left, when any
// step fails.
bool StartCopy(const char* copyPath, HANDLE guard, wchar_t* commandLine, const char* dir,
               const LauncherLink& link, HANDLE job, PROCESS_INFORMATION* process) {
  HANDLE inherited[2];
  link.Inherited(inherited);
  wchar_t copyWide[MAX_PATH], dirWide[MAX_PATH];
  if (!ToWide(CP_ACP, copyPath, copyWide, MAX_PATH) || !ToWide(CP_ACP, dir, dirWide, MAX_PATH))
    return false;
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  auto* list = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(malloc(size));
  if (!list) return false;
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = list;
  bool ok = InitializeProcThreadAttributeList(list, 1, 0, &size);
  bool initialised = ok;
  ok = ok &&
       UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                 sizeof inherited, nullptr, nullptr) &&
       CreateProcessW(copyWide, commandLine, nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, dirWide,
                      &startup.StartupInfo, process);
  if (initialised) DeleteProcThreadAttributeList(list);
  free(list);
  if (!ok) return false;
  // Where the system refuses the job (Windows 7 puts no process of a job in another), the
  // copy runs without it, as the launcher waits for it anyway.
  if (job) AssignProcessToJobObject(job, process->hProcess);
  wchar_t image[kWidePath], written[kWidePath];
  DWORD n = kWidePath;
  DWORD m = GetFinalPathNameByHandleW(guard, written, kWidePath, FILE_NAME_NORMALIZED);
  bool same = QueryFullProcessImageNameW(process->hProcess, 0, image, &n) && m > 0 && m < kWidePath;
  if (same) {
    MakePlainForm(written);
    same = SamePath(image, written);
  }
  if (!same) EndSuspendedCopy(process);
  return same;
}

// Unelevated, the launcher may not schedule deletions at restart: a RunOnce value of the
// user's, named for the private directory, deletes that directory (the copy in it too)
// when the user next logs on. False when it cannot be written.
bool ScheduleLogonCleanUp(const char* dir) {
  char command[MAX_PATH + 64];
  const char* name = dir + strlen(dir);
  while (name > dir && name[-1] != '\\') --name;
  return FormatBounded(command, sizeof command,
                       "\"%%SystemRoot%%\\System32\\cmd.exe\" /c rd /s /q \"%s\"", dir) &&
         RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                         name, REG_EXPAND_SZ, command,
                         static_cast<DWORD>(strlen(command) + 1)) == ERROR_SUCCESS;
}

// Copies this program into a private directory and starts the copy suspended, then
// schedules both for deletion (at the next restart; unelevated, at the user's next logon)
// and lets the copy run; the copy's process into *copy. False when any step fails, and
// then no copy is left, nor its directory unless a deletion already names it.
bool PrepareAndStart(wchar_t* copyCommandLine, LauncherLink* link, ScopedHandle* copy) {
  bool elevated = RunsElevated();
  char tempDir[MAX_PATH], dir[MAX_PATH], copyPath[MAX_PATH];
  wchar_t ownPath[MAX_PATH];
  if (!GetSystemTempDirectory(tempDir)) return false;
  DWORD n = GetModuleFileNameW(nullptr, ownPath, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  ScopedHandle held = MakePrivateDirectory(tempDir, dir, elevated);
  if (!held.Valid()) return false;
  DWORD tick = GetTickCount();
  int draws[9];
  bool named =
      FillRandom(draws, sizeof draws) && FormatCopyPath(dir, tick, draws, copyPath, MAX_PATH);
  ScopedHandle guard = named ? WriteCopy(ownPath, copyPath) : ScopedHandle();
  ScopedHandle job = MakeSuspendedCopyJob();
  PROCESS_INFORMATION process = {};
  bool started = guard.Valid() && link->Create() &&
                 StartCopy(copyPath, guard.Get(), copyCommandLine, dir, *link, job.Get(), &process);
  // The copy cannot delete itself, and the user's own programs may not: the system
  // deletes it, then its directory, when the computer restarts. Scheduled only once the
  // copy is there to run, so no entry is left for a copy that never ran.
  bool copyScheduled =
      started && (elevated ? MoveFileExA(copyPath, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE
                           : ScheduleLogonCleanUp(dir));
  bool dirScheduled =
      copyScheduled && (!elevated || MoveFileExA(dir, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  bool ok = dirScheduled && ResumeThread(process.hThread) != static_cast<DWORD>(-1);
  if (started && !ok) EndSuspendedCopy(&process);
  guard.Reset();
  held.Reset();
  if (!ok) {
    if (named) DeleteFileA(copyPath);
    // A deletion already pending names the copy in its directory: the directory stays,
    // empty, where only administrators may change it, so nobody can put a link under its
    // name before the restart.
    if (!copyScheduled) RemoveDirectoryA(dir);
    return false;
  }
  // Running, the copy outlives the launcher, should that be ended before it: it finishes
  // the removal it began. Where the limit stays, the launcher still waits for it.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  if (job.Valid())
    SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  ScopedHandle thread(process.hThread);
  copy->Reset(process.hProcess);
  return true;
}

// The copy's command line into out: the launcher's, with a relative /LOG="path" resolved
// here, where the launcher starts, as the copy in its private directory could not. False
// when the path cannot be resolved or the line would not reach the copy whole.
bool BuildCopyCommandLine(const char* commandLine, TextBuffer* out) {
  Switches switches;
  ParseSwitches(commandLine, &switches);
  const char* value = switches.logPath;
  size_t length = switches.logPathLength;
  if (!value || length == 0 || length >= kUtf8PathBytes)
    return FormatCopyCommandLine(commandLine, out);
  char given[kUtf8PathBytes], full[kUtf8PathBytes];
  lstrcpynA(given, value, static_cast<int>(length + 1));
  if (IsFullPath(given)) return FormatCopyCommandLine(commandLine, out);
  if (!FullPathInUtf8(given, full)) return false;
  // The value, with its quotes if it had them, is replaced by the full path in quotes.
  bool quoted = value[-1] == '"';
  const char* start = value - (quoted ? 1 : 0);
  const char* end = value + length + (quoted && value[length] == '"' ? 1 : 0);
  TextBuffer line;
  bool ok = line.Assign(commandLine, static_cast<uint32_t>(start - commandLine)) &&
            line.AppendString("\"") && line.AppendString(full) && line.AppendString("\"") &&
            line.AppendString(end) && FormatCopyCommandLine(line.Text(), out);
  return ok;
}

// Ends the launcher with code, having shown text in an error box where boxes may be shown:
// the one place the launcher reports what stops it.
int Refuse(bool showBox, const char* text, int code) {
  if (showBox) ShowMessageBox(nullptr, text, MB_ICONERROR);
  return code;
}

// A run that may show no prompt, for a list that needs an elevated run: nothing is done,
// and a /LOG says why, opened as removal mode opens it.
int RefuseUnprompted(const Switches& switches, bool hidden) {
  RunLog log;
  char text[512 + kUtf8PathBytes];
  if (!StartRunLog(switches, hidden, &log, text, sizeof text)) return kExitLogRefused;
  log.Line(
      "Nothing was removed: a per-machine install needs administrator rights, and this run "
      "may show no prompt for them",
      nullptr);
  EndRunLog(&log, kExitElevationRequired);
  return kExitElevationRequired;
}

}  // namespace

int LauncherMode(const char* commandLine) {
  Switches switches;
  if (!ParseSwitches(commandLine, &switches)) {
    char text[512];
    FormatUnknownSwitch(switches, text, sizeof text);
    return Refuse(ShowsBoxes(switches), text, kExitBadSwitch);
  }
  // On a station nobody sees, no window could be answered: the run is a /VERYSILENT one.
  bool hidden = !OnVisibleStation();
  if (hidden) switches.quietness = Quietness::VerySilent;
  bool ask = ShowsBoxes(switches);
  // A per-machine list is removed by an elevated run only: this program's file, started
  // again with elevation, asks, locks and copies; this one waits for it. The one started
  // so never asks again: without elevation still (no prompt where UAC is off) it goes on
  // with the rights it has.
  // Read before the first box, which speaks the chosen language from here on.
  RunLog noLog;
  UninstallInfo info;
  bool perMachine =
      ChooseShownTexts(switches.rest, switches.lang, switches.langLength, &noLog, &info) &&
      info.scope == InstallScope::PerMachine;
  if (!switches.elevated && !RunsElevated() && perMachine) {
    if (switches.quietness == Quietness::VerySilent) return RefuseUnprompted(switches, hidden);
    int code = RunElevatedAgain(commandLine);
    return code < 0 ? Refuse(ask, msg::kPrepareFailed, kExitFatal) : code;
  }
  // Taken before the question, so a second start for this file is told at once; the copy
  // takes the same object while this process waits for it, and keeps it to its end.
  // Without the lock (see its problem) the copy, which has a log, tells why.
  RemovalLock lock;
  if (lock.Take(switches.rest, nullptr) == LockResult::Busy)
    return Refuse(ask, msg::kAlreadyRunning, kExitBusy);
  if (ask &&
      ShowMessageBox(nullptr, msg::kConfirm, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return kExitCancelled;
  // The copy runs in the temporary directory, where any program of the user may put a
  // file: a relative path is resolved here, against this process's own directory.
  char resolved[3 * kUtf8PathBytes];
  const char* rest = switches.rest;
  if (rest[0] && rest[0] != '"' && !IsFullPath(rest)) {
    char full[kUtf8PathBytes];
    if (!FullPathInUtf8(rest, full) ||
        !FormatBounded(resolved, sizeof resolved, "%.*s%s", static_cast<int>(rest - commandLine),
                       commandLine, full))
      return Refuse(ask, msg::kOpenFailed, kExitFatal);
    commandLine = resolved;
  }
  TextBuffer copyLine;
  if (!BuildCopyCommandLine(commandLine, &copyLine))
    return Refuse(ask, msg::kOpenFailed, kExitFatal);
  // The line was measured in UTF-16 units, so its wide form fits the copy's limit.
  wchar_t* wideLine = static_cast<wchar_t*>(malloc(kCopyCommandLimit * sizeof(wchar_t)));
  bool widened = wideLine && ToWide(CP_UTF8, copyLine.Text(), wideLine, kCopyCommandLimit);
  copyLine.Release();
  if (!widened) {
    free(wideLine);
    return Refuse(ask, msg::kPrepareFailed, kExitFatal);
  }
  LauncherLink link;
  ScopedHandle copy;
  bool started = PrepareAndStart(wideLine, &link, &copy);
  free(wideLine);
  if (!started) return Refuse(ask, msg::kPrepareFailed, kExitFatal);
  // Whoever started this process waits for it. It ends when the copy reports, at the end
  // of the copy's run, with everything done but this program's own file (which goes once
  // this process has ended), and returns the code reported; a copy that ended without
  // reporting gives kExitSomeLeft.
  return static_cast<int>(link.WaitForCopy(copy.Get()));
}
