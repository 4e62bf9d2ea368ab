#pragma once
// Tells the shell of each item the removal took away, so open windows and the Start menu
// update at once. Each folder holding removed items is looked up once per run, and each
// item is named to its folder from what the removal knows rather than from the disk: the
// shell's own look-up of a whole path given as text costs about as much as removing the
// item. Where any step fails, the shell gets the path as text. Used on one thread, the
// one that created it.

#include <windows.h>
#include <shlobj.h>

#include <cstdint>

#include "dlglib/text_buffer.h"
#include "removal/format/record_limits.h"

// The find data a folder takes for a name instead of looking it up on disk.
class NameBinding final : public IFileSystemBindData {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  // Lives as long as its owner, whatever its count says.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE SetFindData(const WIN32_FIND_DATAW* data) override;
  HRESULT STDMETHODCALLTYPE GetFindData(WIN32_FIND_DATAW* data) override;

  WIN32_FIND_DATAW data = {};
};

class ShellNotices {
 public:
  ShellNotices() = default;
  ~ShellNotices();
  ShellNotices(const ShellNotices&) = delete;
  ShellNotices& operator=(const ShellNotices&) = delete;

  // event is SHCNE_RMDIR for a removed directory, SHCNE_DELETE for a removed file.
  void Removed(LONG event, const wchar_t* path);

 private:
  // A folder looked up, or found not to be had (folder null).
  struct Folder {
    uint32_t hash;
    uint32_t pathAt;  // in paths_
    uint32_t pathLength;
    IShellFolder* folder;
    LPITEMIDLIST id;
  };

  bool Start();
  const Folder* FolderOf(const wchar_t* path, uint32_t length);  // length in characters
  const Folder* Keep(const Folder& folder);
  bool NoticeByName(LONG event, const wchar_t* path);

  int state_ = 0;  // 0 not started, 1 ready, -1 not to be had
  IShellFolder* desktop_ = nullptr;
  IBindCtx* binding_ = nullptr;
  NameBinding name_;
  // The folders looked up so far: open addressing, a power of two of slots, empty slots
  // with a null pathLength.
  Folder* slots_ = nullptr;
  uint32_t slotCount_ = 0;
  uint32_t used_ = 0;
  TextBuffer paths_;
};
