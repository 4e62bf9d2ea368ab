#pragma once
// Formatted printing into a fixed buffer that always ends with its terminator. On
// Windows it is the system C library's own printf, so the program carries no printf
// of its own; the host build uses its C library's.

#include <cstddef>

// Formats into out (size bytes, at least 1), cutting a longer text after size - 1
// characters. True when the whole text fitted.
bool FormatBounded(char* out, size_t size, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
