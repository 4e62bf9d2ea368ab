#include "removal/log/run_log.h"

#include <cstdarg>
#include <cstring>

#include "base/bounded_format.h"
#include "base/checked_path.h"
#include "base/random_bytes.h"
#include "base/system_places.h"
#include "base/wide_text.h"
#include "removal/format/record_limits.h"
#include "removal/format/record_types.h"
#include "removal/format/uninstall_info.h"
#include "removal/items/file_owner.h"
#include "res/messages.h"

namespace {

const char* OutcomeWord(ItemOutcome outcome) {
  switch (outcome) {
    case ItemOutcome::Removed: return "Removed";
    case ItemOutcome::AlreadyGone: return "Already gone";
    case ItemOutcome::KeptNotEmpty: return "Kept, not empty";
    case ItemOutcome::Failed: return "Failed";
    case ItemOutcome::AtRestart: return "Deleted at restart";
    case ItemOutcome::ThroughLink: return "Left, reached through a link";
    case ItemOutcome::ReadOnlyLinked: return "Left, read-only with other names";
  }
  return "?";
}

const char* KindWord(int8_t type) {
  const RecordType* t = FindRecordType(type);
  return t ? t->logWord : "item";
}

}  // namespace

RunLog::Opening RunLog::Open(const char* path) {
  wchar_t named[kWidePath];
  if (!path) {
    char dir[MAX_PATH], name[MAX_PATH + 40];
    if (!GetSystemTempDirectory(dir)) return NotOpened;
    SYSTEMTIME now;
    GetLocalTime(&now);
    for (int attempt = 0; attempt < 8; ++attempt) {
      uint32_t digits = 0;
      if (!FillRandom(&digits, sizeof digits) ||
          !FormatBounded(name, sizeof name, "%sreruzove-%04u%02u%02u-%02u%02u%02u-%010lu.log", dir,
                         now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                         static_cast<unsigned long>(digits)) ||
          !MakeCheckedFormFromBytes(CP_ACP, name, named))
        return NotOpened;
      file_.Reset(CreateFileW(named, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (IsOpen()) return Opened;
      if (GetLastError() != ERROR_FILE_EXISTS) return NotOpened;
    }
    return NotOpened;
  }
  if (!MakeCheckedFormFromBytes(CP_UTF8, path, named)) return NotOpened;
  // A file made here is made with delete access, to be deleted again through its handle
  // when it turns out to be reached through a link; once it is known to be fine it is
  // opened again as any existing one, without that access, which readers of the log
  // would otherwise have to share. An existing file is written only when it belongs to
  // the runner, Administrators or SYSTEM: in a folder anyone may write, another account's
  // file would hold what this run writes, and stay that account's to change.
  for (int round = 0; round < 2; ++round) {
    file_.Reset(OpenUnfollowed(named, GENERIC_WRITE | FILE_READ_ATTRIBUTES | READ_CONTROL,
                               FILE_SHARE_READ, 0));
    bool made = false;
    if (!IsOpen() && GetLastError() == ERROR_FILE_NOT_FOUND) {
      file_.Reset(CreateFileW(named, GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE, FILE_SHARE_READ,
                              nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      made = true;
    }
    if (!IsOpen()) return NotOpened;
    BY_HANDLE_FILE_INFORMATION about;
    bool fine =
        GetFileInformationByHandle(file_.Get(), &about) && about.nNumberOfLinks == 1 &&
        !(about.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
        ReachedAsNamed(file_.Get(), named, nullptr);
    if (!fine) {
      FILE_DISPOSITION_INFO remove = {TRUE};
      if (made)
        SetFileInformationByHandle(file_.Get(), FileDispositionInfo, &remove, sizeof remove);
      Close();
      return Refused;
    }
    if (!made) {
      if (!OwnedByRunnerOrAdministrators(file_.Get())) {
        Close();
        return OtherOwner;
      }
      // What the file held before this run is replaced.
      if (SetEndOfFile(file_.Get())) return Opened;
      Close();
      return NotOpened;
    }
    Close();
  }
  return NotOpened;
}

void RunLog::Write(const char* text) {
  DWORD written = 0;
  WriteFile(file_.Get(), text, static_cast<DWORD>(strlen(text)), &written, nullptr);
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
  // The texts are UTF-8, as the whole log is, and may be long: written as they stand.
  Write(OutcomeWord(report.outcome));
  Write(": ");
  Write(KindWord(report.type));
  Write(" ");
  if (InRegistryPass(report.type)) {
    const char* root = RootShortName(report.root);
    Write(root ? root : "(unknown root)");
    Write("\\");
  }
  Write(report.text);
  if (report.file && !InRegistryPass(report.type)) {
    Write("\\");
    Write(report.file);
  }
  if (report.outcome == ItemOutcome::Failed) {
    char why[768] = "";
    if (report.error == 0 && report.refusal == Refusal::ProgramsElsewhere) {
      FormatBounded(
          why, sizeof why,
          " (refused: the user's shell folders put the Start menu outside this user's profile)");
    } else if (report.error == 0 && report.refusal == Refusal::NotUsersOwn) {
      FormatBounded(why, sizeof why, " (refused: it%s)", msg::kNotUsersOwn);
    } else if (report.error == 0) {
      FormatBounded(why, sizeof why, " (refused: the path does not fit or is not allowed)");
    } else {
      // The system's message in UTF-8 too, whatever the language of the system.
      wchar_t wide[200] = L"";
      DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               report.error, 0, wide, 200, nullptr);
      while (n > 0 && (wide[n - 1] == L'\r' || wide[n - 1] == L'\n' || wide[n - 1] == L' ')) --n;
      char text[600] = "";
      ToUtf8(wide, static_cast<int>(n), text, sizeof text);
      FormatBounded(why, sizeof why, " (error %lu: %s)", static_cast<unsigned long>(report.error),
                    text);
    }
    Write(why);
  }
  Write("\r\n");
}

void RunLog::Close() { file_.Reset(); }
