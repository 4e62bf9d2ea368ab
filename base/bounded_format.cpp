#include "base/bounded_format.h"

#include <cstdarg>
#include <cstdio>

bool FormatBounded(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
#if defined(_WIN32)
  // msvcrt's form: -1, or exactly size, when the text does not fit with a terminator,
  // and then no terminator is written.
  int written = _vsnprintf(out, size, format, args);
#else
  int written = vsnprintf(out, size, format, args);
#endif
  va_end(args);
  out[size - 1] = '\0';
  return written >= 0 && static_cast<size_t>(written) < size;
}
