/*
 * Counts each item's outcome and logs it, then, once the list is done, gives the exit code to a
 * waiting launcher and waits for it to end. StopRun and StopNotInstalled end a run early: they log
 * the reason, show a box where boxes are allowed, and tell the launcher the code.
 */
#include "removal/core/run_progress.h"

#include <cstdio>

#include "removal/core/run_outcome.h"
#include "base/wide_text.h"
#include "removal/shared/message_box.h"
#include "res/messages.h"

void RunProgress::OnItem(const ItemReport& report) {
  ++totals.count[static_cast<int>(report.outcome)];
  settings_.log->Item(report);
}

void RunProgress::OnListDone() {
  if (!settings_.link) return;
  settings_.link->Report(ExitCode());
  // The wait lasts at most 30 seconds, so a launcher that never ends cannot hold the run.
  if (settings_.launcher) WaitForSingleObject(settings_.launcher, 30000);
}

int RunProgress::ExitCode() const { return ExitCodeFor(totals, damaged); }

int StopRun(const RunSettings& settings, HWND owner, const char* text, int code, UINT icon) {
  settings.log->Line("Stopped: ", text, nullptr);
  if (settings.ShowsBoxes()) ShowMessageBox(owner, text, icon);
  if (settings.link) settings.link->Report(code);
  return code;
}

int StopNotInstalled(const RunSettings& settings, HWND owner, const char* infoPath) {
  settings.log->Line("Not installed: the uninstall information file ", infoPath, " does not exist",
                     nullptr);
  return StopRun(settings, owner, msg::kOpenFailed, settings.ShowsBoxes() ? kExitFatal : kExitNotInstalled);
}
