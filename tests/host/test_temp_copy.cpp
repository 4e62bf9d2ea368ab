/*
 * Checks the names the launcher builds for its temporary copy and its private directory, each from
 * a temp folder, a tick count and random draws. Also checks the command line the copy receives.
 * Each formatter writes into the caller's buffer and returns false when the result would not fit,
 * instead of cutting it short.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/temp_copy.h"

namespace {

// Formats into a 260-byte buffer, the size every test here uses, and expects the result to fit.
std::string CopyPath(const char* temp, uint32_t tick, const int draws[9]) {
  char out[260];
  EXPECT_TRUE(FormatCopyPath(temp, tick, draws, out, sizeof out));
  return out;
}

// Each of the three draw fields holds three draws, last draw first: two kept to 12 bits (three hex
// digits) and one kept to 8 bits (two). So draws 9, 8 and 7 give 109, 108 and 07. The tick ends
// the name as eight lowercase hex digits, so 0xABC becomes 00000abc.
TEST(TempCopy, DrawsFillTheFieldsFromTheLastToTheFirst) {
  // Draw k is 0x1000 * k + 0x100 + k: masking keeps 0x1k (12 bits) or 0x0k (8 bits).
  int draws[9];
  for (int k = 1; k <= 9; ++k) draws[k - 1] = 0x1000 * k + 0x100 + k;
  std::string path = CopyPath("C:\\Temp\\", 0xABCu, draws);
  EXPECT_EQ(path, "C:\\Temp\\RERUZOVE-10910807-10610504-10310201-00000abc.exe");
  // "C:\Temp\" is 8 characters, so the rest is the name. The prefix and dash take 9, the four
  // 8-digit fields 32, the 3 dashes 3 and ".exe" 4, for 48 in all.
  EXPECT_EQ(path.size() - 8, kCopyNameLength);
}

// A backslash is added only when the folder does not already end in one; an empty folder still
// gets one.
TEST(TempCopy, ExactlyOneBackslashBeforeTheName) {
  const int draws[9] = {0xff, 0xfff, 0xfff, 0xff, 0xfff, 0xfff, 0xff, 0xfff, 0xfff};
  EXPECT_EQ(CopyPath("C:\\T", 0xFFFFFFFFu, draws),
            "C:\\T\\RERUZOVE-ffffffff-ffffffff-ffffffff-ffffffff.exe");
  EXPECT_EQ(CopyPath("C:\\T\\", 0, draws),
            "C:\\T\\RERUZOVE-ffffffff-ffffffff-ffffffff-00000000.exe");
  EXPECT_EQ(CopyPath("", 0, draws), "\\RERUZOVE-ffffffff-ffffffff-ffffffff-00000000.exe");
}

TEST(TempCopy, ARefusedPathWhenItWouldNotFit) {
  const int draws[9] = {};
  char out[260];
  // 210 characters, a backslash and the 48-character name make 259, which with the terminator
  // fills the 260-byte buffer exactly. One more character is refused.
  std::string temp(260 - 1 - 48 - 1, 't');  // plus "\" and the name: 259 characters
  EXPECT_TRUE(FormatCopyPath(temp.c_str(), 0, draws, out, sizeof out));
  temp += 't';
  EXPECT_FALSE(FormatCopyPath(temp.c_str(), 0, draws, out, sizeof out));
}

TEST(TempCopy, PrivateDirectoryNamesTakeFourDrawsAndTheTick) {
  // Each draw keeps its low 16 bits as four hex digits: 0x10000 + 0xabcd gives abcd, and -1 gives
  // ffff.
  const int draws[4] = {0x1234, 0x7fff, 0x10000 + 0xabcd, -1};
  char out[260];
  ASSERT_TRUE(FormatPrivateDirectory("C:\\Temp\\", 0x89abcdefu, draws, out, sizeof out));
  EXPECT_STREQ(out, "C:\\Temp\\RERUZOVE-12347fffabcdffff-89abcdef");
  ASSERT_TRUE(FormatPrivateDirectory("C:\\Temp", 1, draws, out, sizeof out));
  EXPECT_STREQ(out, "C:\\Temp\\RERUZOVE-12347fffabcdffff-00000001");
  // The copy's path in it must still fit: the launcher checks both.
  std::string temp(260 - 1 - 34 - 1, 't');  // plus "\" and the 34-character name
  // 224 characters, a backslash and the 34-character name make 259. The name is the prefix and
  // dash, 16 digits, a dash and 8 digits. So this fits, and one more character does not.
  EXPECT_TRUE(FormatPrivateDirectory(temp.c_str(), 0, draws, out, sizeof out));
  temp += 't';
  EXPECT_FALSE(FormatPrivateDirectory(temp.c_str(), 0, draws, out, sizeof out));
}

// The whole line or nothing: a cut path would name another file, one anybody may plant.
TEST(TempCopy, CopyCommandLineRepeatsTheWholeLineOrNothing) {
  TextBuffer out;
  ASSERT_TRUE(FormatCopyCommandLine("\"C:\\Program Files\\A\\uninst.dat\"  ", &out));
  EXPECT_STREQ(out.Text(), "reruzove /T \"C:\\Program Files\\A\\uninst.dat\"  ");
  const std::string head = "reruzove /T ";
  // The lengths are 400 and the longest line that still fits with the prefix and the terminator.
  // The cycling letters make any dropped or moved character show in the comparison.
  for (size_t length : {size_t{400}, kCopyCommandLimit - 1 - head.size()}) {
    std::string line(length, 'x');
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(FormatCopyCommandLine(line.c_str(), &out)) << length;
    EXPECT_EQ(std::string(out.Text()), head + line) << length;
  }
  // One character more than that reaches the limit with no room left for the terminator, so the
  // whole line is refused.
  std::string tooLong(kCopyCommandLimit - head.size(), 'x');
  EXPECT_FALSE(FormatCopyCommandLine(tooLong.c_str(), &out));
}

}  // namespace
