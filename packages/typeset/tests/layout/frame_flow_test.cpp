// Frame flow through real publications: columns, overflow, auto-fit,
// spacing, breaks, chains, vertical alignment, the baseline grid and
// master frames laid out per page.

#include <gtest/gtest.h>

#include <cmath>

#include "brisle/typeset/layout/typeset_engine.h"
#include "layout_fixtures.h"

namespace brisle::typeset {
namespace {

using testing::paragraph;
using testing::record;
using testing::TestPublication;
using testing::textFrame;
using testing::tops;
using testing::words;

DocumentLayout layOut(const model::Value& doc) {
  return layoutDocument(doc, testing::layoutFonts());
}

// Returns a copy, so a test may pass a temporary layout and keep the frame after the layout is
// gone. An unknown key throws, which fails the test with the key in the message instead of
// dereferencing null.
FrameLayout frameOf(const DocumentLayout& layout, const std::string& key) {
  const FrameLayout* frame = getFrameLayout(layout, key);
  if (!frame) throw std::runtime_error("no frame layout " + key);
  return *frame;
}

std::string shownText(const LineLayout& line) {
  std::string text;
  for (const GlyphRun& run : line.runs)
    text += run.text;
  return text;
}

TEST(FrameColumns, AreCutFromTheTextAreaWithGutters) {
  struct Case {
    const char* columns;
    std::vector<double> xs;
    double width;
  };
  // The frame is 308 wide with insets of 4 on each side, leaving 300. Three columns with two
  // gutters of 12 get (300 - 24) / 3 = 92 each and start 104 apart: 4, 108, 212. A count of 2.7 is
  // cut to 2, giving (300 - 20) / 2 = 140, and a count of 0 is treated as one column.
  const Case cases[] = {
      {R"({"count": 3, "gutter": 12})", {4, 108, 212}, 92},
      {R"({"count": 1, "gutter": 12})", {4}, 300},
      {R"({"count": 2.7, "gutter": 20})", {4, 164}, 140},
      {R"({"count": 0, "gutter": 20})", {4}, 300},
  };
  for (const Case& c : cases) {
    TestPublication pub;
    pub.story("story_a", {paragraph("Text")}, {"text_a"});
    pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 308, 200,
                            std::string(R"({"columns": )") + c.columns + "}"));
    const FrameLayout& frame = frameOf(layOut(pub.doc), "text_a");
    ASSERT_EQ(frame.columns.size(), c.xs.size()) << c.columns;
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      EXPECT_DOUBLE_EQ(frame.columns[i].x, c.xs[i]) << c.columns;
      EXPECT_DOUBLE_EQ(frame.columns[i].width, c.width) << c.columns;
      EXPECT_DOUBLE_EQ(frame.columns[i].y, 4);
      EXPECT_DOUBLE_EQ(frame.columns[i].height, 192);
    }
  }
}

TEST(FrameFlow, TextBeyondTheLastFrameOverflows) {
  TestPublication pub;
  pub.story("story_a", {paragraph(words(200))}, {"text_a"});
  // A height of 40 less the insets leaves 32, room for two 12 pt lines but not for a third, which
  // would need 36.
  pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 200, 40));
  const DocumentLayout layout = layOut(pub.doc);
  const FrameLayout& frame = frameOf(layout, "text_a");
  EXPECT_EQ(tops(frame), (std::vector<double>{4, 16}));
  EXPECT_TRUE(frame.overflow);
  EXPECT_TRUE(layout.stories.at("story_a").overflow);
  EXPECT_EQ(layout.stories.at("story_a").frameIds, std::vector<std::string>{"text_a"});
  EXPECT_EQ(frame.start, (model::TextPosition{0, 0}));
  // The frame ends where its last set line ends, so this position is also where the text left over
  // begins.
  EXPECT_EQ(frame.end, (model::TextPosition{0, frame.lines[1].end}));
  EXPECT_DOUBLE_EQ(frame.fontScale, 1);
}

// The scales bisection can reach in nine steps between 0.05 and 1.
bool isBisectionScale(double scale) {
  // Repeats the search towards the given scale: the first middle is 0.525, the next 0.2875 or
  // 0.7625, and so on. The comparison is exact, so the engine must work out its middles with the
  // same arithmetic. The end values 0.05 and 1 are not middles and return false.
  double low = 0.05, high = 1;
  for (int step = 0; step < 9; ++step) {
    const double middle = (low + high) / 2;
    if (middle == scale) return true;
    if (middle < scale)
      low = middle;
    else
      high = middle;
  }
  return false;
}

