#pragma once
// ScopedLocal<T>: the owner of a block the system allocated for the caller with LocalAlloc
// (a security descriptor made from text or read back, say), freed with LocalFree when the
// owner goes. Not copied, so the block is freed once.

#include <windows.h>

template <typename T>
class ScopedLocal {
 public:
  ScopedLocal() = default;
  ~ScopedLocal() {
    if (block_) LocalFree(block_);
  }
  ScopedLocal(const ScopedLocal&) = delete;
  ScopedLocal& operator=(const ScopedLocal&) = delete;

  T Get() const { return block_; }
  // Where a call that allocates the block puts it; only on an owner that holds none.
  T* Receive() { return &block_; }

 private:
  T block_ = nullptr;
};
