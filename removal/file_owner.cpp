/*
 * Decides whether a file handle's owner is the built-in Administrators group, the local system
 * account, or the account this process runs as. Any failed lookup counts as not owned.
 */
#include "removal/file_owner.h"

#include <aclapi.h>

#include "dlglib/scoped_handle.h"

namespace {

bool IsRunner(PSID sid) {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return false;
  ScopedHandle token(opened);
  alignas(8) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  return GetTokenInformation(token.Get(), TokenUser, buffer, sizeof buffer, &size) &&
         EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, sid);
}

}  // namespace

bool OwnedByRunnerOrAdministrators(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  bool trusted = owner && (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                           IsWellKnownSid(owner, WinLocalSystemSid) || IsRunner(owner));
  // The owner SID points into this descriptor, so the descriptor is freed only after the
  // comparisons.
  LocalFree(descriptor);
  return trusted;
}
