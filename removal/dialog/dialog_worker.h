#pragma once
// The removal dialog's side of the removal run, on the worker thread: sets the dialog's
// texts, moves its marker from category to category, keeps a line for each item left,
// then tells how the removal ended. The dialog hands it the part of itself it uses.

#include <windows.h>

#include "base/text_buffer.h"
#include "removal/core/run_settings.h"
#include "removal/format/record_types.h"
#include "res/resource.h"

// The markers beside the dialog's category labels, top to bottom, in the order the
// passes run.
constexpr int kPassMarkers[kRecordPassCount] = {IDC_MARK_FILES, IDC_MARK_DIRS, IDC_MARK_ICONS,
                                                IDC_MARK_FOLDERS, IDC_MARK_REGISTRY};

constexpr int kExitCodeNotSet = -1;

// Sent by the worker to the dialog's window: the marker of pass wparam shows the current
// pass's arrow (lparam 0) or a finished pass's check (lparam 1). The dialog's thread alone
// puts bitmaps on the markers, so it can make them anew at any time.
constexpr UINT kShowMarker = WM_APP + 1;

// What the worker shares with its dialog. The dialog fills it in before the worker starts
// and reads exitCode once the worker has ended; the worker alone appends to failureLog.
struct RemovalShare {
  HWND dialogWindow = nullptr;  // the dialog's window, which owns the run's boxes
  TextBuffer infoPath;          // the uninstall information file, from the command line
  TextBuffer failureLog;        // one line per item the run could not remove
  HCURSOR arrowCursor = nullptr;
  const RunSettings* settings = nullptr;  // quietness, log and launcher of this run
  int exitCode = kExitCodeNotSet;         // set by the worker, or by a failure to start it
};

void RunRemoval(RemovalShare* dialog);
