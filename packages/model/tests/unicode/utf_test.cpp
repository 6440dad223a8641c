/*
 * Checks conversion between UTF-8 and UTF-16 and the reading of single code points at an offset,
 * above all for malformed input, which is replaced or passed through and never rejected.
 */
#include <gtest/gtest.h>

#include "brisle/model/unicode/utf.h"

namespace brisle::model::unicode {
namespace {

TEST(Utf, Utf8DecodesWellFormedAndReplacesMaximalSubparts) {
  // A cut-off but valid beginning such as E2 82 becomes one U+FFFD. C0, or ED followed by A0, can
  // begin no valid sequence, so there each byte gets its own.
  const struct {
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"abc", u"abc"},
      {"\xC3\xA4", u"\u00E4"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xE2\x82", u"\uFFFD"},                            // truncated
      {"\xE2\x82x", u"\uFFFDx"},
      {"\xFF", u"\uFFFD"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8ToUtf16(c.bytes), c.expected) << c.bytes;
}

TEST(Utf, Utf16WritesLoneSurrogatesAsReplacementInUtf8) {
  EXPECT_EQ(utf16ToUtf8(u"a\U0001F600"), "a\xF0\x9F\x98\x80");
  const std::u16string lone = {u'a', 0xD800, u'b', 0xDC00};
  EXPECT_EQ(utf16ToUtf8(lone),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(Utf, CodePointAtAndBeforeTakeLoneSurrogatesAsOneUnit) {
  // Units 0 and 1 form a pair; the last two are in the wrong order and stay single. Reading at 1,
  // inside the pair, gives just the low half.
  const std::u16string text = {0xD83D, 0xDE00, 0xDC00, 0xD800};
  EXPECT_EQ(codePointAt(text, 0).cp, 0x1F600u);
  EXPECT_EQ(codePointAt(text, 0).length, 2u);
  EXPECT_EQ(codePointAt(text, 1).cp, 0xDE00u);
  EXPECT_EQ(codePointAt(text, 3).cp, 0xD800u);
  EXPECT_EQ(codePointBefore(text, 2).cp, 0x1F600u);
  EXPECT_EQ(codePointBefore(text, 3).cp, 0xDC00u);
  EXPECT_EQ(codePointBefore(text, 1).cp, 0xD83Du);
}

}  // namespace
}  // namespace brisle::model::unicode
