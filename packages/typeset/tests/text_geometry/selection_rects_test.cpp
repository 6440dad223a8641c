/*
 * Checks selectionRects, which turns a range of text positions into highlight rectangles grouped
 * by frame. Each test lays out a few short lines, from the wrappedStory fixture or by hand with
 * lineOf and layoutOf, and takes the expected rectangles from the boxes of those same lines, so no
 * glyph width is written down. A selection that crosses a paragraph's end also gets a narrow mark
 * there. Offsets count characters from the start of the paragraph, not of the line.
 */
#include <gtest/gtest.h>

#include "brisle/typeset/geometry/text_geometry.h"
#include "geometry_fixtures.h"

namespace brisle::typeset {
namespace {

using model::TextPosition;
using namespace testing;

// A quarter of the 14 pt line height, more than the 3 pt minimum.
constexpr double MARK = 3.5;

// The rectangle over the boxes [first, last] of a line.
SelectionRect over(const LineLayout& line, std::size_t first, std::size_t last) {
  // The last index is inclusive, so a selection from 0 to 5 is expected as over(line, 0, 4). The
  // width runs from the first box's left to the last one's right, which holds only for
  // left-to-right text; the Hebrew test works out its edges itself.
  const double left = boxAt(line, first).left;
  return {left, line.top, boxAt(line, last).right - left, line.height};
}

SelectionRect markAt(const LineLayout& line, double x) {
  return {x, line.top, MARK, line.height};
}

TEST(SelectionRects, CoverTheSelectedBoxesLineByLine) {
  const WrappedStory story = wrappedStory();
  const LineLayout& first = story.line(0);
  const LineLayout& last = story.line(1);
  // Box 16 is the last of the first paragraph, so position 17 is the paragraph's end. A range up
  // to {0, 17} stops before that end, one up to {1, 0} crosses it.
  const double paragraphEnd = boxAt(last, 16).right;
  struct Case {
    const char* what;
    TextPosition from;
    TextPosition to;
    std::vector<SelectionRect> expected;
  };
  // The second line starts at box 12, so 6 to 14 splits into boxes 6..11 and 12..13. In the last
  // case index 8 falls between the two expected rectangles and adds no width to either.
  const std::vector<Case> cases = {
      {"within one line", {0, 0}, {0, 5}, {over(first, 0, 4)}},
      {"in reverse order", {0, 5}, {0, 0}, {over(first, 0, 4)}},
      {"across a soft line end", {0, 6}, {0, 14}, {over(first, 6, 11), over(last, 12, 13)}},
      {"up to a paragraph's end: no mark", {0, 12}, {0, 17}, {over(last, 12, 16)}},
      {"past a paragraph's end: the mark joins the text",
       {0, 12},
       {1, 0},
       {{boxAt(last, 12).left, last.top, paragraphEnd + MARK - boxAt(last, 12).left, last.height}}},
      {"only the paragraph's end", {0, 17}, {1, 0}, {markAt(last, paragraphEnd)}},
      {"over an empty paragraph: its mark at its caret",
       {0, 17},
       {2, 0},
       {markAt(last, paragraphEnd), markAt(story.line(2), story.line(2).carets.at(0).x)}},
      {"a whole broken paragraph, to the story's end",
       {2, 0},
       {2, 12},
       {over(story.line(3), 0, 7), over(story.line(4), 9, 11)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SelectionRects rects = selectionRects(story.layout, story.doc, STORY, c.from, c.to);
    // Both counts are asserted first because the loop indexes the two lists in step. x and width
    // come from sums over box edges and get a tolerance; y and height are the line's own values
    // and must match exactly.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].frameId, FRAME);
    ASSERT_EQ(rects[0].rects.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(rects[0].rects[i].x, c.expected[i].x, 1e-9) << i;
      EXPECT_NEAR(rects[0].rects[i].width, c.expected[i].width, 1e-9) << i;
      EXPECT_EQ(rects[0].rects[i].y, c.expected[i].y) << i;
      EXPECT_EQ(rects[0].rects[i].height, c.expected[i].height) << i;
    }
  }
}

TEST(SelectionRects, NothingForAnEmptySelectionOrAMissingStory) {
  const WrappedStory story = wrappedStory();
  EXPECT_TRUE(selectionRects(story.layout, story.doc, STORY, {0, 3}, {0, 3}).empty());
  // This range would cover text in a known story, so the empty result depends on the story id
  // alone.
  EXPECT_TRUE(selectionRects(story.layout, story.doc, "story_missing", {0, 0}, {2, 3}).empty());
}

TEST(SelectionRects, MarkAForcedBreakAtAParagraphEndOnItsEmptyLastLine) {
  const TestParagraph broken = latinParagraph("End\u2028");
  const TestParagraph next = latinParagraph("Next");
  // The separator counts as one character: the first line holds 0..4 and the line after the break
  // is empty at 4..4.
  const std::vector<LineLayout> lines = {lineOf(broken, 0, 0, 4, {0, 200, 0}),
                                         lineOf(broken, 0, 4, 4, {0, 200, 14}),
                                         lineOf(next, 1, 0, 4, {0, 200, 28})};
  const DocumentLayout layout = layoutOf(STORY, {frameOf(FRAME, STORY, {{0, 0, 200, 100}}, lines)});
  const SelectionRects rects =
      selectionRects(layout, publicationWith(STORY, {broken, next}), STORY, {0, 0}, {1, 2});
  ASSERT_EQ(rects.size(), 1u);
  // The separator at index 3 gets no width and no mark of its own. The paragraph's end is marked
  // one line lower, at the caret of the empty line.
  const std::vector<SelectionRect> expected = {
      over(lines[0], 0, 2), markAt(lines[1], lines[1].carets.at(0).x), over(lines[2], 0, 1)};
  EXPECT_EQ(rects[0].rects, expected);
}

TEST(SelectionRects, OneEntryPerFrameInChainOrderWithEveryColumnsRects) {
  const TestParagraph text = latinParagraph("One two three four");
  // The fourth slot value puts the second line in column 1, which starts at x 120. Lines keep
  // their trailing space, so "One " is 0..4 and "two " is 4..8.
  const std::vector<LineLayout> frameA = {lineOf(text, 0, 0, 4, {0, 100, 0}),
                                          lineOf(text, 0, 4, 8, {120, 220, 0, 1})};
  const std::vector<LineLayout> frameB = {lineOf(text, 0, 8, 14, {0, 200, 0}),
                                          lineOf(text, 0, 14, 18, {0, 200, 14})};
  const DocumentLayout layout =
      layoutOf(STORY, {frameOf("frame_a", STORY, {{0, 0, 100, 14}, {120, 0, 100, 14}}, frameA),
                       frameOf("frame_b", STORY, {{0, 0, 200, 28}}, frameB)});
  const model::Value doc = publicationWith(STORY, {text});
  const SelectionRects expected = {
      {"frame_a", {over(frameA[0], 2, 3), over(frameA[1], 4, 7)}},
      {"frame_b", {over(frameB[0], 8, 13), over(frameB[1], 14, 15)}},
  };
  EXPECT_EQ(selectionRects(layout, doc, STORY, {0, 2}, {0, 16}), expected);
  // A selection inside the second frame names only that frame.
  const SelectionRects second = selectionRects(layout, doc, STORY, {0, 15}, {0, 9});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].frameId, "frame_b");
}

TEST(SelectionRects, RightToLeftMarksStandLeftOfTheTextTheyEnd) {
  const std::string hebrew = "\u05e9\u05dc\u05d5\u05dd";
  const TestParagraph words = hebrewParagraph(hebrew + " " + hebrew);
  const TestParagraph empty = hebrewParagraph("");
  const TestParagraph last = hebrewParagraph(hebrew);
  // Right-aligned in a slot from x 0 to 200: the text ends well inside it.
  const std::vector<LineLayout> lines = {lineOf(words, 0, 0, 9, {0, 200, 0}),
                                         lineOf(empty, 1, 0, 0, {0, 200, 14}),
                                         lineOf(last, 2, 0, 4, {0, 200, 28})};
  const DocumentLayout layout = layoutOf(STORY, {frameOf(FRAME, STORY, {{0, 0, 200, 100}}, lines)});
  const model::Value doc = publicationWith(STORY, {words, empty, last});
  // Box 8 is the last character in reading order and so the leftmost one; its left edge is where
  // the paragraph ends.
  const double textEnd = boxAt(lines[0], 8).left;
  // Keeps the text's end well away from the slot's left edge at 0, so a mark placed at the slot's
  // edge would fail below.
  ASSERT_GT(textEnd, 100);

  const SelectionRects marks = selectionRects(layout, doc, STORY, {0, 9}, {2, 0});
  ASSERT_EQ(marks.size(), 1u);
  // Each mark has its right edge on the end it marks: the text's end on the first line, the slot's
  // right edge at 200 on the empty one.
  const std::vector<SelectionRect> expected = {markAt(lines[0], textEnd - MARK),
                                               markAt(lines[1], 200 - MARK)};
  EXPECT_EQ(marks[0].rects, expected);

  // With the last word selected the mark continues it to the left.
  const SelectionRects word = selectionRects(layout, doc, STORY, {0, 5}, {1, 0});
  ASSERT_EQ(word.size(), 1u);
  ASSERT_EQ(word[0].rects.size(), 1u);
  EXPECT_NEAR(word[0].rects[0].x, textEnd - MARK, 1e-9);
  EXPECT_NEAR(word[0].rects[0].x + word[0].rects[0].width, boxAt(lines[0], 5).right, 1e-9);
}

}  // namespace
}  // namespace brisle::typeset
