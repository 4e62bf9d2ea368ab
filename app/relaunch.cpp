#include "app/relaunch.h"

#include <windows.h>

#include <cstdlib>

#include "res/messages.h"
#include "app/temp_copy.h"
#include "dlglib/bounded_format.h"
#include "removal/exit_codes.h"
#include "removal/launcher_link.h"
#include "removal/record_limits.h"
#include "removal/switches.h"

static_assert(sizeof(void*) != 4 || sizeof(STARTUPINFOA) == 68, "the 32-bit start-up info");

namespace {

constexpr char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The copy in the temporary directory; false when the directory cannot be had or the
// copy's path would not fit the system's path limit.
bool MakeCopyPath(char* tempDir, char* copyPath) {
  DWORD n = GetTempPathA(MAX_PATH, tempDir);
  if (n == 0 || n >= MAX_PATH) return false;
  DWORD tick = GetTickCount();  // read before the draws
  int draws[9];
  for (int& d : draws) d = rand();
  return FormatCopyPath(tempDir, tick, draws, copyPath, MAX_PATH);
}

// Copies this program, registers the copy's clean-up and starts it; the copy's process
// into *copy. False when any step fails.
bool PrepareAndStart(const char* commandLine, LauncherLink* link, HANDLE* copy) {
  char tempDir[MAX_PATH], copyPath[MAX_PATH], ownPath[MAX_PATH];
  if (!MakeCopyPath(tempDir, copyPath)) return false;
  DWORD n = GetModuleFileNameA(nullptr, ownPath, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  if (!CopyFileA(ownPath, copyPath, FALSE)) return false;
  // A read-only attribute comes over from the installed program; the clean-up command
  // could not delete such a copy.
  DWORD attributes = GetFileAttributesA(copyPath);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesA(copyPath, attributes & ~FILE_ATTRIBUTE_READONLY);

  HKEY runOnce;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunOnceKey, 0, KEY_ALL_ACCESS, &runOnce) != ERROR_SUCCESS)
    return false;
  char valueName[MAX_PATH + 32], command[MAX_PATH + 32];
  if (FormatCleanupValue(copyPath, valueName, sizeof valueName, command, sizeof command))
    RegSetValueExA(runOnce, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                   static_cast<DWORD>(strlen(command) + 1));
  RegCloseKey(runOnce);

  char copyCommandLine[kCopyCommandBuffer];
  FormatCopyCommandLine(commandLine, copyCommandLine);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // The copy inherits the two objects of the hand-over, and nothing else this process
  // opened is inheritable.
  if (!link->Create() ||
      !CreateProcessA(copyPath, copyCommandLine, nullptr, nullptr, TRUE, 0, nullptr, tempDir,
                      &startup, &process))
    return false;
  CloseHandle(process.hThread);
  *copy = process.hProcess;
  return true;
}

}  // namespace

int Relaunch(const char* commandLine) {
  Switches switches;
  if (!ParseSwitches(commandLine, &switches)) {
    if (switches.quietness == Quietness::Interactive) {
      char text[512];
      FormatBounded(text, sizeof text, msg::kUnknownSwitch,
                    static_cast<int>(switches.unknownLength), switches.unknown);
      MessageBoxA(nullptr, text, msg::kCaption, MB_ICONERROR);
    }
    return kExitBadSwitch;
  }
  bool ask = switches.quietness == Quietness::Interactive;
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
