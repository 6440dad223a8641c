// Paragraph-level results of preparation: the joined text, base metrics,
// drop caps, hyphenation and break opportunities, the decimal separator.

#include <gtest/gtest.h>

#include "brisle/typeset/segmentation/bidi.h"
#include "brisle/typeset/shaping/font_metrics.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"
#include "shaping_fixtures.h"

namespace brisle::typeset {
namespace {

using testing::builtInFonts;
using testing::charProps;
using testing::paragraphOf;
using testing::prepare;
using testing::RunSpec;

model::ParagraphProps withDropCap(int lines, int chars) {
  model::ParagraphProps props;
  props.dropCap = model::Value::object({{"lines", lines}, {"chars", chars}});
  props.lineSpacing = {model::LineSpacingMode::Exact, 14};
  return props;
}

TEST(PrepareParagraph, EmptyParagraphTakesItsRunsProperties) {
  model::CharProps big = charProps("Noto Serif", 24);
  ParagraphInput input = paragraphOf(std::vector<RunSpec>{{"", big}});
  input.baseChar = charProps();
  const PreparedParagraph prepared = prepare(input);
  EXPECT_EQ(prepared.len, 0u);
  EXPECT_EQ(prepared.baseChar.fontFamily, "Noto Serif");
  EXPECT_EQ(prepared.prefix, std::vector<double>{0});
  EXPECT_EQ(prepared.graphemes, std::vector<std::uint8_t>{1});
  EXPECT_TRUE(prepared.segments.empty());
  ASSERT_EQ(prepared.breaks.size(), 1u);
  EXPECT_EQ(prepared.breaks[0].pos, 0u);
  const FaceInfo& serif = builtInFonts().match("Noto Serif", 400, FontStyle::Normal);
  EXPECT_NEAR(prepared.nominal.ascent, serif.ascender * 24.0 / serif.unitsPerEm, 1e-9);
}

TEST(PrepareParagraph, NominalMetricsAndPitchComeFromTheBaseFace) {
  model::ParagraphProps props;
  props.lineSpacing = {model::LineSpacingMode::Multiple, 1.5};
  ParagraphInput input = paragraphOf(std::vector<RunSpec>{{"Text", charProps("Arial", 10)}}, props);
  input.key = "the key";
  const PreparedParagraph prepared = prepare(input);
  EXPECT_EQ(prepared.key, "the key");
  // Arial's table metrics, whichever face draws it.
  EXPECT_NEAR(prepared.nominal.ascent, 9.053, 1e-9);
  EXPECT_NEAR(prepared.nominal.descent, 2.119, 1e-9);
  EXPECT_NEAR(prepared.nominal.lineGap, 0.327, 1e-9);
  EXPECT_NEAR(prepared.pitch, (9.053 + 2.119 + 0.327) * 1.5, 1e-9);
}

TEST(PrepareParagraph, DropCapIsSizedToReachLineN) {
  const PreparedParagraph prepared = prepare(paragraphOf("Once upon a time", withDropCap(3, 1)));
  ASSERT_TRUE(prepared.dropCap);
  EXPECT_EQ(prepared.dropCap->end, 1u);
  EXPECT_EQ(prepared.dropCap->lines, 3);
  EXPECT_DOUBLE_EQ(prepared.pitch, 14);

  const FaceInfo& face = builtInFonts().match("Noto Sans", 400, FontStyle::Normal);
  const double capRatio = static_cast<double>(face.capHeight) / face.unitsPerEm;
  const double baseCap = capRatio * 10;
  const ShapedSegment& initial = prepared.segments[0];
  EXPECT_TRUE(initial.dropCap);
  EXPECT_EQ(initial.end, 1u);
  EXPECT_NEAR(initial.size, (2 * 14 + baseCap) / capRatio, 1e-9);
  EXPECT_EQ(initial.tracking, 0);
  EXPECT_FALSE(prepared.segments[1].dropCap);
  EXPECT_DOUBLE_EQ(prepared.dropCap->glyphWidth, prepared.prefix[1]);
  EXPECT_DOUBLE_EQ(prepared.dropCap->width, prepared.prefix[1] + 3);
  EXPECT_DOUBLE_EQ(prepared.dropCap->baselineDrop, 28);
}

TEST(PrepareParagraph, DropCapCountsGraphemeClusters) {
  const PreparedParagraph prepared =
      prepare(paragraphOf("e\u0301te\u0301 en ville", withDropCap(2, 2)));
  ASSERT_TRUE(prepared.dropCap);
  EXPECT_EQ(prepared.dropCap->end, 3u);
  for (const BreakOpportunity& b : prepared.breaks)
    EXPECT_TRUE(b.pos > 3) << b.pos;
}

TEST(PrepareParagraph, DropCapsThatCannotBeFormed) {
  struct Case {
    const char* name;
    const char* text;
    int lines;
    int chars;
  };
  const Case cases[] = {
      {"it would take the whole text", "A", 3, 1},
      {"more characters than the text", "Abc", 3, 5},
      {"one line", "Abc def", 1, 1},
      {"no characters", "Abc def", 3, 0},
      {"a tab", "A\tb c", 3, 2},
      {"a line break", "A\u2028b c", 3, 2},
      {"a column break", "A\u000Bb c", 3, 2},
      {"an empty paragraph", "", 3, 1},
  };
  for (const Case& c : cases) {
    const PreparedParagraph prepared = prepare(paragraphOf(c.text, withDropCap(c.lines, c.chars)));
    EXPECT_FALSE(prepared.dropCap) << c.name;
    for (const ShapedSegment& segment : prepared.segments)
      EXPECT_FALSE(segment.dropCap) << c.name;
  }
}

TEST(PrepareParagraph, BreakOpportunitiesWithHyphenation) {
  const std::string text = "Typesetting internationalization";
  const PreparedParagraph hyphenated = prepare(paragraphOf(text));
  std::size_t hyphens = 0;
  for (const BreakOpportunity& b : hyphenated.breaks)
    hyphens += b.hyphen ? 1 : 0;
  EXPECT_GT(hyphens, 3u);
  EXPECT_EQ(hyphenated.breaks.back().pos, hyphenated.len);
  EXPECT_TRUE(hyphenated.breaks.back().required);

  model::ParagraphProps off;
  off.hyphenate = false;
  const PreparedParagraph whole = prepare(paragraphOf(text, off));
  ASSERT_EQ(whole.breaks.size(), 2u);
  EXPECT_EQ(whole.breaks[0].pos, 12u);

  // A language without patterns gets no points; fields are never hyphenated.
  model::CharProps unknown = charProps();
  unknown.lang = "xx";
  const PreparedParagraph none = prepare(paragraphOf(std::vector<RunSpec>{{text, unknown}}));
  EXPECT_EQ(none.breaks.size(), 2u);
}

TEST(PrepareParagraph, HyphenationWidensRunsToWholeWords) {
  // "internationalization" split over two runs: the points of the whole
  // word appear, each once.
  model::CharProps bold = charProps();
  bold.fontWeight = 700;
  const PreparedParagraph split =
      prepare(paragraphOf(std::vector<RunSpec>{{"Typesetting interna"}, {"tionalization", bold}}));
  const PreparedParagraph joined = prepare(paragraphOf("Typesetting internationalization"));
  EXPECT_EQ(split.breaks, joined.breaks);
}

TEST(PrepareParagraph, DropCapRemovesBreaksInsideIt) {
  const PreparedParagraph prepared = prepare(paragraphOf("A b c typesetting", withDropCap(2, 3)));
  ASSERT_TRUE(prepared.dropCap);
  EXPECT_EQ(prepared.dropCap->end, 3u);
  for (const BreakOpportunity& b : prepared.breaks)
    EXPECT_GT(b.pos, 3u);
}

TEST(PrepareParagraph, BidiLevelsAreTheParagraphs) {
  struct Case {
    const char* text;
    model::TextDirection direction;
    const char* lang;
  };
  using model::TextDirection;
  const Case cases[] = {
      {"plain text, 12.5 and (more)", TextDirection::Auto, "en"},
      {"plain text", TextDirection::Ltr, "he"},
      {"plain text", TextDirection::Rtl, "en"},
      {"123 456", TextDirection::Auto, "en"},
      {"123 456", TextDirection::Auto, "he"},
      {"abc אבג def", TextDirection::Auto, "en"},
      {"אבג abc", TextDirection::Ltr, "en"},
      {"abc ١٢٣", TextDirection::Ltr, "en"},
      {"abc ⁧def⁩ ghi", TextDirection::Ltr, "en"},
      {"abc ‫def‬ ghi", TextDirection::Auto, "en"},
      {"first אב", TextDirection::Auto, "en"},
      {"été « quoted »", TextDirection::Auto, "fr"},
  };
  for (const Case& c : cases) {
    model::ParagraphProps props;
    props.direction = c.direction;
    model::CharProps base = charProps();
    base.lang = c.lang;
    const PreparedParagraph prepared =
        prepare(paragraphOf(std::vector<RunSpec>{{c.text, base}}, props));
    const char* direction = c.direction == TextDirection::Ltr   ? "ltr"
                            : c.direction == TextDirection::Rtl ? "rtl"
                                                                : "auto";
    const BidiInfo expected = bidiLevels(prepared.text, direction, c.lang);
    EXPECT_EQ(prepared.baseLevel, expected.baseLevel) << c.text;
    EXPECT_EQ(prepared.levels, expected.levels) << c.text;
  }
}

TEST(PrepareParagraph, DecimalSeparatorOfTheBaseLanguage) {
  struct Case {
    const char* lang;
    const char* separator;
  };
  const Case cases[] = {{"en-US", "."}, {"de", ","}, {"de-CH", "."}, {"ru", ","}, {"!!", "."}};
  for (const Case& c : cases) {
    model::CharProps props = charProps();
    props.lang = c.lang;
    EXPECT_EQ(prepare(paragraphOf(std::vector<RunSpec>{{"1", props}})).decimalSep, c.separator)
        << c.lang;
  }
}

}  // namespace
}  // namespace brisle::typeset
