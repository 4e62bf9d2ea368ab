// The judgement of who can change the information file, from descriptors written as SDDL
// text and from a handle: whether accounts other than the runner, Administrators, SYSTEM
// and TrustedInstaller can change it. No program starts.

#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <cstring>
#include <string>

#include "removal/items/list_trust.h"
#include "testkit.h"

namespace {

using namespace testkit;

#define RZ_TI "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
#define RZ_ADMINS_ONLY "(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)"

#define RZ_RUNNER "S-1-5-21-1-2-3-1000"

// The runner of the table's cases: an account of its own, not the test's.
PSID Runner() {
  static PSID runner = nullptr;
  if (!runner) ConvertStringSidToSidA(RZ_RUNNER, &runner);
  return runner;
}

ListTrust Judge(const char* sddl, bool* made) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  *made = ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                               nullptr) != FALSE;
  if (!*made) return ListTrust::Unreadable;
  PSID owner = nullptr;
  PACL access = nullptr;
  BOOL defaulted = FALSE, present = FALSE;
  GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
  GetSecurityDescriptorDacl(descriptor, &present, &access, &defaulted);
  ListTrust trust = JudgeOwnerAndAccess(owner, present ? access : nullptr, Runner());
  LocalFree(descriptor);
  return trust;
}

TEST(ListTrust, OwnerAndAccessList) {
  struct Case {
    const char* label;
    const char* sddl;
    ListTrust expected;
  } cases[] = {
      {"administrators only", "O:BAD:" RZ_ADMINS_ONLY, ListTrust::Trusted},
      {"owned by SYSTEM", "O:SYD:" RZ_ADMINS_ONLY, ListTrust::Trusted},
      {"empty access list", "O:BAD:", ListTrust::Trusted},
      {"owned by a user", "O:S-1-5-21-1-2-3-1001D:" RZ_ADMINS_ONLY, ListTrust::OtherOwner},
      {"owned by Users", "O:BUD:" RZ_ADMINS_ONLY, ListTrust::OtherOwner},
      {"no owner", "D:" RZ_ADMINS_ONLY, ListTrust::OtherOwner},
      {"Users may write", "O:BAD:" RZ_ADMINS_ONLY "(A;;FW;;;BU)", ListTrust::WritingEntry},
      {"a user has full access", "O:BAD:(A;;FA;;;S-1-5-21-1-2-3-1001)", ListTrust::WritingEntry},
      // GetSecurityInfo gives a null list for a null one and for none; Wine's parser makes
      // an empty list of "D:NO_ACCESS_CONTROL", so the row has none.
      {"null access list", "O:BA", ListTrust::WritingEntry},
      {"inherit-only write for Users", "O:BAD:" RZ_ADMINS_ONLY "(A;OICIIO;FA;;;BU)",
       ListTrust::Trusted},
      {"write denied to Users", "O:BAD:" RZ_ADMINS_ONLY "(D;;FA;;;BU)", ListTrust::Trusted},
      {"OWNER RIGHTS, owned by a user", "O:S-1-5-21-1-2-3-1001D:(A;;FA;;;OW)(A;;FA;;;SY)",
       ListTrust::OtherOwner},
      {"OWNER RIGHTS, owned by Administrators", "O:BAD:(A;;FA;;;OW)(A;;FA;;;SY)",
       ListTrust::Trusted},
      {"TrustedInstaller owns and writes", "O:" RZ_TI "D:(A;;FA;;;" RZ_TI ")(A;;FR;;;BU)",
       ListTrust::Trusted},
      // The runner's own list is one the runner could act on itself.
      {"owned by the runner", "O:" RZ_RUNNER "D:(A;;FA;;;" RZ_RUNNER ")(A;;FA;;;SY)",
       ListTrust::Trusted},
      {"the runner may write", "O:BAD:" RZ_ADMINS_ONLY "(A;;FW;;;" RZ_RUNNER ")",
       ListTrust::Trusted},
      {"owned by the runner, Users may write",
       "O:" RZ_RUNNER "D:(A;;FA;;;" RZ_RUNNER ")(A;;FW;;;BU)", ListTrust::WritingEntry},
      {"a service beside TrustedInstaller writes",
       "O:BAD:(A;;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478465)",
       ListTrust::WritingEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bool made = false;
    ListTrust trust = Judge(c.sddl, &made);
    ASSERT_TRUE(made) << c.sddl;
    EXPECT_EQ(static_cast<int>(trust), static_cast<int>(c.expected)) << c.sddl;
  }
}

// Each right that changes the file, alone, granted to Users makes it changeable; reading,
// executing and reading attributes do not.
TEST(ListTrust, EachChangingRight) {
  struct Right {
    const char* mask;
    bool changes;
  } rights[] = {
      {"0x2", true}, {"0x4", true},   {"0x10", true}, {"0x100", true}, {"SD", true},
      {"WD", true},  {"WO", true},    {"GW", true},   {"GA", true},    {"FR", false},
      {"FX", false}, {"0x80", false}, {"0x8", false}, {"RC", false},
  };
  for (const Right& r : rights) {
    SCOPED_TRACE(r.mask);
    std::string sddl = std::string("O:BAD:(A;;FA;;;BA)(A;;") + r.mask + ";;;BU)";
    bool made = false;
    ListTrust trust = Judge(sddl.c_str(), &made);
    ASSERT_TRUE(made) << sddl;
    EXPECT_EQ(trust == ListTrust::WritingEntry, r.changes) << sddl;
  }
}

// An allow entry of a kind whose layout the check does not read counts as granting, even
// one that grants only reading; an audit entry in the access list grants nothing.
TEST(ListTrust, AllowEntriesOfOtherKinds) {
  alignas(8) unsigned char buffer[256];
  PACL access = reinterpret_cast<PACL>(buffer);
  ASSERT_TRUE(InitializeAcl(access, sizeof buffer, ACL_REVISION_DS));
  PSID admins = nullptr;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                                       0, 0, 0, 0, 0, 0, &admins));
  ASSERT_TRUE(AddAccessAllowedAce(access, ACL_REVISION_DS, FILE_ALL_ACCESS, admins));
  EXPECT_EQ(JudgeOwnerAndAccess(admins, access, Runner()), ListTrust::Trusted);
  // Turned into the callback kind, whose layout is the plain one's with data after it.
  ACE_HEADER* entry = nullptr;
  ASSERT_TRUE(GetAce(access, 0, reinterpret_cast<void**>(&entry)));
  for (BYTE kind : {ACCESS_ALLOWED_CALLBACK_ACE_TYPE, ACCESS_ALLOWED_COMPOUND_ACE_TYPE,
                    ACCESS_ALLOWED_OBJECT_ACE_TYPE, ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE}) {
    entry->AceType = kind;
    EXPECT_EQ(JudgeOwnerAndAccess(admins, access, Runner()), ListTrust::WritingEntry) << int(kind);
  }
  entry->AceType = SYSTEM_AUDIT_ACE_TYPE;
  EXPECT_EQ(JudgeOwnerAndAccess(admins, access, Runner()), ListTrust::Trusted);
  FreeSid(admins);
}

