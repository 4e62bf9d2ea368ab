/*
 * Finds the system's temporary directory and reads what the process token says about its account.
 * GetSystemTempDirectory uses GetTempPath2A only when kernel32 exports it and the process runs as
 * SYSTEM; otherwise it adds "Temp\" to the Windows directory. ReadRunnerAccount copies the token's
 * user into the caller's buffer, and RunsAsSystem and RunnerIs compare the SID it returns.
 */
#include "base/system_places.h"

#include <sddl.h>

#include <cstring>

#include "base/scoped_handle.h"
#include "base/scoped_local.h"
#include "base/system_lookup.h"

namespace {

using GetTempPath2Fn = DWORD(WINAPI*)(DWORD, LPSTR);

bool RunsAsSystem() {
  RunnerAccount account;
  PSID runner = ReadRunnerAccount(&account);
  return runner && IsWellKnownSid(runner, WinLocalSystemSid);
}

}  // namespace

bool GetSystemTempDirectory(char* out) {
  // GetTempPath2A gives SYSTEM a directory only SYSTEM may use, and everyone else their
  // %TEMP%: it is asked only for SYSTEM.
  GetTempPath2Fn tempPath2 = LookUpSystemFunction<GetTempPath2Fn>("kernel32.dll", "GetTempPath2A");
  if (tempPath2 && RunsAsSystem()) {
    DWORD n = tempPath2(MAX_PATH, out);
    return n > 0 && n < MAX_PATH;
  }
  static const char kTemp[] = "Temp\\";
  UINT n = GetSystemWindowsDirectoryA(out, MAX_PATH);
  // sizeof kTemp is 6 (five characters and the terminator), and the extra 1 is for a separator
  // that may be added: "C:\Windows" gives n = 10, needs 17 of 260, and becomes "C:\Windows\Temp\".
  if (n == 0 || n + sizeof kTemp + 1 > MAX_PATH) return false;
  if (out[n - 1] != '\\') out[n++] = '\\';
  memcpy(out + n, kTemp, sizeof kTemp);
  return true;
}

PSID ReadRunnerAccount(RunnerAccount* account) {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return nullptr;
  ScopedHandle token(opened);
  DWORD size = 0;
  // The buffer holds a TOKEN_USER and the largest SID, so one call suffices; the returned SID
  // points into account->buffer and is valid only while *account lives.
  if (!GetTokenInformation(token.Get(), TokenUser, account->buffer, sizeof account->buffer, &size))
    return nullptr;
  return reinterpret_cast<TOKEN_USER*>(account->buffer)->User.Sid;
}

bool IsAdministratorsOrSystem(PSID sid) {
  return IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid);
}

bool RunsElevated() {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return false;
  ScopedHandle token(opened);
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  // A token that cannot be opened or queried counts as not elevated.
  return GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

bool RunnerIs(const char* sidText) {
  RunnerAccount account;
  PSID runner = ReadRunnerAccount(&account);
  // The converted text is freed with LocalFree when text goes, whichever way the comparison ends.
  ScopedLocal<char*> text;
  // A SID's text form is one: the authority and each part in decimal, without zeros before.
  return runner && ConvertSidToStringSidA(runner, text.Receive()) &&
         lstrcmpA(text.Get(), sidText) == 0;
}
