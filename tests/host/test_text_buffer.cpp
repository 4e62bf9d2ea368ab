#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "base/text_buffer.h"

// Allocations past 1 GiB fail instead of ending the test program, so a failed
// allocation can be seen.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define RZ_WITH_ASAN 1
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}
#endif
#endif

namespace {

TEST(TextBuffer, AppendGrowsExactlyAndEmptyAppendChangesNothing) {
  TextBuffer b;
  b.AppendString("ab");
  EXPECT_EQ(b.capacity, 3u);
  b.AppendString("c");
  EXPECT_EQ(b.length, 3u);
  EXPECT_EQ(b.capacity, 4u);
  EXPECT_STREQ(b.chars, "abc");
  b.AppendString("");
  EXPECT_EQ(b.length, 3u);
  EXPECT_EQ(b.capacity, 4u);
  EXPECT_STREQ(b.chars, "abc");
}

TEST(TextBuffer, AssigningNullToEmptyBufferHoldsOnlyTheTerminator) {
  TextBuffer b;
  b.AssignString(nullptr);
  ASSERT_NE(b.chars, nullptr);
  EXPECT_EQ(b.capacity, 1u);
  EXPECT_EQ(b.length, 0u);
  EXPECT_EQ(b.chars[0], '\0');
}

TEST(TextBuffer, ShorterAssignmentReusesStorageInPlace) {
  TextBuffer b;
  b.AssignString("a longer text");
  char* storage = b.chars;
  b.AssignString("short");
  EXPECT_EQ(b.chars, storage);
  EXPECT_EQ(b.capacity, 14u);
  EXPECT_EQ(b.length, 5u);
  EXPECT_STREQ(b.chars, "short");
  // A longer one reallocates to exactly its size.
  b.AssignString("a much longer text than before");
  EXPECT_EQ(b.capacity, 31u);
  EXPECT_STREQ(b.chars, "a much longer text than before");
}

TEST(TextBuffer, AppendAfterAssignKeepsTheText) {
  TextBuffer b;
  b.AssignString("C:\\App");
  b.Append("\\file.txt", 9);
  EXPECT_STREQ(b.chars, "C:\\App\\file.txt");
  EXPECT_EQ(b.length, strlen("C:\\App\\file.txt"));
  EXPECT_EQ(b.capacity, b.length + 1);
}

// A buffer that cannot grow keeps what it holds and says so; a size that would wrap
// 32 bits is refused before anything is allocated or read.
TEST(TextBuffer, OutOfMemoryKeepsWhatItHas) {
  TextBuffer b;
  ASSERT_TRUE(b.AppendString("kept"));
  uint32_t capacity = b.capacity;
  EXPECT_FALSE(b.Append("never read", 0xFFFFFFFFu));
  EXPECT_FALSE(b.Append("never read", 0xFFFFFFFBu));  // length 4 + this + 1 wraps to 0
  EXPECT_FALSE(b.Assign("never read", 0xFFFFFFFFu));
  EXPECT_FALSE(b.GrowTo(0xC0000000u));  // more than the allocator grants here
  EXPECT_STREQ(b.Text(), "kept");
  EXPECT_EQ(b.length, 4u);
  EXPECT_EQ(b.capacity, capacity);
  ASSERT_TRUE(b.AppendString("!"));
  EXPECT_STREQ(b.Text(), "kept!");
}

// The buffer owns its storage: it goes with the buffer, and a copy, which would free it
// twice, is refused at compile time. The sanitizer poisons freed memory, which shows it.
static_assert(!std::is_copy_constructible<TextBuffer>::value &&
                  !std::is_copy_assignable<TextBuffer>::value,
              "a copied buffer would free its storage twice");

TEST(TextBuffer, StorageGoesWithTheBuffer) {
#ifdef RZ_WITH_ASAN
  const char* storage = nullptr;
  {
    TextBuffer b;
    ASSERT_TRUE(b.AppendString("held"));
    storage = b.chars;
    ASSERT_FALSE(__asan_address_is_poisoned(storage));
  }
  EXPECT_TRUE(__asan_address_is_poisoned(storage));
#else
  GTEST_SKIP() << "needs the address sanitizer to see freed memory";
#endif
}

TEST(TextBuffer, ReleaseEmptiesAllFields) {
  TextBuffer b;
  b.AppendString("x");
  b.Release();
  EXPECT_EQ(b.chars, nullptr);
  EXPECT_EQ(b.capacity, 0u);
  EXPECT_EQ(b.length, 0u);
  EXPECT_STREQ(b.Text(), "");
}

}  // namespace
