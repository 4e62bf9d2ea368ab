#pragma once
// The removal run without any window: loads the uninstall information file and removes
// the listed items in five passes (files, directories, Start-menu icons, Start-menu
// folders, registry keys), telling an observer about each pass and each item. The
// information file, and the listed directories that hold it, are removed after the last
// pass, so the list survives as long as anything it lists may still exist and an
// interrupted run can be finished by running the uninstaller again.
//
// Who calls whom in removal mode:
//   removal_mode     parses the switches (switches), opens the log (run_log), takes the
//                    lock (removal_lock, lock_name), adopts the launcher's hand-over
//                    (launcher_link), then runs one front end:
//   silent_run       /VERYSILENT: the run on this thread, reporting through run_progress;
//   uninstall_dialog the dialog, whose worker thread runs dialog_worker: the run with the
//                    dialog's markers, texts (removal_texts) and failure list (failure_log).
//   removal_core     this file: loads the file, reads it (format/), refuses what the rules
//                    of format/record_refusal refuse, and removes each item through
//                    item_actions (checked_path: never through a link), Start-menu
//                    entries below the profile's Programs folder (programs_folder), telling
//                    the shell (shell_notices). run_progress turns the outcomes into the exit code
//                    (exit_codes) and, through StopRun, reports what stops a run.

#include <windows.h>

#include <cstdint>

#include "removal/item_outcome.h"
#include "removal/format/record_types.h"
#include "removal/format/uninstall_info.h"

class RemovalObserver {
 public:
  // pass is 0 to kRecordPassCount - 1, in the order the passes run.
  virtual void OnPassStarted(int pass) = 0;
  virtual void OnItem(const ItemReport& report) = 0;
  virtual void OnPassFinished(int pass) = 0;
  // Everything listed is done but the launcher's own file and the directories holding
  // it, which can go only once the launcher has ended: the place to hand the outcome to
  // the launcher and wait for it to end.
  virtual void OnListDone() {}

 protected:
  ~RemovalObserver() = default;
};

// NotFound: the file is not there, nor perhaps its folder (removed by hand, or the application
// already uninstalled); OpenFailed: it may exist but cannot be opened.
enum class LoadResult { Loaded, NotFound, OpenFailed, NoMemory, ReadFailed };

// Reads the whole file, its path in UTF-8, into a block that lives until the process
// ends (the records' strings point into it).
LoadResult LoadInfoFile(const char* path, uint8_t** block, uint32_t* size);
// The message that tells a loading failure, for the front end to show or log; null for
// Loaded.
const char* LoadFailureText(LoadResult result);

struct RunTotals {
  uint32_t count[kOutcomeCount] = {};  // by ItemOutcome
  bool classesChanged = false;  // a key under Software\Classes (or HKCR) was removed
  uint32_t Of(ItemOutcome outcome) const { return count[static_cast<int>(outcome)]; }
};

// Runs the five passes over the valid part of info. infoPath names the file info was
// read from; launcherPath, when not null, the launcher that started this run, whose file
// is removed after OnListDone; both in UTF-8.
RunTotals RunPasses(const UninstallInfo& info, const char* infoPath, RemovalObserver* observer,
                    const char* launcherPath = nullptr);
