/*
 * Checks how raw bytes become UTF-8 text and how that text becomes paragraphs. A table of byte
 * strings runs through decodeText, covering byte order marks, UTF-16 without a mark, strict UTF-8
 * and the Windows-1252 fallback. The other tests give plainTextToParagraphs text directly and read
 * the result back as text or JSON.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisle/import/text_import.h"
#include "brisle/model/json.h"
#include "brisle/model/text.h"

namespace brisle::import {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

struct DecodeCase {
  const char* name;
  // A std::string, because UTF-16 input holds NUL bytes that would end a C string early.
  std::string bytes;
  std::string expected;
};

class DecodeTextTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextTest, Decodes) {
  EXPECT_EQ(decodeText(bytesOf(GetParam().bytes)), GetParam().expected);
}

// Inputs with NULs pass an explicit length: "\xFF\xFEH\0i" with 5 is the mark, a full unit for H
// and a lone byte, so only "H" comes out. Literals are split where the next letter, such as "b"
// after \xFF, would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTextTest,
    testing::Values(DecodeCase{"Utf8Mark", "\xEF\xBB\xBFh\xC3\xA9", "h\u00E9"},
                    DecodeCase{"Utf8MarkMalformed",
                               std::string("\xEF\xBB\xBF"
                                           "a\xFF"
                                           "b"),
                               "a\uFFFDb"},
                    DecodeCase{"Utf16LeMark", std::string("\xFF\xFEH\0i\0", 6), "Hi"},
                    DecodeCase{"Utf16BeMark", std::string("\xFE\xFF\0H\0i", 6), "Hi"},
                    DecodeCase{"Utf16OddByteDropped", std::string("\xFF\xFEH\0i", 5), "H"},
                    DecodeCase{"Utf16LeSniffed", std::string("H\0i\0", 4), "Hi"},
                    DecodeCase{"Utf16BeSniffed", std::string("\0H\0i", 4), "Hi"},
                    DecodeCase{"TooShortToSniff", std::string("H\0i", 3), std::string("H\0i", 3)},
                    DecodeCase{"StrictUtf8", "caf\xC3\xA9 \xF0\x9F\x98\x80",
                               "caf\u00E9 \U0001F600"},
                    DecodeCase{"Windows1252Quote", "\x93quoted\x94", "\u201Cquoted\u201D"},
                    DecodeCase{"Windows1252Unassigned", "\x81\x8D\x8F\x90\x9D",
                               "\u0081\u008D\u008F\u0090\u009D"},
                    DecodeCase{"Windows1252Latin1", "caf\xE9 \x80", "caf\u00E9 \u20AC"},
                    // A surrogate encoded in UTF-8 is not strict UTF-8.
                    DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", "\u00ED\u00A0\u20AC"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainTextToParagraphs, SplitsLinesAndRemovesControls) {
  const auto paragraphs =
      plainTextToParagraphs(std::string_view("\xEF\xBB\xBF"
                                             "a\r\nb\rc\nd\xC2\x85"
                                             "e\xE2\x80\xA9"
                                             "f\x01\tg\x0B\x0C\x7F\n"));
  std::vector<std::string> texts;
  for (const auto& paragraph : paragraphs)
    texts.push_back(model::paragraphText(paragraph));
  // CR LF counts as one break; lone CR, LF, U+0085 and U+2029 break too. U+0001 and U+007F vanish
  // while tab, U+000B and U+000C stay, and the last newline opens no seventh paragraph.
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", "d", "e", "f\tg\x0B\x0C"}));
  EXPECT_EQ(model::toJson(paragraphs[0]),
            R"({"styleId":null,"props":{},"runs":[{"text":"a","styleId":null,"props":{}}]})");
}

TEST(PlainTextToParagraphs, EmptyTextGivesOneEmptyParagraph) {
  const auto paragraphs = plainTextToParagraphs(std::string_view());
  ASSERT_EQ(paragraphs.size(), 1u);
  EXPECT_EQ(model::paragraphText(paragraphs[0]), "");
  // Each newline ends one empty paragraph and nothing follows the second, hence 2 and not 3.
  EXPECT_EQ(plainTextToParagraphs(std::string_view("\n\n")).size(), 2u);
}

}  // namespace
}  // namespace brisle::import
