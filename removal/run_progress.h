#pragma once
// What every front end of the removal run shares: how quiet the run is, its log file,
// the launcher waiting for it, and the tally of outcomes that gives the exit code. The
// dialog and the unattended run each derive their progress from RunProgress.

#include <windows.h>

#include "removal/launcher_link.h"
#include "removal/quietness.h"
#include "removal/removal_core.h"
#include "removal/run_log.h"

struct RunSettings {
  Quietness quietness = Quietness::Interactive;
  RunLog* log = nullptr;          // always present; may be closed
  LauncherLink* link = nullptr;   // null when no launcher waits for this run
  const char* launcherPath = nullptr;
  HANDLE launcher = nullptr;      // the waiting launcher's process, or null
};

class RunProgress : public RemovalObserver {
 public:
  explicit RunProgress(const RunSettings& settings) : settings_(settings) {}
  void OnPassStarted(int) override {}
  void OnItem(const ItemReport& report) override;
  void OnPassFinished(int) override {}
  // Hands the outcome so far to the launcher, then waits (a bounded time) for it to end.
  void OnListDone() override;
  int ExitCode() const;

  RunTotals totals;
  bool damaged = false;

 protected:
  const RunSettings& settings_;
};

// Reports a failure that stops the run before anything is removed: a message box with
// the icon where boxes may be shown (owned by owner), the log, and the launcher. Returns
// the exit code.
int StopRun(const RunSettings& settings, HWND owner, const char* text, int code,
            UINT icon = MB_ICONERROR);
