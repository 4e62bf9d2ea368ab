#include "removal/dialog/uninstall_dialog.h"

#include <cstdlib>
#include <new>

#include "base/thread_wait.h"
#include "removal/core/run_end.h"
#include "removal/dialog/art_bitmap.h"
#include "removal/dialog/dialog_art.h"
#include "removal/dialog/dialog_dpi.h"
#include "removal/dialog/dialog_texts.h"
#include "removal/dialog/window_dpi.h"
#include "removal/shared/exit_codes.h"
#include "removal/shared/shown_texts.h"
#include "res/messages.h"

/* How the worker and the dialog share this object:
 *
 * The dialog's thread runs the modal loop; the worker thread, started in OnInitDialog,
 * runs RunRemoval on the dialog's RemovalShare. The worker reads its window, infoPath,
 * arrowCursor and the settings, appends to failureLog, which the dialog's thread never
 * touches, and sets exitCode; only the dialog's thread uses workerThread and the bitmaps.
 * The worker changes the dialog only through window calls (SetDlgItemTextW, ShowWindow,
 * kShowMarker, EnableWindow, EndDialog), which the
 * system hands to the dialog's thread, so that thread must keep running its message
 * loop and never waits for the worker while the run lasts: OK and Cancel are acted on
 * only once OK is enabled, the worker's last window call, and then wait for the thread
 * while still answering what it sends, since EnableWindow can show OK enabled before
 * its WM_ENABLE has been delivered.
 * The worker's own failures end the dialog as their last step. So the dialog ends, and
 * the removal mode destroys this object, only after the worker's last use of it.
 */

UninstallDialog::UninstallDialog(HINSTANCE moduleInstance, const char* path)
    : instance(moduleInstance) {
  infoPath.AssignString(path);
  arrowCursor = LoadCursorA(nullptr, IDC_ARROW);
  waitCursor = LoadCursorA(nullptr, IDC_WAIT);
}

// The cursors are the system's shared ones, which are never destroyed; the text buffers
// and bitmaps go with their members.
UninstallDialog::~UninstallDialog() = default;

void UninstallDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  KeepOwnDpiScaling(window);
  madeDpi = shownDpi = WindowDpi(window);
  ShowDialogTexts(window, madeDpi, &languageFont);
  EnableWindow(GetDlgItem(window, IDOK), FALSE);
  ShowArt();
  dialogWindow = window;
  workerThread.Reset(CreateThread(nullptr, 0, RemovalWorker, this, 0, nullptr));
  // Nothing was removed: reported as any failure that stops the run is, no box when
  // silent, and the exit code says so.
  if (!workerThread.Valid()) {
    exitCode = StopRun(*settings, window, msg::kWorkerFailed, kExitFatal, MB_ICONWARNING);
    EndDialog(window, IDOK);
  }
  SetCursor(waitCursor);
}

INT_PTR UninstallDialog::DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kShowMarker && wparam < kRecordPassCount) {
    if (lparam) finishedPasses |= 1u << wparam;
    ShowMarker(wparam);
    return 1;
  }
  if (message == WM_DPICHANGED && lparam) {
    int newDpi = LOWORD(wparam);
    RescaleDialog(window, madeDpi, shownDpi, newDpi, *reinterpret_cast<const RECT*>(lparam),
                  &scaledFont);
    shownDpi = newDpi;
    ShowArt();
    return 1;
  }
  return Dialog::DialogProc(dialog, message, wparam, lparam);
}

void UninstallDialog::ShowMarker(size_t pass) {
  HGDIOBJ shown = (finishedPasses >> pass & 1 ? doneBitmap : arrowBitmap).Get();
  SendMessageA(GetDlgItem(window, kPassMarkers[pass]), STM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(shown));
}

namespace {

// Where the pictures are drawn at 96 DPI before they are enlarged: room for the largest,
// used by the dialog's thread alone.
uint8_t drawn[kArtPictureWidth * kArtPictureHeight];

// The size a bitmap control shows its art at: its client area, which the dialog's layout
// gives it at the dialog's DPI (the template's, then the bitmap's it was given, rescaled
// with the dialog). A bitmap control without a bitmap may have been given no size: the
// template's width x height dialog units then.
SIZE ArtArea(HWND dialog, HWND control, int width, int height) {
  RECT area = {};
  GetClientRect(control, &area);
  if (area.right <= 0 || area.bottom <= 0) {
    area = RECT{0, 0, width, height};
    MapDialogRect(dialog, &area);
  }
  return SIZE{area.right, area.bottom};
}

HBITMAP MakeMarker(bool done, int size) {
  DrawArtMarker(done, drawn);
  return MakeArtBitmap(drawn, kArtMarkerSize, kArtMarkerSize, size, size, true);
}

}  // namespace

