#pragma once
// The removal run for any front end: loads the uninstall information file, stops with the
// message for a missing or unreadable one, tells of damage, runs the five passes and ends
// with the run's outcome, whose exit code it alone hands to the launcher. The front ends
// only show or log what a RunFrontEnd hears.
//
// Who calls whom:
//   mode/ (RemoveInRemovalMode): switches, log and lock, then one front end:
//     dialog/ (RemoveWithDialog): the dialog; its worker thread runs RunRemoval, which calls
//     unattended/ (RemoveUnattended): no window;      both call RemoveListed (core/), which
//       loads the file (core/info_loading), runs RemoveInPasses (passes/), which acts on
//       each item (items/), and ends the run (core/run_end, core/run_outcome).
//   The log (log/) hears every item from the core.

#include <windows.h>

#include "removal/core/run_outcome.h"
#include "removal/core/run_settings.h"
#include "removal/format/uninstall_info.h"
#include "removal/passes/pass_runner.h"

// What a front end hears of the run. The core logs every line itself.
class RunFrontEnd {
 public:
  // Before a stop's message box: the window that owns it, null for none.
  virtual HWND StopBoxOwner() = 0;
  // The run stopped before anything was removed; the log, the box and the launcher have
  // been told.
  virtual void OnStopped() = 0;
  // The list was read; every hook below follows.
  virtual void OnListRead(const UninstallInfo& info) = 0;
  // The file is damaged: the line that tells where (also in the log).
  virtual void OnDamage(const char* line) = 0;
  virtual void OnPassStarted(int pass) = 0;
  virtual void OnItem(const ItemReport& report) = 0;
  virtual void OnPassFinished(int pass) = 0;
  // The run is over; totals count every item's outcome.
  virtual void OnEnd(Completion completion, const RunTotals& totals) = 0;

 protected:
  ~RunFrontEnd() = default;
};

// Removes what the file at infoPath (UTF-8) lists, telling frontEnd, or with a null one
// (a run with no window) only the log. The exit code.
int RemoveListed(const char* infoPath, const RunSettings& settings, RunFrontEnd* frontEnd);
