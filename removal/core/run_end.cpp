/*
 * StopRun logs a stop, shows a box only when the settings allow boxes, then hands the code to
 * HandOverExitCode, which reports it through the link and waits for the launcher handle.
 * StopNotInstalled logs the missing file before going through StopRun.
 */
#include "removal/core/run_end.h"

#include "removal/shared/exit_codes.h"
#include "removal/shared/message_box.h"
#include "res/messages.h"

void HandOverExitCode(const RunSettings& settings, int code) {
  if (!settings.link) return;
  settings.link->Report(code);
  if (settings.launcher) WaitForSingleObject(settings.launcher, 30000);
}

int StopRun(const RunSettings& settings, HWND owner, const char* text, int code, UINT icon) {
  settings.log->Line("Stopped: ", text, nullptr);
  if (settings.ShowsBoxes()) ShowMessageBox(owner, text, icon);
  HandOverExitCode(settings, code);
  return code;
}

int StopNotInstalled(const RunSettings& settings, HWND owner, const char* infoPath) {
  settings.log->Line("Not installed: the uninstall information file ", infoPath, " does not exist",
                     nullptr);
  // With boxes shown the code is kExitFatal, the same as for any file that cannot be opened.
  return StopRun(settings, owner, msg::kOpenFailed,
                 settings.ShowsBoxes() ? kExitFatal : kExitNotInstalled);
}
