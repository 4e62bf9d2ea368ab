#include "removal/core/removal_run.h"

#include "base/bounded_format.h"
#include "base/system_places.h"
#include "base/wide_text.h"
#include "removal/core/info_loading.h"
#include "removal/core/run_end.h"
#include "removal/items/installing_user.h"
#include "removal/format/translated_texts.h"
#include "removal/passes/programs_folder.h"
#include "removal/shared/exit_codes.h"
#include "removal/shared/shown_texts.h"
#include "res/messages.h"
#include "res/text_ids.h"

namespace {

// Hears the passes for the run: logs each item, tells the front end if any, and hands the exit
// code to the launcher once the list is done.
class CoreObserver final : public RemovalObserver {
 public:
  CoreObserver(const RunSettings& settings, RunFrontEnd* frontEnd, bool damaged)
      : settings_(settings), frontEnd_(frontEnd), damaged_(damaged) {}
  void OnPassStarted(int pass) override {
    if (frontEnd_) frontEnd_->OnPassStarted(pass);
  }
  void OnItem(const ItemReport& report) override {
    settings_.log->Item(report);
    if (frontEnd_) frontEnd_->OnItem(report);
  }
  void OnPassFinished(int pass) override {
    if (frontEnd_) frontEnd_->OnPassFinished(pass);
  }
  void OnListDone(const RunTotals& totals) override {
    HandOverExitCode(settings_, ExitCodeFor(CompletionOf(totals, damaged_)));
  }

 private:
  const RunSettings& settings_;
  RunFrontEnd* frontEnd_;
  bool damaged_;
};

// A run that stops before anything is removed: the message (text; null for a missing file)
// in the log, the box and to the launcher, then the front end. The exit code.
int Stop(const RunSettings& settings, RunFrontEnd* frontEnd, const char* text,
         const char* infoPath) {
  HWND owner = frontEnd ? frontEnd->StopBoxOwner() : nullptr;
  int code = text ? StopRun(settings, owner, text, kExitFatal)
                  : StopNotInstalled(settings, owner, infoPath);
  if (frontEnd) frontEnd->OnStopped();
  return code;
}

// The installing account's items, when they are another account's: whose, and the hive
// loaded for the run.
void LogUser(const RunSettings& settings, const InstallingUser& user, const char* sid) {
  if (!user.IsOther()) return;
  char profile[3 * MAX_PATH];
  if (!ToUtf8(user.Profile(), -1, profile, sizeof profile) || !profile[0])
    lstrcpyA(profile, "unknown");
  settings.log->Line("Acting on the items of ", sid, "; profile ", profile, nullptr);
  if (user.Loaded()) settings.log->Line("Loaded the registry of ", sid, " for the run", nullptr);
}

// Why the list is taken for the user's, by ListTrust after Trusted.
const char* const kChangeableBy[] = {"owner", "access entry", "descriptor unreadable"};

}  // namespace

int RemoveListed(const char* infoPath, const RunSettings& settings, RunFrontEnd* frontEnd) {
  uint8_t* block = nullptr;
  uint32_t size = 0;
  ListTrust trust = ListTrust::Unreadable;
  LoadResult loaded = LoadInfoFile(infoPath, &block, &size, &trust);
  if (loaded != LoadResult::Loaded)
    return Stop(settings, frontEnd,
                loaded == LoadResult::NotFound ? nullptr : LoadFailureText(loaded), infoPath);
  UninstallInfo info = ReadUninstallInfo(block, size);
  if (frontEnd) frontEnd->OnListRead(info);
  // Owns the hives loaded for the run: unloaded as it goes, on every path.
  InstallingUser user;
  user.Open(info.installUser);
  LogUser(settings, user, info.installUser);
  // A list that another account than the administrators' can change steers no run that
  // account could not make itself: elevated, or as another account than the installing
  // user. It is then the user's list, acted on only in the user's own places.
  wchar_t profile[MAX_PATH];
  const wchar_t* userProfile = nullptr;
  if (trust != ListTrust::Trusted &&
      (RunsElevated() || (info.installUser && !RunnerIs(info.installUser)))) {
    userProfile = user.IsOther() ? user.Profile() : ProfileDirectory(profile) ? profile : L"";
    settings.log->Line("Other accounts can change the list (",
                       kChangeableBy[static_cast<int>(trust) - 1],
                       "): only the user's own items are removed", nullptr);
  }
  bool damaged = info.damage != Damage::None;
  if (damaged) {
    char line[128];
    FormatBounded(line, sizeof line, msg::kDamaged, info.damageOffset);
    settings.log->Line(line, nullptr);
    // The log keeps English; the dialog's list speaks the chosen language.
    const char* shown = g_shownTexts.text[txt::kDamaged];
    char number[12], shownLine[3 * 2 * sizeof msg::kDamaged];
    FormatBounded(number, sizeof number, "%u", info.damageOffset);
    const char* args[] = {number};
    if (shown) ExpandText(shownLine, sizeof shownLine, shown, args, 1);
    if (frontEnd) frontEnd->OnDamage(shown ? shownLine : line);
  }
  CoreObserver observer(settings, frontEnd, damaged);
  RunTotals totals;
  if (!RemoveInPasses(info, infoPath, &observer, &totals, settings.launcherPath, &user,
                      userProfile))
    return Stop(settings, frontEnd, msg::kNoMemory, infoPath);
  if (user.Loaded()) {
    char error[32] = "";
    bool unloaded = user.Close();
    if (!unloaded) FormatBounded(error, sizeof error, "; error %lu", GetLastError());
    settings.log->Line(unloaded ? "Unloaded the registry of " : "Could not unload the registry of ",
                       info.installUser, error, nullptr);
  }
  Completion completion = CompletionOf(totals, damaged);
  if (frontEnd) frontEnd->OnEnd(completion, totals);
  return ExitCodeFor(completion);
}
