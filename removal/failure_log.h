#pragma once
// Appending to the failure log: one line per item the removal run could not remove.
// Unlike the text buffer's own exact growth, the log reserves room geometrically, so a
// run with many failures costs linear time, not a copy of the whole log per line.

#include <cstdarg>

#include "dlglib/text_buffer.h"

// Appends each string in order until a null entry; a null first string appends nothing.
void AppendLog(TextBuffer* log, const char* first, ...);
void AppendLogV(TextBuffer* log, const char* first, va_list rest);
