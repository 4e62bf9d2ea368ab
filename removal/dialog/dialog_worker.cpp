#include "removal/dialog/dialog_worker.h"

#include "base/bounded_format.h"
#include "removal/shared/exit_codes.h"
#include "removal/dialog/failure_log.h"
#include "removal/core/removal_core.h"
#include "removal/dialog/removal_texts.h"
#include "removal/dialog/uninstall_dialog.h"
#include "removal/format/uninstall_info.h"
#include "res/messages.h"
#include "res/resource.h"

#include <cstdlib>
#include <cstring>

#include "base/wide_text.h"
#include "removal/shared/message_box.h"

namespace {

// Sets a dialog item's text from UTF-8, through the wide call, so every name shows as it
// is whatever the ANSI code page.
void SetItemText(HWND window, int id, const char* utf8) {
  wchar_t wide[kTextBuffer];
  ToWide(CP_UTF8, utf8, wide, kTextBuffer);
  SetDlgItemTextW(window, id, wide);
}

// The display name in UTF-8, as the dialog's texts take it: an ANSI name converted with
// the ANSI code page into out (kTextBytes); null without a name.
const char* NameInUtf8(const UninstallInfo& info, char* out) {
  if (!info.appName || info.appNameEncoding == TextEncoding::Utf8) return info.appName;
  wchar_t wide[kTextBuffer];
  if (!ToWide(CP_ACP, info.appName, wide, kTextBuffer)) {
    // A name longer than the dialog shows: its first characters are enough.
    int n = MultiByteToWideChar(CP_ACP, 0, info.appName, kTextBuffer - 1, wide, kTextBuffer - 1);
    if (n <= 0) return nullptr;
    wide[n] = L'\0';
  }
  return ToUtf8(wide, -1, out, kTextBytes) ? out : nullptr;
}

// A failure that stops the run before anything is removed: the message over the
// dialog, then the dialog ends. Ending the dialog is the run's last use of it.
void StopWithMessage(UninstallDialog* dialog, const char* text) {
  SetCursor(dialog->arrowCursor);
  dialog->exitCode = StopRun(*dialog->settings, dialog->window, text, kExitFatal);
  EndDialog(dialog->window, IDOK);
}

void StopNotFound(UninstallDialog* dialog) {
  SetCursor(dialog->arrowCursor);
  dialog->exitCode = StopNotInstalled(*dialog->settings, dialog->window, dialog->infoPath.Text());
  EndDialog(dialog->window, IDOK);
}

class DialogProgress final : public RunProgress {
 public:
  explicit DialogProgress(UninstallDialog* dialog)
      : RunProgress(*dialog->settings),
        dialog_(dialog),
        arrow_(dialog->arrowBitmap.Get()),
        check_(dialog->doneBitmap.Get()) {}

  void OnPassStarted(int pass) override {
    ShowWindow(GetDlgItem(dialog_->window, kPassMarkers[pass]), SW_SHOW);
    SetMarker(kPassMarkers[pass], arrow_);
  }
  void OnItem(const ItemReport& report) override {
    RunProgress::OnItem(report);
    FailureLine kind = FailureLineKind(report);
    if (kind == FailureLine::None) return;
    if (kind == FailureLine::Failure) failures = true;
    if (kind == FailureLine::Restart) restart = true;
    if (!AppendFailureLine(&dialog_->failureLog, report)) ++lostLines;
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
  HGDIOBJ arrow_;  // the dialog's: the markers show them after the run has ended
  HGDIOBJ check_;
};

}  // namespace

void RunRemoval(UninstallDialog* dialog) {
  uint8_t* block = nullptr;
  uint32_t size = 0;
  LoadResult loaded = LoadInfoFile(dialog->infoPath.Text(), &block, &size);
  if (loaded == LoadResult::NotFound) {
    StopNotFound(dialog);
    return;
  }
  if (const char* failure = LoadFailureText(loaded)) {
    StopWithMessage(dialog, failure);
    return;
  }
  HWND window = dialog->window;
  UninstallInfo info = ReadUninstallInfo(block, size);
  DialogProgress progress(dialog);
  if (info.damage != Damage::None) {
    char line[128];
    FormatBounded(line, sizeof line, msg::kDamaged, info.damageOffset);
    progress.failures = true;
    progress.damaged = true;
    dialog->settings->log->Line(line, nullptr);
    if (!AppendLog(&dialog->failureLog, line, "\r\n", nullptr)) ++progress.lostLines;
  }

  char name[kTextBytes];
  const char* appName = NameInUtf8(info, name);
  char text[kTextBytes];
  ComposeHeadline(appName, text);
  SetItemText(window, IDC_HEADLINE, text);
  ComposeDoneText(appName, Completion::Removed, text);
  SetItemText(window, IDC_DONE_TEXT, text);

  RunPasses(info, dialog->infoPath.Text(), &progress, dialog->settings->launcherPath);
  dialog->exitCode = progress.ExitCode();
  bool boxes = dialog->settings->ShowsBoxes();

  // Success is claimed only when every item went.
  Completion completion = progress.failures || progress.lostLines ? Completion::SomeLeft
                          : progress.restart                      ? Completion::AtRestart
                                                                  : Completion::Removed;
  if (completion != Completion::Removed) {
    ComposeDoneText(appName, completion, text);
    SetItemText(window, IDC_DONE_TEXT, text);
  }
  ShowWindow(GetDlgItem(window, IDC_DONE_TEXT), SW_SHOW);
  if (completion != Completion::Removed && boxes) {
    TextBuffer summary;
    ComposeSummary(dialog->failureLog, completion, progress.restart, progress.lostLines, &summary);
    SetCursor(dialog->arrowCursor);
    ShowMessageBox(window, summary.chars ? summary.Text() : msg::kNoMemory,
                   completion == Completion::SomeLeft ? MB_ICONWARNING : MB_ICONINFORMATION);
  }
  EnableWindow(GetDlgItem(window, IDOK), TRUE);
  SetCursor(dialog->arrowCursor);
  // A silent run closes its dialog itself, as OK would.
  if (dialog->settings->quietness != Quietness::Interactive) PostMessageA(window, WM_COMMAND, IDOK, 0);
}
