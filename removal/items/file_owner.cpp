#include "removal/items/file_owner.h"

#include <aclapi.h>

#include "base/system_places.h"

namespace {

bool IsRunner(PSID sid) {
  RunnerAccount account;
  PSID runner = ReadRunnerAccount(&account);
  return runner && EqualSid(runner, sid);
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
  LocalFree(descriptor);
  return trusted;
}
