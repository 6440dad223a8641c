/*
 * Checks vertical caret movement and the jump to a line's start or end. moveVertical finds the
 * line that shows a position, goes to the neighbouring row and lands at the stop nearest to a goal
 * x, which is the caret's own x unless the caller passes one. The function keeps no goal between
 * calls, so a run of moves holds its x only if the caller hands the same goal back. Expected
 * offsets are either written out or computed by nearestStop from the line's caret stops.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brisle/typeset/geometry/text_geometry.h"
#include "geometry_fixtures.h"

namespace brisle::typeset {
namespace {

using model::TextPosition;
using namespace testing;

// The offset of the caret stop nearest to x: where a left-to-right line
// without trailing spaces at that x is hit.
std::size_t nearestStop(const LineLayout& line, double x) {
  // On a tie the earlier stop stays, because only a strictly smaller distance replaces it. It
  // knows nothing of trailing spaces, so goals past a line's text need a written offset instead.
  const Caret* nearest = &line.carets.at(0);
  for (const Caret& caret : line.carets) {
    if (std::fabs(caret.x - x) < std::fabs(nearest->x - x)) nearest = &caret;
  }
  return nearest->offset;
}

// The value() call throws if no line shows the position, so a wrong fixture fails here instead of
// yielding a made-up x.
double caretXOf(const WrappedStory& story, TextPosition position) {
  return caretInfo(story.layout, story.doc, STORY, position).value().x;
}

TEST(MoveVertical, KeepsTheGoalXFromRowToRow) {
  const WrappedStory story = wrappedStory();
  const double goal = caretXOf(story, {0, 2});
  const TextPosition down = moveVertical(story.layout, story.doc, STORY, {0, 2}, +1);
  EXPECT_EQ(down, (TextPosition{0, nearestStop(story.line(1), goal)}));
  ASSERT_NE(down.offset, 12u);

  // Through the empty paragraph and on, the editor handing the goal back.
  const TextPosition empty = moveVertical(story.layout, story.doc, STORY, down, +1, goal);
  // The empty line has a single stop, so the caret's own x is lost here. The next move reaches the
  // middle of "Line one" only because the goal is passed again.
  EXPECT_EQ(empty, (TextPosition{1, 0}));
  const TextPosition broken = moveVertical(story.layout, story.doc, STORY, empty, +1, goal);
  EXPECT_EQ(broken, (TextPosition{2, nearestStop(story.line(3), goal)}));
  EXPECT_NE(broken.offset, 0u);
  EXPECT_EQ(moveVertical(story.layout, story.doc, STORY, broken, -1, goal), empty);
  // The goal is exactly the caret x of {0, 2}, so the way back ends on the offset it began from.
  EXPECT_EQ(moveVertical(story.layout, story.doc, STORY, down, -1, goal), (TextPosition{0, 2}));
}

TEST(MoveVertical, StopsAtTheStoryEdgesAndStaysOnTheLinesItReaches) {
  const WrappedStory story = wrappedStory();
  struct Case {
    const char* what;
    TextPosition from;
    int direction;
    std::optional<double> goal;
    TextPosition expected;
  };
  // With no row left in the direction of travel, the move goes to the story's edge: {2, 10} down
  // gives {2, 12}. A goal of 500 lies past the text and gives the line's end, which is 11 on the
  // wrapped line, before its space at 11, but 17 on the paragraph's last line.
  const Case cases[] = {
      {"down on the last line: the story's end", {2, 10}, +1, std::nullopt, {2, 12}},
      {"up on the first line: the story's start", {0, 5}, -1, std::nullopt, {0, 0}},
      {"up past a wrapped line's end: before its trailing space", {0, 17}, -1, 500, {0, 11}},
      {"down past the paragraph's last line end: its end", {0, 3}, +1, 500, {0, 17}},
      {"up past the end of a broken line: before the break", {2, 10}, -1, 500, {2, 8}},
      {"from a soft boundary, which shows on the later line", {0, 12}, -1, 0, {0, 0}},
      {"a position no line shows stays", {0, 40}, +1, std::nullopt, {0, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(moveVertical(story.layout, story.doc, STORY, c.from, c.direction, c.goal),
              c.expected);
  }
  // When the caret cannot be placed, the position comes back unchanged, so a caller can use the
  // result without a separate failure case.
  EXPECT_EQ(moveVertical(story.layout, story.doc, "story_missing", {0, 3}, +1),
            (TextPosition{0, 3}));
  EXPECT_EQ(moveVertical(DocumentLayout{}, story.doc, STORY, {0, 3}, +1), (TextPosition{0, 3}));
}

TEST(MoveVertical, LandsInTheSlotOfARowNearestToTheGoal) {
  const TestParagraph text = latinParagraph("Above line left right below");
  // The middle row is split by an obstacle from x 60 to 140.
  const std::vector<LineLayout> lines = {
      lineOf(text, 0, 0, 11, {0, 200, 0}),
      lineOf(text, 0, 11, 16, {0, 60, 14, 0, 0}),
      lineOf(text, 0, 16, 22, {140, 200, 14, 0, 1}),
      lineOf(text, 0, 22, 27, {0, 200, 28}),
  };
  const DocumentLayout layout = layoutOf(STORY, {frameOf(FRAME, STORY, {{0, 0, 200, 100}}, lines)});
  const model::Value doc = publicationWith(STORY, {text});
  struct Case {
    const char* what;
    TextPosition from;
    int direction;
    double goal;
    TextPosition expected;
  };
  const Case cases[] = {
      {"down towards the right slot", {0, 2}, +1, 150, {0, nearestStop(lines[2], 150)}},
      {"down towards the left slot", {0, 2}, +1, 5, {0, nearestStop(lines[1], 5)}},
      {"between the slots, as near to each: the first", {0, 2}, +1, 100, {0, 15}},
      {"up from the row below", {0, 24}, -1, 190, {0, 21}},
      {"down from the right slot to the next row", {0, 18}, +1, 10, {0, nearestStop(lines[3], 10)}},
      {"up from the right slot skips the left one",
       {0, 18},
       -1,
       10,
       {0, nearestStop(lines[0], 10)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(moveVertical(layout, doc, STORY, c.from, c.direction, c.goal), c.expected);
  }
}

TEST(MoveVertical, TreatsColumnsAndFramesAsRowsOfTheirOwn) {
  const TestParagraph text = latinParagraph("One two three");
  const DocumentLayout layout = layoutOf(
      STORY,
      {frameOf("frame_a", STORY, {{0, 0, 100, 14}, {120, 0, 100, 14}},
               {lineOf(text, 0, 0, 4, {0, 100, 0}), lineOf(text, 0, 4, 8, {120, 220, 0, 1})}),
       frameOf("frame_b", STORY, {{0, 0, 200, 14}}, {lineOf(text, 0, 8, 13, {0, 200, 0})})});
  const model::Value doc = publicationWith(STORY, {text});
  // Same top, other column: the next row. Goal x 0 is left of column 1.
  EXPECT_EQ(moveVertical(layout, doc, STORY, {0, 1}, +1, 0), (TextPosition{0, 4}));
  // Column 1 is the last row of frame_a, so the next row down is the first of frame_b.
  EXPECT_EQ(moveVertical(layout, doc, STORY, {0, 5}, +1, 0), (TextPosition{0, 8}));
  // Going back up enters frame_a at its last row, in column 1. The goal lies past that line, [4,
  // 8), so the answer is 7, before its trailing space.
  EXPECT_EQ(moveVertical(layout, doc, STORY, {0, 9}, -1, 500), (TextPosition{0, 7}));
}

TEST(LineBoundary, StartAndEndOfTheLineShowingThePosition) {
  const WrappedStory story = wrappedStory();
  struct Case {
    const char* what;
    TextPosition position;
    TextPosition start;
    TextPosition end;
  };
  // Offset 12 is shown by the later line, so its boundaries are 12 and 17, not 0 and 11. In the
  // empty paragraph both ends are the same position.
  const Case cases[] = {
      {"wrapped line: its end before the trailing space", {0, 5}, {0, 0}, {0, 11}},
      {"soft boundary: the later line", {0, 12}, {0, 12}, {0, 17}},
      {"empty paragraph", {1, 0}, {1, 0}, {1, 0}},
      {"line ending with a line break: before it", {2, 3}, {2, 0}, {2, 8}},
      {"after the break", {2, 9}, {2, 9}, {2, 12}},
      {"no line shows it: the position itself", {0, 40}, {0, 40}, {0, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lineBoundary(story.layout, story.doc, STORY, c.position, LineSide::Start), c.start);
    EXPECT_EQ(lineBoundary(story.layout, story.doc, STORY, c.position, LineSide::End), c.end);
  }
}

}  // namespace
}  // namespace brisle::typeset
