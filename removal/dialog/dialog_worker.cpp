#include "removal/dialog/dialog_worker.h"

#include "removal/core/removal_run.h"
#include "removal/dialog/failure_log.h"
#include "removal/dialog/removal_texts.h"
#include "removal/format/uninstall_info.h"
#include "res/messages.h"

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

// Shows the run in the dialog: what it removes, the current pass, the lines of what was
// left, and how it ended.
class DialogFrontEnd final : public RunFrontEnd {
 public:
  explicit DialogFrontEnd(RemovalShare* dialog) : dialog_(dialog), window_(dialog->dialogWindow) {}

  HWND StopBoxOwner() override {
    SetCursor(dialog_->arrowCursor);
    return window_;
  }
  // Ending the dialog is the stopped run's last use of it.
  void OnStopped() override { EndDialog(window_, IDOK); }

  void OnListRead(const UninstallInfo& info) override {
    appName_ = NameInUtf8(info, name_);
    char text[kTextBytes];
    ComposeHeadline(appName_, text);
    SetItemText(window_, IDC_HEADLINE, text);
    ShowDone(Completion::Removed);
  }
  void OnDamage(const char* line) override {
    Keep(AppendLog(&dialog_->failureLog, line, "\r\n", nullptr));
  }
  void OnPassStarted(int pass) override {
    ShowWindow(GetDlgItem(window_, kPassMarkers[pass]), SW_SHOW);
    SendMessageA(window_, kShowMarker, static_cast<WPARAM>(pass), 0);
  }
  void OnItem(const ItemReport& report) override {
    if (AddsFailureLine(report)) Keep(AppendFailureLine(&dialog_->failureLog, report));
  }
  void OnPassFinished(int pass) override {
    SendMessageA(window_, kShowMarker, static_cast<WPARAM>(pass), 1);
  }

  // Success is claimed only when every item went, or was kept on purpose.
  void OnEnd(Completion completion, const RunTotals& totals) override {
    if (completion != Completion::Removed) ShowDone(completion);
    ShowWindow(GetDlgItem(window_, IDC_DONE_TEXT), SW_SHOW);
    if (completion != Completion::Removed && dialog_->settings->ShowsBoxes()) {
      TextBuffer summary;
      ComposeSummary(dialog_->failureLog, completion, totals.Of(ItemOutcome::AtRestart) > 0,
                     lostLines_, &summary);
      SetCursor(dialog_->arrowCursor);
      ShowMessageBox(window_, summary.chars ? summary.Text() : msg::kNoMemory,
                     completion == Completion::SomeLeft ? MB_ICONWARNING : MB_ICONINFORMATION);
    }
    EnableWindow(GetDlgItem(window_, IDOK), TRUE);
    SetCursor(dialog_->arrowCursor);
    // A silent run closes its dialog itself, as OK would.
    if (dialog_->settings->quietness != Quietness::Interactive)
      PostMessageA(window_, WM_COMMAND, IDOK, 0);
  }

 private:
  void ShowDone(Completion completion) {
    char text[kTextBytes];
    ComposeDoneText(appName_, completion, text);
    SetItemText(window_, IDC_DONE_TEXT, text);
  }
  // A line the log could not hold is counted, for the box to say how many were lost.
  void Keep(bool appended) {
    if (!appended) ++lostLines_;
  }

  RemovalShare* dialog_;
  HWND window_;
  const char* appName_ = nullptr;
  uint32_t lostLines_ = 0;
  char name_[kTextBytes];
};

}  // namespace

void RunRemoval(RemovalShare* dialog) {
  DialogFrontEnd frontEnd(dialog);
  dialog->exitCode = RemoveListed(dialog->infoPath.Text(), *dialog->settings, &frontEnd);
}
