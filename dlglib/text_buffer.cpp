/*
 * Holds a NUL-terminated string in malloc storage with its length and capacity. Append grows the
 * storage to exactly length + count + 1 bytes when it is short, copying the old bytes. Assign
 * reuses storage that already fits, and otherwise releases it and allocates exactly count + 1
 * bytes. Put writes the bytes and the terminator and sets length.
 */
#include "dlglib/text_buffer.h"

#include <cstdlib>
#include <cstring>

void TextBuffer::Release() {
  if (chars) free(chars);
  chars = nullptr;
  capacity = 0;
  length = 0;
}

// Only used on an empty or just-released buffer: the old storage is not looked at.
void TextBuffer::AllocateExactly(uint32_t n) {
  chars = static_cast<char*>(malloc(n));
  chars[0] = '\0';
  capacity = n;
}

// Only called with n larger than capacity.
void TextBuffer::GrowTo(uint32_t n) {
  char* grown = static_cast<char*>(malloc(n));
  if (chars) {
    memcpy(grown, chars, capacity);
    free(chars);
  } else {
    grown[0] = '\0';
  }
  chars = grown;
  capacity = n;
}

void TextBuffer::Put(const char* src, uint32_t count, uint32_t at) {
  if (count) memcpy(chars + at, src, count);
  chars[at + count] = '\0';
  length = at + count;
}

void TextBuffer::Append(const char* src, uint32_t count) {
  // Example: length 5 and count 3 need 9 bytes, eight characters plus the terminator.
  uint32_t needed = length + count + 1;
  if (capacity < needed) GrowTo(needed);
  Put(src, count, length);
}

void TextBuffer::AppendString(const char* s) {
  Append(s, static_cast<uint32_t>(strlen(s)));
}

void TextBuffer::Assign(const char* src, uint32_t count) {
  if (capacity >= count + 1) {
    Put(src, count, 0);
    return;
  }
  Release();
  AllocateExactly(count + 1);
  Put(src, count, 0);
}

void TextBuffer::AssignString(const char* s) {
  // A null string assigns the empty text.
  Assign(s ? s : "", s ? static_cast<uint32_t>(strlen(s)) : 0);
}
