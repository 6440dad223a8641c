// Itemisation: which face, script, size and code points each stretch of a
// paragraph is shaped with.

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

// Segments are half-open, so an offset equal to one segment's end belongs to the next. The
// reference points into prepared, which must outlive it. An offset at or past the end of the text
// throws, which fails the test instead of reading a wrong segment.
const ShapedSegment& segmentAt(const PreparedParagraph& prepared, std::size_t offset) {
  for (const ShapedSegment& segment : prepared.segments) {
    if (segment.start <= offset && offset < segment.end) return segment;
  }
  throw std::out_of_range("no segment at offset");
}

// Gives the family of the face that really draws the segment, which can differ from the one the
// run asked for: a run in Arial yields "Liberation Sans".
std::string familyOf(const ShapedSegment& segment) {
  return builtInFonts().record(segment.fontId).info.family;
}

TEST(Itemization, SegmentsTileTheTextAndAdvancesSumUp) {
  const PreparedParagraph prepared =
      prepare(paragraphOf(std::vector<RunSpec>{{"Plain "}, {"and bold", [] {
                                                              // The lambda is called on the spot to build bold
                                                              // properties inside the initialiser list.
                                                              auto p = charProps();
                                                              p.fontWeight = 700;
                                                              return p;
                                                            }()}}));
  ASSERT_EQ(prepared.text, u"Plain and bold");
  std::uint32_t at = 0;
  double total = 0;
  for (const ShapedSegment& segment : prepared.segments) {
    // Each segment must start where the one before it ended. Together with the check that the last
    // end equals len, this rules out gaps and overlaps.
    EXPECT_EQ(segment.start, at);
    at = segment.end;
    for (const ShapedGlyph& glyph : segment.glyphs)
      total += glyph.ax;
  }
  EXPECT_EQ(at, prepared.len);
  // prefix[i] is the summed advance of the units before i, so it needs one entry more than the
  // text has units, and the width of a range is the difference of two entries.
  ASSERT_EQ(prepared.prefix.size(), prepared.len + 1);
  EXPECT_EQ(prepared.prefix[0], 0);
  EXPECT_NEAR(prepared.prefix.back(), total, 1e-9);
  for (std::size_t i = 0; i < prepared.len; ++i)
    EXPECT_NEAR(prepared.prefix[i + 1] - prepared.prefix[i], prepared.adv[i], 1e-12);
  // The runs stay apart: one segment each.
  ASSERT_EQ(prepared.segments.size(), 2u);
  // A font id is made of family, weight and style, so comparing it checks all three at once.
  EXPECT_EQ(prepared.segments[1].fontId, "Noto Sans|700|normal");
}

