#pragma once
// Whether accounts other than the one the run acts as, Administrators, SYSTEM and
// TrustedInstaller can change the information file, judged from its owner and access list as read
// through the handle the run reads it with, so the answer is about the very bytes the run acts on.

#include <windows.h>

#include <cstdint>

enum class ListTrust : uint8_t {
  Trusted,       // only the runner, Administrators, SYSTEM and TrustedInstaller can change it
  OtherOwner,    // another account owns it, and an owner may always rewrite its access list
  WritingEntry,  // its access list is null, or lets another account change it
  Unreadable,    // its owner or access list cannot be read: taken as changeable
};

// The judgement of an owner and an access list (null: a null list, which grants everyone
// everything). An allow entry that is not inherit-only and grants another account a right
// that changes the file, its attributes, its access list or its owner, or deletes it, makes
// it changeable; so does an allow entry of a kind not read here. OWNER RIGHTS stands for
// the owner, which is judged first. runner: the account the run acts as (null: none),
// which may change a list of its own: an elevated run of an account's own list is one that
// account could make itself. What the judgement keeps out is a list another account can
// change.
ListTrust JudgeOwnerAndAccess(PSID owner, const ACL* access, PSID runner);
// The same for an opened file, with the account this process runs as; handle needs
// READ_CONTROL.
ListTrust JudgeListFile(HANDLE handle);
