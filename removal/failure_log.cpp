/*
 * Appends lists of strings that end in a null entry to a text buffer. The strings are measured
 * first on a copy of the argument list, so one reservation covers them all before any is copied.
 */
#include "removal/failure_log.h"

#include <cstring>

namespace {

// Makes room for count more characters, at least doubling the storage when it grows.
void Reserve(TextBuffer* log, uint32_t count) {
  uint32_t needed = log->length + count + 1;
  if (log->capacity >= needed) return;
  // Caps the doubling at the largest 32-bit value instead of letting it wrap; for example,
  // capacity 100 grows to 200 unless more is needed.
  uint32_t doubled = log->capacity > 0x7FFFFFFFu ? 0xFFFFFFFFu : log->capacity * 2;
  log->GrowTo(doubled > needed ? doubled : needed);
}

}  // namespace

void AppendLogV(TextBuffer* log, const char* first, va_list rest) {
  if (!first) return;
  va_list count;
  va_copy(count, rest);
  uint32_t total = static_cast<uint32_t>(strlen(first));
  for (const char* s = va_arg(count, const char*); s; s = va_arg(count, const char*))
    total += static_cast<uint32_t>(strlen(s));
  va_end(count);

  Reserve(log, total);
  log->AppendString(first);
  for (const char* s = va_arg(rest, const char*); s; s = va_arg(rest, const char*))
    log->AppendString(s);
}

void AppendLog(TextBuffer* log, const char* first, ...) {
  va_list rest;
  va_start(rest, first);
  AppendLogV(log, first, rest);
  va_end(rest);
}
