#pragma once
// UninstallDialog: the "Remove Application" dialog of removal mode. It centres itself,
// disables OK, starts the worker thread that runs the removal, and ends on OK once the
// worker has finished. The removal mode creates it before the dialog runs and destroys
// it after the modal loop returns; it owns its two text buffers; its cursors are the system's shared ones.

#include <windows.h>

#include "dlglib/dialog.h"
#include "base/scoped_handle.h"
#include "base/text_buffer.h"
#include "removal/format/record_types.h"
#include "removal/core/run_progress.h"
#include "res/resource.h"

// The markers beside the dialog's category labels, top to bottom, in the order the
// passes run.
constexpr int kPassMarkers[kRecordPassCount] = {IDC_MARK_FILES, IDC_MARK_DIRS, IDC_MARK_ICONS,
                                                IDC_MARK_FOLDERS, IDC_MARK_REGISTRY};

constexpr int kExitCodeNotSet = -1;

class UninstallDialog : public Dialog {
 public:
  UninstallDialog(HINSTANCE instance, const char* path);
  ~UninstallDialog() override;
  // Centres, disables OK, starts the worker and sets the wait cursor.
  void OnInitDialog() override;
  // OK waits for the worker thread and ends the dialog; Cancel only once the run is done.
  INT_PTR OnCommand(WPARAM wparam, LPARAM lparam) override;

  HANDLE workerThread;    // null until started and again once OK begins waiting for it
  TextBuffer infoPath;    // the uninstall information file, from the command line
  HINSTANCE instance;     // the program's module: template and marker bitmaps
  TextBuffer failureLog;  // one line per item the run could not remove
  HCURSOR arrowCursor;
  HCURSOR waitCursor;
  // The markers' bitmaps, loaded with the system's 3-D colours: the current pass's arrow
  // and the finished passes' check. Kept until the dialog is destroyed, since the markers
  // show them to the end.
  ScopedGdiObject arrowBitmap;
  ScopedGdiObject doneBitmap;
  const RunSettings* settings = nullptr;  // quietness, log and launcher of this run
  int exitCode = kExitCodeNotSet;         // set by the worker, or by a failure to start it

 private:
  INT_PTR EndAfterWorker();
};

// The worker thread's start routine; the parameter is the dialog.
DWORD WINAPI RemovalWorker(LPVOID parameter);

// The removal with its dialog, from the program's module instance: makes the dialog, runs
// it modally and destroys it once its worker has ended. The exit code; a dialog that could
// not be made, or that ended before its run could say how it went, is reported as a run
// that could not start (1603), never as a removal that went well.
int RunUninstallDialog(HINSTANCE instance, const char* path, const RunSettings& settings);
