#include "removal/shared/removal_lock.h"

#include <aclapi.h>
#include <sddl.h>

#include "base/bounded_format.h"
#include "base/scoped_local.h"
#include "base/system_places.h"
#include "base/wide_text.h"

/* How the name is kept from other programs:
 *
 * The object lives in the global namespace, where any program may create an object of
 * any name first. One made by this program has Administrators as its owner, which the
 * system lets only a process with administrator rights (or SYSTEM) name; so an object
 * found under the name counts as another removal only when its owner is Administrators
 * or SYSTEM. Anything else there (another owner, an access list that keeps this process
 * out, an object of another type) was put there by someone else: it neither stops the
 * removal nor is taken for one, and the removal runs without the guard, saying so in
 * its log.
 *
 * A run without elevation cannot name Administrators as the owner, nor make an object in
 * the global namespace on every system: it uses the session's ("Local\\") with an object
 * it owns, which the runner, SYSTEM and Administrators may use; an object found there
 * counts as another removal when its owner is one of those three. Any other account
 * would have to run in this session to name it.
 *
 * A private namespace bounded by the Administrators group would keep the name out of
 * reach altogether, but once the process that made a namespace has closed it, no other
 * process can open it again: here that maker would be the launcher, which ends before
 * its copy has finished. And Wine offers no private namespaces to test one with.
 *
 * Wine enforces none of this: every process there runs with one token that may name any
 * owner, so under Wine the check shows only that the owner is read back and judged.
 */

namespace {

// Owner Administrators; SYSTEM and Administrators may use it, nobody else.
constexpr char kObjectAccess[] = "O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)";

// The path as the file system tells files apart: full, in its long form when the file
// is there, and upper case, so that any two spellings of one file give one text; in UTF-8
// into out (kUtf8PathBytes), which is the path as given when it cannot be made full.
void FoldedFullPath(const char* path, char* out) {
  wchar_t given[MAX_PATH], full[MAX_PATH], longer[MAX_PATH];
  if (!ToWide(CP_UTF8, path, given, MAX_PATH)) {
    lstrcpynA(out, path, kUtf8PathBytes);
    return;
  }
  DWORD n = GetFullPathNameW(given, MAX_PATH, full, nullptr);
  wchar_t* folded = n > 0 && n < MAX_PATH ? full : given;
  n = GetLongPathNameW(folded, longer, MAX_PATH);
  if (n > 0 && n < MAX_PATH) folded = longer;
  CharUpperBuffW(folded, static_cast<DWORD>(lstrlenW(folded)));
  if (!ToUtf8(folded, -1, out, kUtf8PathBytes)) lstrcpynA(out, path, kUtf8PathBytes);
}

// True when the object's owner is Administrators or SYSTEM, or runner when not null.
bool MadeByAnAdministrator(HANDLE object, PSID runner) {
  PSID owner = nullptr;
  ScopedLocal<PSECURITY_DESCRIPTOR> descriptor;  // holds what owner points into
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                      nullptr, nullptr, descriptor.Receive()) != ERROR_SUCCESS)
    return false;
  return owner && (IsAdministratorsOrSystem(owner) || (runner && EqualSid(owner, runner)));
}

}  // namespace

void RemovalLockName(const char* infoPath, char* out) {
  char folded[kUtf8PathBytes];
  FoldedFullPath(infoPath, folded);
  char name[kLockNameBuffer];
  FormatLockName(folded, name);
  FormatBounded(out, kLockObjectBuffer, RunsElevated() ? "Global\\%s" : "Local\\%s", name);
}

LockResult RemovalLock::Take(const char* infoPath, HANDLE launcher) {
  Release();
  problem_[0] = '\0';
  char name[kLockObjectBuffer];
  RemovalLockName(infoPath, name);
  // Unelevated, the object is the runner's own, in the session's namespace.
  RunnerAccount account;
  PSID runner = RunsElevated() ? nullptr : ReadRunnerAccount(&account);
  ScopedLocal<char*> sidText;
  char access[sizeof kObjectAccess + 32 + SECURITY_MAX_SID_SIZE * 8];
  if (runner &&
      (!ConvertSidToStringSidA(runner, sidText.Receive()) ||
       !FormatBounded(access, sizeof access, "O:%sD:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;%s)",
                      sidText.Get(), sidText.Get())))
    return Unguarded("its access list cannot be made", GetLastError());
  ScopedLocal<PSECURITY_DESCRIPTOR> descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
          runner ? access : kObjectAccess, SDDL_REVISION_1, descriptor.Receive(), nullptr))
    return Unguarded("its access list cannot be made", GetLastError());
  SECURITY_ATTRIBUTES security = {sizeof security, descriptor.Get(), FALSE};
  object_.Reset(CreateMutexA(&security, FALSE, name));
  DWORD error = GetLastError();
  if (!object_.Valid()) {
    if (error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_HANDLE)
      return Unguarded("another program holds its name with an object this program did not make",
                       error);
    return Unguarded("its object cannot be made", error);
  }
  if (error != ERROR_ALREADY_EXISTS) return LockResult::Taken;
  if (!MadeByAnAdministrator(object_.Get(), runner))
    return Unguarded("another program without administrator rights holds its name", 0);
  // The launcher took the object before it started this copy and keeps it until this
  // copy has reported or ended: while it runs, the object of this name is its own.
  if (launcher && WaitForSingleObject(launcher, 0) == WAIT_TIMEOUT) return LockResult::Taken;
  Release();
  return LockResult::Busy;
}

LockResult RemovalLock::Unguarded(const char* why, DWORD error) {
  Release();
  if (error)
    FormatBounded(problem_, sizeof problem_, "%s (error %lu)", why,
                  static_cast<unsigned long>(error));
  else
    FormatBounded(problem_, sizeof problem_, "%s", why);
  return LockResult::Unguarded;
}

void RemovalLock::Release() { object_.Reset(); }