TEST(FrameFlow, ShrinkScalesTheTextUntilItFits) {
  TestPublication pub;
  pub.story("story_a", {paragraph(words(60))}, {"text_a"});
  pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 200, 60, R"({"autoFit": "shrink"})"));
  const FrameLayout& frame = frameOf(layOut(pub.doc), "text_a");
  EXPECT_FALSE(frame.overflow);
  EXPECT_LT(frame.fontScale, 1);
  EXPECT_TRUE(isBisectionScale(frame.fontScale)) << frame.fontScale;
  // Line spacing and font size shrink by the same factor, from 12 and 10 at full size.
  EXPECT_NEAR(frame.lines[1].top - frame.lines[0].top, 12 * frame.fontScale, 1e-9);
  EXPECT_NEAR(frame.lines[0].runs[0].fontSize, 10 * frame.fontScale, 1e-9);
}

TEST(FrameFlow, ShrinkThatCannotFitUsesTheSmallestScaleAndStillOverflows) {
  TestPublication pub;
  pub.story("story_a", {paragraph(words(3000))}, {"text_a"});
  // The text area is only 32 by 12. At the scale of 0.05 a line is 0.6 high, so about 20 lines
  // fit, far too few for 3000 words.
  pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 40, 20, R"({"autoFit": "shrink"})"));
  const DocumentLayout layout = layOut(pub.doc);
  const FrameLayout& frame = frameOf(layout, "text_a");
  EXPECT_DOUBLE_EQ(frame.fontScale, 0.05);
  EXPECT_TRUE(frame.overflow);
  EXPECT_TRUE(layout.stories.at("story_a").overflow);
}

TEST(FrameFlow, GrowNeverOverflowsAndReportsTheTextHeight) {
  TestPublication pub;
  pub.story("story_a", {paragraph(words(200))}, {"text_a"});
  pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 200, 40, R"({"autoFit": "grow"})"));
  const FrameLayout& frame = frameOf(layOut(pub.doc), "text_a");
  EXPECT_FALSE(frame.overflow);
  // Without grow, this frame would hold two lines, as in TextBeyondTheLastFrameOverflows.
  EXPECT_GT(frame.lines.size(), 10u);
  EXPECT_DOUBLE_EQ(frame.contentHeight, 12.0 * static_cast<double>(frame.lines.size()));
  // The column of a growing frame reports a huge height, so it says nothing about the text;
  // contentHeight is the value to use for that.
  EXPECT_DOUBLE_EQ(frame.columns[0].height, 10000000);
}

TEST(FrameFlow, SpaceBeforeIsSuppressedAtAColumnTop) {
  TestPublication pub;
  pub.story("story_a",
            {paragraph("One", R"({"spaceBefore": 12, "spaceAfter": 6})"),
             paragraph("Two", R"({"spaceBefore": 12})")},
            {"text_a"});
  pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 200, 200));
  const FrameLayout& frame = frameOf(layOut(pub.doc), "text_a");
  // The first paragraph loses its space before at the column top. Between the two, space after and
  // space before are added, not merged: 4 + 12 + 6 + 12 = 34.
  EXPECT_EQ(tops(frame), (std::vector<double>{4, 4 + 12 + 6 + 12}));
}

TEST(FrameFlow, SpaceAfterCanPushTheNextParagraphIntoTheNextColumn) {
  for (const double after : {0.0, 6.0}) {
    TestPublication pub;
    pub.story("story_a",
              {paragraph("One\u2028two", "{\"spaceAfter\": " + std::to_string(after) + "}"),
               paragraph("Three")},
              {"text_a"});
    // Each column is 44 - 8 = 36 high, exactly three lines. Without space after, the third line
    // ends at 36 and stays. With 6 it would start at 30 and end at 42, so it moves to the second
    // column.
    pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 208, 44,
                            R"({"columns": {"count": 2, "gutter": 8}})"));
    const FrameLayout& frame = frameOf(layOut(pub.doc), "text_a");
    ASSERT_EQ(frame.lines.size(), 3u);
    EXPECT_EQ(frame.lines[2].column, after > 0 ? 1u : 0u) << after;
  }
}

TEST(FrameFlow, ColumnBreakAtAParagraphEndStartsTheNextAtTheColumnTop) {
  TestPublication pub;
  pub.story("story_a", {paragraph("First\u000B"), paragraph("Second", R"({"spaceBefore": 12})")},
            {"text_a"});
  pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 208, 200,
                          R"({"columns": {"count": 2, "gutter": 8}})"));
  const FrameLayout& frame = frameOf(layOut(pub.doc), "text_a");
  // Only the first and last lines are looked at; how many lines the break leaves is not fixed
  // here.
  ASSERT_FALSE(frame.lines.empty());
  const LineLayout& second = frame.lines.back();
  EXPECT_EQ(second.para, 1u);
  EXPECT_EQ(second.column, 1u);
  EXPECT_DOUBLE_EQ(second.top, 4);
  EXPECT_DOUBLE_EQ(frame.lines.front().top, 4);
  EXPECT_EQ(frame.lines.front().column, 0u);
}

