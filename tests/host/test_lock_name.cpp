#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "removal/shared/lock_name.h"

namespace {

std::string NameOf(const std::string& folded) {
  char out[kLockNameBuffer];
  memset(out, '#', sizeof out);
  FormatLockName(folded.c_str(), out);
  return out;
}

// Every name is the prefix and 16 lower-case hexadecimal digits, with no backslash (which
// would name a directory of the object namespace) and within its buffer.
TEST(LockName, HasItsFixedForm) {
  for (const std::string& path : {std::string(""), std::string("C:\\APP\\UNINST.DAT"),
                                  std::string(259, '\\'), std::string("C:\\\xC9T\xC9\\U.DAT")}) {
    std::string name = NameOf(path);
    ASSERT_EQ(name.size(), kLockNameBuffer - 1) << path;
    EXPECT_EQ(name.compare(0, 17, "RERUZOVE-REMOVAL-"), 0) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 17), std::string::npos) << name;
  }
}

// Paths that differ anywhere give different names: in the last of 259 characters, in a
// character above 127 only, by one character more; the same text always gives the same.
TEST(LockName, TellsApartPathsThatDifferAnywhere) {
  std::string longA = "C:\\" + std::string(255, 'A') + "A";
  std::string longB = "C:\\" + std::string(255, 'A') + "B";
  const struct {
    const char* label;
    std::string a, b;
  } pairs[] = {
      {"the last of 259 characters", longA, longB},
      {"only above 127", "C:\\\xC9T\xC9\\U.DAT", "C:\\\xC8T\xC9\\U.DAT"},
      {"one more character", "C:\\APP\\U.DAT", "C:\\APP\\U.DAT2"},
      {"two applications side by side", "C:\\APP1\\UNINST.DAT", "C:\\APP2\\UNINST.DAT"},
  };
  for (const auto& p : pairs) {
    EXPECT_NE(NameOf(p.a), NameOf(p.b)) << p.label;
    EXPECT_EQ(NameOf(p.a), NameOf(std::string(p.a))) << p.label;
  }
}

}  // namespace
