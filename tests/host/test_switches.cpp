/*
 * Checks how ParseSwitches splits a command line into its leading switches and the text that
 * remains, how ShowsBoxes decides whether message boxes may appear, and how FormatUnknownSwitch
 * words a refusal. Each test walks a table of lines and parses each one into a fresh Switches
 * before comparing its fields. Every expectation streams the line, so a failing row names itself.
 * Counted fields such as the log path, the language and the unknown switch are rebuilt from
 * pointer and length before they are compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "removal/shared/switches.h"

namespace {

// One row of the main table: the line given and every field ParseSwitches should produce from it.
// The three flags default to false, so rows that use none of those switches can stop after rest.
struct Case {
  const char* line;
  Quietness quietness;
  bool log;
  const char* logPath;  // null: none given
  const char* rest;
  bool suppressBoxes = false;
  bool noRestart = false;
  bool elevated = false;
};

// The rows show the rules. Names match in any case, and a blank or a tab ends a switch. Leading
// blanks are dropped, but trailing ones stay with the rest, and quotes around the path are kept.
// /s means VerySilent, and a later /SILENT does not lower /VERYSILENT. A bare /LOG turns logging
// on without a path, while a quoted /log= value loses its quotes. /SP- and /NOCANCEL are accepted
// and change no field. A line holding only switches leaves rest empty.
TEST(Switches, LeadingSwitchesThenThePathAsItAlwaysWas) {
  const Case cases[] = {
      {"C:\\App\\uninst.dat", Quietness::Interactive, false, nullptr, "C:\\App\\uninst.dat"},
      {"  C:\\a b\\u.dat  ", Quietness::Interactive, false, nullptr, "C:\\a b\\u.dat  "},
      {"\"C:\\a b\\u.dat\"", Quietness::Interactive, false, nullptr, "\"C:\\a b\\u.dat\""},
      {"/SILENT C:\\u.dat", Quietness::Silent, false, nullptr, "C:\\u.dat"},
      {"/silent\tC:\\u.dat", Quietness::Silent, false, nullptr, "C:\\u.dat"},
      {"/VerySilent C:\\u.dat", Quietness::VerySilent, false, nullptr, "C:\\u.dat"},
      {"/s C:\\u.dat", Quietness::VerySilent, false, nullptr, "C:\\u.dat"},
      {"/VERYSILENT /SILENT C:\\u.dat", Quietness::VerySilent, false, nullptr, "C:\\u.dat"},
      {"/LOG C:\\u.dat", Quietness::Interactive, true, nullptr, "C:\\u.dat"},
      {"/S /log=\"C:\\my logs\\r.log\" C:\\u.dat", Quietness::VerySilent, true,
       "C:\\my logs\\r.log", "C:\\u.dat"},
      {"/LOG=C:\\r.log C:\\u.dat", Quietness::Interactive, true, "C:\\r.log", "C:\\u.dat"},
      {"/S", Quietness::VerySilent, false, nullptr, ""},
      // The switches deployment tools pass to every uninstaller, in any case and order.
      {"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART C:\\u.dat", Quietness::VerySilent, false, nullptr,
       "C:\\u.dat", true, true},
      {"/norestart /Log /suppressMsgBoxes C:\\u.dat", Quietness::Interactive, true, nullptr,
       "C:\\u.dat", true, true},
      {"/SP- /nocancel /silent /sp- C:\\u.dat", Quietness::Silent, false, nullptr, "C:\\u.dat"},
      {"/SUPPRESSMSGBOXES C:\\u.dat /NORESTART", Quietness::Interactive, false, nullptr,
       "C:\\u.dat /NORESTART", true, false},
      // Only leading switches count: what follows the path is the path's.
      {"C:\\u.dat /S", Quietness::Interactive, false, nullptr, "C:\\u.dat /S"},
      // The launcher's own switch before the line it was given, for its elevated start.
      {"/ELEVATED /VERYSILENT C:\\u.dat", Quietness::VerySilent, false, nullptr, "C:\\u.dat", false,
       false, true},
      {"/elevated C:\\u.dat /ELEVATED", Quietness::Interactive, false, nullptr,
       "C:\\u.dat /ELEVATED", false, false, true},
  };
  for (const Case& c : cases) {
    Switches s;
    // ASSERT ends the test at the first refused line, before its fields are compared.
    ASSERT_TRUE(ParseSwitches(c.line, &s)) << c.line;
    EXPECT_EQ(s.quietness, c.quietness) << c.line;
    EXPECT_EQ(s.log, c.log) << c.line;
    // logPath comes with its own length rather than a terminator, so it is rebuilt as a
    // std::string. The "(none)" marker keeps a missing path apart from an empty one.
    EXPECT_EQ(s.logPath ? std::string(s.logPath, s.logPathLength) : std::string("(none)"),
              c.logPath ? c.logPath : "(none)")
        << c.line;
    // rest, unlike the counted fields, is compared as a terminated string.
    EXPECT_STREQ(s.rest, c.rest) << c.line;
    EXPECT_EQ(s.suppressBoxes, c.suppressBoxes) << c.line;
    EXPECT_EQ(s.noRestart, c.noRestart) << c.line;
    EXPECT_EQ(s.elevated, c.elevated) << c.line;
  }
}

// Only an interactive run without /SUPPRESSMSGBOXES may show a box.
TEST(Switches, MessageBoxesOnlyWhenInteractiveAndNotSuppressed) {
  // Each line paired with whether ShowsBoxes should allow a box. /NORESTART, /SP- and /NOCANCEL
  // leave boxes allowed.
  const struct {
    const char* line;
    bool boxes;
  } cases[] = {
      {"C:\\u.dat", true},
      {"/SUPPRESSMSGBOXES C:\\u.dat", false},
      {"/SILENT C:\\u.dat", false},
      {"/VERYSILENT C:\\u.dat", false},
      {"/NORESTART /SP- /NOCANCEL C:\\u.dat", true},
  };
  for (const auto& c : cases) {
    Switches s;
    ASSERT_TRUE(ParseSwitches(c.line, &s)) << c.line;
    EXPECT_EQ(ShowsBoxes(s), c.boxes) << c.line;
  }
}

// /LANG= keeps its value as given, in any case of the name; parsing it is the reader's, and a
// value it cannot parse is no refusal of the run.
TEST(Switches, TheLanguageSwitchKeepsItsValue) {
  // Each value is kept as written, even one no reader knows. A /LANG= after the path stays in rest
  // and leaves lang null.
  const struct {
    const char* line;
    const char* lang;
    const char* rest;
  } cases[] = {
      {"/LANG=fr C:\\u.dat", "fr", "C:\\u.dat"},
      {"/S /lang=0x0411 /LOG C:\\u.dat", "0x0411", "C:\\u.dat"},
      {"/Lang=pt-BR\tC:\\u.dat", "pt-BR", "C:\\u.dat"},
      {"/LANG=klingon C:\\u.dat", "klingon", "C:\\u.dat"},
      {"C:\\u.dat /LANG=fr", nullptr, "C:\\u.dat /LANG=fr"},
  };
  for (const auto& c : cases) {
    Switches s;
    ASSERT_TRUE(ParseSwitches(c.line, &s)) << c.line;
    // lang is a pointer plus a length, rebuilt like the log path, with "(none)" for a null
    // pointer.
    EXPECT_EQ(s.lang ? std::string(s.lang, s.langLength) : "(none)", c.lang ? c.lang : "(none)")
        << c.line;
    EXPECT_STREQ(s.rest, c.rest) << c.line;
  }
}

// The refused switch is reported whole, with its value and quotes. A name that merely begins like
// a known one is refused, as are /LOG= or /LANG= with nothing after the sign and a bare slash.
TEST(Switches, AnUnknownSwitchIsNamed) {
  const struct {
    const char* line;
    const char* unknown;
  } cases[] = {
      {"/QUIET C:\\u.dat", "/QUIET"},
      {"/S /X=\"a b\" C:\\u.dat", "/X=\"a b\""},
      {"/SILENTLY C:\\u.dat", "/SILENTLY"},
      {"/LOG= C:\\u.dat", "/LOG="},
      {"/ C:\\u.dat", "/"},
      // Near misses of the switches deployment tools pass are still refused.
      {"/SP C:\\u.dat", "/SP"},
      {"/SP-- C:\\u.dat", "/SP--"},
      {"/SUPPRESSMSGBOX C:\\u.dat", "/SUPPRESSMSGBOX"},
      {"/VERYSILENT /NORESTART=1 C:\\u.dat", "/NORESTART=1"},
      {"/ELEVATE C:\\u.dat", "/ELEVATE"},
      {"/LANG= C:\\u.dat", "/LANG="},
      {"/LANG C:\\u.dat", "/LANG"},
  };
  for (const auto& c : cases) {
    Switches s;
    // EXPECT rather than ASSERT, since refusal is the expected outcome here. s.unknown must then
    // point at the offending switch for the checks below.
    EXPECT_FALSE(ParseSwitches(c.line, &s)) << c.line;
    EXPECT_EQ(std::string(s.unknown, s.unknownLength), c.unknown) << c.line;
    char text[512];
    // The message quotes the switch exactly as it appeared; 512 bytes leaves room for every row's
    // message.
    FormatUnknownSwitch(s, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string("The switch ") + c.unknown +
                                     " is not known to this uninstaller.  Nothing was removed.");
  }
}

}  // namespace
