/*
 * Tests how story text is measured and addressed, and how a paragraph's runs are tidied. Offsets
 * count UTF-16 units while the text itself is UTF-8, so the conversions are checked with
 * characters of one to four bytes. A text position is a paragraph index plus such an offset, and
 * ordering and clamping build on that. Run normalization is checked for its result and for
 * returning its input when nothing needs to change.
 */
#include "brisle/model/text.h"

#include <gtest/gtest.h>

#include "brisle/model/json.h"

namespace brisle::model {
namespace {

// The argument must be a whole JSON array; the paragraph has no style or props of its own, so only
// the runs vary.
Value paragraph(std::string_view runsJson) {
  return parseJson(R"({"styleId":null,"props":{},"runs":)" + std::string(runsJson) + "}");
}

TEST(Utf16, CountsAstralCharactersAsTwoUnits) {
  std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  // The emoji takes two units, so 1 + 1 + 1 + 2 + 1 = 6, against 1 + 2 + 3 + 4 + 1 = 11 bytes.
  EXPECT_EQ(utf16Length(text), 6u);
  EXPECT_EQ(utf8IndexOfUtf16(text, 0), 0u);
  // Two units cover "a" with one byte and "é" with two, so the third character starts at byte 3
  // and, being three bytes long, ends at 6.
  EXPECT_EQ(utf8IndexOfUtf16(text, 2), 3u);
  EXPECT_EQ(utf8IndexOfUtf16(text, 3), 6u);
  EXPECT_EQ(utf8IndexOfUtf16(text, 4), 6u) << "inside a surrogate pair snaps to its start";
  // Offset 5 is past both halves of the pair, so all four bytes are skipped: 6 + 4 = 10.
  EXPECT_EQ(utf8IndexOfUtf16(text, 5), 10u);
  // Offsets beyond the text clamp to its end.
  EXPECT_EQ(utf8IndexOfUtf16(text, 99), text.size());
  // One constant is the code point and the other its UTF-8 text, so they must be changed together.
  EXPECT_EQ(toUtf8(FIELD), FIELD_TEXT);
  EXPECT_EQ(toUtf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

TEST(FieldKinds, NamesRoundTrip) {
  // Looping over the name table covers new kinds without an edit here. The assertion comes first
  // because the next line dereferences the optional.
  for (std::string_view name : FIELD_KIND_NAMES) {
    ASSERT_TRUE(parseFieldKind(name));
    EXPECT_EQ(fieldKindName(*parseFieldKind(name)), name);
  }
  EXPECT_FALSE(parseFieldKind("chapter"));
}

TEST(StoryText, JoinsRunsAndParagraphs) {
  Value story = parseJson(R"({"paragraphs":[
      {"runs":[{"text":"ab"},{"text":"\ud83d\ude00"}]},
      {"runs":[{"text":7},{"text":"c"}]}]})");
  EXPECT_EQ(paragraphText(story["paragraphs"][0]), "ab\xF0\x9F\x98\x80");
  EXPECT_EQ(paragraphLength(story["paragraphs"][0]), 4u);
  EXPECT_EQ(paragraphLength(story["paragraphs"][1]), 1u) << "a non-string text reads as empty";
  // Paragraphs are joined by a newline, and the run whose text is the number 7 adds nothing.
  EXPECT_EQ(storyText(story), "ab\xF0\x9F\x98\x80\nc");
  // The end is the last paragraph's index with that paragraph's length, here 1 and 1.
  EXPECT_EQ(storyEnd(story), (TextPosition{1, 1}));
}

TEST(Positions, OrderClampAndCompare) {
  Value story = parseJson(R"({"paragraphs":[{"runs":[{"text":"abc"}]},{"runs":[{"text":"d"}]}]})");
  EXPECT_LT(comparePositions({0, 5}, {1, 0}), 0);
  EXPECT_GT(comparePositions({1, 1}, {1, 0}), 0);
  EXPECT_EQ(comparePositions({1, 1}, {1, 1}), 0);
  OrderedPositions ordered = orderPositions({1, 0}, {0, 2});
  EXPECT_EQ(ordered.start, (TextPosition{0, 2}));
  EXPECT_EQ(ordered.end, (TextPosition{1, 0}));
  EXPECT_EQ(clampPosition(story, {0, 9}), (TextPosition{0, 3}));
  // The paragraph is clamped first, 7 to 1, and then the offset 9 to that paragraph's length of 1.
  EXPECT_EQ(clampPosition(story, {7, 9}), (TextPosition{1, 1}));
  // Without paragraphs there is no valid position, so the result is the zero position.
  EXPECT_EQ(clampPosition(Value::object(), {3, 3}), (TextPosition{0, 0}));
}

TEST(NormalizeRuns, MergesDropsAndKeepsFields) {
  struct Case {
    const char* name;
    const char* runs;
    const char* expected;
  };
  // Empty runs have to go before neighbours are compared, or "ab" and "cd" would stay apart. A
  // field run stays separate even when style and props match, and so does a run with a link next
  // to one without. If all runs are empty, one remains with the first run's style and props but
  // without its link. An empty list also yields one plain run, so the paragraph still has a run to
  // hold formatting.
  const Case cases[] = {
      {"empty plain run between equal runs",
       R"([{"text":"ab","styleId":null,"props":{"fontWeight":700}},
           {"text":"","styleId":null,"props":{}},
           {"text":"cd","styleId":null,"props":{"fontWeight":700}}])",
       R"([{"text":"abcd","styleId":null,"props":{"fontWeight":700}}])"},
      {"field between equal runs",
       R"([{"text":"a","styleId":null,"props":{}},
           {"text":"\ufffc","styleId":null,"props":{},"field":"pageNumber"},
           {"text":"b","styleId":null,"props":{}}])",
       R"([{"text":"a","styleId":null,"props":{}},
           {"text":"\ufffc","styleId":null,"props":{},"field":"pageNumber"},
           {"text":"b","styleId":null,"props":{}}])"},
      {"different link",
       R"([{"text":"a","styleId":null,"props":{},"link":"https://x"},
           {"text":"b","styleId":null,"props":{}}])",
       R"([{"text":"a","styleId":null,"props":{},"link":"https://x"},
           {"text":"b","styleId":null,"props":{}}])"},
      {"props in another member order are equal",
       R"([{"text":"a","styleId":"cs_x","props":{"a":1,"b":2}},
           {"text":"b","styleId":"cs_x","props":{"b":2,"a":1}}])",
       R"([{"text":"ab","styleId":"cs_x","props":{"a":1,"b":2}}])"},
      {"all empty keeps the first run's format",
       R"([{"text":"","styleId":"cs_a","props":{"fontSize":20},"link":"u"},
           {"text":"","styleId":null,"props":{}}])",
       R"([{"text":"","styleId":"cs_a","props":{"fontSize":20}}])"},
      {"no runs at all", R"([])", R"([{"text":"","styleId":null,"props":{}}])"},
  };
  for (const Case& c : cases) {
    Value normal = normalizeRuns(paragraph(c.runs));
    EXPECT_EQ(normal["runs"], parseJson(c.expected)) << c.name;
  }
}

TEST(NormalizeRuns, KeepsANormalParagraphIdentical) {
  Value single = paragraph(R"([{"text":"","styleId":null,"props":{}}])");
  // A lone empty run is already normal. Getting the same node back lets a caller see that nothing
  // changed.
  EXPECT_TRUE(normalizeRuns(single).sameNode(single));
  Value normal = paragraph(R"([{"text":"a","styleId":null,"props":{}},
                               {"text":"b","styleId":"cs_x","props":{}}])");
  // The style ids differ, so these neighbours must not merge.
  EXPECT_TRUE(normalizeRuns(normal).sameNode(normal));
}

}  // namespace
}  // namespace brisle::model
