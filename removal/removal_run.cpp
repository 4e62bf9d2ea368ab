/*
 * Drives the removal from the dialog's worker thread. RunRemoval loads and reads the information
 * file, fills in the headline and completion texts, then hands a DialogProgress to RunPasses,
 * which calls it back for each pass and item. DialogProgress puts an arrow on the current pass's
 * marker and a check once that pass ends. On top of the shared tally, it records failures, items
 * left for a restart, and failure-list lines that could not be kept. After the passes, those flags
 * choose the completion text, the summary box and the final state of the dialog.
 */
#include "removal/removal_run.h"

#include "dlglib/bounded_format.h"
#include "removal/exit_codes.h"
#include "removal/failure_log.h"
#include "removal/removal_core.h"
#include "removal/removal_texts.h"
#include "removal/uninstall_dialog.h"
#include "removal/format/uninstall_info.h"
#include "res/messages.h"
#include "res/resource.h"

namespace {

// A failure that stops the run before anything is removed: the message over the
// dialog, then the dialog ends. Ending the dialog is the run's last use of it.
void StopWithMessage(UninstallDialog* dialog, const char* text) {
  SetCursor(dialog->arrowCursor);
  dialog->exitCode = StopRun(*dialog->settings, dialog->window, text, kExitFatal);
  EndDialog(dialog->window, IDOK);
}

class DialogProgress final : public RunProgress {
 public:
  explicit DialogProgress(UninstallDialog* dialog) : RunProgress(*dialog->settings), dialog_(dialog) {
    arrow_ = LoadImageA(dialog->instance, MAKEINTRESOURCEA(IDB_CURRENT), IMAGE_BITMAP, 0, 0,
                        LR_LOADMAP3DCOLORS);
    check_ = LoadImageA(dialog->instance, MAKEINTRESOURCEA(IDB_DONE), IMAGE_BITMAP, 0, 0,
                        LR_LOADMAP3DCOLORS);
  }

  void OnPassStarted(int pass) override {
    // A pass's marker is made visible only when that pass starts, and then gets the arrow image.
    ShowWindow(GetDlgItem(dialog_->window, kPassMarkers[pass]), SW_SHOW);
    SetMarker(kPassMarkers[pass], arrow_);
  }
  void OnItem(const ItemReport& report) override {
    RunProgress::OnItem(report);
    LogLine kind = LogLineKind(report);
    if (kind == LogLine::None) return;
    // Items of kind None stay out of the failure list. Failure and restart items set the flags the
    // completion is chosen from. An append that fails still counts, through lostLines, as
    // something left.
    if (kind == LogLine::Failure) failures = true;
    if (kind == LogLine::Restart) restart = true;
    if (!AppendLogLine(&dialog_->failureLog, report)) ++lostLines;
  }
  void OnPassFinished(int pass) override { SetMarker(kPassMarkers[pass], check_); }

  bool failures = false;
  bool restart = false;
  uint32_t lostLines = 0;

 private:
  void SetMarker(int marker, HANDLE image) {
    SendMessageA(GetDlgItem(dialog_->window, marker), STM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(image));
  }

  UninstallDialog* dialog_;
  HANDLE arrow_;
  HANDLE check_;
};

}  // namespace

void RunRemoval(UninstallDialog* dialog) {
  uint8_t* block = nullptr;
  uint32_t size = 0;
  // LoadFailureText is null only for Loaded, so every other load result stops the run here with
  // kExitFatal.
  if (const char* failure = LoadFailureText(LoadInfoFile(dialog->infoPath.Text(), &block, &size))) {
    StopWithMessage(dialog, failure);
    return;
  }
  HWND window = dialog->window;
  UninstallInfo info = ReadUninstallInfo(block, size);
  DialogProgress progress(dialog);
  // A damaged file still has its readable part removed. The run counts as having failures, and the
  // message with the damage offset goes to both the log and the failure list.
  if (info.damage != Damage::None) {
    char line[128];
    FormatBounded(line, sizeof line, msg::kDamaged, info.damageOffset);
    progress.failures = true;
    progress.damaged = true;
    dialog->settings->log->Line(line, nullptr);
    if (!AppendLog(&dialog->failureLog, line, "\r\n", nullptr)) ++progress.lostLines;
  }

  // The dialog's texts are ANSI: a UTF-8 name is not shown as ANSI bytes, and the dialog
  // speaks of the application as it does without a name.
  const char* appName = info.appNameEncoding == TextEncoding::Ansi ? info.appName : nullptr;
  char text[kTextBuffer];
  ComposeHeadline(appName, text);
  SetDlgItemTextA(window, IDC_HEADLINE, text);
  ComposeDoneText(appName, Completion::Removed, text);
  SetDlgItemTextA(window, IDC_DONE_TEXT, text);

  // The totals RunPasses returns are not used, because the exit code comes from the tally
  // RunProgress::OnItem keeps in progress.
  RunPasses(info, dialog->infoPath.Text(), &progress, dialog->settings->launcherPath);
  dialog->exitCode = progress.ExitCode();
  bool boxes = dialog->settings->quietness == Quietness::Interactive;

  // Success is claimed only when every item went.
  Completion completion = progress.failures || progress.lostLines ? Completion::SomeLeft
                          : progress.restart                      ? Completion::AtRestart
                                                                  : Completion::Removed;
  if (completion != Completion::Removed) {
    ComposeDoneText(appName, completion, text);
    SetDlgItemTextA(window, IDC_DONE_TEXT, text);
  }
  ShowWindow(GetDlgItem(window, IDC_DONE_TEXT), SW_SHOW);
  if (completion != Completion::Removed && boxes) {
    TextBuffer summary;
    ComposeSummary(dialog->failureLog, completion, progress.restart, progress.lostLines, &summary);
    SetCursor(dialog->arrowCursor);
    // If the summary could not be composed, the no-memory message is shown in its place.
    MessageBoxA(window, summary.chars ? summary.Text() : msg::kNoMemory, msg::kCaption,
                completion == Completion::SomeLeft ? MB_ICONWARNING : MB_ICONINFORMATION);
    summary.Release();
  }
  EnableWindow(GetDlgItem(window, IDOK), TRUE);
  SetCursor(dialog->arrowCursor);
  // A silent run closes its dialog itself, as OK would.
  if (!boxes) PostMessageA(window, WM_COMMAND, IDOK, 0);
}
