#pragma once
// The texts the removal dialog shows: the headline, the completion text, and the
// summary of what could not be removed. Composed into fixed buffers; a display name
// too long for them is cut, so no text is ever built past its buffer. No Windows calls.

#include <cstdint>

#include "dlglib/text_buffer.h"

constexpr uint32_t kTextBuffer = 260;  // the dialog texts' buffer, terminator included
constexpr uint32_t kSummaryLines = 20;  // failure lines shown before "... and N more."

// name is the application's display name, or null for the generic texts.
void ComposeHeadline(const char* name, char* out);
// With failed set, says that some items could not be removed instead of success.
void ComposeDoneText(const char* name, bool failed, char* out);
// The failure box's text: its heading, a blank line, the first lines of the log, and
// a count of the rest. The log holds lines ended by "\r\n".
void ComposeFailureSummary(const TextBuffer& log, TextBuffer* out);