TEST(FrameFlow, FrameBreakAndChainsContinueInTheNextFrame) {
  TestPublication pub(2);
  pub.story("story_a", {paragraph("Before\u000Cafter"), paragraph(words(100))},
            {"text_a", "text_b", "text_c"});
  pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 200, 200));
  pub.onPage(1, textFrame("text_b", "story_a", 50, 50, 200, 200, R"({"autoFit": "grow"})"));
  pub.onPage(1, textFrame("text_c", "story_a", 50, 300, 200, 200));
  const DocumentLayout layout = layOut(pub.doc);
  const FrameLayout& a = frameOf(layout, "text_a");
  const FrameLayout& b = frameOf(layout, "text_b");
  const FrameLayout& c = frameOf(layout, "text_c");
  ASSERT_EQ(a.lines.size(), 1u);
  // Only the first six characters are compared, so the test does not depend on how the break
  // itself appears in the run text.
  EXPECT_EQ(shownText(a.lines[0]).substr(0, 6), "Before");
  // "Before" fills offsets 0 to 5 and the break is 6, so the next frame starts at 7.
  EXPECT_EQ(b.start, (model::TextPosition{0, 7}));
  EXPECT_EQ(b.end.para, 1u);
  // The growing second frame takes all the remaining text. The third is still laid out and listed
  // in the story, but it is empty, with start and end both at the point where the second stopped.
  EXPECT_TRUE(c.lines.empty());
  EXPECT_EQ(c.start, b.end);
  EXPECT_EQ(c.end, b.end);
  EXPECT_FALSE(layout.stories.at("story_a").overflow);
  EXPECT_EQ(a.pageId, std::optional<std::string>(pub.doc["pages"][0]["id"].asString()));
  EXPECT_EQ(layout.stories.at("story_a").frameIds,
            (std::vector<std::string>{"text_a", "text_b", "text_c"}));
}

TEST(VerticalAlign, MovesColumnsDownOrSpreadsParagraphs) {
  struct Case {
    const char* align;
    std::vector<double> tops;
  };
  // Three one-line paragraphs in a column of 66 pt: 30 pt to spare.
  const Case cases[] = {{"top", {4, 16, 28}},
                        {"middle", {19, 31, 43}},
                        {"bottom", {34, 46, 58}},
                        {"justify", {4, 31, 58}}};
  // The three lines take 36 of the 66. Middle moves them down by 15 and bottom by 30, while
  // justify puts 30 / 2 = 15 into each of the two gaps between paragraphs: 4, 31, 58.
  for (const Case& c : cases) {
    TestPublication pub;
    pub.story("story_a", {paragraph("One"), paragraph("Two"), paragraph("Three")}, {"text_a"});
    pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 200, 74,
                            std::string(R"({"verticalAlign": ")") + c.align + "\"}"));
    const FrameLayout& frame = frameOf(layOut(pub.doc), "text_a");
    EXPECT_EQ(tops(frame), c.tops) << c.align;
    // The content height runs from the column top to the bottom of the last line, so it includes
    // the shift: 36 for top, 51 for middle and 66 for bottom and justify.
    EXPECT_DOUBLE_EQ(frame.contentHeight, c.tops.back() + 12 - 4) << c.align;
    // Glyphs move with their lines.
    EXPECT_NEAR(frame.lines[2].runs[0].glyphs[0].y, frame.lines[2].baseline, 1e-9) << c.align;
  }
}

