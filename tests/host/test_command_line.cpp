#include <gtest/gtest.h>

#include <string>

#include "app/command_line.h"

namespace {

// A stand-in double-byte code page: bytes 0x81 to 0x9F open a two-byte character.
bool FakeLeadByte(unsigned char c) { return c >= 0x81 && c <= 0x9F; }

struct SkipCase {
  const char* full;
  const char* rest;
};

TEST(SkipProgramName, FollowsTheStartupCodeRules) {
  const SkipCase cases[] = {
      {"reruzove.exe C:\\a.dat", "C:\\a.dat"},
      {"reruzove.exe", ""},
      {"reruzove.exe    ", ""},
      {"reruzove.exe \t\r\n\x01\x1f ", ""},
      {"\"C:\\Program Files\\App\\un.exe\" C:\\x", "C:\\x"},
      {"\"C:\\Program Files\\App\\un.exe\"C:\\x", ""},  // quote closes, token goes on
      {"C:\\a\"b c\"d e", "e"},                         // quotes toggle inside a token
      {"\"unterminated quote and blanks", ""},
      {"prog\tnext", "next"},
      {"prog\x01next", "next"},
      {"prog /T  path with trailing  ", "/T  path with trailing  "},
      {"", ""},
      {"  leading", "leading"},  // an empty first token
  };
  for (const SkipCase& c : cases) {
    EXPECT_STREQ(SkipProgramName(c.full, FakeLeadByte), c.rest) << "line: " << c.full;
  }
}

TEST(SkipProgramName, LeadByteCarriesItsTrailByte) {
  // 0x81 then a blank: the blank is the trail byte, so the token goes on.
  EXPECT_STREQ(SkipProgramName("a\x81 b c", FakeLeadByte), "c");
  // 0x81 then a quote: the quote does not open a quoted part.
  EXPECT_STREQ(SkipProgramName("a\x81\"b c", FakeLeadByte), "c");
  // Without the double-byte rule the blank ends the token.
  EXPECT_STREQ(SkipProgramName("a\x81 b c", nullptr), "b c");
  // A lead byte at the very end does not swallow the terminator.
  EXPECT_STREQ(SkipProgramName("a\x81", FakeLeadByte), "");
}

TEST(SkipProgramName, LongAndControlOnlyLinesAreSafe) {
  std::string longLine = "prog " + std::string(32 * 1024, 'x');
  EXPECT_EQ(std::string(SkipProgramName(longLine.c_str(), FakeLeadByte)),
            std::string(32 * 1024, 'x'));
  std::string controls;
  for (int c = 1; c <= 32; ++c) controls += static_cast<char>(c);
  EXPECT_STREQ(SkipProgramName(("prog" + controls + controls).c_str(), FakeLeadByte), "");
  EXPECT_STREQ(SkipProgramName(controls.c_str(), FakeLeadByte), "");
}

struct ModeCase {
  const char* line;
  StartMode mode;
  const char* text;
};

TEST(ChooseMode, PicksTheModeAndPath) {
  const ModeCase cases[] = {
      {"", StartMode::Notice, ""},
      {"C:\\App\\uninst.dat", StartMode::Launcher, "C:\\App\\uninst.dat"},
      {"/t C:\\a.dat", StartMode::Launcher, "/t C:\\a.dat"},
      {"/T C:\\a.dat", StartMode::Removal, "C:\\a.dat"},
      {"/TC:\\a.dat", StartMode::Removal, "C:\\a.dat"},
      {"/T", StartMode::Removal, ""},
      {"  \t/T \t C:\\a.dat  ", StartMode::Removal, "C:\\a.dat  "},
      {"/T \"C:\\a b.dat\"", StartMode::Removal, "\"C:\\a b.dat\""},
      {" ", StartMode::Launcher, " "},  // only the raw empty line gives the notice
      {"x /T", StartMode::Launcher, "x /T"},
  };
  for (const ModeCase& c : cases) {
    ModeChoice choice = ChooseMode(c.line);
    EXPECT_EQ(choice.mode, c.mode) << "line: " << c.line;
    EXPECT_STREQ(choice.text, c.text) << "line: " << c.line;
  }
}

TEST(ChooseMode, LauncherKeepsTheWholeLineAsReceived) {
  const char* line = "  C:\\App\\un.dat";
  EXPECT_EQ(ChooseMode(line).text, line);
}

}  // namespace
