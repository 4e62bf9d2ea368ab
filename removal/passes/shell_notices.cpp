#include "removal/passes/shell_notices.h"

#include <shlobj.h>

#include <cstdlib>
#include <cstring>

#include "base/checked_path.h"

namespace {

uint32_t HashOf(const wchar_t* s, uint32_t n) {
  uint32_t h = 2166136261u;
  for (uint32_t i = 0; i < n; ++i) {
    wchar_t c = s[i];
    if (c >= L'a' && c <= L'z')
      c = static_cast<wchar_t>(c - L'a' + L'A');  // names compare without case
    h = (h ^ static_cast<uint32_t>(c)) * 16777619u;
  }
  return h;
}

// The length of path without separators at its end, but a drive root's own.
uint32_t TrimmedLength(const wchar_t* path) {
  uint32_t n = static_cast<uint32_t>(lstrlenW(path));
  while (n > 3 && path[n - 1] == L'\\') --n;
  return n;
}

// The length of the folder of a path of n characters (no separator at its end); a
// drive's root keeps its separator ("C:" alone names a current directory). 0 when the
// path has no folder.
uint32_t FolderLength(const wchar_t* path, uint32_t n) {
  uint32_t separator = n;
  for (uint32_t i = 0; i < n; ++i)
    if (path[i] == L'\\') separator = i;
  if (separator == n || separator == 0 || separator + 1 == n) return 0;
  return separator == 2 && path[1] == L':' ? separator + 1 : separator;
}

uint32_t Probe(uint32_t hash, uint32_t count, uint32_t step) { return (hash + step) & (count - 1); }

}  // namespace

ShellNotices::~ShellNotices() { free(slots_); }

ShellNotices::Folder* ShellNotices::Find(const wchar_t* path, uint32_t length, uint32_t hash) {
  const wchar_t* kept = reinterpret_cast<const wchar_t*>(paths_.Text());
  for (uint32_t step = 0; step < slotCount_; ++step) {
    Folder& slot = slots_[Probe(hash, slotCount_, step)];
    if (slot.pathLength == 0) return nullptr;
    if (slot.hash == hash && slot.pathLength == length &&
        CompareStringOrdinal(kept + slot.pathAt, static_cast<int>(length), path,
                             static_cast<int>(length), TRUE) == CSTR_EQUAL)
      return &slot;
  }
  return nullptr;
}

bool ShellNotices::Note(const wchar_t* path, uint32_t length, uint32_t hash) {
  if (Find(path, length, hash)) return true;
  if ((used_ + 1) * 2 > slotCount_) {
    uint32_t count = slotCount_ ? slotCount_ * 2 : 64;
    Folder* grown = count > UINT32_MAX / sizeof(Folder)
                        ? nullptr
                        : static_cast<Folder*>(calloc(count, sizeof(Folder)));
    if (!grown) return false;
    for (uint32_t i = 0; i < slotCount_; ++i) {
      if (slots_[i].pathLength == 0) continue;
      uint32_t step = 0;
      while (grown[Probe(slots_[i].hash, count, step)].pathLength != 0) ++step;
      grown[Probe(slots_[i].hash, count, step)] = slots_[i];
    }
    free(slots_);
    slots_ = grown;
    slotCount_ = count;
  }
  // The paths' storage grows by doubling at least: a run may note thousands of folders.
  const uint32_t bytes = length * sizeof(wchar_t);
  const uint32_t at = paths_.length / sizeof(wchar_t);
  if (bytes > UINT32_MAX / 4 - paths_.length) return false;
  uint32_t needed = paths_.length + bytes + 1;
  if (paths_.capacity < needed &&
      !paths_.GrowTo(needed > paths_.capacity * 2 ? needed : paths_.capacity * 2))
    return false;
  if (!paths_.Append(reinterpret_cast<const char*>(path), bytes)) return false;
  uint32_t step = 0;
  while (slots_[Probe(hash, slotCount_, step)].pathLength != 0) ++step;
  slots_[Probe(hash, slotCount_, step)] = {hash, at, length, false};
  ++used_;
  return true;
}

void ShellNotices::Removed(const wchar_t* path, bool directory) {
  // The shell takes paths of MAX_PATH characters at most: an item past that is not told.
  DWORD n = GetFullPathNameW(path, MAX_PATH, full_, nullptr);
  if (n == 0 || n >= MAX_PATH) return;
  MakePlainForm(full_);
  uint32_t length = TrimmedLength(full_);
  if (directory) {
    if (Folder* gone = Find(full_, length, HashOf(full_, length))) gone->removed = true;
  }
  uint32_t folder = FolderLength(full_, length);
  // Without room to note it, the folder goes untold: the shell's own watch of the disk
  // still sees the change, only later.
  if (folder != 0) Note(full_, folder, HashOf(full_, folder));
}

void ShellNotices::Tell() {
  const wchar_t* kept = reinterpret_cast<const wchar_t*>(paths_.Text());
  bool pending = false;
  for (uint32_t i = 0; i < slotCount_; ++i) {
    const Folder& slot = slots_[i];
    if (slot.pathLength == 0 || slot.removed) continue;
    if (pending) SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW, full_, nullptr);
    memcpy(full_, kept + slot.pathAt, slot.pathLength * sizeof(wchar_t));
    full_[slot.pathLength] = L'\0';
    pending = true;
  }
  if (pending) SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW | SHCNF_FLUSH, full_, nullptr);
  if (slots_) memset(slots_, 0, slotCount_ * sizeof(Folder));
  used_ = 0;
  paths_.length = 0;
  if (paths_.chars) paths_.chars[0] = '\0';
}
