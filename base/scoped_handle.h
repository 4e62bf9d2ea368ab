#pragma once
// Owners that close what they hold when they go: ScopedHandle for a kernel handle (null
// and INVALID_HANDLE_VALUE both mean none), ScopedGdiObject for a GDI object. Move-only,
// so each handle has one owner and is closed once.

#include <windows.h>

class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() { Close(); }
  ScopedHandle(ScopedHandle&& other) : handle_(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }
  // Gives the handle up to the caller, who closes it.
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void Reset(HANDLE handle = nullptr) {
    Close();
    handle_ = handle;
  }

 private:
  // Keeps the thread's last error, so that after Reset(Create...()) the error of the call
  // that made the new handle can still be read.
  void Close() {
    if (Valid()) {
      DWORD error = GetLastError();
      CloseHandle(handle_);
      SetLastError(error);
    }
    handle_ = nullptr;
  }
  HANDLE handle_ = nullptr;
};

class ScopedGdiObject {
 public:
  ScopedGdiObject() = default;
  explicit ScopedGdiObject(HGDIOBJ object) : object_(object) {}
  ~ScopedGdiObject() {
    if (object_) DeleteObject(object_);
  }
  ScopedGdiObject(const ScopedGdiObject&) = delete;
  ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;
  HGDIOBJ Get() const { return object_; }
  // Deletes the object held, if any, and takes this one.
  void Reset(HGDIOBJ object = nullptr) {
    if (object_) DeleteObject(object_);
    object_ = object;
  }
  // Trades objects with other, so that a new one can be shown before the old one goes.
  void Swap(ScopedGdiObject& other) {
    HGDIOBJ mine = object_;
    object_ = other.object_;
    other.object_ = mine;
  }

 private:
  HGDIOBJ object_ = nullptr;
};
