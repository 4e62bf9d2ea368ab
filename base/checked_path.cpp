#include "base/checked_path.h"

#include <winternl.h>

#include <cstdlib>
#include <cstring>

#include "base/wide_text.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

bool SamePath(const wchar_t* a, const wchar_t* b) {
  return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

bool MakeCheckedForm(const wchar_t* path, wchar_t* out) {
  static const wchar_t kPrefix[] = L"\\\\?\\";
  const DWORD prefix = sizeof kPrefix / sizeof kPrefix[0] - 1;
  // Room for "UNC\" in place of a share's two separators.
  const DWORD room = kWidePath - prefix - 4;
  if (wcsncmp(path, kPrefix, prefix) == 0) {
    // The system takes a "\\?\" path as it stands, and so does the run: made full
    // again, it would change ("." and ".." resolved, "/" read as "\", dots trimmed) or
    // take a second prefix. Only its separators at the end go, as below.
    size_t n = wcslen(path);
    if (n >= kWidePath) return false;
    memcpy(out, path, (n + 1) * sizeof(wchar_t));
    size_t root = wcsncmp(out + prefix, L"UNC\\", 4) == 0 ? prefix + 4 : prefix + 3;
    while (n > root && out[n - 1] == L'\\') out[--n] = L'\0';
    return true;
  }
  DWORD n = GetFullPathNameW(path, room, out + prefix, nullptr);
  if (n == 0 || n >= room) return false;
  memcpy(out, kPrefix, prefix * sizeof(wchar_t));
  wchar_t* full = out + prefix;
  if (IsSeparator(full[0]) && IsSeparator(full[1])) {
    // "\\server\share\..." becomes "\\?\UNC\server\share\...".
    memmove(full + 3, full + 1, n * sizeof(wchar_t));  // the terminator comes along
    memcpy(full, L"UNC", 3 * sizeof(wchar_t));
    n += 2;
  }
  // "C:\" keeps its separator; a folder's trailing ones go, as the final path has none.
  while (n > 3 && IsSeparator(full[n - 1])) full[--n] = L'\0';
  return true;
}

bool MakeCheckedFormFromBytes(UINT codePage, const char* path, wchar_t* out) {
  wchar_t wide[kWidePath];
  return ToWide(codePage, path, wide, kWidePath) && MakeCheckedForm(wide, out);
}

namespace {

// The handle's final path from its object name, where the system gives that name as a
// drive path ("\??\X:\..."): the name the final-path call itself reads, here with room
// for the longest path, for where that call holds none past 260 characters.
bool FinalPathByObjectName(HANDLE handle, wchar_t* final) {
  const ULONG bytes = sizeof(OBJECT_NAME_INFORMATION) + kWidePath * sizeof(wchar_t);
  auto* info = static_cast<OBJECT_NAME_INFORMATION*>(malloc(bytes));
  ULONG returned = 0;
  bool ok = info && NtQueryObject(handle, ObjectNameInformation, info, bytes, &returned) >= 0 &&
            info->Name.Buffer;
  size_t n = ok ? info->Name.Length / sizeof(wchar_t) : 0;
  const wchar_t* name = ok ? info->Name.Buffer : nullptr;
  ok = ok && n > 6 && n < kWidePath && wcsncmp(name, L"\\??\\", 4) == 0 && name[5] == L':' &&
       name[6] == L'\\';
  if (ok) {
    memcpy(final, L"\\\\?\\", 4 * sizeof(wchar_t));
    memcpy(final + 4, name + 4, (n - 4) * sizeof(wchar_t));
    final[n] = L'\0';
  }
  free(info);
  return ok;
}

}  // namespace

bool ReachedAsNamed(HANDLE handle, const wchar_t* named, wchar_t* final) {
  wchar_t own[kWidePath];
  if (!final) final = own;
  DWORD n =
      GetFinalPathNameByHandleW(handle, final, kWidePath, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if ((n == 0 || n >= kWidePath) && !FinalPathByObjectName(handle, final)) return false;
  if (SamePath(final, named)) return true;
  // A short (8.3) name in the path: compared again in its long form. A link in the path
  // keeps its own long name there, so it still differs from where the link leads.
  wchar_t longForm[kWidePath];
  n = GetLongPathNameW(named, longForm, kWidePath);
  return n > 0 && n < kWidePath && SamePath(final, longForm);
}

void MakePlainForm(wchar_t* path) {
  if (wcsncmp(path, L"\\\\?\\UNC\\", 8) == 0) {
    memmove(path + 1, path + 7, (wcslen(path + 7) + 1) * sizeof(wchar_t));
  } else if (wcsncmp(path, L"\\\\?\\", 4) == 0) {
    memmove(path, path + 4, (wcslen(path + 4) + 1) * sizeof(wchar_t));
  }
}

HANDLE OpenUnfollowed(const wchar_t* named, DWORD access, DWORD share, DWORD flags) {
  return CreateFileW(named, access, share, nullptr, OPEN_EXISTING,
                     flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}
