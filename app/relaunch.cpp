#include "app/relaunch.h"

#include <windows.h>

#include <cstdlib>

#include "res/messages.h"
#include "app/temp_copy.h"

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

bool PrepareAndStart(const char* commandLine) {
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
  if (!CreateProcessA(copyPath, copyCommandLine, nullptr, nullptr, FALSE, 0, nullptr, tempDir,
                      &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

void Relaunch(const char* commandLine) {
  if (MessageBoxA(nullptr, msg::kConfirm, msg::kCaption,
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  if (!PrepareAndStart(commandLine))
    MessageBoxA(nullptr, msg::kPrepareFailed, msg::kCaption, MB_ICONERROR);
}
