#include "removal/dialog/removal_texts.h"

#include "base/bounded_format.h"
#include "removal/dialog/failure_log.h"
#include "removal/format/record_types.h"
#include "removal/format/uninstall_info.h"
#include "removal/format/utf8_text.h"
#include "res/messages.h"

#include <cstring>

namespace {

// The texts for a record without the application's name are those for the name "The
// application": each ending is stored once, and the headline's two forms share their ends.
constexpr char kHeadlineStart[] = "Uninstall is now removing the following ";
constexpr char kHeadlineNamed[] = "components of ";
constexpr char kHeadlineEnd[] = " from your computer:";
constexpr char kGenericName[] = "The application";
constexpr char kDoneEnd[] = " has been successfully removed from your computer.";
constexpr char kFailedEnd[] =
    " was removed from your computer, but some items could not be removed.";
// The restart text's end is " was removed. " and the closing of the restart summary.
constexpr char kRestartEnd[] = " was removed. Restart your computer to complete the removal.";
constexpr const char* kRestartClosing = kRestartEnd + sizeof " was removed. " - 1;
constexpr char kSummaryHeading[] = "Some items could not be removed. You can remove them manually:";
constexpr char kRestartHeading[] =
    "Some files are in use. They will be deleted when you restart your computer:";
// The end of each line for an item that uninstall left on purpose, stored once.
constexpr char kNotDeleted[] = ", so uninstall did not delete it.\r\n";

// The longest name that fits the headline; the other texts cut it to the same length.
constexpr size_t kNameRoom = kTextBuffer - 1 - (sizeof kHeadlineStart - 1) -
                             (sizeof kHeadlineNamed - 1) - (sizeof kHeadlineEnd - 1);
static_assert(kNameRoom + sizeof kFailedEnd <= kTextBuffer, "the failure text holds the name");
static_assert(kNameRoom + sizeof kDoneEnd <= kTextBuffer, "the completion text holds the name");
static_assert(kNameRoom + sizeof kRestartEnd <= kTextBuffer, "the restart text holds the name");

size_t NameLength(const char* name) { return Utf8PrefixWithin(name, strlen(name), kNameRoom); }

}  // namespace

const size_t kHeadlineNameRoom = kNameRoom;

void ComposeHeadline(const char* name, char* out) {
  if (!name) {
    FormatBounded(out, kTextBytes, "%sapplication components%s", kHeadlineStart, kHeadlineEnd);
    return;
  }
  FormatBounded(out, kTextBytes, "%s%s%.*s%s", kHeadlineStart, kHeadlineNamed,
                static_cast<int>(NameLength(name)), name, kHeadlineEnd);
}

void ComposeDoneText(const char* name, Completion completion, char* out) {
  const char* end = completion == Completion::Removed     ? kDoneEnd
                    : completion == Completion::AtRestart ? kRestartEnd
                                                          : kFailedEnd;
  if (!name) name = kGenericName;
  FormatBounded(out, kTextBytes, "%.*s%s", static_cast<int>(NameLength(name)), name, end);
  if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
}

void ComposeSummary(const TextBuffer& log, Completion completion, bool restart, uint32_t lostLines,
                    TextBuffer* out) {
  out->AssignString(completion == Completion::SomeLeft ? kSummaryHeading : kRestartHeading);
  out->AppendString("\r\n\r\n");
  const char* p = log.Text();
  const char* end = p + log.length;
  uint32_t shown = 0, rest = 0;
  while (p < end) {
    const char* eol = static_cast<const char*>(memchr(p, '\n', end - p));
    const char* next = eol ? eol + 1 : end;
    if (shown < kSummaryLines) {
      out->Append(p, static_cast<uint32_t>(next - p));
      ++shown;
    } else {
      ++rest;
    }
    p = next;
  }
  if (rest) {
    char more[48];
    FormatBounded(more, sizeof more, "... and %u more.", rest);
    out->AppendString(more);
  }
  if (restart) {
    out->AppendString(rest ? "\r\n\r\n" : "\r\n");
    out->AppendString(kRestartClosing);
  }
  if (lostLines) {
    char lost[96];
    FormatBounded(lost, sizeof lost,
                  "%s%u more lines could not be kept: the computer is out of memory.",
                  rest || restart ? "\r\n\r\n" : "\r\n", lostLines);
    out->AppendString(lost);
  }
}

bool AddsFailureLine(const ItemReport& report) {
  FailureListing listing = RuleFor(report.outcome).listing;
  if (listing == FailureListing::Every) return true;
  if (listing == FailureListing::None) return false;
  // Told for the Start menu's entries too: the Start menu the user's shell shows is not the
  // profile's, and the entry was left in both.
  if (report.outcome == ItemOutcome::Failed && report.error == 0 &&
      report.refusal == Refusal::ProgramsElsewhere)
    return true;
  const RecordType* type = FindRecordType(report.type);
  return type && type->failureText;
}

bool AppendFailureLine(TextBuffer* log, const ItemReport& report) {
  const char* t = report.text;
  const bool elsewhere = report.outcome == ItemOutcome::Failed && report.error == 0 &&
                         report.refusal == Refusal::ProgramsElsewhere;
  if (report.outcome == ItemOutcome::ThroughLink || elsewhere) {
    const char* why =
        elsewhere ? " is not in this user's Start menu" : " is reached through a link";
    if (report.type == REC_STARTMENU_ICON && report.file)
      return AppendLog(log, t, t[0] ? "\\" : "", report.file, why, kNotDeleted, nullptr);
    return AppendLog(log, t, why, kNotDeleted, nullptr);
  }
  if (report.outcome == ItemOutcome::Failed && report.error == 0 &&
      report.refusal == Refusal::NotUsersOwn) {
    // A key by its root and subkey, as the log names it: the root is what makes it not the user's.
    const bool key = InRegistryPass(report.type);
    return AppendLog(log, key ? RootShortName(report.root) : "", key ? "\\" : "", t,
                     msg::kNotUsersOwn, kNotDeleted, nullptr);
  }
  const RecordType* type = FindRecordType(report.type);
  if (!type || !type->failureText) return true;
  bool directory = report.type == REC_DIRECTORY;
  switch (report.outcome) {
    case ItemOutcome::Failed: return AppendLog(log, type->failureText, t, "\r\n", nullptr);
    case ItemOutcome::AtRestart:
      if (report.type == REC_FILE)
        return AppendLog(log, "File ", t,
                         " is in use; it will be deleted when the computer restarts.\r\n", nullptr);
      if (directory)
        return AppendLog(log, "Directory ", t, " will be deleted when the computer restarts.\r\n",
                         nullptr);
      break;
    case ItemOutcome::KeptNotEmpty:
      if (directory) return AppendLog(log, "Directory ", t, " is not empty", kNotDeleted, nullptr);
      break;
    case ItemOutcome::ReadOnlyLinked:
      return AppendLog(log, "File ", t, " is read-only and has other names", kNotDeleted, nullptr);
    case ItemOutcome::Removed:
    case ItemOutcome::AlreadyGone:
    case ItemOutcome::ThroughLink: break;
  }
  return true;
}
