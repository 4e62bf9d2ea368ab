#pragma once
// The log file of a removal (/LOG), in UTF-8: the start, the switches, one line per item
// with its outcome and, for a failure, the system's message, then the end and the exit
// code.
// Each line is written as it happens, so a run that is killed leaves what it did. The
// run may be elevated: the log never follows a link, never writes into another file's
// name, and never into a file of another account.

#include <windows.h>

#include "base/scoped_handle.h"

#include "removal/items/item_outcome.h"

class RunLog {
 public:
  RunLog() = default;
  ~RunLog() { Close(); }
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  enum Opening {
    Opened,
    NotOpened,   // the file could not be had: the run goes on without a log
    Refused,     // the path is a link, leads through one, or names a file with other names
    OtherOwner,  // the file there belongs to an account other than the runner,
                 // Administrators or SYSTEM: left as it was
  };
  // path null: a new file in the system's temporary directory, named for the date, the
  // time and random digits, so the newest sorts last and nothing planted beforehand is
  // ever opened. Otherwise the file at path (UTF-8), emptied, or made.
  Opening Open(const char* path);
  bool IsOpen() const { return file_.Valid(); }
  // Writes the strings up to a null entry, then a line end.
  void Line(const char* first, ...);
  void Item(const ItemReport& report);
  // Closes the file; the destructor does it too.
  void Close();

 private:
  void Write(const char* text);
  ScopedHandle file_;
};
