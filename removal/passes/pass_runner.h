#pragma once
// The five passes over a read list (files, directories, Start-menu icons, Start-menu
// folders, registry keys), telling an observer about each pass and each item. The
// information file, and the listed directories that hold it, are removed after the last
// pass, so the list survives as long as anything it lists may still exist and an
// interrupted run can be finished by running the uninstaller again. Each item is acted on
// through item actions (never through a link); Start-menu entries only below the
// profile's Programs folder; the shell is told of the folders that changed.

#include <cstdint>

#include "removal/format/record_types.h"
#include "removal/format/uninstall_info.h"
#include "removal/items/item_outcome.h"

class InstallingUser;  // removal/items/installing_user.h: windows.h, which the host lacks

// The one tally of the run: what became of its items.
struct RunTotals {
  uint32_t count[kOutcomeCount] = {};  // by ItemOutcome
  bool classesChanged = false;         // a key under Software\Classes (or HKCR) was removed
  uint32_t Of(ItemOutcome outcome) const { return count[static_cast<int>(outcome)]; }
};

class RemovalObserver {
 public:
  // pass is 0 to kRecordPassCount - 1, in the order the passes run.
  virtual void OnPassStarted(int pass) = 0;
  virtual void OnItem(const ItemReport& report) = 0;
  virtual void OnPassFinished(int pass) = 0;
  // Everything listed is done but the launcher's own file and the directories holding
  // it, which can go only once the launcher has ended: the place to hand the outcome so
  // far (totals) to the launcher and wait for it to end.
  virtual void OnListDone(const RunTotals&) {}

 protected:
  ~RemovalObserver() = default;
};

// Removes the valid part of info in the five passes, the tally of the outcomes into totals.
// infoPath names the file info was read from; launcherPath, when not null, the launcher that
// started this run, whose file is removed after OnListDone; both in UTF-8. user, when not
// null, tells whose HKCU, classes and Start menu the records name. userProfile, when not
// null, makes the list the installing user's: only files and directories below that
// profile directory (full, no "\" at its end; empty when it cannot be told), HKCU keys
// and Start-menu entries are acted on, every other item refused (Refusal::NotUsersOwn).
// False, with nothing acted on and the observer told nothing, when the run's buffers
// cannot be had.
bool RemoveInPasses(const UninstallInfo& info, const char* infoPath, RemovalObserver* observer,
                    RunTotals* totals, const char* launcherPath = nullptr,
                    const InstallingUser* user = nullptr, const wchar_t* userProfile = nullptr);
