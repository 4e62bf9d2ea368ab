#pragma once
// The hand-over between the launcher and its copy, so that whoever started the launcher
// can wait for it and read the outcome as its exit code: an event the copy sets once
// everything but the launcher's own file is done, and a shared slot for the exit code.
// Both are inherited handles whose values reach the copy in an environment variable,
// which only the launcher, the copy's parent, gives it.

#include <windows.h>

#include "base/scoped_handle.h"

class LauncherLink {
 public:
  LauncherLink() = default;
  ~LauncherLink() { Close(); }
  LauncherLink(const LauncherLink&) = delete;
  LauncherLink& operator=(const LauncherLink&) = delete;
  // The launcher: makes both objects, inheritable, and names them in this process's
  // environment for the copy it is about to start.
  bool Create();
  // The launcher: the two handles the copy is to inherit, and nothing else.
  void Inherited(HANDLE out[2]) const {
    out[0] = event_.Get();
    out[1] = mapping_.Get();
  }
  // The launcher: waits until the copy reports, or ends without reporting; the exit code.
  DWORD WaitForCopy(HANDLE copyProcess);
  // The copy: takes the objects its launcher made; false when it was not started by a
  // launcher that waits for it.
  bool Adopt();
  // The copy: hands the exit code to the launcher, once.
  void Report(int code);
  bool Reported() const { return reported_; }
  // Lets go of both objects; the destructor does it too.
  void Close();

 private:
  ScopedHandle event_;
  ScopedHandle mapping_;
  volatile LONG* slot_ = nullptr;
  bool reported_ = false;
};
