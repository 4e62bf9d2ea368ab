// The owner of a block the system allocates for the caller: the block a call put in it
// is freed when the owner goes, and an owner that received nothing frees nothing.

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include "base/scoped_local.h"

namespace {

// A block LocalAlloc gave lies in the process heap, which tells a live block from a
// freed one.
bool Live(void* block) { return HeapValidate(GetProcessHeap(), 0, block) != FALSE; }

TEST(ScopedLocal, FreesWhatTheCallAllocatedWhenItGoes) {
  void* held = nullptr;
  {
    ScopedLocal<PSECURITY_DESCRIPTOR> descriptor;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
        "O:BAD:P(A;;GA;;;SY)", SDDL_REVISION_1, descriptor.Receive(), nullptr));
    held = descriptor.Get();
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(Live(held));
  }
  EXPECT_FALSE(Live(held));
  { ScopedLocal<PSECURITY_DESCRIPTOR> empty; }  // nothing to free: must not fault
}

}  // namespace
