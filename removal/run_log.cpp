/*
 * Writes the removal log. Open creates or empties the file, Line writes a null-ended list of
 * strings as one line, and Item turns an ItemReport into a line that gives the outcome, the kind
 * of item and where it is, adding the reason when it failed. Each piece goes to the file at once
 * through WriteFile, and Line and Item do nothing while the file is not open.
 */
#include "removal/run_log.h"

#include <cstdarg>
#include <cstring>

#include "dlglib/bounded_format.h"
#include "removal/format/record_limits.h"
#include "removal/format/record_types.h"
#include "removal/format/uninstall_info.h"

namespace {

const char* OutcomeWord(ItemOutcome outcome) {
  switch (outcome) {
    case ItemOutcome::Removed: return "Removed";
    case ItemOutcome::AlreadyGone: return "Already gone";
    case ItemOutcome::KeptNotEmpty: return "Kept, not empty";
    case ItemOutcome::Failed: return "Failed";
    case ItemOutcome::AtRestart: return "Deleted at restart";
  }
  return "?";
}

const char* KindWord(int8_t type) {
  const RecordType* t = FindRecordType(type);
  return t ? t->logWord : "item";
}

}  // namespace

bool RunLog::Open(const char* path) {
  char temp[MAX_PATH + 16];
  if (!path) {
    // GetTempPathA returns 0 on failure, or a length of MAX_PATH or more when the path does not
    // fit, and both give false. The 16 spare bytes in temp hold the appended name.
    DWORD n = GetTempPathA(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH) return false;
    lstrcatA(temp, "reruzove.log");
    path = temp;
  }
  // CREATE_ALWAYS replaces a log left by an earlier run, and FILE_SHARE_READ lets the log be read
  // while the run goes on.
  file_ = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  return IsOpen();
}

void RunLog::Write(const char* text) {
  DWORD written = 0;
  WriteFile(file_, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
}

void RunLog::Line(const char* first, ...) {
  if (!IsOpen()) return;
  va_list rest;
  va_start(rest, first);
  for (const char* s = first; s; s = va_arg(rest, const char*)) Write(s);
  va_end(rest);
  Write("\r\n");
}

void RunLog::Item(const ItemReport& report) {
  if (!IsOpen()) return;
  char line[kPathBuffer * 2 + 512];
  char where[kPathBuffer * 2 + 8] = "";
  // A registry item is written as its root's short name, then the key. A file item that has a file
  // name is written as the folder, then the name. Anything else is written as its text alone.
  if (InRegistryPass(report.type)) {
    const char* root = RootShortName(report.root);
    FormatBounded(where, sizeof where, "%s\\%s", root ? root : "(unknown root)", report.text);
  } else if (report.file) {
    FormatBounded(where, sizeof where, "%s\\%s", report.text, report.file);
  } else {
    FormatBounded(where, sizeof where, "%s", report.text);
  }
  FormatBounded(line, sizeof line, "%s: %s %s", OutcomeWord(report.outcome), KindWord(report.type), where);
  Write(line);
  if (report.outcome == ItemOutcome::Failed) {
    char why[256] = "";
    if (report.error == 0) {
      FormatBounded(why, sizeof why, " (refused: the path does not fit or is not allowed)");
    } else {
      char text[200] = "";
      DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               report.error, 0, text, sizeof text, nullptr);
      while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) text[--n] = '\0';
      FormatBounded(why, sizeof why, " (error %lu: %s)", static_cast<unsigned long>(report.error), text);
    }
    Write(why);
  }
  Write("\r\n");
}

void RunLog::Close() {
  if (IsOpen()) CloseHandle(file_);
  // Resetting the handle makes a second Close, or a Line or Item after it, do nothing.
  file_ = INVALID_HANDLE_VALUE;
}
