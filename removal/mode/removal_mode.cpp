#include "removal/mode/removal_mode.h"

#include <tlhelp32.h>

#include "base/bounded_format.h"
#include "base/scoped_handle.h"
#include "base/wide_text.h"
#include "removal/core/run_end.h"
#include "removal/core/text_choice.h"
#include "removal/dialog/uninstall_dialog.h"
#include "removal/log/log_opening.h"
#include "removal/shared/exit_codes.h"
#include "removal/shared/removal_lock.h"
#include "removal/shared/switches.h"
#include "removal/shared/window_station.h"
#include "removal/unattended/unattended_run.h"
#include "res/messages.h"

static_assert(sizeof(void*) != 4 || sizeof(PROCESSENTRY32) == 296,
              "the 8-bit process entry of the 32-bit program");

HANDLE OpenParentProcess() {
  DWORD self = GetCurrentProcessId();
  ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.Valid()) return nullptr;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  HANDLE parent = nullptr;
  for (BOOL more = Process32First(snapshot.Get(), &entry); more;
       more = Process32Next(snapshot.Get(), &entry)) {
    if (entry.th32ProcessID != self) continue;
    parent = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                         entry.th32ParentProcessID);
    break;
  }
  snapshot.Reset();
  // A parent that has ended leaves its id free: a process that got it later is not the
  // parent, and neither waiting for it nor taking its file would be right.
  FILETIME parentStart, selfStart, unused1, unused2, unused3;
  ScopedHandle owner(parent);
  if (parent && (!GetProcessTimes(parent, &parentStart, &unused1, &unused2, &unused3) ||
                 !GetProcessTimes(GetCurrentProcess(), &selfStart, &unused1, &unused2, &unused3) ||
                 CompareFileTime(&parentStart, &selfStart) > 0))
    return nullptr;
  return owner.Release();
}

int RemoveInRemovalMode(HINSTANCE instance, const char* commandText) {
  Switches switches;
  RunLog log;
  RunSettings settings;
  settings.log = &log;
  bool known = ParseSwitches(commandText, &switches);
  settings.quietness = switches.quietness;
  settings.suppressBoxes = switches.suppressBoxes;
  LauncherLink link;
  if (link.Adopt()) settings.link = &link;
  if (!known) {
    char text[512];
    FormatUnknownSwitch(switches, text, sizeof text);
    return StopRun(settings, nullptr, text, kExitBadSwitch);
  }
  // On a station nobody sees, no window could be answered: the run is a /VERYSILENT one.
  bool hidden = !OnVisibleStation();
  if (hidden) switches.quietness = settings.quietness = Quietness::VerySilent;
  char text[512 + kUtf8PathBytes];
  if (!StartRunLog(switches, hidden, &log, text, sizeof text))
    return StopRun(settings, nullptr, text, kExitLogRefused);
  // Before the first window: every window and box of the run speaks the chosen language.
  UninstallInfo shownFrom;
  ChooseShownTexts(switches.rest, switches.lang, switches.langLength, &log, &shownFrom);

  ScopedHandle parentOwner(OpenParentProcess());
  HANDLE parent = parentOwner.Get();
  // Held to the end of this run; a launcher that waits for this copy holds it already.
  RemovalLock lock;
  LockResult held = lock.Take(switches.rest, settings.link ? parent : nullptr);
  if (held == LockResult::Unguarded)
    log.Line("Not guarded against a second removal of this application: ", lock.Problem(), nullptr);
  int code;
  char launcherPath[kUtf8PathBytes];
  if (held == LockResult::Busy) {
    code = StopRun(settings, nullptr, msg::kAlreadyRunning, kExitBusy);
  } else {
    if (settings.link && parent) {
      // The launcher waits for this run to report: its own file goes once it has ended.
      wchar_t image[MAX_PATH];
      DWORD n = MAX_PATH;
      if (QueryFullProcessImageNameW(parent, 0, image, &n) &&
          ToUtf8(image, -1, launcherPath, sizeof launcherPath))
        settings.launcherPath = launcherPath;
      settings.launcher = parent;
    } else if (parent) {
      WaitForSingleObject(parent, INFINITE);
    }
    code = settings.quietness == Quietness::VerySilent
               ? RemoveUnattended(switches.rest, settings)
               : RemoveWithDialog(instance, switches.rest, settings);
  }
  EndRunLog(&log, code);
  return code;
}
