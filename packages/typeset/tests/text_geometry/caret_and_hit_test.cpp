/*
 * Checks how caretInfo turns a text position into a drawn caret and how hitTest turns a point back
 * into a text position. The fixtures set real lines at fixed breaks, and the expected x values are
 * read from the resulting grapheme boxes and caret stops, so no glyph width is written into a
 * test. Layout and publication are passed separately and must describe the same paragraphs. In
 * both directions an offset on a soft break belongs to the later line, which is why a click past a
 * wrapped line has to answer an earlier offset to stay on it.
 */
#include <gtest/gtest.h>

#include "brisle/typeset/geometry/text_geometry.h"
#include "geometry_fixtures.h"

namespace brisle::typeset {
namespace {

using model::TextPosition;
using namespace testing;

// Each letter counts as one offset although it takes two bytes in UTF-8. After "abc " the word
// fills offsets 4 to 7, and the text behind it resumes at 8.
const std::string HEBREW = "\u05e9\u05dc\u05d5\u05dd";  // four letters, offsets 4..8 below

TEST(CaretInfo, ShowsEachPositionOnTheLineThatHoldsIt) {
  const WrappedStory story = wrappedStory();
  struct Case {
    const char* what;
    TextPosition position;
    std::size_t line;
    double x;
  };
  const Case cases[] = {
      {"story start", {0, 0}, 0, COLUMN_X},
      {"inside the first line", {0, 6}, 0, boxAt(story.line(0), 6).left},
      {"soft line boundary: start of the next line", {0, 12}, 1, COLUMN_X},
      {"paragraph end", {0, 17}, 1, boxAt(story.line(1), 16).right},
      {"empty paragraph: its single stop", {1, 0}, 2, story.line(2).carets.at(0).x},
      {"before a line break", {2, 8}, 3, boxAt(story.line(3), 8).left},
      {"after a line break", {2, 9}, 4, COLUMN_X},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<CaretInfo> caret = caretInfo(story.layout, story.doc, STORY, c.position);
    ASSERT_TRUE(caret);
    const LineLayout& line = story.line(c.line);
    EXPECT_EQ(caret->frameId, FRAME);
    EXPECT_DOUBLE_EQ(caret->x, c.x);
    // The caret spans the line's own ascent and descent around its baseline, not the fixed row
    // height of 14.
    EXPECT_DOUBLE_EQ(caret->top, line.baseline - line.ascent);
    EXPECT_DOUBLE_EQ(caret->height, line.ascent + line.descent);
    EXPECT_EQ(caret->direction, Direction::Ltr);
  }
  // An empty line has no grapheme box to take an edge from, so its one caret stop is what gives
  // the caret an x.
  EXPECT_EQ(story.line(2).carets.size(), 1u);
}

TEST(CaretInfo, NoneWithoutAStoryOrALineShowingThePosition) {
  const WrappedStory story = wrappedStory();
  EXPECT_FALSE(caretInfo(story.layout, story.doc, "story_missing", {0, 0}));
  // Paragraph 0 is 17 offsets long and the story has paragraphs 0 to 2, so offset 40 and paragraph
  // 7 both lie outside it. The answer is no caret rather than one clamped to the nearest end.
  EXPECT_FALSE(caretInfo(story.layout, story.doc, STORY, {0, 40}));
  EXPECT_FALSE(caretInfo(story.layout, story.doc, STORY, {7, 0}));
  // In the publication but never laid out.
  EXPECT_FALSE(caretInfo(DocumentLayout{}, story.doc, STORY, {0, 0}));
}

TEST(CaretInfo, AfterAFinalLineBreakShowsOnTheEmptyLastLine) {
  // Three letters and the break at offset 3 make a length of 4. The second line is the empty range
  // [4, 4), and it is the line that must show position 4.
  const TestParagraph broken = latinParagraph("End\u2028");
  const std::vector<LineLayout> lines = {lineOf(broken, 0, 0, 4, {0, 200, 0}),
                                         lineOf(broken, 0, 4, 4, {0, 200, 14})};
  const DocumentLayout layout = layoutOf(STORY, {frameOf(FRAME, STORY, {{0, 0, 200, 100}}, lines)});
  const std::optional<CaretInfo> caret =
      caretInfo(layout, publicationWith(STORY, {broken}), STORY, {0, 4});
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->top, lines[1].baseline - lines[1].ascent);
  EXPECT_EQ(caret->x, lines[1].carets.at(0).x);
}

TEST(CaretInfo, FollowsTheDirectionOfTheTextAtTheOffset) {
  const TestParagraph mixed = mixedParagraph("abc ", HEBREW, " def");
  // Two words of four letters and a space take 9 offsets, so 9 is the paragraph end and the box at
  // 8 holds the last letter, at the left end of the line.
  const TestParagraph hebrew = hebrewParagraph(HEBREW + " " + HEBREW);
  const LineLayout mixedLine = lineOf(mixed, 0, 0, 12, {0, 200, 0});
  const LineLayout hebrewLine = lineOf(hebrew, 1, 0, 9, {0, 200, 14});
  const model::Value doc = publicationWith(STORY, {mixed, hebrew});
  const DocumentLayout layout =
      layoutOf(STORY, {frameOf(FRAME, STORY, {{0, 0, 200, 100}}, {mixedLine, hebrewLine})});
  struct Case {
    const char* what;
    TextPosition position;
    Direction direction;
    double x;
  };
  // Where directions meet, the letter after the offset decides: 4 stands at the right edge of the
  // first Hebrew letter, 8 at the left edge of the following space. At a paragraph end no letter
  // follows, so the last box gives the edge where reading leaves it: right for 12, left for 9 in
  // the Hebrew paragraph.
  const Case cases[] = {
      {"before the space ahead of the Hebrew word",
       {0, 3},
       Direction::Ltr,
       boxAt(mixedLine, 3).left},
      {"first Hebrew letter: at its right edge", {0, 4}, Direction::Rtl, boxAt(mixedLine, 4).right},
      {"inside the Hebrew word", {0, 6}, Direction::Rtl, boxAt(mixedLine, 6).right},
      {"the space after it starts left to right", {0, 8}, Direction::Ltr, boxAt(mixedLine, 8).left},
      {"end of the paragraph", {0, 12}, Direction::Ltr, boxAt(mixedLine, 11).right},
      {"right-to-left paragraph start: its right end",
       {1, 0},
       Direction::Rtl,
       boxAt(hebrewLine, 0).right},
      {"right-to-left paragraph end: its left end",
       {1, 9},
       Direction::Rtl,
       boxAt(hebrewLine, 8).left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<CaretInfo> caret = caretInfo(layout, doc, STORY, c.position);
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->direction, c.direction);
    EXPECT_DOUBLE_EQ(caret->x, c.x);
  }
  // The Hebrew word runs right to left inside the left-to-right line.
  EXPECT_TRUE(boxAt(mixedLine, 4).rtl);
  EXPECT_GT(boxAt(mixedLine, 4).left, boxAt(mixedLine, 7).left);
  // The fixture sets right-to-left lines flush to the right edge of their place, here 200.
  EXPECT_NEAR(boxAt(hebrewLine, 0).right, 200, 1e-6);
}

TEST(CaretInfo, NamesTheFrameKeyOfTheLineAcrossFramesAndTableCells) {
  const TestParagraph first = latinParagraph("One two");
  const TestParagraph second = latinParagraph("Three");
  const model::Value doc = publicationWith(STORY, {first, second});
  // Paragraph 0 breaks at offset 4 between the two frames, so {0, 4} is shown by the second one.
  // Its key contains a slash and must come back whole.
  DocumentLayout layout = layoutOf(
      STORY,
      {frameOf("frame_a", STORY, {{0, 0, 200, 14}}, {lineOf(first, 0, 0, 4, {0, 200, 0})}),
       frameOf("page_2/frame_m", STORY, {{0, 0, 200, 14}},
               {lineOf(first, 0, 4, 7, {0, 200, 0}), lineOf(second, 1, 0, 5, {0, 200, 14})})});
  EXPECT_EQ(caretInfo(layout, doc, STORY, {0, 2})->frameId, "frame_a");
  EXPECT_EQ(caretInfo(layout, doc, STORY, {0, 4})->frameId, "page_2/frame_m");
  EXPECT_EQ(caretInfo(layout, doc, STORY, {1, 5})->frameId, "page_2/frame_m");

  // A cell's text is found through the table layout.
  const std::string cellKey = cellFrameKey("table_a", 1, 0);
  // The frames map stays empty here, so the cell key listed by the story can be resolved only
  // through the tables.
  DocumentLayout cells;
  cells.stories[STORY] = StoryLayout{STORY, {cellKey}, false};
  CellLayout cell;
  cell.row = 1;
  cell.text = frameOf(cellKey, STORY, {{0, 0, 200, 14}}, {lineOf(first, 0, 0, 7, {0, 200, 0})});
  cells.tables["table_a"] = TableLayout{"table_a", {14, 14}, {200}, {CellLayout{}, cell}};
  const std::optional<CaretInfo> caret = caretInfo(cells, doc, STORY, {0, 3});
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->frameId, cellKey);
}

