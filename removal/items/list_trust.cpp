#include "removal/items/list_trust.h"

#include <aclapi.h>

#include "base/scoped_local.h"
#include "base/system_places.h"

namespace {

// NT SERVICE\TrustedInstaller: S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464.
struct ServiceSid {
  BYTE revision, count, authority[6];
  DWORD sub[6];
};
const ServiceSid kTrustedInstaller = {
    SID_REVISION,
    6,
    {0, 0, 0, 0, 0, 5},
    {80, 956008885, 3418522649, 1831038044, 1853292631, 2271478464}};

bool IsTrustedAccount(PSID sid, PSID runner) {
  return IsAdministratorsOrSystem(sid) || (runner && EqualSid(sid, runner)) ||
         EqualSid(sid, const_cast<ServiceSid*>(&kTrustedInstaller));
}

// The rights that change a file's data, attributes, access list or owner, or delete it.
constexpr DWORD kChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                  FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER |
                                  GENERIC_WRITE | GENERIC_ALL;

// The allow entries whose layout is not read here: compound, object, callback, callback object.
constexpr DWORD kOtherAllowKinds =
    1u << ACCESS_ALLOWED_COMPOUND_ACE_TYPE | 1u << ACCESS_ALLOWED_OBJECT_ACE_TYPE |
    1u << ACCESS_ALLOWED_CALLBACK_ACE_TYPE | 1u << ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;

}  // namespace

ListTrust JudgeOwnerAndAccess(PSID owner, const ACL* access, PSID runner) {
  if (!owner || !IsTrustedAccount(owner, runner)) return ListTrust::OtherOwner;
  if (!access) return ListTrust::WritingEntry;
  for (DWORD i = 0; i < access->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(const_cast<ACL*>(access), i, &entry)) return ListTrust::Unreadable;
    const ACE_HEADER* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;
    if (header->AceType < 32 && (kOtherAllowKinds >> header->AceType & 1))
      return ListTrust::WritingEntry;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;  // denials and audits grant nothing
    auto* allow = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    PSID sid = &allow->SidStart;
    // OWNER RIGHTS grants the owner, already found trusted.
    if ((allow->Mask & kChangingRights) && !IsTrustedAccount(sid, runner) &&
        !IsWellKnownSid(sid, WinCreatorOwnerRightsSid))
      return ListTrust::WritingEntry;
  }
  return ListTrust::Trusted;
}

ListTrust JudgeListFile(HANDLE handle) {
  PSID owner = nullptr;
  PACL access = nullptr;
  ScopedLocal<PSECURITY_DESCRIPTOR> descriptor;  // holds what owner and access point into
  if (GetSecurityInfo(handle, SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &access, nullptr, descriptor.Receive()) != ERROR_SUCCESS)
    return ListTrust::Unreadable;
  RunnerAccount account;
  return JudgeOwnerAndAccess(owner, access, ReadRunnerAccount(&account));
}
