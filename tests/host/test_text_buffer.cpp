#include <gtest/gtest.h>

#include <cstring>

#include "dlglib/text_buffer.h"

namespace {

struct Buffer : TextBuffer {
  ~Buffer() { Release(); }
};

TEST(TextBuffer, AppendGrowsExactlyAndEmptyAppendChangesNothing) {
  Buffer b;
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
  Buffer b;
  b.AssignString(nullptr);
  ASSERT_NE(b.chars, nullptr);
  EXPECT_EQ(b.capacity, 1u);
  EXPECT_EQ(b.length, 0u);
  EXPECT_EQ(b.chars[0], '\0');
}

TEST(TextBuffer, ShorterAssignmentReusesStorageInPlace) {
  Buffer b;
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
  Buffer b;
  b.AssignString("C:\\App");
  b.Append("\\file.txt", 9);
  EXPECT_STREQ(b.chars, "C:\\App\\file.txt");
  EXPECT_EQ(b.length, strlen("C:\\App\\file.txt"));
  EXPECT_EQ(b.capacity, b.length + 1);
}

TEST(TextBuffer, ReleaseEmptiesAllFields) {
  Buffer b;
  b.AppendString("x");
  b.Release();
  EXPECT_EQ(b.chars, nullptr);
  EXPECT_EQ(b.capacity, 0u);
  EXPECT_EQ(b.length, 0u);
  EXPECT_STREQ(b.Text(), "");
}

}  // namespace
