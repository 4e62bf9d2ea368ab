#pragma once
// The log file of a removal (/LOG): the start, the switches, one line per item with its
// outcome and, for a failure, the system's message, then the end and the exit code.
// Each line is written as it happens, so a run that is killed leaves what it did.

#include <windows.h>

#include "removal/item_outcome.h"

class RunLog {
 public:
  // Creates (or replaces) the file; path null: reruzove.log in the temporary directory.
  bool Open(const char* path);
  bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
  // Writes the strings up to a null entry, then a line end.
  void Line(const char* first, ...);
  void Item(const ItemReport& report);
  void Close();

 private:
  void Write(const char* text);
  HANDLE file_ = INVALID_HANDLE_VALUE;
};
