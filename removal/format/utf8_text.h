#pragma once
// UTF-8 and UTF-16 text for the uninstall information file's UTF-8 records: the check
// the reader makes of every string of such a record, and the conversions between UTF-8
// and UTF-16 (char16_t here, the system's wide text on Windows). No Windows calls:
// shared by the program, the installer-side tool and the writer library, and tested on
// the host.

#include <cstddef>

// The bytes s[0, n) form one well-formed UTF-8 sequence after another: no overlong form,
// no surrogate (U+D800 to U+DFFF), nothing above U+10FFFF, no sequence cut short.
bool IsValidUtf8(const char* s, size_t n);
// Every byte is below 0x80: the same text in UTF-8 and in every ANSI code page.
bool IsAscii(const char* s, size_t n);

// The UTF-16 units of the UTF-8 text s[0, n), which must be valid: two for a character
// above U+FFFF, one for every other.
size_t Utf16Length(const char* s, size_t n);

// The bytes of the longest start of s[0, n) whose whole characters take at most maxUnits
// UTF-16 units, so that a text cut there ends on a character. A byte that is no UTF-8
// counts as one character of one unit.
size_t Utf8PrefixWithin(const char* s, size_t n, size_t maxUnits);

// Converts the valid UTF-8 text s[0, n) and terminates it, when its units and the
// terminator fit in room; returns the units the text takes, terminator excluded, so a
// result of room or more says that nothing was written.
size_t Utf8ToUtf16(const char* s, size_t n, char16_t* out, size_t room);

// Converts the UTF-16 text s[0, n) into UTF-8 and terminates it, when it fits in room
// bytes; returns the bytes the text takes, terminator excluded (room or more: nothing
// written). A surrogate without its partner, which the system allows in names, becomes
// U+FFFD, so the result is always valid UTF-8.
size_t Utf16ToUtf8(const char16_t* s, size_t n, char* out, size_t room);
