/*
 * Keeps chars, capacity and length in step: every write goes through Put, which copies and
 * terminates, after SizeFor checks that the length, the new characters and the terminator fit 32
 * bits. Append grows to exactly the bytes needed through GrowTo, which keeps the old text.
 */
#include "base/text_buffer.h"

#include <cstdlib>
#include <cstring>

namespace {

// count more characters after length, with the terminator; false when that wraps.
bool SizeFor(uint32_t length, uint32_t count, uint32_t* needed) {
  // Written as a subtraction so the test cannot wrap itself: length 10 and count UINT32_MAX - 10
  // would need UINT32_MAX + 1 bytes and are refused.
  if (count > UINT32_MAX - 1 - length) return false;
  *needed = length + count + 1;
  return true;
}

}  // namespace

void TextBuffer::Release() {
  if (chars) free(chars);
  chars = nullptr;
  capacity = 0;
  length = 0;
}

// Only called with n larger than capacity.
bool TextBuffer::GrowTo(uint32_t n) {
  char* grown = static_cast<char*>(malloc(n));
  if (!grown) return false;
  if (chars) {
    // The whole old capacity is copied, terminator included, so length still points at a NUL.
    memcpy(grown, chars, capacity);
    free(chars);
  } else {
    // A first allocation reads as empty text until Put writes into it.
    grown[0] = '\0';
  }
  chars = grown;
  capacity = n;
  return true;
}

void TextBuffer::Put(const char* src, uint32_t count, uint32_t at) {
  if (count) memcpy(chars + at, src, count);
  chars[at + count] = '\0';
  length = at + count;
}

bool TextBuffer::Append(const char* src, uint32_t count) {
  uint32_t needed;
  if (!SizeFor(length, count, &needed)) return false;
  if (capacity < needed && !GrowTo(needed)) return false;
  Put(src, count, length);
  return true;
}

bool TextBuffer::AppendString(const char* s) { return Append(s, static_cast<uint32_t>(strlen(s))); }

bool TextBuffer::Assign(const char* src, uint32_t count) {
  uint32_t needed;
  if (!SizeFor(0, count, &needed)) return false;
  if (capacity >= needed) {
    Put(src, count, 0);
    return true;
  }
  // Allocating before Release means a failed allocation leaves the old text untouched.
  char* fresh = static_cast<char*>(malloc(needed));
  if (!fresh) return false;
  Release();
  chars = fresh;
  capacity = needed;
  Put(src, count, 0);
  return true;
}

bool TextBuffer::AssignString(const char* s) {
  return Assign(s ? s : "", s ? static_cast<uint32_t>(strlen(s)) : 0);
}
