#pragma once
// TextBuffer: a growable, always NUL-terminated 8-bit string that grows to exactly the
// size asked for. The removal dialog holds its info-file path and failure log in two.
// It owns its storage, which goes with it; Release() gives it back early. Never copied,
// so the storage has one owner and is freed once.
// When memory cannot be had (or a size would not fit 32 bits) a call that would grow it
// returns false and leaves the buffer as it was.

#include <cstdint>

struct TextBuffer {
  char* chars = nullptr;  // null while empty; else holds a NUL at [length]
  uint32_t capacity = 0;  // bytes allocated, terminator included
  uint32_t length = 0;    // characters before the terminator

  TextBuffer() = default;
  ~TextBuffer() { Release(); }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  void Release();
  bool GrowTo(uint32_t n);
  void Put(const char* src, uint32_t count, uint32_t at);
  bool Append(const char* src, uint32_t count);
  bool AppendString(const char* s);
  bool Assign(const char* src, uint32_t count);
  bool AssignString(const char* s);
  // The text, or "" for a buffer that never held storage.
  const char* Text() const { return chars ? chars : ""; }
};