// Through a handle: one opened without READ_CONTROL cannot read the descriptor, which is
// taken as changeable; one with it reads the file's own: trusted while only its owner (the
// test, which is the runner) and administrators may change it, changeable once Everyone may
// write to it (Wine keeps that entry as the other users' write bit).
TEST(ListTrust, ThroughTheHandle) {
  std::string path = FreshDirectory("trust\\handle") + "\\uninst.dat";
  ASSERT_TRUE(WriteText(path, "list"));
  for (const char* sddl : {"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;WD)",
                           "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;WD)"}) {
    SCOPED_TRACE(sddl);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    ASSERT_TRUE(SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor));
    LocalFree(descriptor);
    HANDLE readable = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    HANDLE bare = CreateFileA(path.c_str(), FILE_READ_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(readable, INVALID_HANDLE_VALUE);
    ASSERT_NE(bare, INVALID_HANDLE_VALUE);
    EXPECT_EQ(JudgeListFile(bare), ListTrust::Unreadable);
    bool everyoneWrites = strstr(sddl, "FA;;;WD") != nullptr;
    EXPECT_EQ(JudgeListFile(readable),
              everyoneWrites ? ListTrust::WritingEntry : ListTrust::Trusted);
    CloseHandle(readable);
    CloseHandle(bare);
  }
}

}  // namespace
