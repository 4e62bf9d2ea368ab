#pragma once
// Tells the shell which folders the removal changed, so open windows and the Start menu
// update at once: each folder that held removed items gets one SHCNE_UPDATEDIR, by its
// path, when a pass ends, unless the run removed that folder too (its own folder is
// told instead). Nothing is parsed or bound to in this process: the shell's look-up of a
// folder would load any handler a desktop.ini there names, and the user can write the
// folders the removal works in. Used on one thread.

#include <windows.h>

#include <cstdint>

#include "base/text_buffer.h"

class ShellNotices {
 public:
  ShellNotices() = default;
  ~ShellNotices();
  ShellNotices(const ShellNotices&) = delete;
  ShellNotices& operator=(const ShellNotices&) = delete;

  // The item at path is gone; directory: it was a directory, which is then told no more.
  void Removed(const wchar_t* path, bool directory);
  // Tells the shell of every folder noted since the last call that is still there, the
  // last with SHCNF_FLUSH, and forgets them.
  void Tell();

 private:
  struct Folder {
    uint32_t hash;
    uint32_t pathAt;      // in paths_, in characters
    uint32_t pathLength;  // in characters; 0 for an empty slot
    bool removed;
  };

  Folder* Find(const wchar_t* path, uint32_t length, uint32_t hash);
  bool Note(const wchar_t* path, uint32_t length, uint32_t hash);

  // Open addressing, a power of two of slots.
  Folder* slots_ = nullptr;
  uint32_t slotCount_ = 0;
  uint32_t used_ = 0;
  TextBuffer paths_;  // the folders' wide paths, one after another, unterminated
  wchar_t full_[MAX_PATH];
};