TEST(Itemization, FallbackFacesAndScripts) {
  struct Case {
    const char* name;
    std::string text;
    std::string lang;
    // The text is UTF-8 but the offset counts UTF-16 units: the space after the four Arabic
    // letters is at 4, although those letters take eight bytes.
    std::size_t offset;  // UTF-16 offset of the cluster under test
    const char* family;
    const char* script;
  };
  // Han characters alone do not tell which language they belong to, so in an English run their
  // neighbours decide: kana selects the Japanese face, Hangul the Korean one, and Han alone the
  // Chinese one. A run marked "zh" keeps the Chinese face even with kana in it. Characters without
  // a script of their own take the one before them, as the comma at 5 does, or the paragraph's
  // when nothing precedes them, as the digits before Cyrillic do.
  const Case cases[] = {
      {"Latin stays in the run's face", "Hello", "en-US", 0, "Noto Sans", "Latn"},
      {"Cyrillic", "Hello, \u043C\u0438\u0440", "en-US", 7, "Noto Sans", "Cyrl"},
      {"punctuation inherits the script before it", "Hello, \u043C\u0438\u0440", "en-US", 5,
       "Noto Sans", "Latn"},
      {"digits first take the paragraph's script", "123 \u043C\u0438\u0440", "ru", 0, "Noto Sans",
       "Cyrl"},
      {"Thai", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", "th", 0, "Noto Sans Thai", "Thai"},
      {"Arabic", "\u0633\u0644\u0627\u0645 123", "ar", 0, "Noto Sans Arabic", "Arab"},
      {"a space after Arabic stays in the Arabic face", "\u0633\u0644\u0627\u0645 123", "ar", 4,
       "Noto Sans Arabic", "Arab"},
      {"Han with kana in an English run falls back as Japanese", "\u65E5\u672C\u8A9E\u306E\u6587",
       "en", 0, "Noto Sans JP", "Hani"},
      {"kana is set like Han", "\u65E5\u672C\u8A9E\u306E\u6587", "en", 3, "Noto Sans JP", "Hani"},
      {"Han alone in an English run falls back as Chinese", "\u65E5\u672C\u8A9E", "en", 0,
       "Noto Sans SC", "Hani"},
      {"Han with Hangul falls back as Korean", "\u97D3\uAD6D", "en", 0, "Noto Sans KR", "Hani"},
      {"a Chinese run keeps its language", "\u65E5\u306E", "zh", 0, "Noto Sans SC", "Hani"},
  };
  for (const Case& c : cases) {
    model::CharProps props = charProps();
    props.lang = c.lang;
    const PreparedParagraph prepared = prepare(paragraphOf(std::vector<RunSpec>{{c.text, props}}));
    const ShapedSegment& segment = segmentAt(prepared, c.offset);
    EXPECT_EQ(familyOf(segment), c.family) << c.name;
    EXPECT_EQ(segment.script, c.script) << c.name;
  }
}

TEST(Itemization, OnlyFallbackTextKeepsTheSpacesAfterIt) {
  model::CharProps italic = charProps();
  italic.fontStyle = model::FontStyle::Italic;
  model::CharProps arabic = charProps();
  arabic.lang = "ar";
  // An upright full stop after an italic word stays upright: the italic
  // face is the previous run's own face, not a fallback.
  const PreparedParagraph styled =
      prepare(paragraphOf(std::vector<RunSpec>{{"Word", italic}, {". Next"}}));
  // Unit 4 is the full stop, the first unit of the second run.
  EXPECT_EQ(segmentAt(styled, 4).fontId, "Noto Sans|400|normal");
  EXPECT_FALSE(segmentAt(styled, 4).syntheticItalic);
  // A space after Arabic fallback text stays in the Arabic face, also when
  // it begins the next run.
  const PreparedParagraph fallback = prepare(paragraphOf(
      std::vector<RunSpec>{{"\u0633\u0644\u0627\u0645", arabic}, {" \u0633\u0644", arabic}}));
  EXPECT_EQ(familyOf(segmentAt(fallback, 4)), "Noto Sans Arabic");
}

TEST(Itemization, FallbackUsesItsOwnLineMetricsExceptForCommonScripts) {
  model::CharProps arial = charProps("Arial");
  arial.lang = "ar";
  const PreparedParagraph prepared =
      prepare(paragraphOf(std::vector<RunSpec>{{"ab \u0633\u0644\u0627\u0645", arial}}));
  const ShapedSegment& latin = segmentAt(prepared, 0);
  const ShapedSegment& arabic = segmentAt(prepared, 3);
  EXPECT_EQ(familyOf(latin), "Liberation Sans");
  EXPECT_EQ(familyOf(arabic), "Noto Sans Arabic");
  // Arial's table metrics (ascent 0.9053 em) on Liberation Sans; the Arabic
  // face keeps its own.
  EXPECT_NEAR(latin.ascent, 0.9053 * 10, 1e-9);
  // Asking with the Arabic family's own name gives the metrics of that face without the Arial
  // table. They are fractions of an em, hence the factor 10 for the font size.
  const LineMetrics own = builtInFonts().lineMetrics("Noto Sans Arabic", arabic.fontId);
  EXPECT_NEAR(arabic.ascent, own.ascent * 10, 1e-9);
}

TEST(Itemization, SyntheticStylesFollowTheFallbackFace) {
  model::CharProps italic = charProps();
  italic.fontStyle = model::FontStyle::Italic;
  model::CharProps bold = charProps();
  bold.fontWeight = 700;
  // Units 0 and 1 are Latin and the Thai begins at unit 2, so each paragraph below holds one
  // segment in the run's face and one in the fallback face.
  const std::string thai = "ab\u0E2A\u0E27\u0E31\u0E2A";

  const PreparedParagraph slanted = prepare(paragraphOf(std::vector<RunSpec>{{thai, italic}}));
  EXPECT_FALSE(segmentAt(slanted, 0).syntheticItalic);  // Noto Sans Italic
  EXPECT_TRUE(segmentAt(slanted, 2).syntheticItalic);   // Thai has no italic

  const PreparedParagraph heavy = prepare(paragraphOf(std::vector<RunSpec>{{thai, bold}}));
  // The Thai family has a real bold face, so the weight is met by choosing that face and nothing
  // is emboldened artificially, unlike the slant above.
  EXPECT_EQ(segmentAt(heavy, 2).fontId, "Noto Sans Thai|700|normal");
  EXPECT_FALSE(segmentAt(heavy, 2).syntheticBold);
}

TEST(Itemization, GraphemeClustersStayInOneFace) {
  // A heart with an emoji variation selector: the selector needs no glyph,
  // and the cluster goes whole to the face that has the heart.
  const PreparedParagraph prepared = prepare(paragraphOf("a\u2764\uFE0Fb"));
  const ShapedSegment& heart = segmentAt(prepared, 1);
  EXPECT_NE(familyOf(heart), "Noto Sans");
  EXPECT_EQ(heart.start, 1u);
  // The heart and its selector are one unit each, so the cluster covers units 1 and 2. The segment
  // must end exactly there, with "b" starting a new one at 3.
  EXPECT_EQ(heart.end, 3u);
  EXPECT_EQ(segmentAt(prepared, 3).start, 3u);
}

TEST(Itemization, TabsBreaksAndFieldsAreSegmentsOfTheirOwn) {
  // Each field occupies a single U+FFFC in the text whatever its value, which puts the page number
  // at unit 7, the slash at 8 and the page count at 9.
  ParagraphInput input = paragraphOf(std::vector<RunSpec>{{"a\t\tb\u2028c "},
                                                          {"\uFFFC", charProps(), "pageNumber"},
                                                          {"/"},
                                                          {"\uFFFC", charProps(), "pageCount"}});
  // The values have to be set before prepare, because they are what gets shaped in place of the
  // U+FFFC.
  input.fields.pageNumber = "12";
  input.fields.pageCount = "";
  const PreparedParagraph prepared = prepare(input);
  EXPECT_TRUE(prepared.hasTabs);

  struct Expected {
    std::uint32_t start, end;
    SegmentKind kind;
    bool field;
  };
  // Two tabs in a row remain two segments, and the space after "c" stays with its text instead of
  // joining the field.
  const Expected expected[] = {
      {0, 1, SegmentKind::Text, false},  {1, 2, SegmentKind::Tab, false},
      {2, 3, SegmentKind::Tab, false},   {3, 4, SegmentKind::Text, false},
      {4, 5, SegmentKind::Break, false}, {5, 7, SegmentKind::Text, false},
      {7, 8, SegmentKind::Text, true},   {8, 9, SegmentKind::Text, false},
      {9, 10, SegmentKind::Text, true},
  };
  // Stops the test on a wrong count, since the loop and the checks after it index the segments
  // directly.
  ASSERT_EQ(prepared.segments.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const ShapedSegment& segment = prepared.segments[i];
    EXPECT_EQ(segment.start, expected[i].start) << i;
    EXPECT_EQ(segment.end, expected[i].end) << i;
    EXPECT_EQ(segment.kind, expected[i].kind) << i;
    EXPECT_EQ(segment.field, expected[i].field) << i;
    if (segment.kind != SegmentKind::Text) {
      EXPECT_TRUE(segment.glyphs.empty());
      EXPECT_GT(segment.ascent, 0);  // counts for line height
    }
  }
  // The page number shows "12", both glyphs on the U+FFFC.
  const ShapedSegment& page = prepared.segments[6];
  EXPECT_EQ(page.cps, (std::vector<char32_t>{U'1', U'2'}));
  // A cluster is the text offset a shaped code point comes from. Both digits point to unit 7, so
  // the advance of that single unit is the sum of the two glyph advances.
  EXPECT_EQ(page.clusters, (std::vector<std::uint32_t>{7, 7}));
  ASSERT_EQ(page.glyphs.size(), 2u);
  EXPECT_NEAR(prepared.adv[7], page.glyphs[0].ax + page.glyphs[1].ax, 1e-12);
  // An empty field value shapes to nothing.
  EXPECT_TRUE(prepared.segments[8].glyphs.empty());
  // The unit stays in the text with no width, so offsets after an empty field would not move.
  EXPECT_EQ(prepared.adv[9], 0);
}

TEST(Itemization, SmallCapsUseTheFeatureOrSmallVariants) {
  model::CharProps noto = charProps();
  noto.caps = model::Caps::SmallCaps;
  const PreparedParagraph withFeature = prepare(paragraphOf(std::vector<RunSpec>{{"Hello", noto}}));
  ASSERT_EQ(withFeature.segments.size(), 1u);
  // When the face offers the smcp feature, the run stays whole at full size and the font supplies
  // the small capitals.
  EXPECT_EQ(withFeature.segments[0].features.at("smcp"), 1u);
  EXPECT_DOUBLE_EQ(withFeature.segments[0].size, 10);

  model::CharProps liberation = charProps("Liberation Sans");
  liberation.caps = model::Caps::SmallCaps;
  const PreparedParagraph variants =
      prepare(paragraphOf(std::vector<RunSpec>{{"Hello 42", liberation}}));
  // Without the feature the run is cut where the treatment changes: "H", "ello" and " 42". Only
  // the middle part is turned into capitals and set smaller, 10 × 0.72 = 7.2.
  ASSERT_EQ(variants.segments.size(), 3u);
  EXPECT_DOUBLE_EQ(variants.segments[0].size, 10);   // "H"
  EXPECT_DOUBLE_EQ(variants.segments[1].size, 7.2);  // "ello" at 72 %
  EXPECT_EQ(variants.segments[1].cps, (std::vector<char32_t>{U'E', U'L', U'L', U'O'}));
  EXPECT_DOUBLE_EQ(variants.segments[2].size, 10);  // " 42" does not change case
  // The capitals are already in cps, so no font feature is requested as well.
  EXPECT_TRUE(variants.segments[1].features.empty());
}

TEST(Itemization, AllCapsMapsCodePointsInTheRunsLanguage) {
  struct Case {
    std::string text;
    std::string lang;
    std::vector<char32_t> cps;
    std::vector<std::uint32_t> clusters;
  };
  const Case cases[] = {
      {"Straße", "de", {U'S', U'T', U'R', U'A', U'S', U'S', U'E'}, {0, 1, 2, 3, 4, 4, 5}},
      {"hi", "en", {U'H', U'I'}, {0, 1}},
      {"hi", "tr", {U'H', U'\u0130'}, {0, 1}},
      {"\u00E9t\u00E9", "fr", {U'\u00C9', U'T', U'\u00C9'}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    model::CharProps props = charProps();
    props.caps = model::Caps::AllCaps;
    props.lang = c.lang;
    const PreparedParagraph prepared = prepare(paragraphOf(std::vector<RunSpec>{{c.text, props}}));
    ASSERT_EQ(prepared.segments.size(), 1u) << c.text;
    EXPECT_EQ(prepared.segments[0].cps, c.cps) << c.text << " " << c.lang;
    EXPECT_EQ(prepared.segments[0].clusters, c.clusters) << c.text << " " << c.lang;
  }
}

TEST(Itemization, ScriptPositionsScaleAndShift) {
  struct Case {
    model::ScriptPosition position;
    double size;
    double shift;
  };
  // Both script positions shrink size 10 to 6.5. Their shift is added to the run's own
  // baselineShift of 1 and does not replace it, giving 4.3 for superscript and -0.4 for subscript.
  const Case cases[] = {
      {model::ScriptPosition::Normal, 10, 1},
      {model::ScriptPosition::Superscript, 6.5, 1 + 3.3},
      {model::ScriptPosition::Subscript, 6.5, 1 - 1.4},
  };
  for (const Case& c : cases) {
    model::CharProps props = charProps();
    props.position = c.position;
    props.baselineShift = 1;
    const PreparedParagraph prepared = prepare(paragraphOf(std::vector<RunSpec>{{"x2", props}}));
    const ShapedSegment& segment = prepared.segments[0];
    EXPECT_DOUBLE_EQ(segment.size, c.size);
    EXPECT_NEAR(segment.baselineShift, c.shift, 1e-12);
    const LineMetrics line = builtInFonts().lineMetrics("Noto Sans", segment.fontId);
    // The metrics are taken at the reduced size, because the segment's extent follows the glyphs
    // as drawn, not the run's nominal size.
    const FontMetrics plain = fontMetricsAt(builtInFonts(), segment.fontId, c.size, line);
    // A shift only ever enlarges the side it moves towards. Superscript adds 4.3 to the ascent and
    // nothing to the descent; subscript adds 0.4 to the descent and leaves the ascent alone.
    EXPECT_NEAR(segment.ascent, plain.ascent + std::max(0.0, c.shift), 1e-9);
    EXPECT_NEAR(segment.descent, plain.descent + std::max(0.0, -c.shift), 1e-9);
  }
}

TEST(Itemization, RunAttributesAreCopiedOntoSegments) {
  model::CharProps props = charProps();
  props.underline = true;
  props.strikethrough = true;
  props.highlight = model::Value::object({{"space", "rgb"}, {"r", 1}, {"g", 1}, {"b", 0}});
  props.tracking = 20;
  props.fontSize = 12;
  // The empty third value means the run is not a field; the fourth is its link.
  const PreparedParagraph prepared =
      prepare(paragraphOf(std::vector<RunSpec>{{"linked", props, "", "https://example.org/"}}));
  const ShapedSegment& segment = prepared.segments[0];
  EXPECT_TRUE(segment.underline);
  EXPECT_TRUE(segment.strikethrough);
  EXPECT_EQ(segment.highlight, props.highlight);
  EXPECT_EQ(segment.color, props.color);
  EXPECT_EQ(segment.link, "https://example.org/");
  EXPECT_EQ(segment.lang, "en-US");
  // Tracking is given in thousandths of an em and stored as a length: 20 / 1000 × 12 = 0.24.
  EXPECT_DOUBLE_EQ(segment.tracking, 0.24);
  EXPECT_GE(segment.underlineThickness, 0.25);
}

TEST(Itemization, BidiLevelsSplitSegments) {
  model::ParagraphProps ltr;
  ltr.direction = model::TextDirection::Ltr;
  const PreparedParagraph prepared = prepare(paragraphOf("abc \u05E9\u05DC\u05D5\u05DD def", ltr));
  EXPECT_EQ(prepared.baseLevel, 0);
  EXPECT_EQ(segmentAt(prepared, 0).level, 0);
  EXPECT_EQ(segmentAt(prepared, 4).level, 1);
  EXPECT_EQ(segmentAt(prepared, 4).start, 4u);
  // The Hebrew word covers units 4 to 7. The space at 8 stands between opposite directions and
  // takes the base level 0, so it is not part of this segment.
  EXPECT_EQ(segmentAt(prepared, 4).end, 8u);
  EXPECT_EQ(segmentAt(prepared, 9).level, 0);

  // With no direction set, the text decides: the first strong letter is Hebrew, so the base level
  // is 1 even though Latin follows.
  model::ParagraphProps automatic;
  const PreparedParagraph rtl = prepare(paragraphOf("\u05E9\u05DC\u05D5\u05DD abc", automatic));
  EXPECT_EQ(rtl.baseLevel, 1);
}

}  // namespace
}  // namespace brisle::typeset
