// Shaping a segment: scaling, tracking, features, direction, and the
// metrics and line heights segments carry.

#include <gtest/gtest.h>

#include "brisle/typeset/shaping/font_metrics.h"
#include "brisle/typeset/shaping/shaping.h"
#include "shaping_fixtures.h"

namespace brisle::typeset {
namespace {

using testing::builtInFonts;
using testing::charProps;
using testing::paragraphOf;
using testing::prepare;
using testing::RunSpec;
using testing::totalAdvance;

// Exact takes the value even below the natural height (5 stays 5), AtLeast treats it as a floor (5
// gives 12, 20 gives 20), and Multiple scales the natural height (1.5 × 12 = 18).
TEST(LineHeight, FollowsTheSpacingMode) {
  struct Case {
    model::LineSpacingMode mode;
    double value;
    double expected;
  };
  // ascent 8 + descent 3 + gap 1 = 12
  const Case cases[] = {
      {model::LineSpacingMode::Exact, 20, 20},     {model::LineSpacingMode::Exact, 5, 5},
      {model::LineSpacingMode::AtLeast, 20, 20},   {model::LineSpacingMode::AtLeast, 5, 12},
      {model::LineSpacingMode::Multiple, 1.5, 18}, {model::LineSpacingMode::Multiple, 1, 12},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(lineHeight(8, 3, 1, {c.mode, c.value}), c.expected)
        << static_cast<int>(c.mode) << " " << c.value;
  }
}

TEST(FontMetricsAt, ScalesTheFaceOrTheGivenLineMetrics) {
  const HbFontRegistry& fonts = builtInFonts();
  const FaceInfo& face = fonts.match("Noto Sans", 400, FontStyle::Normal);
  // Points per font unit at 12 pt, since the face's own metrics are in font units.
  const double s = 12.0 / face.unitsPerEm;

  const FontMetrics own = fontMetricsAt(fonts, face.id, 12, std::nullopt);
  EXPECT_DOUBLE_EQ(own.ascent, face.ascender * s);
  // The face measures its descender upward from the baseline, so it is negative below it;
  // FontMetrics holds the depth as a positive number.
  EXPECT_DOUBLE_EQ(own.descent, -face.descender * s);
  // A negative gap in the face counts as zero.
  EXPECT_DOUBLE_EQ(own.lineGap, std::max(0.0, face.lineGap * s));
  EXPECT_DOUBLE_EQ(own.capHeight, face.capHeight * s);
  EXPECT_DOUBLE_EQ(own.underlinePos, face.underlinePosition * s);
  EXPECT_DOUBLE_EQ(own.strikePos, face.strikeoutPosition * s);

  // Given line metrics are fractions of the size: 0.9 × 12 = 10.8, 0.25 × 12 = 3 and 0.05 × 12 =
  // 0.6. They replace ascent, descent and gap, while the cap height still comes from the face.
  const FontMetrics given = fontMetricsAt(fonts, face.id, 12, LineMetrics{0.9, 0.25, 0.05});
  EXPECT_DOUBLE_EQ(given.ascent, 10.8);
  EXPECT_DOUBLE_EQ(given.descent, 3);
  EXPECT_DOUBLE_EQ(given.lineGap, 0.6);
  EXPECT_DOUBLE_EQ(given.capHeight, own.capHeight);

  // Hairlines stay visible at tiny sizes.
  const FontMetrics tiny = fontMetricsAt(fonts, face.id, 1, std::nullopt);
  EXPECT_DOUBLE_EQ(tiny.underlineThickness, 0.25);
  EXPECT_DOUBLE_EQ(tiny.strikeThickness, 0.25);
}

// The prefix sums end with the width of the whole paragraph, so back() is the total advance with
// tracking included.
double widthOf(const std::string& text, model::CharProps props) {
  return prepare(paragraphOf(std::vector<RunSpec>{{text, props}})).prefix.back();
}

// Tracking counts thousandths of the size: 50 on 10 pt adds 0.5 pt after each cluster, the last
// one included. Three clusters in "abc" gain 1.5, two in "fit" gain 1.0 and four Hebrew letters
// gain 2.0.
TEST(Shaping, TrackingFollowsClustersExceptInJoiningScripts) {
  struct Case {
    const char* text;
    const char* lang;
    double added;  // pt on 10 pt text with tracking 50
  };
  const Case cases[] = {
      {"abc", "en-US", 1.5},
      {"fit", "en-US", 1.0},  // the fi ligature is one cluster
      {"\u05E9\u05DC\u05D5\u05DD", "he", 2.0},
      {"\u0633\u0644\u0627\u0645", "ar", 0},  // Arabic is never letter-spaced
  };
  for (const Case& c : cases) {
    model::CharProps plain = charProps();
    plain.lang = c.lang;
    // Copied after the language is set, so the two widths differ by the tracking alone.
    model::CharProps tracked = plain;
    tracked.tracking = 50;
    EXPECT_NEAR(widthOf(c.text, tracked) - widthOf(c.text, plain), c.added, 1e-9) << c.text;
  }
}

TEST(Shaping, HorizontalScaleWidensAdvancesOnly) {
  model::CharProps wide = charProps();
  wide.horizontalScale = 150;
  const PreparedParagraph normal = prepare(paragraphOf("AV"));
  const PreparedParagraph scaled = prepare(paragraphOf(std::vector<RunSpec>{{"AV", wide}}));
  EXPECT_DOUBLE_EQ(scaled.segments[0].scaleX, 1.5);
  // The loop below indexes both glyph lists with one counter, so a difference in length has to
  // stop the test here.
  ASSERT_EQ(normal.segments[0].glyphs.size(), scaled.segments[0].glyphs.size());
  for (std::size_t i = 0; i < normal.segments[0].glyphs.size(); ++i) {
    EXPECT_NEAR(scaled.segments[0].glyphs[i].ax, normal.segments[0].glyphs[i].ax * 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(scaled.segments[0].glyphs[i].dy, normal.segments[0].glyphs[i].dy);
  }
}

TEST(Shaping, FeaturesSwitchKerningAndLigaturesOff) {
  model::CharProps noKerning = charProps();
  noKerning.kerning = false;
  model::CharProps noLigatures = charProps();
  noLigatures.ligatures = false;

  const PreparedParagraph kerned = prepare(paragraphOf("AVA"));
  const PreparedParagraph unkerned = prepare(paragraphOf(std::vector<RunSpec>{{"AVA", noKerning}}));
  // The map names only features that depart from the defaults, so a run with kerning and ligatures
  // on has an empty one.
  EXPECT_TRUE(kerned.segments[0].features.empty());
  EXPECT_EQ(unkerned.segments[0].features, (std::map<std::string, std::uint32_t>{{"kern", 0}}));
  // Kerning draws A and V together, so the kerned text must come out narrower.
  EXPECT_LT(kerned.prefix.back(), unkerned.prefix.back());

  const PreparedParagraph ligated = prepare(paragraphOf("fi"));
  const PreparedParagraph apart = prepare(paragraphOf(std::vector<RunSpec>{{"fi", noLigatures}}));
  EXPECT_EQ(ligated.segments[0].glyphs.size(), 1u);
  EXPECT_EQ(apart.segments[0].glyphs.size(), 2u);
  EXPECT_EQ(apart.segments[0].features,
            (std::map<std::string, std::uint32_t>{{"clig", 0}, {"liga", 0}}));
  // The ligature's width sits on its first unit.
  EXPECT_GT(ligated.adv[0], 0);
  // adv has an entry for both text units although there is one glyph; the "i" gets zero, which
  // keeps the sum equal to the ligature's width.
  EXPECT_EQ(ligated.adv[1], 0);
}

// Glyphs run from left to right on the page while clusters keep the logical offsets, so the
// leftmost glyph is the last letter: clusters 3, 2, 1, 0. An odd level, here 1, means right to
// left.
TEST(Shaping, RightToLeftSegmentsComeInVisualOrder) {
  model::CharProps hebrew = charProps();
  hebrew.lang = "he";
  const PreparedParagraph prepared =
      prepare(paragraphOf(std::vector<RunSpec>{{"\u05E9\u05DC\u05D5\u05DD", hebrew}}));
  ASSERT_EQ(prepared.segments.size(), 1u);
  const ShapedSegment& segment = prepared.segments[0];
  EXPECT_EQ(segment.level, 1);
  EXPECT_EQ(segment.script, "Hebr");
  ASSERT_EQ(segment.glyphs.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(segment.glyphs[i].cluster, static_cast<std::int32_t>(3 - i));
}

// Shaping a segment again from its own code points and clusters must give equal glyphs. Both edge
// flags are Yes because this segment begins and ends the paragraph.
TEST(Shaping, ShapeSegmentReproducesThePreparedGlyphs) {
  const PreparedParagraph prepared = prepare(paragraphOf("Shaping office text"));
  const ShapedSegment& segment = prepared.segments[0];
  const std::vector<ShapedGlyph> again =
      shapeSegment(builtInFonts(), segment, segment.cps, segment.clusters, AtParagraphStart::Yes,
                   AtParagraphEnd::Yes);
  EXPECT_EQ(again, segment.glyphs);
}

}  // namespace
}  // namespace brisle::typeset