TEST(FrameFlow, AChainsFirstLineTallerThanItsFrameHangsOutBelowIt) {
  struct Case {
    const char* text;
    double height;  // of the frame: insets 4 and 4, lines 12 pt
    std::vector<double> tops;
    bool frameOverflow;
    bool storyOverflow;
  };
  // After insets a height of 15 leaves 7, 20 leaves exactly one line and 32 exactly two, so the
  // last two cases also show that an exact fit is no overflow.
  const Case cases[] = {
      {"Headline", 15, {4}, true, false},       // 7 pt for a 12 pt line: set anyway
      {"Head\u2028line", 15, {4}, true, true},  // the second line still goes to overset
      {"Headline", 20, {4}, false, false},      // fits: nothing changes
      {"Head\u2028line", 32, {4, 16}, false, false},
  };
  for (const Case& c : cases) {
    TestPublication pub;
    pub.story("story_a", {paragraph(c.text)}, {"text_a"});
    pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 200, c.height));
    const DocumentLayout layout = layOut(pub.doc);
    const FrameLayout& frame = frameOf(layout, "text_a");
    EXPECT_EQ(tops(frame), c.tops) << c.text << " in " << c.height;
    // The two flags answer different questions. The frame overflows as soon as a line hangs out
    // below it; the story overflows only when text is left without a place.
    EXPECT_EQ(frame.overflow, c.frameOverflow) << c.text << " in " << c.height;
    EXPECT_EQ(layout.stories.at("story_a").overflow, c.storyOverflow) << c.text;
  }

  // A later frame of the chain takes only lines that fit, so text too large
  // for every frame ends the chain instead of spreading a line per frame.
  TestPublication chain;
  // The first frame sets "One" although it hangs out. The second has the same 7 pt but is not the
  // first of the chain, so it stays empty and "Two" is left over.
  chain.story("story_a", {paragraph("One\u2028Two")}, {"text_a", "text_b"});
  chain.onPage(0, textFrame("text_a", "story_a", 50, 50, 200, 15));
  chain.onPage(0, textFrame("text_b", "story_a", 50, 100, 200, 15));
  const DocumentLayout layout = layOut(chain.doc);
  EXPECT_EQ(tops(frameOf(layout, "text_a")), (std::vector<double>{4}));
  EXPECT_TRUE(frameOf(layout, "text_b").lines.empty());
  EXPECT_TRUE(layout.stories.at("story_a").overflow);

  // Shrink-to-fit counts a hanging first line as not fitting.
  TestPublication shrink;
  shrink.story("story_a", {paragraph("Headline")}, {"text_a"});
  shrink.onPage(0, textFrame("text_a", "story_a", 50, 50, 200, 15, R"({"autoFit": "shrink"})"));
  const FrameLayout& shrunk = frameOf(layOut(shrink.doc), "text_a");
  EXPECT_FALSE(shrunk.overflow);
  // A 12 pt line fits in 7 pt only below a scale of about 0.583. Accepting the hanging line as a
  // fit would have left the scale at 1.
  EXPECT_LE(12 * shrunk.fontScale, 7 + 1e-9);
}

TEST(VerticalAlign, AppliesWhenNoWrapObstacleReachesTheColumns) {
  struct Case {
    double pictureY;  // a 20 pt square with square wrap above the frame
    std::vector<double> tops;
  };
  // The frame's column runs from y 54 to 116 on the page.
  const Case cases[] = {{300, {42, 54}},  // far below: aligned
                        {70, {4, 16}}};   // over the column: stays at the top
  // The column is 62 high and two lines take 24, so bottom alignment moves them by 38, to 42 and
  // 54. The square at 70 covers y 70 to 90 within the column, and then the whole column stays
  // unaligned.
  for (const Case& c : cases) {
    TestPublication pub;
    pub.story("story_a", {paragraph("One"), paragraph("Two")}, {"text_a"});
    pub.onPage(0,
               textFrame("text_a", "story_a", 50, 50, 200, 70, R"({"verticalAlign": "bottom"})"));
    pub.onPage(0, record(R"({"id": "shape_b", "type": "shape", "x": 100, "y": )" +
                         std::to_string(c.pictureY) +
                         R"(, "width": 20, "height": 20, "rotation": 0,
                            "geometry": {"kind": "rect", "cornerRadius": 0},
                            "wrap": {"mode": "box", "offset": 0}})"));
    EXPECT_EQ(tops(frameOf(layOut(pub.doc), "text_a")), c.tops) << c.pictureY;
  }
}

