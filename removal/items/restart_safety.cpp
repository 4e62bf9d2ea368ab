#include "removal/items/restart_safety.h"

#include <aclapi.h>

#include <cstring>

#include "base/checked_path.h"
#include "base/scoped_handle.h"
#include "base/scoped_local.h"

namespace {

// Rights that let an account delete or rename a folder, add, remove or rename its
// entries, or take its access list over.
constexpr DWORD kChangesFolder = DELETE | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY |
                                 FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                 GENERIC_ALL;
// Of those, the ones that let it remove or rename the root's entries or take it over.
constexpr DWORD kChangesRootEntries = FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

bool IsSubAuthorities(PSID sid, BYTE authority, const DWORD* parts, BYTE count) {
  const SID_IDENTIFIER_AUTHORITY* id = GetSidIdentifierAuthority(sid);
  if (*GetSidSubAuthorityCount(sid) != count || id->Value[5] != authority) return false;
  for (int i = 0; i < 5; ++i)
    if (id->Value[i] != 0) return false;
  for (BYTE i = 0; i < count; ++i)
    if (*GetSidSubAuthority(sid, i) != parts[i]) return false;
  return true;
}

bool IsTrusted(PSID sid) {
  static const DWORD kSystem[] = {18}, kAdministrators[] = {32, 544},
                     kTrustedInstaller[] = {80,          956008885u,  3418522649u,
                                            1831038044u, 1853292631u, 2271478464u};
  return IsValidSid(sid) &&
         (IsSubAuthorities(sid, 5, kSystem, 1) || IsSubAuthorities(sid, 5, kAdministrators, 2) ||
          IsSubAuthorities(sid, 5, kTrustedInstaller, 6));
}

// CREATOR OWNER and CREATOR GROUP (S-1-3-0, S-1-3-1) stand for whoever makes a child;
// in an entry that applies to the folder itself they match no account.
bool IsCreatorPlaceholder(PSID sid) {
  static const DWORD kOwner[] = {0}, kGroup[] = {1};
  return IsSubAuthorities(sid, 3, kOwner, 1) || IsSubAuthorities(sid, 3, kGroup, 1);
}

// The mask and SID of an allow entry into *mask and *sid; false for an entry that allows
// nothing. An allow entry of a layout not read here counts as allowing everything.
bool AllowEntry(const ACE_HEADER* header, DWORD* mask, PSID* sid) {
  const BYTE* body = reinterpret_cast<const BYTE*>(header) + sizeof(ACE_HEADER);
  switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
      memcpy(mask, body, sizeof *mask);
      *sid = const_cast<BYTE*>(body + sizeof(DWORD));
      return true;
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
      DWORD flags;
      memcpy(mask, body, sizeof *mask);
      memcpy(&flags, body + sizeof(DWORD), sizeof flags);
      size_t at = 2 * sizeof(DWORD);
      if (flags & ACE_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
      if (flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
      *sid = const_cast<BYTE*>(body + at);
      return true;
    }
    case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
      *mask = GENERIC_ALL;
      *sid = nullptr;
      return true;
  }
  return false;
}

}  // namespace

bool DescriptorKeepsOthersOut(PSECURITY_DESCRIPTOR descriptor, FolderRole role) {
  PSID owner = nullptr;
  BOOL defaulted = FALSE, present = FALSE;
  PACL dacl = nullptr;
  // The owner may always rewrite the access list; without one (a null list) everyone may
  // do everything.
  if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner || !IsTrusted(owner) ||
      !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl)
    return false;
  const DWORD kept = role == FolderRole::DriveRoot ? kChangesRootEntries : kChangesFolder;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) return false;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    DWORD mask = 0;
    PSID sid = nullptr;
    if (!AllowEntry(header, &mask, &sid) || (header->AceFlags & INHERIT_ONLY_ACE) || !(mask & kept))
      continue;
    if (!sid || !IsValidSid(sid)) return false;
    if (!IsTrusted(sid) && !IsCreatorPlaceholder(sid)) return false;
  }
  return true;
}

namespace {

// Opens the folder named (checked form) without following a link and judges it.
bool FolderKeepsOthersOut(const wchar_t* named, FolderRole role) {
  ScopedHandle folder(OpenUnfollowed(named, READ_CONTROL | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     FILE_FLAG_BACKUP_SEMANTICS));
  if (!folder.Valid() || !ReachedAsNamed(folder.Get(), named, nullptr)) return false;
  ScopedLocal<PSECURITY_DESCRIPTOR> descriptor;
  if (GetSecurityInfo(folder.Get(), SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                      nullptr, nullptr, descriptor.Receive()) != ERROR_SUCCESS)
    return false;
  return DescriptorKeepsOthersOut(descriptor.Get(), role);
}

}  // namespace

bool PathKeepsOthersOut(const wchar_t* final, bool judgeLast) {
  static const wchar_t kPrefix[] = L"\\\\?\\";
  const size_t prefix = 4, root = prefix + 3;  // "\\?\C:\"
  size_t n = wcslen(final);
  wchar_t named[kWidePath];
  wchar_t drive = final[0] | 0x20;
  if (n < 3 || drive < L'a' || drive > L'z' || final[1] != L':' || final[2] != L'\\' ||
      prefix + n >= kWidePath)
    return false;
  memcpy(named, kPrefix, prefix * sizeof(wchar_t));
  memcpy(named + prefix, final, (n + 1) * sizeof(wchar_t));
  n += prefix;
  // The last folder to judge ends where the path does, or at its last separator.
  size_t end = n;
  if (!judgeLast) {
    while (end > root && named[end - 1] != L'\\') --end;
    if (end > root) --end;
  }
  wchar_t kept = named[root];
  named[root] = L'\0';
  bool ok = FolderKeepsOthersOut(named, end <= root ? FolderRole::OnPath : FolderRole::DriveRoot);
  named[root] = kept;
  for (size_t at = root; ok && at < end; ++at) {
    if (at + 1 != end && named[at + 1] != L'\\') continue;
    kept = named[at + 1];
    named[at + 1] = L'\0';
    ok = FolderKeepsOthersOut(named, FolderRole::OnPath);
    named[at + 1] = kept;
  }
  return ok;
}
