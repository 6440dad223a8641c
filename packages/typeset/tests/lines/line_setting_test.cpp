/*
 * Sets single lines from short prepared paragraphs and checks where glyphs, grapheme boxes, carets
 * and decorations end up. A test prepares a paragraph, lineContent takes a text range from it, and
 * setLine places that content in a LineGeometry. Expected positions are worked out from the
 * natural width or from neighbouring glyphs, so few numbers depend on the font's metrics. Glyphs
 * are found by their cluster, the index of their character in the paragraph; glyphs that the line
 * adds itself carry -1.
 */
#include "brisle/typeset/lines/line_setting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../compose/typeset_fixtures.h"
#include "brisle/model/json.h"
#include "brisle/typeset/compose/prepared_composer.h"

namespace brisle::typeset {
namespace {

using testing::builtInFonts;
using testing::preparedParagraph;

// `left` and `right` are edges, not a width. The vertical values are fixed because these tests
// look at horizontal positions. Tabs are not filled in: a test with tab stops must set
// geometry.tabs before setting the line.
LineGeometry geometryFor(double left, double right, LineAlign align,
                         Direction direction = Direction::Ltr) {
  LineGeometry geometry;
  geometry.left = left;
  geometry.right = right;
  geometry.top = 0;
  geometry.height = 14;
  geometry.baseline = 11;
  geometry.align = align;
  geometry.direction = direction;
  return geometry;
}

// Takes the paragraph from 0 to its end as one line, whatever the width, so no line breaking is
// involved. `hyphenated` asks lineContent for a hyphen at the end of the line.
LineLayout setWhole(const PreparedParagraph& prepared, const LineGeometry& geometry,
                    bool hyphenated = false) {
  LineContent content = lineContent(builtInFonts(), prepared, 0, prepared.len, hyphenated);
  return setLine(builtInFonts(), prepared, content, geometry);
}

// Returns the first match in run order, or null if no glyph starts at that character, as can
// happen inside a ligature. The pointer points into `line`, which must outlive it.
const PositionedGlyph* glyphAt(const LineLayout& line, std::int32_t cluster) {
  for (const GlyphRun& run : line.runs) {
    for (const PositionedGlyph& glyph : run.glyphs) {
      if (glyph.cluster == cluster) return &glyph;
    }
  }
  return nullptr;
}

TEST(SetLine, JustifiedSpacesShareTheFreeSpaceAndTheTrailingSpaceHangs) {
  PreparedParagraph prepared = preparedParagraph("aa bb cc dd ");
  // The natural width leaves out the trailing space at index 11, so the right edge lies 6 pt
  // beyond the last d.
  const double natural = naturalWidth(prepared)(0, prepared.len);
  LineLayout plain = setWhole(prepared, geometryFor(0, natural + 6, LineAlign::Left));
  LineLayout justified = setWhole(prepared, geometryFor(0, natural + 6, LineAlign::Justify));
  for (std::int32_t space : {2, 5, 8}) {
    // The 6 pt of free space are shared by the three inner spaces, 6 / 3 = 2 each.
    EXPECT_NEAR(glyphAt(justified, space)->advance, glyphAt(plain, space)->advance + 2, 1e-9);
  }
  // The trailing space takes no share; it keeps its own advance and lies outside the measure.
  EXPECT_DOUBLE_EQ(glyphAt(justified, 11)->advance, glyphAt(plain, 11)->advance);
  const PositionedGlyph* lastD = glyphAt(justified, 10);
  EXPECT_NEAR(lastD->x + lastD->advance, natural + 6, 1e-9);
  // The hanging space reaches past the right edge.
  EXPECT_GT(justified.graphemes.back().right, natural + 6);
}

TEST(SetLine, RightToLeftJustifiedLineStartsAtTheLeftEdgeWithSpacesHangingLeft) {
  model::ParagraphProps props;
  props.direction = model::TextDirection::Rtl;
  PreparedParagraph prepared =
      preparedParagraph({{"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd ",
                          testing::textProps("Noto Sans Hebrew")}},
                        props);
  // Level 1 is the right-to-left base level; the checks below mean nothing if the paragraph was
  // prepared left to right.
  ASSERT_EQ(prepared.baseLevel, 1);
  const double natural = naturalWidth(prepared)(0, prepared.len);
  // The line has one inner space, which has to take all of the 10 pt.
  LineLayout line =
      setWhole(prepared, geometryFor(50, 50 + natural + 10, LineAlign::Justify, Direction::Rtl));
  double leftmostText = 1e9, leftmostAny = 1e9;
  for (const GraphemeBox& box : line.graphemes) {
    leftmostAny = std::min(leftmostAny, box.left);
    // Two words of four letters and two spaces make 10 characters, so index 9 is the trailing
    // space. Leaving it out gives the edge of the visible text.
    if (box.start < prepared.len - 1) leftmostText = std::min(leftmostText, box.left);
  }
  // The text fills the measure down to its left edge at 50, and only the trailing space lies
  // further left, since the line ends on that side.
  EXPECT_NEAR(leftmostText, 50, 1e-6);
  EXPECT_LT(leftmostAny, 50);
  EXPECT_TRUE(line.graphemes.front().rtl);
}

TEST(SetLine, HyphenOfARightToLeftLineSitsAtItsLeftEnd) {
  PreparedParagraph prepared =
      preparedParagraph({{"\u05e9\u05dc\u05d5\u05dd", testing::textProps("Noto Sans Hebrew")}},
                        model::ParagraphProps{.direction = model::TextDirection::Rtl});
  LineLayout line = setWhole(prepared, geometryFor(0, 200, LineAlign::Right, Direction::Rtl), true);
  ASSERT_FALSE(line.runs.empty());
  EXPECT_TRUE(line.hyphenated);
  // Runs and glyphs are stored from left to right, so the end of a right-to-left line is the front
  // of the first run. Cluster -1 marks the hyphen as belonging to no character.
  EXPECT_EQ(line.runs.front().glyphs.front().cluster, -1);
  LineLayout ltr = setWhole(preparedParagraph("word"), geometryFor(0, 200, LineAlign::Left), true);
  // The same hyphen in a left-to-right line is the last glyph of the last run.
  EXPECT_EQ(ltr.runs.back().glyphs.back().cluster, -1);
}

TEST(SetLine, DecimalTabAlignsTheSeparatorAndTheTabBoxSpansTheGap) {
  model::ParagraphProps props;
  props.tabStops = model::parseJson(R"([{"position":100,"align":"decimal"}])");
  PreparedParagraph prepared = preparedParagraph("Total\t12.50", props);
  LineGeometry geometry = geometryFor(20, 300, LineAlign::Left);
  // The stops come from the prepared paragraph but reach setLine only through the geometry.
  geometry.tabs = tabSettings(prepared);
  LineLayout line = setWhole(prepared, geometry);
  const PositionedGlyph* dot = glyphAt(line, 8);
  ASSERT_NE(dot, nullptr);
  // The stop at 100 is measured from the line's left edge at 20, so the separator, character 8,
  // starts at 120.
  EXPECT_NEAR(dot->x - 0, 120, 0.01);  // the dot has no x offset in Noto Sans
  auto tab = std::find_if(line.graphemes.begin(), line.graphemes.end(),
                          [](const GraphemeBox& box) { return box.start == 5; });
  ASSERT_NE(tab, line.graphemes.end());
  const PositionedGlyph* l = glyphAt(line, 4);
  // The tab, character 5, has a box from the end of the l before it to the start of the 1 after
  // it, so the gap belongs to the tab.
  EXPECT_NEAR(tab->left, l->x + l->advance, 1e-6);
  EXPECT_NEAR(tab->right, glyphAt(line, 6)->x, 1e-6);
}

TEST(SetLine, DotLeadersSitOnMultiplesOfTheirAdvance) {
  model::ParagraphProps props;
  props.tabStops = model::parseJson(R"([{"position":100,"align":"end","leader":"."}])");
  PreparedParagraph prepared = preparedParagraph("A\t9", props);
  LineGeometry geometry = geometryFor(0, 300, LineAlign::Left);
  geometry.tabs = tabSettings(prepared);
  LineLayout line = setWhole(prepared, geometry);
  auto leader = std::find_if(line.runs.begin(), line.runs.end(), [](const GlyphRun& run) {
    // The empty check is needed because find_first_not_of also returns npos for an empty text.
    return !run.text.empty() && run.text.find_first_not_of('.') == std::string::npos;
  });
  ASSERT_NE(leader, line.runs.end());
  const double advance = leader->glyphs[0].advance;
  ASSERT_GT(advance, 0);
  EXPECT_EQ(leader->text.size(), leader->glyphs.size());
  const double gapEnd = glyphAt(line, 2)->x;
  for (const PositionedGlyph& glyph : leader->glyphs) {
    // Dots on multiples of their advance stand under each other from line to line. The added 1e-9
    // keeps an x just below a multiple from leaving a remainder of nearly a whole advance.
    EXPECT_NEAR(std::fmod(glyph.x + 1e-9, advance), 0, 1e-6);
    // The last dot ends at least 1.5 pt before the text that follows the tab.
    EXPECT_LE(glyph.x + advance, gapEnd - 1.5 + 1e-6);
    EXPECT_EQ(glyph.cluster, -1);
  }
  // An empty range: the dots stand for no text of the paragraph.
  EXPECT_EQ(leader->start, 0u);
  EXPECT_EQ(leader->end, 0u);
}

TEST(SetLine, LigatureSharesItsWidthBetweenItsGraphemes) {
  PreparedParagraph prepared = preparedParagraph("fi");
  LineLayout line = setWhole(prepared, geometryFor(0, 100, LineAlign::Left));
  ASSERT_EQ(line.graphemes.size(), 2u);
  // Whether the font joins the two letters is left open. The widths are equal only when one glyph
  // covers both; the checks below hold in either case.
  if (line.runs[0].glyphs.size() == 1) {
    EXPECT_NEAR(line.graphemes[0].right - line.graphemes[0].left,
                line.graphemes[1].right - line.graphemes[1].left, 1e-9);
  }
  EXPECT_DOUBLE_EQ(line.graphemes[0].right, line.graphemes[1].left);
  // Two graphemes have three caret places: before, between and after.
  EXPECT_EQ(line.carets, (std::vector<Caret>{{0, line.graphemes[0].left},
                                             {1, line.graphemes[1].left},
                                             {2, line.graphemes[1].right}}));
}

TEST(SetLine, AdjacentUnderlinesOfOneColourMerge) {
  model::CharProps underlined = testing::textProps();
  underlined.underline = true;
  // Copied from `underlined`, so the colour is the only difference between the two runs.
  model::CharProps red = underlined;
  red.color = model::parseJson(R"({"space":"rgb","r":1,"g":0,"b":0})");
  LineLayout same = setWhole(preparedParagraph({{"ab", underlined}, {"cd", underlined}}),
                             geometryFor(0, 100, LineAlign::Left));
  // The text is still two runs, but the underline is drawn as one piece; with a second colour it
  // has to be two.
  EXPECT_EQ(same.decorations.size(), 1u);
  LineLayout mixed = setWhole(preparedParagraph({{"ab", underlined}, {"cd", red}}),
                              geometryFor(0, 100, LineAlign::Left));
  EXPECT_EQ(mixed.decorations.size(), 2u);
}

TEST(SetLine, EmptyLastLineHasOneCaretAtTheStartEdge) {
  PreparedParagraph prepared = preparedParagraph("ab\u2028");
  // The range from 3 to 3 is the empty line that follows the line separator at index 2.
  LineContent content = lineContent(builtInFonts(), prepared, prepared.len, prepared.len, false);
  LineLayout ltr =
      setLine(builtInFonts(), prepared, content, geometryFor(10, 110, LineAlign::Left));
  EXPECT_FALSE(content.breakChar.has_value());
  EXPECT_TRUE(ltr.graphemes.empty());
  EXPECT_EQ(ltr.carets, (std::vector<Caret>{{3, 10}}));
  LineLayout rtl = setLine(builtInFonts(), prepared, content,
                           geometryFor(10, 110, LineAlign::Right, Direction::Rtl));
  // The paragraph itself is left to right; the direction in the geometry decides which edge is the
  // start.
  EXPECT_EQ(rtl.carets, (std::vector<Caret>{{3, 110}}));
  LineContent first = lineContent(builtInFonts(), prepared, 0, prepared.len, false);
  // The separator belongs to the line it ends, so the first line reports it and the empty line
  // after it has none.
  EXPECT_EQ(first.breakChar, u'\u2028');
}

TEST(SetLine, AlignmentOffsetsTheLine) {
  PreparedParagraph prepared = preparedParagraph("abc");
  const double natural = naturalWidth(prepared)(0, prepared.len);
  struct Case {
    LineAlign align;
    double firstX;
  };
  // The measure runs from 10 to 110. If the text were 20 wide, the three lines would start at 10,
  // 90 and 50.
  for (const Case& c : {Case{LineAlign::Left, 10}, Case{LineAlign::Right, 110 - natural},
                        Case{LineAlign::Center, 10 + (100 - natural) / 2}}) {
    LineLayout line = setWhole(prepared, geometryFor(10, 110, c.align));
    EXPECT_NEAR(line.graphemes.front().left, c.firstX, 1e-9) << lineAlignName(c.align);
  }
}

}  // namespace
}  // namespace brisle::typeset
