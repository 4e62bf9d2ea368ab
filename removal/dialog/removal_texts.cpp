#include "removal/dialog/removal_texts.h"

#include "base/bounded_format.h"
#include "removal/dialog/failure_log.h"
#include "removal/format/record_types.h"
#include "removal/format/uninstall_info.h"
#include "removal/format/translated_texts.h"
#include "removal/format/utf8_text.h"
#include "removal/shared/shown_texts.h"
#include "res/messages.h"
#include "res/text_ids.h"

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

// In a right-to-left language a name or path goes between these (FSI, PDI), so that its own
// direction does not turn the text around it.
constexpr char kIsolate[] = "\xE2\x81\xA8";
constexpr char kIsolateEnd[] = "\xE2\x81\xA9";
const char* IsolateIf() { return g_shownTexts.rightToLeft ? kIsolate : ""; }
const char* IsolateEndIf() { return g_shownTexts.rightToLeft ? kIsolateEnd : ""; }

// The chosen language's text of id with name for %1, cut to the room the translation
// leaves it in the dialog's buffer (its "%1" makes room for the isolates), into out
// (kTextBytes); false when the language has no text of id.
bool ComposeShown(int id, const char* name, char* out) {
  const char* text = g_shownTexts.text[id];
  if (!text) return false;
  char arg[kTextBytes];
  size_t room = kTextBuffer - 1 - Utf16Length(text, strlen(text));
  size_t n = name ? Utf8PrefixWithin(name, strlen(name), room) : 0;
  FormatBounded(arg, sizeof arg, "%s%.*s%s", IsolateIf(), static_cast<int>(n), name ? name : "",
                IsolateEndIf());
  const char* args[] = {arg};
  ExpandText(out, kTextBytes, text, args, 1);
  return true;
}

// A translation of a failure line or of the summary's texts has at most twice the English
// text's units: the longest, 230, in UTF-8.
constexpr size_t kShownLineBytes = 3 * 230 + 1;

// A line of the failure log for id, whose English is before, then the path (a, b and c),
// then after and end; in the chosen language, when it has the text, the path (isolated in a
// right-to-left language) stands for %1.
bool AppendItemLine(TextBuffer* log, int id, const char* before, const char* a, const char* b,
                    const char* c, const char* after, const char* end) {
  const char* text = g_shownTexts.text[id];
  if (!text) return AppendLog(log, before, a, b, c, after, end, nullptr);
  char shown[kShownLineBytes];
  const char* mark[] = {"\x01"};
  ExpandText(shown, sizeof shown, text, mark, 1);
  char* rest = strchr(shown, '\x01');
  if (rest) *rest++ = '\0';
  return AppendLog(log, shown, IsolateIf(), a, b, c, IsolateEndIf(), rest ? rest : "", "\r\n",
                   nullptr);
}

// The summary's text of id in the chosen language, else english, with the count for %1.
void AppendCounted(TextBuffer* out, const char* lead, int id, const char* english, uint32_t count) {
  char number[12], line[kShownLineBytes];
  const char* text = g_shownTexts.text[id];
  FormatBounded(number, sizeof number, "%u", count);
  const char* args[] = {number};
  if (text)
    ExpandText(line, sizeof line, text, args, 1);
  else
    FormatBounded(line, sizeof line, english, count);
  out->AppendString(lead);
  out->AppendString(line);
}

}  // namespace

const size_t kHeadlineNameRoom = kNameRoom;

void ComposeHeadline(const char* name, char* out) {
  if (ComposeShown(name ? txt::kHeadlineNamed : txt::kHeadlineGeneric, name, out)) return;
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
  if (!name) name = ShownText(txt::kGenericName, kGenericName);
  int id = completion == Completion::Removed     ? txt::kDone
           : completion == Completion::AtRestart ? txt::kDoneAtRestart
                                                 : txt::kDoneSomeLeft;
  if (!ComposeShown(id, name, out))
    FormatBounded(out, kTextBytes, "%.*s%s", static_cast<int>(NameLength(name)), name, end);
  if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
}

void ComposeSummary(const TextBuffer& log, Completion completion, bool restart, uint32_t lostLines,
                    TextBuffer* out) {
  bool someLeft = completion == Completion::SomeLeft;
  out->AssignString(someLeft ? ShownText(txt::kSummaryHeading, kSummaryHeading)
                             : ShownText(txt::kRestartHeading, kRestartHeading));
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
  if (rest) AppendCounted(out, "", txt::kMoreLines, "... and %u more.", rest);
  if (restart) {
    out->AppendString(rest ? "\r\n\r\n" : "\r\n");
    out->AppendString(ShownText(txt::kRestartClosing, kRestartClosing));
  }
  if (lostLines)
    AppendCounted(out, rest || restart ? "\r\n\r\n" : "\r\n", txt::kLostLines,
                  "%u more lines could not be kept: the computer is out of memory.", lostLines);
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
    int id = elsewhere ? txt::kNotInStartMenu : txt::kThroughLink;
    if (report.type == REC_STARTMENU_ICON && report.file)
      return AppendItemLine(log, id, "", t, t[0] ? "\\" : "", report.file, why, kNotDeleted);
    return AppendItemLine(log, id, "", t, "", "", why, kNotDeleted);
  }
  if (report.outcome == ItemOutcome::Failed && report.error == 0 &&
      report.refusal == Refusal::NotUsersOwn) {
    // A key by its root and subkey, as the log names it: the root is what makes it not the user's.
    const bool key = InRegistryPass(report.type);
    return AppendItemLine(log, txt::kNotUsersOwn, "", key ? RootShortName(report.root) : "",
                          key ? "\\" : "", t, msg::kNotUsersOwn, kNotDeleted);
  }
  const RecordType* type = FindRecordType(report.type);
  if (!type || !type->failureText) return true;
  bool directory = report.type == REC_DIRECTORY;
  switch (report.outcome) {
    case ItemOutcome::Failed:
      return AppendItemLine(log,
                            InRegistryPass(report.type) ? txt::kFailedKey
                            : directory                 ? txt::kFailedDirectory
                                                        : txt::kFailedFile,
                            type->failureText, t, "", "", "\r\n", "");
    case ItemOutcome::AtRestart:
      if (report.type == REC_FILE)
        return AppendItemLine(log, txt::kFileAtRestart, "File ", t, "", "",
                              " is in use; it will be deleted when the computer restarts.\r\n", "");
      if (directory)
        return AppendItemLine(log, txt::kDirectoryAtRestart, "Directory ", t, "", "",
                              " will be deleted when the computer restarts.\r\n", "");
      break;
    case ItemOutcome::KeptNotEmpty:
      if (directory)
        return AppendItemLine(log, txt::kDirectoryNotEmpty, "Directory ", t, "", "",
                              " is not empty", kNotDeleted);
      break;
    case ItemOutcome::ReadOnlyLinked:
      return AppendItemLine(log, txt::kFileReadOnlyLinked, "File ", t, "", "",
                            " is read-only and has other names", kNotDeleted);
    case ItemOutcome::Removed:
    case ItemOutcome::AlreadyGone:
    case ItemOutcome::ThroughLink: break;
  }
  return true;
}
