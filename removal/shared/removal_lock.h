#pragma once
// One removal of an application at a time, machine-wide (session-wide for a run without
// elevation): RemovalLock holds a named object whose name comes from the information
// file's full, case-folded path. The launcher takes it before it asks anything; its copy opens the
// same object by name while the launcher still holds it and waits, so it is never free in between,
// and the copy keeps it until it ends. Removals of different applications use different names.

#include <windows.h>

#include "base/scoped_handle.h"
#include "removal/shared/lock_name.h"

enum class LockResult {
  Taken,      // this process holds it
  Busy,       // another removal of the same file holds it
  Unguarded,  // it cannot be had (Problem() says why); the removal goes on without it
};

// The object's full name for the information file at infoPath (UTF-8) ("Global\", or
// "Local\" for a process without elevation, and the name of lock_name.h) into out
// (kLockObjectBuffer bytes).
constexpr size_t kLockObjectBuffer = kLockNameBuffer + 7;
void RemovalLockName(const char* infoPath, char* out);

class RemovalLock {
 public:
  RemovalLock() = default;
  ~RemovalLock() { Release(); }
  RemovalLock(const RemovalLock&) = delete;
  RemovalLock& operator=(const RemovalLock&) = delete;

  // Takes the lock of the information file infoPath. launcher: the launcher that started
  // this copy and waits for it, or null. While that launcher runs, the object already
  // there is the one it took, and this process holds it too.
  LockResult Take(const char* infoPath, HANDLE launcher);
  // Why the lock could not be had, for the log; empty when it could.
  const char* Problem() const { return problem_; }
  void Release();

 private:
  // Notes why (and the system's error, when not 0) and lets go of the object.
  LockResult Unguarded(const char* why, DWORD error);
  ScopedHandle object_;
  char problem_[192] = "";
};
