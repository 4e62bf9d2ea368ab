#pragma once
// What every front end of the removal run shares: how quiet the run is, its log file, and
// the launcher waiting for it.

#include <windows.h>

#include "removal/log/run_log.h"
#include "removal/shared/launcher_link.h"
#include "removal/shared/quietness.h"

struct RunSettings {
  Quietness quietness = Quietness::Interactive;
  bool suppressBoxes = false;    // /SUPPRESSMSGBOXES
  RunLog* log = nullptr;         // always present; may be closed
  LauncherLink* link = nullptr;  // null when no launcher waits for this run
  const char* launcherPath = nullptr;
  HANDLE launcher = nullptr;  // the waiting launcher's process, or null
  bool ShowsBoxes() const { return BoxesShown(quietness, suppressBoxes); }
};
