// The UTF-8 check of the reader and the conversions the run and the log make.

#include <gtest/gtest.h>

#include <string>

#include "removal/format/utf8_text.h"

namespace {

// Valid cases check the boundaries of each sequence length and around the surrogate gap; invalid
// ones cover overlong forms, encoded surrogates, values above U+10FFFF, impossible lead bytes, a
// stray continuation and sequences cut off by the end or by ASCII.
TEST(Utf8Text, TellsWellFormedTextFromEveryKindOfDamage) {
  struct Case {
    const char* label;
    std::string bytes;
    bool valid;
    // UTF-16 units: one per code point below U+10000 and two at or above it, so "a\x7F" gives 2
    // and U+10000 alone gives 2.
    size_t units;  // when valid
  } cases[] = {
      {"empty", "", true, 0},
      {"ASCII up to 0x7F", "a\x7F", true, 2},
      {"two bytes, lowest and highest (U+0080, U+07FF)", "\xC2\x80\xDF\xBF", true, 2},
      {"three bytes, lowest (U+0800)", "\xE0\xA0\x80", true, 1},
      {"last before the surrogates (U+D7FF)", "\xED\x9F\xBF", true, 1},
      {"first after the surrogates (U+E000)", "\xEE\x80\x80", true, 1},
      {"highest of the plane (U+FFFF)", "\xEF\xBF\xBF", true, 1},
      {"four bytes, lowest (U+10000), two units", "\xF0\x90\x80\x80", true, 2},
      {"highest code point (U+10FFFF)", "\xF4\x8F\xBF\xBF", true, 2},
      {"Japanese, Cyrillic, Greek", "\xE6\x97\xA5\xD0\x96\xCE\xA9", true, 3},
      {"overlong NUL", std::string("\xC0\x80", 2), false, 0},
      {"overlong slash", "\xC1\xAF", false, 0},
      {"overlong three bytes", "\xE0\x9F\xBF", false, 0},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false, 0},
      {"high surrogate (U+D800)", "\xED\xA0\x80", false, 0},
      {"low surrogate (U+DFFF)", "\xED\xBF\xBF", false, 0},
      {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", false, 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", false, 0},
      {"0xFE and 0xFF", "\xFE\xFF", false, 0},
      {"continuation byte alone", "a\x80z", false, 0},
      {"cut at the end", "ab\xE6\x97", false, 0},
      {"cut by ASCII", "\xE6\x97z", false, 0},
      {"cut four-byte sequence", "\xF0\x9F\x98", false, 0},
      {"an ANSI byte (0xE9, e acute in 1252)", "caf\xE9", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes.data(), c.bytes.size()), c.valid) << c.label;
    // The length is compared only for accepted input, since units carries no meaning for rejected
    // bytes.
    if (c.valid) EXPECT_EQ(Utf16Length(c.bytes.data(), c.bytes.size()), c.units) << c.label;
  }
  // 0x7F is the highest byte IsAscii still accepts.
  EXPECT_TRUE(IsAscii("C:\\App\x7F", 7));
  // The lead byte 0xC3 of a two-byte e acute has its top bit set, which makes the text non-ASCII.
  EXPECT_FALSE(IsAscii("C:\\\xC3\xA9", 5));
}

TEST(Utf8Text, ConvertsToUtf16AndBackWithPairsAboveThePlane) {
  // "C:\日本\Жж\Ω😀": CJK and Cyrillic in one plane, an emoji in a surrogate pair.
  const std::string utf8 =
      "C:\\\xE6\x97\xA5\xE6\x9C\xAC\\\xD0\x96\xD0\xB6\\\xCE\xA9\xF0\x9F\x98\x80";
  const std::u16string utf16 = u"C:\\\u65E5\u672C\\\u0416\u0436\\\u03A9\U0001F600";
  // Ten units for the characters in the basic plane, plus two for the emoji's surrogate pair.
  ASSERT_EQ(utf16.size(), 12u);
  char16_t wide[32];
  // The count returned leaves out the NUL, which is still written; the next line reads wide up to
  // it.
  ASSERT_EQ(Utf8ToUtf16(utf8.data(), utf8.size(), wide, 32), utf16.size());
  EXPECT_EQ(std::u16string(wide), utf16);
  // U+1F600 splits into the high surrogate 0xD83D and the low surrogate 0xDE00.
  EXPECT_EQ(wide[10], 0xD83D);
  EXPECT_EQ(wide[11], 0xDE00);
  char narrow[64];
  ASSERT_EQ(Utf16ToUtf8(utf16.data(), utf16.size(), narrow, sizeof narrow), utf8.size());
  EXPECT_EQ(std::string(narrow), utf8);
}

TEST(Utf8Text, WritesNothingWhenTheTextAndItsTerminatorDoNotFit) {
  const std::string utf8 = "ab\xF0\x9F\x98\x80";  // four units
  char16_t wide[5] = {u'x', u'x', u'x', u'x', u'x'};
  // Four units with capacity 4 leaves no room for the NUL, so nothing is written, though the
  // needed count is still returned.
  EXPECT_EQ(Utf8ToUtf16(utf8.data(), utf8.size(), wide, 4), 4u);  // no room for the NUL
  EXPECT_EQ(wide[0], u'x');
  EXPECT_EQ(Utf8ToUtf16(utf8.data(), utf8.size(), wide, 5), 4u);
  EXPECT_EQ(wide[4], u'\0');
  char narrow[7] = "xxxxxx";
  // "ab" plus the emoji takes 2 + 4 = 6 bytes, so 6 bytes of room fails and 7 fits the NUL too.
  EXPECT_EQ(Utf16ToUtf8(u"ab\U0001F600", 4, narrow, 6), 6u);
  EXPECT_EQ(narrow[0], 'x');
  EXPECT_EQ(Utf16ToUtf8(u"ab\U0001F600", 4, narrow, 7), 6u);
  EXPECT_EQ(std::string(narrow), utf8);
}

TEST(Utf8Text, ASurrogateWithoutItsPartnerBecomesTheReplacementCharacter) {
  // The system allows such names; the log still gets valid UTF-8.
  const struct {
    const char* label;
    std::u16string text;
    std::string utf8;
  } cases[] = {
      {"high surrogate alone", std::u16string(u"a") + char16_t(0xD83D) + u"b",
       "a\xEF\xBF\xBD"
       "b"},
      {"low surrogate alone", std::u16string(1, char16_t(0xDE00)), "\xEF\xBF\xBD"},
      {"high surrogate at the end", std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD"},
      {"pair reversed", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    char out[16];
    // Each unpaired surrogate becomes U+FFFD, which is EF BF BD, so the reversed pair gives two of
    // them.
    ASSERT_EQ(Utf16ToUtf8(c.text.data(), c.text.size(), out, sizeof out), c.utf8.size()) << c.label;
    EXPECT_EQ(std::string(out), c.utf8) << c.label;
    // The replacement must leave output that the reader's own check accepts.
    EXPECT_TRUE(IsValidUtf8(out, c.utf8.size())) << c.label;
  }
}

}  // namespace
