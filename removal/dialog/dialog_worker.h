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

// What the worker shares with its dialog. The dialog fills it in before the worker starts
// and reads exitCode once the worker has ended; the worker alone appends to failureLog.
struct RemovalShare {
  HWND dialogWindow = nullptr;  // the dialog's window, which owns the run's boxes
  TextBuffer infoPath;          // the uninstall information file, from the command line
  TextBuffer failureLog;        // one line per item the run could not remove
  HCURSOR arrowCursor = nullptr;
  HGDIOBJ arrowImage = nullptr;           // the markers' bitmaps: the current pass's arrow and the
  HGDIOBJ doneImage = nullptr;            // finished passes' check, the dialog's to the end
  const RunSettings* settings = nullptr;  // quietness, log and launcher of this run
  int exitCode = kExitCodeNotSet;         // set by the worker, or by a failure to start it
};

void RunRemoval(RemovalShare* dialog);
