/*
 * Builds the removal dialog's headline, completion text and failure summary into fixed buffers,
 * always through FormatBounded. A given application name is cut to kNameRoom characters, which is
 * the room left in the headline after its fixed start and end. The static assertions check that
 * both completion texts also hold a name of that length.
 */
#include "removal/removal_texts.h"

#include "dlglib/bounded_format.h"

#include <cstring>

namespace {

constexpr char kHeadlineStart[] = "Uninstall is now removing the following components of ";
constexpr char kHeadlineEnd[] = " from your computer:";
constexpr char kGenericHeadline[] =
    "Uninstall is now removing the following application components from your computer:";
constexpr char kDoneEnd[] = " has been successfully removed from your computer.";
constexpr char kGenericDone[] = "The application has been successfully removed from your computer.";
constexpr char kFailedEnd[] = " was removed from your computer, but some items could not be removed.";
constexpr char kGenericFailed[] =
    "The application was removed from your computer, but some items could not be removed.";
constexpr char kSummaryHeading[] = "Some items could not be removed. You can remove them manually:";

// The longest name that fits the headline; the other texts cut it to the same length.
constexpr size_t kNameRoom = kTextBuffer - 1 - (sizeof kHeadlineStart - 1) - (sizeof kHeadlineEnd - 1);
static_assert(kNameRoom + sizeof kFailedEnd <= kTextBuffer, "the failure text holds the name");
static_assert(kNameRoom + sizeof kDoneEnd <= kTextBuffer, "the completion text holds the name");

// With a 260-byte buffer, a start of 54 characters and an end of 20, kNameRoom is 260 - 1 - 54 -
// 20 = 185. A 300-character name is therefore cut to its first 185.
size_t NameLength(const char* name) {
  size_t n = strlen(name);
  return n < kNameRoom ? n : kNameRoom;
}

}  // namespace

void ComposeHeadline(const char* name, char* out) {
  if (!name) {
    FormatBounded(out, kTextBuffer, "%s", kGenericHeadline);
    return;
  }
  FormatBounded(out, kTextBuffer, "%s%.*s%s", kHeadlineStart, static_cast<int>(NameLength(name)), name,
           kHeadlineEnd);
}

void ComposeDoneText(const char* name, bool failed, char* out) {
  if (!name) {
    FormatBounded(out, kTextBuffer, "%s", failed ? kGenericFailed : kGenericDone);
    return;
  }
  FormatBounded(out, kTextBuffer, "%.*s%s", static_cast<int>(NameLength(name)), name,
           failed ? kFailedEnd : kDoneEnd);
  // The name opens the sentence, so only a leading ASCII lowercase letter is raised. Any other
  // first byte is left as it is.
  if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
}

void ComposeFailureSummary(const TextBuffer& log, TextBuffer* out) {
  out->AssignString(kSummaryHeading);
  out->AppendString("\r\n\r\n");
  // An empty log leaves just the heading and the blank line.
  const char* p = log.Text();
  const char* end = p + log.length;
  uint32_t shown = 0, rest = 0;
  while (p < end) {
    // Each line is taken through its '\n', so its "\r\n" is kept. A last line without '\n' runs to
    // the end. With 25 lines, the first 20 are shown, followed by "... and 5 more."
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
}
