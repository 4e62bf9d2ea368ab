/*
 * Tells whether a share path's server is this machine: ServerOf picks out the server part, and
 * NamesThisMachine compares it, case aside, with the three names Load asks for once, at the first
 * share path; when they cannot be had, every share path counts as this machine's.
 */
#include "removal/passes/machine_names.h"

#include <cwchar>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The server part of a share path, or null.
const wchar_t* ServerOf(const wchar_t* path, size_t* length) {
  const wchar_t* server = nullptr;
  bool literal = wcsncmp(path, L"\\\\?\\", 4) == 0;
  if (literal) {
    // The four characters are checked present first, so the compare never reads past the path's
    // end.
    if (!path[4] || !path[5] || !path[6] || !path[7] ||
        CompareStringOrdinal(path + 4, 4, L"UNC\\", 4, TRUE) != CSTR_EQUAL)
      return nullptr;
    server = path + 8;
  } else if (IsSeparator(path[0]) && IsSeparator(path[1])) {
    server = path + 2;
  } else {
    return nullptr;
  }
  size_t n = 0;
  while (server[n] && !(literal ? server[n] == L'\\' : IsSeparator(server[n]))) ++n;
  *length = n;
  return server;
}

}  // namespace

bool MachineNames::Load() {
  static const COMPUTER_NAME_FORMAT kFormats[kNames] = {
      ComputerNameNetBIOS, ComputerNameDnsHostname, ComputerNameDnsFullyQualified};
  for (int i = 0; i < kNames; ++i) {
    DWORD size = kNameRoom;
    if (!GetComputerNameExW(kFormats[i], names_[i], &size)) return false;
  }
  return true;
}

bool MachineNames::NamesThisMachine(const wchar_t* path) {
  size_t n = 0;
  const wchar_t* server = ServerOf(path, &n);
  if (!server) return false;
  if (state_ == 0) state_ = Load() ? 1 : -1;
  if (state_ < 0) return true;
  if (n > 0 && server[n - 1] == L'.') --n;
  for (const wchar_t* name : names_) {
    int m = lstrlenW(name);
    // An empty name is skipped, so an empty server never matches one.
    if (m > 0 && CompareStringOrdinal(server, static_cast<int>(n), name, m, TRUE) == CSTR_EQUAL)
      return true;
  }
  return false;
}
