#pragma once
// Text between the system's wide form, in which every call of the run is made, and the
// 8-bit forms the program reads and writes: the ANSI code page, converted exactly as the
// system's A functions convert it, and UTF-8, in which the command line, the log, the
// failure box's lines and the dialog's texts are composed. Used by the entry, the
// launcher, the removal run and its front ends.

#include <windows.h>

#include <cstddef>

// The terminated text in codePage (CP_ACP or CP_UTF8) as wide text into out (room
// characters, terminator included); false, with out empty, when it does not convert or
// does not fit.
bool ToWide(UINT codePage, const char* text, wchar_t* out, size_t room);
// length characters of wide text (-1: up to its terminator) as terminated UTF-8 into
// out (room bytes); false, with out empty, when it does not fit. A surrogate without its
// partner becomes U+FFFD.
bool ToUtf8(const wchar_t* text, int length, char* out, size_t room);

// Bytes that hold any text of MAX_PATH wide characters in UTF-8, terminator included: a
// character of one unit takes at most three bytes, one of two units four.
constexpr size_t kUtf8PathBytes = 3 * MAX_PATH;

// The full form of the UTF-8 path (as GetFullPathNameW makes it, MAX_PATH characters at
// most) in UTF-8 into out (kUtf8PathBytes); false, with out empty, when it cannot be made.
bool FullPathInUtf8(const char* path, char* out);
