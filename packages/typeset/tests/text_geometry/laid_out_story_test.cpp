// The queries over a publication laid out by the engine: a story running
// through two columns of one frame into a second frame, checked line by
// line for what editing relies on.

#include <gtest/gtest.h>

#include "../layout/layout_fixtures.h"
#include "brisle/model/text.h"
#include "brisle/typeset/geometry/text_geometry.h"
#include "brisle/typeset/layout/typeset_engine.h"

namespace brisle::typeset {
namespace {

using model::TextPosition;
using testing::paragraph;
using testing::TestPublication;
using testing::textFrame;
using testing::words;

struct ShownLine {
  std::string frameKey;
  const FrameLayout* frame = nullptr;
  const LineLayout* line = nullptr;
};

class LaidOutStory : public ::testing::Test {
 protected:
  LaidOutStory() {
    TestPublication pub;
    pub.story("story_a", {paragraph(words(40)), paragraph(""), paragraph(words(25))},
              {"text_a", "text_b"});
    pub.onPage(0, textFrame("text_a", "story_a", 36, 36, 308, 60,
                            R"({"columns": {"count": 2, "gutter": 12}})"));
    pub.onPage(0, textFrame("text_b", "story_a", 36, 200, 308, 400));
    doc = pub.doc;
    layout = layoutDocument(doc, testing::layoutFonts());
    for (const std::string& key : layout.stories.at("story_a").frameIds) {
      const FrameLayout* frame = getFrameLayout(layout, key);
      for (const LineLayout& line : frame->lines)
        lines.push_back({key, frame, &line});
    }
  }

  // Whether the caret of the position is drawn on the line.
  bool caretOn(TextPosition position, const ShownLine& shown) const {
    const std::optional<CaretInfo> caret = caretInfo(layout, doc, "story_a", position);
    return caret && caret->frameId == shown.frameKey &&
           caret->top == shown.line->baseline - shown.line->ascent;
  }

  model::Value doc;
  DocumentLayout layout;
  std::vector<ShownLine> lines;
};

TEST_F(LaidOutStory, FillsBothColumnsAndTheSecondFrame) {
  const FrameLayout& first = *getFrameLayout(layout, "text_a");
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(first.lines.front().column, 0u);
  EXPECT_EQ(first.lines.back().column, 1u);
  EXPECT_FALSE(getFrameLayout(layout, "text_b")->lines.empty());
}

TEST_F(LaidOutStory, EveryLineShowsItsStartAndKeepsAClickPastItsEnd) {
  for (const ShownLine& shown : lines) {
    const LineLayout& line = *shown.line;
    SCOPED_TRACE(shown.frameKey + " line at " + std::to_string(line.top) + " column " +
                 std::to_string(line.column));
    const TextPosition start{line.para, line.start};
    EXPECT_TRUE(caretOn(start, shown));
    EXPECT_EQ(lineBoundary(layout, doc, "story_a", start, LineSide::Start), start);

    // Just past the line's end, still nearer its own column than the next.
    const TextPosition hit =
        hitTest(*shown.frame, line.x + line.width + 5, line.top + line.height / 2, doc);
    EXPECT_EQ(hit.para, line.para);
    EXPECT_EQ(lineBoundary(layout, doc, "story_a", start, LineSide::End), hit);
    const model::Value& paragraphs = doc["stories"]["story_a"]["paragraphs"];
    const bool softEnd =
        line.start < line.end && line.end < model::paragraphLength(paragraphs[line.para]);
    if (softEnd && line.hyphenated) {
      // Nothing to step back over: the end of a hyphenated line is where
      // the next line starts.
      EXPECT_EQ(hit.offset, line.end);
    } else {
      EXPECT_TRUE(caretOn(hit, shown));
      // A soft line end falls back before the trailing space.
      if (softEnd) {
        EXPECT_EQ(hit.offset, line.end - 1);
      }
    }
  }
}

TEST_F(LaidOutStory, DownAndUpVisitEveryLineInReadingOrder) {
  constexpr double GOAL = 30;
  TextPosition position{0, 0};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    position = moveVertical(layout, doc, "story_a", position, +1, lines[i].line->x + GOAL);
    EXPECT_TRUE(caretOn(position, lines[i])) << i;
  }
  const TextPosition end = model::storyEnd(doc["stories"]["story_a"]);
  EXPECT_EQ(moveVertical(layout, doc, "story_a", position, +1, GOAL), end);
  for (std::size_t i = lines.size() - 1; i-- > 0;) {
    position = moveVertical(layout, doc, "story_a", position, -1, lines[i].line->x + GOAL);
    EXPECT_TRUE(caretOn(position, lines[i])) << i;
  }
  EXPECT_EQ(moveVertical(layout, doc, "story_a", position, -1, GOAL), (TextPosition{0, 0}));
}

TEST_F(LaidOutStory, SelectingEverythingCoversEveryLineFrameByFrame) {
  const TextPosition end = model::storyEnd(doc["stories"]["story_a"]);
  const SelectionRects selection = selectionRects(layout, doc, "story_a", {0, 0}, end);
  ASSERT_EQ(selection.size(), 2u);
  EXPECT_EQ(selection[0].frameId, "text_a");
  EXPECT_EQ(selection[1].frameId, "text_b");
  std::size_t rects = 0;
  for (const FrameSelection& frame : selection)
    rects += frame.rects.size();
  // One per line: the empty paragraph's line shows its mark.
  EXPECT_EQ(rects, lines.size());
  for (const FrameSelection& frame : selection) {
    for (const SelectionRect& rect : frame.rects)
      EXPECT_GT(rect.width, 0);
  }
}

}  // namespace
}  // namespace brisle::typeset
