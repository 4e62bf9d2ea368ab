#pragma once
// The texts the removal dialog shows: the headline, the completion text, and the
// summary of what could not be removed, in UTF-8. Composed into fixed buffers; a display
// name too long for them is cut at a whole character, so no text is ever built past its
// buffer. No Windows calls.

#include <cstddef>
#include <cstdint>

#include "base/text_buffer.h"
#include "removal/core/run_outcome.h"
#include "removal/items/item_outcome.h"

constexpr uint32_t kTextBuffer = 260;  // the dialog texts' room in characters, terminator included
constexpr uint32_t kTextBytes = 3 * kTextBuffer;  // their buffer in UTF-8: 3 bytes a character
constexpr uint32_t kSummaryLines = 20;            // failure lines shown before "... and N more."

// The longest display name the headline holds, in UTF-16 units (a character beyond the
// Basic Multilingual Plane takes two); every text cuts a longer one to it.
extern const size_t kHeadlineNameRoom;

// name is the application's display name in UTF-8, or null for the generic texts; out
// holds kTextBytes.
void ComposeHeadline(const char* name, char* out);
// The completion text of how the removal ended.
void ComposeDoneText(const char* name, Completion completion, char* out);
// The summary box's text: its heading, a blank line, the first lines of the log, a
// count of the rest, then (for files in use) that a restart completes the removal, and
// how many lines were lost for lack of memory. The log holds lines ended by "\r\n".
void ComposeSummary(const TextBuffer& log, Completion completion, bool restart, uint32_t lostLines,
                    TextBuffer* out);

// Whether the item adds a line to the log, by its outcome's rule (core/run_outcome.h): not
// for an item that went, nor for a Start-menu entry left for a reason of its own.
bool AddsFailureLine(const ItemReport& report);
// Appends the item's line; false when the log cannot hold it.
bool AppendFailureLine(TextBuffer* log, const ItemReport& report);
