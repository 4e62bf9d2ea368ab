/*
 * Reads an open file's owner through its handle and accepts only Administrators, SYSTEM or the
 * runner's account.
 */
#include "removal/items/file_owner.h"

#include <aclapi.h>

#include "base/scoped_local.h"
#include "base/system_places.h"

namespace {

bool IsRunner(PSID sid) {
  RunnerAccount account;
  // A null runner SID counts as no match, so only the first two remain accepted.
  PSID runner = ReadRunnerAccount(&account);
  return runner && EqualSid(runner, sid);
}

}  // namespace

bool OwnedByRunnerOrAdministrators(HANDLE handle) {
  PSID owner = nullptr;
  ScopedLocal<PSECURITY_DESCRIPTOR> descriptor;  // holds what owner points into
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, descriptor.Receive()) != ERROR_SUCCESS)
    return false;
  return owner && (IsAdministratorsOrSystem(owner) || IsRunner(owner));
}
