#pragma once
// UninstallDialog: the "Remove Application" dialog of removal mode (template IDD_REMOVE):
// one dialog under three names, its class, its title and its template. It centres itself,
// disables OK, starts and owns the worker thread that runs the removal, and ends on OK once
// the worker has finished. The removal mode creates it before the dialog runs and destroys
// it after the modal loop returns. It owns its two text buffers, the bitmaps of its
// picture and markers, which it draws for the dialog's DPI, and the font its controls get
// at another DPI than the one it was made at; arrowCursor and waitCursor are the system's
// shared cursors, never destroyed. Moved to a monitor of another scale (WM_DPICHANGED), it
// rescales itself (dialog_dpi.h) and draws its pictures again.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "base/scoped_handle.h"
#include "dlglib/dialog.h"
#include "removal/core/run_settings.h"
#include "removal/dialog/dialog_worker.h"

class UninstallDialog : public Dialog, public RemovalShare {
 public:
  UninstallDialog(HINSTANCE instance, const char* path);
  ~UninstallDialog() override;
  // Centres, disables OK, shows the pictures at the dialog's DPI, starts the worker and
  // sets the wait cursor.
  void OnInitDialog() override;
  // Puts the marker the worker names (kShowMarker) on its control; WM_DPICHANGED rescales
  // the dialog to the new DPI; the rest as Dialog.
  INT_PTR DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  // Draws the picture and the markers to fill their controls, which the dialog's layout
  // sizes at its DPI (the markers square), puts them on their controls (each marker its
  // arrow or, once its pass has finished, its check), and then deletes the bitmaps they
  // showed before. Where a bitmap cannot be made, its controls keep what they show. Only
  // on the dialog's thread; at any time while the dialog exists.
  void ShowArt();
  // OK waits for the worker thread and ends the dialog; Cancel only once the run is done.
  INT_PTR OnCommand(WPARAM wparam, LPARAM lparam) override;

  ScopedHandle workerThread;  // none until started and again once OK begins waiting for it
  HINSTANCE instance;         // the program's module: the template
  HCURSOR waitCursor;
  // The bitmaps the controls show, in the system's 3-D colours: the picture, the current
  // pass's arrow and the finished passes' check. Kept until ShowArt replaces them or the
  // dialog is destroyed, since the controls show them to the end. The dialog's thread's.
  ScopedGdiObject pictureBitmap;
  ScopedGdiObject arrowBitmap;
  ScopedGdiObject doneBitmap;
  int madeDpi = USER_DEFAULT_SCREEN_DPI;   // the window's DPI when it was made
  int shownDpi = USER_DEFAULT_SCREEN_DPI;  // and now
  ScopedGdiObject languageFont;            // the shown language's font at madeDpi, if it names one
  ScopedGdiObject scaledFont;              // the controls' font at shownDpi, when not madeDpi
  uint32_t finishedPasses = 0;             // a bit for each pass whose marker shows the check

 private:
  INT_PTR EndAfterWorker();
  void ShowMarker(size_t pass);
};

// The worker thread's start routine; the parameter is the dialog.
DWORD WINAPI RemovalWorker(LPVOID parameter);

// The removal with its dialog, from the program's module instance: makes the dialog, runs
// it modally and destroys it once its worker has ended. The exit code; a dialog that could
// not be made, or that ended before its run could say how it went, is reported as a run
// that could not start (1603), never as a removal that went well.
int RemoveWithDialog(HINSTANCE instance, const char* path, const RunSettings& settings);
