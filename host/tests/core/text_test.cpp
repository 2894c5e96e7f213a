/*
 * Checks the text helpers on raw bytes, with non-ASCII characters written as escapes so that
 * malformed sequences can stand beside good ones. Trimming and UTF-8 checking run through tables
 * of cases, where SCOPED_TRACE names the row that failed. Character length, truncation and lower
 * case are checked by single calls. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/text.hpp"

namespace orvane::text {
namespace {

struct TrimCase {
  const char* what;
  const char* input;
  const char* expected;
};

TEST(Text, TrimRemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const TrimCase cases[] = {
      {"ASCII blanks and controls 9-13", " \t\r\n\v\f", ""},
      {"inner space stays", "  a b  ", "a b"},
      {"ideographic space and no-break space", " \t\xE3\x80\x80x y\xC2\xA0\n", "x y"},
      {"line separator and medium mathematical space",
       "\xE2\x80\xA8"
       "a b"
       "\xE2\x81\x9F",
       "a b"},
      {"next line U+0085 and ogham space U+1680", "\xC2\x85\xE1\x9A\x80z", "z"},
      {"zero-width space is not white space", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
      {"only white space", " \xE2\x80\xA8 ", ""},
      {"invalid bytes are never white space", "\xFF a \xC2", "\xFF a \xC2"},
      {"a truncated sequence at the end stays", "a \xE3\x80", "a \xE3\x80"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(trim(c.input), c.expected);
  }
}

struct Utf8Case {
  const char* what;
  std::string bytes;
  bool valid;
  // Null skips the exact comparison: as a C string, "a\0b" would end at the NUL and compare as
  // "a".
  const char* lossy;
};

TEST(Text, Utf8ChecksRefuseWhatIsNotUtf8AndLossyReplacesEachBadByte) {
  const Utf8Case cases[] = {
      {"ASCII", "abc", true, "abc"},
      {"two, three and four byte forms", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", true,
       "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {"embedded NUL is valid", std::string("a\0b", 3), true, nullptr},
      {"overlong slash", "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong three-byte form", "\xE0\x80\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"lone continuation byte", "a\x80", false, "a\xEF\xBF\xBD"},
      {"truncated sequence", "\xE4\xB8", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
    if (c.lossy != nullptr) {
      EXPECT_EQ(lossy_utf8(c.bytes), c.lossy);
    }
    // Runs for rows without an expected text too: the replaced output must itself pass the check.
    EXPECT_TRUE(is_valid_utf8(lossy_utf8(c.bytes)));
  }
  EXPECT_EQ(utf8_char_length("\xE4\xB8\xAD", 0), 3U);
  // Offset 1 is a continuation byte, where no character starts, so the length is 0.
  EXPECT_EQ(utf8_char_length("\xE4\xB8\xAD", 1), 0U);
  EXPECT_EQ(utf8_char_length("a", 1), 0U);  // past the end
}

TEST(Text, TruncateCutsAtACharacterBoundary) {
  EXPECT_EQ(truncate_utf8("a\xC3\xA9", 2), "a");
  EXPECT_EQ(truncate_utf8("a\xC3\xA9", 3), "a\xC3\xA9");
  // Three of the four bytes fit, so the whole character goes and nothing is left.
  EXPECT_EQ(truncate_utf8("\xF0\x9F\x98\x80", 3), "");
  EXPECT_EQ(truncate_utf8("", 0), "");
  // The bytes of the capital É stay as they are; lowering is for A to Z.
  EXPECT_EQ(ascii_lower("AbC-\xC3\x89"), "abc-\xC3\x89");
}

}  // namespace
}  // namespace orvane::text
