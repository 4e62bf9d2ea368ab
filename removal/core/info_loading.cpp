#include "removal/core/info_loading.h"

#include <cstdlib>

#include "base/scoped_handle.h"
#include "base/wide_text.h"
#include "res/messages.h"

LoadResult LoadInfoFile(const char* path, uint8_t** block, uint32_t* size, ListTrust* trust) {
  *block = nullptr;
  *size = 0;
  wchar_t wide[MAX_PATH];
  ScopedHandle file(ToWide(CP_UTF8, path, wide, MAX_PATH)
                        ? CreateFileW(wide, GENERIC_READ | READ_CONTROL, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr)
                        : INVALID_HANDLE_VALUE);
  if (!file.Valid()) {
    // An empty path names no file at all: a broken command line, not a missing file.
    DWORD error = GetLastError();
    bool missing = path[0] && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
    return missing ? LoadResult::NotFound : LoadResult::OpenFailed;
  }
  DWORD high = 0;
  DWORD bytes = GetFileSize(file.Get(), &high);
  // A size that cannot be obtained, or one of 4 GiB or more, is more than the
  // allocator grants; a 64-bit build might grant it, so it is refused here the same way.
  bool noSize = (bytes == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0;
  // One byte at least, so an empty file is not taken for a failed allocation.
  uint8_t* data = noSize ? nullptr : static_cast<uint8_t*>(malloc(bytes ? bytes : 1));
  if (!data) return LoadResult::NoMemory;
  DWORD read = 0;
  bool ok = ReadFile(file.Get(), data, bytes, &read, nullptr) && read == bytes;
  if (ok && trust) *trust = JudgeListFile(file.Get());
  file.Reset();
  if (!ok) {
    free(data);
    return LoadResult::ReadFailed;
  }
  *block = data;
  *size = bytes;
  return LoadResult::Loaded;
}

const char* LoadFailureText(LoadResult result) {
  switch (result) {
    case LoadResult::Loaded: return nullptr;
    case LoadResult::NotFound:
    case LoadResult::OpenFailed: return msg::kOpenFailed;
    case LoadResult::NoMemory: return msg::kNoMemory;
    case LoadResult::ReadFailed: return msg::kReadFailed;
  }
  return msg::kReadFailed;
}
