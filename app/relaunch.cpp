#include "app/relaunch.h"

#include <windows.h>
#include <sddl.h>

#include <cstdlib>

#include "app/private_access.h"
#include "app/temp_copy.h"
#include "res/messages.h"
#include "dlglib/bounded_format.h"
#include "removal/exit_codes.h"
#include "removal/launcher_link.h"
#include "removal/format/record_limits.h"
#include "removal/removal_lock.h"
#include "removal/switches.h"

static_assert(sizeof(void*) != 4 || sizeof(STARTUPINFOA) == 68, "the 32-bit start-up info");

namespace {

// A new directory in the temporary directory under a name not seen before, with the
// private access list; a name that already exists is never used. False when none can
// be made.
bool MakePrivateDirectory(const char* tempDir, char* dir) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kPrivateAccess, SDDL_REVISION_1,
                                                            &descriptor, nullptr))
    return false;
  SECURITY_ATTRIBUTES security = {sizeof security, descriptor, FALSE};
  bool made = false;
  for (int attempt = 0; attempt < 32 && !made; ++attempt) {
    int draws[4];
    for (int& d : draws) d = rand();
    if (!FormatPrivateDirectory(tempDir, GetTickCount(), draws, dir, MAX_PATH)) break;
    if (CreateDirectoryA(dir, &security)) made = true;
    else if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  LocalFree(descriptor);
  return made;
}

// Copies this program into a private directory, schedules both for deletion at the next
// restart and starts the copy; the copy's process into *copy. The copy stays open
// without write or delete sharing until it has started, so nobody can change it in
// between. False when any step fails.
bool PrepareAndStart(const char* commandLine, LauncherLink* link, HANDLE* copy) {
  char tempDir[MAX_PATH], dir[MAX_PATH], copyPath[MAX_PATH], ownPath[MAX_PATH];
  DWORD n = GetTempPathA(MAX_PATH, tempDir);
  if (n == 0 || n >= MAX_PATH) return false;
  n = GetModuleFileNameA(nullptr, ownPath, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  if (!MakePrivateDirectory(tempDir, dir)) return false;
  DWORD tick = GetTickCount();  // read before the draws
  int draws[9];
  for (int& d : draws) d = rand();
  if (!FormatCopyPath(dir, tick, draws, copyPath, MAX_PATH) || !CopyFileA(ownPath, copyPath, TRUE)) {
    RemoveDirectoryA(dir);
    return false;
  }
  HANDLE guard = CreateFileA(copyPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  // A read-only attribute comes over from the installed program; the restart could not
  // delete such a copy.
  DWORD attributes = GetFileAttributesA(copyPath);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesA(copyPath, attributes & ~FILE_ATTRIBUTE_READONLY);
  // The copy cannot delete itself, and the user's own programs may not: the system
  // deletes it, then its directory, when the computer restarts.
  bool ok = guard != INVALID_HANDLE_VALUE &&
            MoveFileExA(copyPath, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) &&
            MoveFileExA(dir, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);

  char copyCommandLine[kCopyCommandBuffer];
  FormatCopyCommandLine(commandLine, copyCommandLine);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // The copy inherits the two objects of the hand-over, and nothing else this process
  // opened is inheritable.
  ok = ok && link->Create() &&
       CreateProcessA(copyPath, copyCommandLine, nullptr, nullptr, TRUE, 0, nullptr, dir, &startup,
                      &process);
  if (guard != INVALID_HANDLE_VALUE) CloseHandle(guard);
  if (!ok) return false;
  CloseHandle(process.hThread);
  *copy = process.hProcess;
  return true;
}

}  // namespace

int Relaunch(const char* commandLine) {
  Switches switches;
  if (!ParseSwitches(commandLine, &switches)) {
    if (ShowsBoxes(switches)) {
      char text[512];
      FormatUnknownSwitch(switches, text, sizeof text);
      MessageBoxA(nullptr, text, msg::kCaption, MB_ICONERROR);
    }
    return kExitBadSwitch;
  }
  bool ask = ShowsBoxes(switches);
  // Taken before the question, so a second start for this file is told at once; the copy
  // takes the same object while this process waits for it, and keeps it to its end.
  // Without the lock (see its problem) the copy, which has a log, tells why.
  RemovalLock lock;
  if (lock.Take(switches.rest, nullptr) == LockResult::Busy) {
    if (ask) MessageBoxA(nullptr, msg::kAlreadyRunning, msg::kCaption, MB_ICONERROR);
    return kExitBusy;
  }
  if (ask && MessageBoxA(nullptr, msg::kConfirm, msg::kCaption,
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return kExitCancelled;
  // The copy runs in the temporary directory, where any program of the user may put a
  // file: a relative path is resolved here, against this process's own directory.
  char resolved[kCopyCommandBuffer + MAX_PATH];
  const char* rest = switches.rest;
  if (rest[0] && rest[0] != '"' && !IsFullPath(rest)) {
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(rest, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full ||
        !FormatBounded(resolved, sizeof resolved, "%.*s%s", static_cast<int>(rest - commandLine),
                       commandLine, full)) {
      if (ask) MessageBoxA(nullptr, msg::kOpenFailed, msg::kCaption, MB_ICONERROR);
      return kExitFatal;
    }
    commandLine = resolved;
  }
  LauncherLink link;
  HANDLE copy = nullptr;
  if (!PrepareAndStart(commandLine, &link, &copy)) {
    if (ask) MessageBoxA(nullptr, msg::kPrepareFailed, msg::kCaption, MB_ICONERROR);
    link.Close();
    return kExitFatal;
  }
  // Whoever started this process waits for it: it ends once the removal has finished,
  // with the outcome the copy reports.
  DWORD code = link.WaitForCopy(copy);
  CloseHandle(copy);
  link.Close();
  return static_cast<int>(code);
}
