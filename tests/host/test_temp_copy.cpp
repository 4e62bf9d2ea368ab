#include <gtest/gtest.h>

#include <string>

#include "app/temp_copy.h"

namespace {

std::string CopyPath(const char* temp, uint32_t tick, const int draws[9]) {
  char out[260];
  EXPECT_TRUE(FormatCopyPath(temp, tick, draws, out, sizeof out));
  return out;
}

TEST(TempCopy, DrawsFillTheFieldsFromTheLastToTheFirst) {
  // Draw k is 0x1000 * k + 0x100 + k: masking keeps 0x1k (12 bits) or 0x0k (8 bits).
  int draws[9];
  for (int k = 1; k <= 9; ++k) draws[k - 1] = 0x1000 * k + 0x100 + k;
  std::string path = CopyPath("C:\\Temp\\", 0xABCu, draws);
  EXPECT_EQ(path, "C:\\Temp\\RERUZOVE-10910807-10610504-10310201-00000abc.exe");
  EXPECT_EQ(path.size() - 8, kCopyNameLength);
}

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
  std::string temp(260 - 1 - 48 - 1, 't');  // plus "\" and the name: 259 characters
  EXPECT_TRUE(FormatCopyPath(temp.c_str(), 0, draws, out, sizeof out));
  temp += 't';
  EXPECT_FALSE(FormatCopyPath(temp.c_str(), 0, draws, out, sizeof out));
}

TEST(TempCopy, CleanupValueNamesTheCopyAndDeletesIt) {
  char name[300], command[300];
  const char* copy = "C:\\Temp\\RERUZOVE-000000000-00000000-00000000-00000001.exe";
  ASSERT_TRUE(FormatCleanupValue(copy, name, sizeof name, command, sizeof command));
  EXPECT_STREQ(name, "VORN.uninstall.RERUZOVE-000000000-00000000-00000000-00000001.exe");
  EXPECT_STREQ(command,
               "cmd.exe /q /c del \"C:\\Temp\\RERUZOVE-000000000-00000000-00000000-00000001.exe\"");
  EXPECT_STREQ(FileNamePart("no-backslash.exe"), "no-backslash.exe");
}

TEST(TempCopy, CopyCommandLineRepeatsTheLineVerbatimAndCutsAt257) {
  char out[kCopyCommandBuffer];
  FormatCopyCommandLine("\"C:\\Program Files\\A\\uninst.dat\"  ", out);
  EXPECT_STREQ(out, "reruzove /T \"C:\\Program Files\\A\\uninst.dat\"  ");
  std::string longLine(400, 'x');
  for (size_t i = 0; i < longLine.size(); ++i) longLine[i] = static_cast<char>('a' + i % 26);
  FormatCopyCommandLine(longLine.c_str(), out);
  EXPECT_EQ(std::string(out), "reruzove /T " + longLine.substr(0, 257));
}

}  // namespace
