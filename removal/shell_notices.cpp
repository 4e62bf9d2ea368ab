#include "removal/shell_notices.h"

#include <cstdlib>
#include <cstring>

#include "dlglib/system_lookup.h"

namespace {

uint32_t HashOf(const wchar_t* s, uint32_t n) {
  uint32_t h = 2166136261u;
  for (uint32_t i = 0; i < n; ++i) h = (h ^ static_cast<uint32_t>(s[i])) * 16777619u;
  return h;
}

// Splits a wide path into its folder and its last part, separators after the last part
// aside; the root of a drive keeps its separator ("C:" alone names a current directory).
// False when the path has no folder or no last part.
bool SplitWidePath(const wchar_t* path, uint32_t* folderLength, const wchar_t** name,
                   uint32_t* nameLength) {
  uint32_t n = static_cast<uint32_t>(lstrlenW(path));
  while (n > 0 && path[n - 1] == L'\\') --n;
  uint32_t separator = n;
  for (uint32_t i = 0; i < n; ++i)
    if (path[i] == L'\\') separator = i;
  if (separator == n || separator == 0) return false;
  *folderLength = separator == 2 && path[1] == L':' ? separator + 1 : separator;
  *name = path + separator + 1;
  *nameLength = n - separator - 1;
  return true;
}

// The slot of hash in a table of count slots (a power of two) at this step of its probe.
uint32_t Probe(uint32_t hash, uint32_t count, uint32_t step) { return (hash + step) & (count - 1); }

// Puts an entry in the first empty slot of its probe; the table has one to spare.
template <typename Entry>
Entry* Place(Entry* slots, uint32_t count, const Entry& entry) {
  uint32_t step = 0;
  while (slots[Probe(entry.hash, count, step)].pathLength != 0) ++step;
  Entry* slot = &slots[Probe(entry.hash, count, step)];
  *slot = entry;
  return slot;
}

}  // namespace

HRESULT NameBinding::QueryInterface(REFIID iid, void** out) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IFileSystemBindData)) {
    *out = static_cast<IFileSystemBindData*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT NameBinding::SetFindData(const WIN32_FIND_DATAW* found) {
  data = *found;
  return S_OK;
}

HRESULT NameBinding::GetFindData(WIN32_FIND_DATAW* found) {
  *found = data;
  return S_OK;
}

ShellNotices::~ShellNotices() {
  for (uint32_t i = 0; i < slotCount_; ++i) {
    if (slots_[i].folder) slots_[i].folder->Release();
    if (slots_[i].id) ILFree(slots_[i].id);
  }
  free(slots_);
  paths_.Release();
  if (binding_) binding_->Release();
  if (desktop_) desktop_->Release();
}

void ShellNotices::Removed(LONG event, const wchar_t* path) {
  if (!NoticeByName(event, path)) SHChangeNotify(event, SHCNF_PATHW, path, nullptr);
}

bool ShellNotices::Start() {
  if (state_ == 0) {
    // No COM start-up: the file system's folders are the shell's own objects, and the
    // start-up alone would cost several times what the notices save on a small list.
    // Where a folder needs it, its look-up fails and the notice goes as text.
    bool ready = SUCCEEDED(SHGetDesktopFolder(&desktop_)) && desktop_ &&
                 SUCCEEDED(CreateBindCtx(0, &binding_)) && binding_ &&
                 SUCCEEDED(binding_->RegisterObjectParam(const_cast<LPOLESTR>(STR_FILE_SYS_BIND_DATA), &name_));
    state_ = ready ? 1 : -1;
  }
  return state_ > 0;
}

const ShellNotices::Folder* ShellNotices::FolderOf(const wchar_t* path, uint32_t length) {
  uint32_t hash = HashOf(path, length);
  const uint32_t bytes = length * sizeof(wchar_t);
  for (uint32_t step = 0; step < slotCount_; ++step) {
    const Folder& slot = slots_[Probe(hash, slotCount_, step)];
    if (slot.pathLength == 0) break;
    if (slot.hash == hash && slot.pathLength == length && memcmp(paths_.chars + slot.pathAt, path, bytes) == 0)
      return slot.folder ? &slot : nullptr;
  }
  // The folder's own terminated copy, which the shell may change as it parses.
  WCHAR wide[MAX_PATH];
  if (length + 1 > MAX_PATH) return nullptr;
  memcpy(wide, path, bytes);
  wide[length] = L'\0';
  Folder found = {hash, paths_.length, length, nullptr, nullptr};
  if (FAILED(desktop_->ParseDisplayName(nullptr, nullptr, wide, nullptr, &found.id, nullptr)) || !found.id ||
      FAILED(desktop_->BindToObject(found.id, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&found.folder)))) {
    found.folder = nullptr;
  }
  if (!found.folder && found.id) {
    ILFree(found.id);
    found.id = nullptr;
  }
  // A folder that cannot be had is kept too, so it is asked for once only.
  const Folder* kept = paths_.Append(reinterpret_cast<const char*>(path), bytes) ? Keep(found) : nullptr;
  if (!kept) {
    if (found.folder) found.folder->Release();
    if (found.id) ILFree(found.id);
    return nullptr;
  }
  return kept->folder ? kept : nullptr;
}

const ShellNotices::Folder* ShellNotices::Keep(const Folder& folder) {
  if ((used_ + 1) * 2 > slotCount_) {
    uint32_t count = slotCount_ ? slotCount_ * 2 : 64;
    Folder* grown = count > (UINT32_MAX / sizeof(Folder)) ? nullptr : static_cast<Folder*>(calloc(count, sizeof(Folder)));
    if (!grown) return nullptr;
    for (uint32_t i = 0; i < slotCount_; ++i)
      if (slots_[i].pathLength != 0) Place(grown, count, slots_[i]);
    free(slots_);
    slots_ = grown;
    slotCount_ = count;
  }
  ++used_;
  return Place(slots_, slotCount_, folder);
}

bool ShellNotices::NoticeByName(LONG event, const wchar_t* path) {
  uint32_t folderLength = 0, nameLength = 0;
  const wchar_t* name = nullptr;
  if (!SplitWidePath(path, &folderLength, &name, &nameLength) || nameLength >= MAX_PATH || !Start())
    return false;
  const Folder* folder = FolderOf(path, folderLength);
  if (!folder) return false;
  WIN32_FIND_DATAW& data = name_.data;
  data = {};
  data.dwFileAttributes = event == SHCNE_RMDIR ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  memcpy(data.cFileName, name, nameLength * sizeof(wchar_t));
  data.cFileName[nameLength] = L'\0';
  // The folder is handed its own copy of the name, which it may change as it parses.
  WCHAR wide[MAX_PATH];
  lstrcpynW(wide, data.cFileName, MAX_PATH);
  LPITEMIDLIST relative = nullptr;
  if (FAILED(folder->folder->ParseDisplayName(nullptr, binding_, wide, nullptr, &relative, nullptr)) || !relative)
    return false;
  LPITEMIDLIST full = ILCombine(folder->id, relative);
  ILFree(relative);
  if (!full) return false;
  SHChangeNotify(event, SHCNF_IDLIST, full, nullptr);
  ILFree(full);
  return true;
}
