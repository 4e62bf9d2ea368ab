#pragma once
// Appending to the failure log: one line per item the removal run could not remove.
// Unlike the text buffer's own exact growth, the log reserves room geometrically, so a
// run with many failures costs linear time, not a copy of the whole log per line.

#include <cstdarg>

#include "base/text_buffer.h"

// Appends each string in order until a null entry; a null first string appends nothing.
// False, with nothing appended, when the log cannot grow to hold them all.
bool AppendLog(TextBuffer* log, const char* first, ...);
bool AppendLogV(TextBuffer* log, const char* first, va_list rest);