void UninstallDialog::ShowArt() {
  // The picture's control follows the headline in the template; it has no identifier.
  HWND picture = GetWindow(GetDlgItem(window, IDC_HEADLINE), GW_HWNDNEXT);
  SIZE area = ArtArea(window, picture, 82, 161);
  DrawArtPicture(drawn);
  // The new bitmaps go on first; the old ones, traded into these, go when they do.
  ScopedGdiObject made(
      MakeArtBitmap(drawn, kArtPictureWidth, kArtPictureHeight, area.cx, area.cy, false));
  if (made.Get()) {
    pictureBitmap.Swap(made);
    SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(pictureBitmap.Get()));
  }
  // The markers are square, as large as their controls allow.
  SIZE mark = ArtArea(window, GetDlgItem(window, IDC_MARK_FILES), 11, 10);
  int size = mark.cx < mark.cy ? mark.cx : mark.cy;
  ScopedGdiObject arrow(MakeMarker(false, size)), done(MakeMarker(true, size));
  if (!arrow.Get() || !done.Get()) return;
  arrowBitmap.Swap(arrow);
  doneBitmap.Swap(done);
  for (size_t pass = 0; pass < kRecordPassCount; ++pass) ShowMarker(pass);
}

INT_PTR UninstallDialog::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (wparam != IDOK && wparam != IDCANCEL) return Dialog::OnCommand(wparam, lparam);
  // Escape, a close request, or an OK that does not come from the enabled button
  // while the run lasts: the dialog stays, since waiting for the worker now would
  // block the window calls it is making.
  if (!IsWindowEnabled(GetDlgItem(window, IDOK))) return 1;
  return EndAfterWorker();
}

INT_PTR UninstallDialog::EndAfterWorker() {
  // The handle is taken first, so an OK sent while this waits only ends the dialog
  // instead of waiting and closing the handle a second time; the modal loop returns
  // once this wait is over.
  ScopedHandle thread(workerThread.Release());
  if (thread.Valid()) {
    // The worker may still be inside its last window call (EnableWindow sets the style,
    // which the user or another program can see, before it sends WM_ENABLE), so the
    // wait keeps answering the calls it sends.
    if (!WaitForThreadAnswering(thread.Get())) {
      workerThread.Reset(thread.Release());
      return 1;
    }
    thread.Reset();
  }
  EndDialog(window, IDOK);
  return 1;
}

DWORD WINAPI RemovalWorker(LPVOID parameter) {
  RunRemoval(static_cast<UninstallDialog*>(parameter));
  return 0;
}

int RemoveWithDialog(HINSTANCE instance, const char* path, const RunSettings& settings) {
  void* memory = malloc(sizeof(UninstallDialog));
  if (!memory) return StopRun(settings, nullptr, msg::kNoMemory, kExitFatal);
  UninstallDialog* dialog = new (memory) UninstallDialog(instance, path);
  dialog->settings = &settings;
  // A right-to-left language mirrors the dialog and every control of its template: the
  // picture on the right, each marker right of its label.
  if (g_shownTexts.rightToLeft) SetProcessDefaultLayout(LAYOUT_RTL);
  dialog->RunModal(IDD_REMOVE, nullptr, instance);
  // Whatever ended the modal loop (a WM_QUIT posted by another program, say), the
  // worker may still be using the object: it is destroyed only after the worker.
  if (dialog->workerThread.Valid()) {
    WaitForSingleObject(dialog->workerThread.Get(), INFINITE);
    dialog->workerThread.Reset();
  }
  int code = dialog->exitCode;
  delete dialog;  // runs the destructors and gives the memory back with free()
  // No worker said how the run went: the dialog could not be made, or its loop ended
  // before the worker began. Nothing was removed.
  if (code == kExitCodeNotSet)
    code = StopRun(settings, nullptr, msg::kWorkerFailed, kExitFatal, MB_ICONWARNING);
  return code;
}