TEST(BaselineGrid, SnapsTheBaselineOnThePageAndGrowsTheRow) {
  // Both builds differ only in whether the grid is on, so the plain one gives the unsnapped
  // baseline without the test having to know the font's ascent.
  auto build = [](bool enabled, double frameY) {
    TestPublication pub;
    pub.story("story_a", {paragraph("Grid\u2028lines", R"({"alignToBaselineGrid": true})")},
              {"text_a"});
    pub.onPage(0, textFrame("text_a", "story_a", 50, frameY, 200, 200));
    pub.set({std::string("setup"), std::string("baselineGrid")},
            record(std::string(R"({"enabled": )") + (enabled ? "true" : "false") +
                   R"(, "start": 36, "increment": 14})"));
    return layOut(pub.doc);
  };
  const FrameLayout plain = frameOf(build(false, 100), "text_a");
  const double baseline = plain.lines[0].baseline;
  const double onPage = 100 + baseline;
  // Finds the first grid line at or below the baseline: one at 113 on the page is 5.5 steps past
  // 36, rounds up to 6 and lands on 120. The small subtraction keeps a baseline already on a line
  // from jumping a whole step through rounding error.
  const double snapped = 36 + std::ceil((onPage - 36) / 14 - 0.000001) * 14;
  const FrameLayout grid = frameOf(build(true, 100), "text_a");
  EXPECT_NEAR(grid.lines[0].baseline + 100, snapped, 1e-9);
  // The row grows by the distance the baseline moved, so in that example it would be 12 + 7 = 19
  // high and push the next row down.
  EXPECT_NEAR(grid.lines[0].height, 12 + (snapped - onPage), 1e-9);
  // The second row starts below the grown first one and snaps too.
  EXPECT_NEAR(std::fmod(grid.lines[1].baseline + 100 - 36, 14), 0, 1e-6);

  // A rotated frame keeps its text off the grid.
  TestPublication rotated;
  rotated.story("story_a", {paragraph("Grid", R"({"alignToBaselineGrid": true})")}, {"text_a"});
  rotated.onPage(0, textFrame("text_a", "story_a", 50, 100, 200, 200, R"({"rotation": 30})"));
  rotated.set({std::string("setup"), std::string("baselineGrid")},
              record(R"({"enabled": true, "start": 36, "increment": 14})"));
  // The frame stands at the same y as the plain one with the grid on, so an unchanged baseline
  // shows that rotation alone turned snapping off.
  EXPECT_DOUBLE_EQ(frameOf(layOut(rotated.doc), "text_a").lines[0].baseline, baseline);
}

TEST(MasterFrames, ShowTheMasterMarkOnTheMasterAndEachPageFolioForThePage) {
  TestPublication pub(3);
  model::Value field = paragraph("");
  // The run holds one placeholder character, and its field name decides what is shown there: "#"
  // on the master itself, the page's number on a page.
  field = field.with(
      "runs",
      model::Value::array({model::Value::object({{"text", "\xEF\xBF\xBC"},
                                                 {"field", "pageNumber"},
                                                 {"styleId", nullptr},
                                                 {"props", record(R"({"fontSize": 10})")}})}));
  pub.story("story_m", {field}, {"text_m"});
  pub.onMaster(textFrame("text_m", "story_m", 50, 700, 100, 30));
  const DocumentLayout layout = layOut(pub.doc);
  // The bare frame id is the key of the layout on the master, which belongs to no page; the
  // layouts for the pages are found under the page id and frame id together.
  EXPECT_EQ(shownText(frameOf(layout, "text_m").lines[0]), "#");
  EXPECT_FALSE(frameOf(layout, "text_m").pageId.has_value());
  for (std::size_t p = 0; p < 3; ++p) {
    const std::string& pageId = pub.doc["pages"][p]["id"].asString();
    const FrameLayout& frame = frameOf(layout, frameLayoutKey("text_m", pageId));
    EXPECT_EQ(shownText(frame.lines[0]), std::to_string(p + 1));
    EXPECT_EQ(frame.pageId, std::optional<std::string>(pageId));
  }
  // The story lists the master frame once, under its bare id, even though it is also laid out for
  // three pages.
  EXPECT_EQ(layout.stories.at("story_m").frameIds, std::vector<std::string>{"text_m"});
}

TEST(FrameKeys, NameFramesPagesAndCells) {
  EXPECT_EQ(frameLayoutKey("text_a"), "text_a");
  EXPECT_EQ(frameLayoutKey("text_a", std::string_view("page_1")), "page_1/text_a");
  EXPECT_EQ(cellFrameKey("table_x", 2, 11), "table_x#2.11");
  const std::optional<CellKey> cell = parseCellFrameKey("table_x#2.11");
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->tableId, "table_x");
  EXPECT_EQ(cell->row, 2u);
  EXPECT_EQ(cell->col, 11u);
  // In turn: no cell part, no column, a row that is not a number, an empty table id, and
  // characters left after the column.
  for (const char* bad : {"table_x", "table_x#2", "table_x#a.1", "#1.2", "t#1.2x"})
    EXPECT_FALSE(parseCellFrameKey(bad)) << bad;
  // A key that is not found gives null, the case frameOf turns into an exception.
  EXPECT_EQ(getFrameLayout(DocumentLayout{}, "text_a"), nullptr);
}

}  // namespace
}  // namespace brisle::typeset