TEST(HitTest, FindsThePositionUnderOrNearestToThePoint) {
  const WrappedStory story = wrappedStory();
  const FrameLayout& frame = story.layout.frames.at(FRAME);
  const GraphemeBox& e = boxAt(story.line(0), 1);
  struct Case {
    const char* what;
    double x;
    double y;
    TextPosition expected;
  };
  const Case cases[] = {
      {"left half of a letter", e.left + 0.25 * (e.right - e.left), 7, {0, 1}},
      {"right half of a letter", e.left + 0.75 * (e.right - e.left), 7, {0, 2}},
      {"beyond a wrapped line: before its trailing space", 500, 7, {0, 11}},
      {"beyond the paragraph's last line: its end", 500, 21, {0, 17}},
      {"left of a line: its start", 0, 21, {0, 12}},
      {"empty paragraph", 100, 35, {1, 0}},
      {"beyond a line ending with a line break: before the break", 500, 49, {2, 8}},
      {"after the line break", 0, 63, {2, 9}},
      {"above every line: the first row", 500, -40, {0, 11}},
      {"below every line: the last row", 500, 300, {2, 12}},
      {"on the boundary between two rows: the lower one", 0, 14, {0, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hitTest(frame, c.x, c.y, story.doc), c.expected);
  }
}

TEST(HitTest, ReadsRightToLeftBoxesFromTheirRightEdge) {
  const TestParagraph mixed = mixedParagraph("abc ", HEBREW, " def");
  const LineLayout line = lineOf(mixed, 0, 0, 12, {0, 200, 0});
  const FrameLayout frame = frameOf(FRAME, STORY, {{0, 0, 200, 14}}, {line});
  const model::Value doc = publicationWith(STORY, {mixed});
  const GraphemeBox& first = boxAt(line, 4);
  const double width = first.right - first.left;
  // Right of the middle is still before a right-to-left letter, which gives its own offset 4; left
  // of the middle is past it, which gives 5.
  EXPECT_EQ(hitTest(frame, first.right - 0.25 * width, 7, doc), (TextPosition{0, 4}));
  EXPECT_EQ(hitTest(frame, first.left + 0.25 * width, 7, doc), (TextPosition{0, 5}));
}

TEST(HitTest, PullsBackOverSpacesOnlyAtSoftLineEnds) {
  // The spaces sit at offsets 2 to 5 and 8. On the middle line, [2, 6), stepping back from 6 over
  // all the spaces would reach the line's own start, so it stops at 3.
  const TestParagraph spaces = latinParagraph("ab    cd ");
  const std::vector<LineLayout> lines = {lineOf(spaces, 0, 0, 2, {0, 200, 0}),
                                         lineOf(spaces, 0, 2, 6, {0, 200, 14}),
                                         lineOf(spaces, 0, 6, 9, {0, 200, 28})};
  const FrameLayout frame = frameOf(FRAME, STORY, {{0, 0, 200, 100}}, lines);
  const model::Value doc = publicationWith(STORY, {spaces});
  // A line of spaces keeps one of them; the paragraph's last line keeps
  // its trailing space.
  EXPECT_EQ(hitTest(frame, 500, 21, doc), (TextPosition{0, 3}));
  EXPECT_EQ(hitTest(frame, 500, 35, doc), (TextPosition{0, 9}));
}

TEST(HitTest, PicksTheNearestColumnThenTheNearestSlotOfTheRow) {
  const TestParagraph text = latinParagraph("Left column text right slot");
  // Column 0 at x 0 holds two lines; column 1 at x 120 holds a row split
  // into two slots by an obstacle between x 160 and 180.
  const std::vector<LineLayout> lines = {
      lineOf(text, 0, 0, 5, {0, 100, 0}),
      lineOf(text, 0, 5, 17, {0, 100, 14}),
      lineOf(text, 0, 17, 23, {120, 160, 0, 1, 0}),
      lineOf(text, 0, 23, 27, {180, 220, 0, 1, 1}),
  };
  const FrameLayout frame = frameOf(FRAME, STORY, {{0, 0, 100, 100}, {120, 0, 100, 100}}, lines);
  const model::Value doc = publicationWith(STORY, {text});
  struct Case {
    const char* what;
    double x;
    double y;
    TextPosition expected;
  };
  // The column is chosen by x before the row by y: (115, 21) is 15 from column 0 and 5 from column
  // 1, so it lands in column 1, though only column 0 has a row at that height. Slots follow the
  // same distance rule: x 175 is 5 from the right slot and 15 from the left one, giving 23.
  const Case cases[] = {
      {"below the only row of column 1", 150, 50, {0, 22}},
      {"below that row, nearer its right slot", 210, 50, {0, 27}},
      {"in the gutter, nearer column 1", 115, 21, {0, 17}},
      {"in the gutter, nearer column 0", 105, 7, {0, 4}},
      {"beside the obstacle, nearer the right slot", 175, 7, {0, 23}},
      {"beside the obstacle, nearer the left slot", 165, 7, {0, 22}},
      {"beyond the right slot", 300, 7, {0, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hitTest(frame, c.x, c.y, doc), c.expected);
  }
}

TEST(HitTest, AFrameWithoutLinesAnswersItsStart) {
  FrameLayout empty = frameOf("frame_b", STORY, {{0, 0, 100, 100}}, {});
  // The story has no paragraph 3, so this answer can come only from the frame's own start.
  empty.start = empty.end = {3, 5};
  EXPECT_EQ(hitTest(empty, 10, 10, wrappedStory().doc), (TextPosition{3, 5}));
}

}  // namespace
}  // namespace brisle::typeset
