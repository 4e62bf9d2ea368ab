/*
 * Appends strings to the failure log all or nothing: AppendLogV sums their lengths on a copy of
 * the argument list, reserves room once through Reserve, which grows geometrically, and only then
 * appends; AppendLog is its variadic front.
 */
#include "removal/dialog/failure_log.h"

#include <cstring>

namespace {

// Makes room for count more characters, at least doubling the storage when it grows;
// false when the room cannot be had.
bool Reserve(TextBuffer* log, uint32_t count) {
  // Refuses any count for which length + count + 1 would wrap around uint32.
  if (count > UINT32_MAX - 1 - log->length) return false;
  uint32_t needed = log->length + count + 1;
  if (log->capacity >= needed) return true;
  uint32_t doubled = log->capacity > 0x7FFFFFFFu ? 0xFFFFFFFFu : log->capacity * 2;
  // If doubling cannot be had, tries the exact need.
  return log->GrowTo(doubled > needed ? doubled : needed) || log->GrowTo(needed);
}

}  // namespace

bool AppendLogV(TextBuffer* log, const char* first, va_list rest) {
  if (!first) return true;
  va_list count;
  // The copy lets the strings be walked twice: once to count, once to append.
  va_copy(count, rest);
  uint64_t total = strlen(first);
  for (const char* s = va_arg(count, const char*); s; s = va_arg(count, const char*))
    total += strlen(s);
  va_end(count);

  // Summing in 64 bits turns a total past 4 GiB into a refusal, not a wrapped size.
  if (total > UINT32_MAX || !Reserve(log, static_cast<uint32_t>(total))) return false;
  log->AppendString(first);
  for (const char* s = va_arg(rest, const char*); s; s = va_arg(rest, const char*))
    log->AppendString(s);
  return true;
}

bool AppendLog(TextBuffer* log, const char* first, ...) {
  va_list rest;
  va_start(rest, first);
  bool appended = AppendLogV(log, first, rest);
  va_end(rest);
  return appended;
}
