#pragma once
// What every front end of the removal run shares: how quiet the run is, its log file,
// the launcher waiting for it, and the tally of outcomes that gives the exit code. The
// dialog and the unattended run each derive their progress from RunProgress.

#include <windows.h>

#include "removal/shared/launcher_link.h"
#include "removal/shared/quietness.h"
#include "removal/core/removal_core.h"
#include "removal/passes/pass_runner.h"
#include "removal/log/run_log.h"

struct RunSettings {
  Quietness quietness = Quietness::Interactive;
  bool suppressBoxes = false;     // /SUPPRESSMSGBOXES
  RunLog* log = nullptr;          // always present; may be closed
  LauncherLink* link = nullptr;   // null when no launcher waits for this run
  const char* launcherPath = nullptr;
  HANDLE launcher = nullptr;      // the waiting launcher's process, or null
  // Message boxes may be shown: an interactive run without /SUPPRESSMSGBOXES.
  bool ShowsBoxes() const { return quietness == Quietness::Interactive && !suppressBoxes; }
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

// Reports a failure that stops the run before anything is removed: a message box of the
// UTF-8 text with the icon where boxes may be shown (owned by owner), the log, and the
// launcher. Returns
// the exit code.
int StopRun(const RunSettings& settings, HWND owner, const char* text, int code,
            UINT icon = MB_ICONERROR);

// The information file does not exist. A run that shows boxes says it cannot open the file,
// as for any file it cannot open; one that shows none, as a deployment tool runs it, ends
// with the code for "not installed", which such a tool takes as nothing left to do.
int StopNotInstalled(const RunSettings& settings, HWND owner, const char* infoPath);
