/*
 * Starts this program's own file again with verb runas, its command line after a fixed prefix,
 * then waits on the started process's handle and returns its exit code.
 */
#include "app/elevation.h"

#include <cstdlib>
#include <cstring>

#include "app/temp_copy.h"
#include "base/scoped_handle.h"
#include "base/wide_text.h"
#include "removal/shared/exit_codes.h"

int RunElevatedAgain(const char* commandLine, ShellExecuteFn run) {
  static const wchar_t kInternal[] = L"/ELEVATED ";
  // The prefix's length without its terminator is 10, so the UTF-8 line is widened straight after
  // it, and the prefix is copied in front only once that has worked.
  constexpr size_t kInternalLength = sizeof kInternal / sizeof kInternal[0] - 1;
  wchar_t ownPath[MAX_PATH], directory[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, ownPath, MAX_PATH);
  DWORD d = GetCurrentDirectoryW(MAX_PATH, directory);
  auto* parameters = static_cast<wchar_t*>(malloc(kCopyCommandLimit * sizeof(wchar_t)));
  bool ok = n > 0 && n < MAX_PATH && d > 0 && d < MAX_PATH && parameters &&
            ToWide(CP_UTF8, commandLine, parameters + kInternalLength,
                   kCopyCommandLimit - kInternalLength);
  SHELLEXECUTEINFOW execute = {};
  DWORD error = 0;
  if (ok) {
    memcpy(parameters, kInternal, kInternalLength * sizeof(wchar_t));
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    execute.lpVerb = L"runas";
    execute.lpFile = ownPath;
    execute.lpParameters = parameters;
    execute.lpDirectory = directory;
    execute.nShow = SW_SHOWNORMAL;
    // SEE_MASK_NOCLOSEPROCESS leaves the started process's handle in hProcess, which the scoped
    // handle below closes.
    ok = run(&execute) != FALSE;
    if (!ok) error = GetLastError();
  }
  free(parameters);
  // A refused prompt reports as a cancellation, and any other failure as -1.
  if (!ok) return error == ERROR_CANCELLED ? kExitCancelled : -1;
  ScopedHandle process(execute.hProcess);
  DWORD code = 0;
  if (!process.Get() || WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.Get(), &code))
    return -1;
  return static_cast<int>(code);
}
