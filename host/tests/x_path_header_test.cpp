/*
 * Tests the steps that turn a percent-encoded header into a path: the check that the raw text is
 * visible ASCII, the decoding with its exact error texts, and the lossy UTF-8 conversion. Decoding
 * yields a variant of either the path or a DecodeError, and the table covers both outcomes.
 */
#include "lib/x_path_header.h"

#include <gtest/gtest.h>

#include "lib/utf8.h"

namespace brisle::host {
namespace {

// A percent sign with fewer than two characters after it stays as it is, as in "/a%2", while two
// characters that are not both hexadecimal digits are an error. The decoded bytes must then be
// valid UTF-8, and error indexes count decoded bytes: "/a%FF" becomes 2F 61 FF, so the bad byte is
// at index 2.
TEST(XPathHeader, DecodesPercentEscapes) {
  struct Case {
    const char* header;
    const char* expected;  // decoded path, or the error text
    bool ok;
  } cases[] = {
      {"%2Ftmp%2Fa%25b.bdtp", "/tmp/a%b.bdtp", true},
      {"%2ftmp%2fx", "/tmp/x", true},
      {"/plain/path.pdf", "/plain/path.pdf", true},
      {"/a/b%4", "/a/b%4", true},
      {"/a/b%", "/a/b%", true},
      {"%E2%80%9Cq%E2%80%9D", "\xE2\x80\x9Cq\xE2\x80\x9D", true},
      {"%2e%2e%2Fetc", "../etc", true},
      {"/a%zz", "invalid digit found in string", false},
      {"/a%2", "/a%2", true},
      {"/a%g0/b", "invalid digit found in string", false},
      {"%00", "\0", true},
      {"/a%FF", "invalid utf-8 sequence of 1 bytes from index 2", false},
      {"/a%E2%80", "incomplete utf-8 byte sequence from index 2", false},
      {"%E2%80%41", "invalid utf-8 sequence of 2 bytes from index 0", false},
      {"%F0%9F%98%41", "invalid utf-8 sequence of 3 bytes from index 0", false},
      {"%C0%AF", "invalid utf-8 sequence of 1 bytes from index 0", false},
      {"%ED%A0%80", "invalid utf-8 sequence of 1 bytes from index 0", false},
  };
  for (const Case& c : cases) {
    auto result = decodeXPathHeader(c.header);
    if (c.ok) {
      ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.header;
      // As a C string "\0" would convert to an empty string, so the one-byte result is built by
      // length.
      std::string expected = std::string(c.header) == "%00" ? std::string(1, '\0') : c.expected;
      EXPECT_EQ(std::get<std::string>(result), expected) << c.header;
    } else {
      ASSERT_TRUE(std::holds_alternative<DecodeError>(result)) << c.header;
      EXPECT_EQ(std::get<DecodeError>(result).message, c.expected) << c.header;
    }
  }
}

TEST(XPathHeader, OnlyVisibleAsciiAndTabAreHeaderText) {
  EXPECT_TRUE(isVisibleHeaderText("%2Ftmp%2Fa b\tc~"));
  EXPECT_FALSE(isVisibleHeaderText("a\nb"));
  EXPECT_FALSE(isVisibleHeaderText("a\rb"));
  EXPECT_FALSE(isVisibleHeaderText("a\x7F"));
  EXPECT_FALSE(isVisibleHeaderText("/t\xC3\xA9st"));
  // The length is given explicitly, since the NUL would otherwise end the text after the a.
  EXPECT_FALSE(isVisibleHeaderText(std::string("a\0b", 3)));
}

TEST(Utf8, LossyConversionReplacesOnlyTheBadSequences) {
  EXPECT_EQ(lossyUtf8("/fonts/caf\xC3\xA9.ttf"), "/fonts/caf\xC3\xA9.ttf");
  // The literal is split because b is a hexadecimal digit and would be read as part of the \xFF
  // escape.
  EXPECT_EQ(lossyUtf8("/a\xFF"
                      "b"),
            "/a\xEF\xBF\xBD"
            "b");
  // The two bytes of the unfinished sequence become one replacement character, not two.
  EXPECT_EQ(lossyUtf8("/a\xE2\x80"), "/a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace brisle::host
