/*
 * Builds the paragraphs, lines, frames and publications that the geometry tests query. A test
 * prepares paragraphs, sets ranges of them with lineOf, groups the lines with frameOf and files
 * the frames with layoutOf, while publicationWith makes the matching document from the same
 * paragraphs. Nothing checks that the two agree: the paragraph index given to lineOf must be the
 * paragraph's place in the list given to publicationWith.
 */
#include "geometry_fixtures.h"

#include <stdexcept>

#include "../compose/typeset_fixtures.h"
#include "brisle/typeset/lines/line_setting.h"

namespace brisle::typeset::testing {

TestParagraph latinParagraph(const std::string& text) {
  return {text, preparedParagraph(text)};
}

// The word gets a run of its own because it needs the Hebrew font; the joined text must equal the
// runs in order, since offsets count through all three.
TestParagraph mixedParagraph(const std::string& before, const std::string& hebrew,
                             const std::string& after) {
  const model::CharProps latin = textProps();
  return {before + hebrew + after,
          preparedParagraph(
              {{before, latin}, {hebrew, textProps("Noto Sans Hebrew")}, {after, latin}})};
}

TestParagraph hebrewParagraph(const std::string& text) {
  model::ParagraphProps props;
  props.direction = model::TextDirection::Rtl;
  return {text, preparedParagraph({{text, textProps("Noto Sans Hebrew")}}, props)};
}

LineLayout lineOf(const TestParagraph& paragraph, std::size_t para, std::size_t start,
                  std::size_t end, const LinePlace& place) {
  const PreparedParagraph& prepared = paragraph.prepared;
  LineGeometry geometry;
  geometry.para = para;
  geometry.column = place.column;
  geometry.slot = place.slot;
  geometry.left = place.left;
  geometry.right = place.right;
  geometry.top = place.top;
  geometry.height = LINE_HEIGHT;
  // A row at top 14 has its baseline at 25, whatever font the line uses.
  geometry.baseline = place.top + BASELINE_OFFSET;
  // An odd bidi embedding level means right to left, an even one left to right.
  geometry.direction = prepared.baseLevel % 2 == 1 ? Direction::Rtl : Direction::Ltr;
  geometry.align = geometry.direction == Direction::Rtl ? LineAlign::Right : LineAlign::Left;
  const LineContent content = lineContent(builtInFonts(), prepared, start, end, false);
  return setLine(builtInFonts(), prepared, content, geometry);
}

model::Value publicationWith(const std::string& storyId,
                             const std::vector<TestParagraph>& paragraphs) {
  std::vector<model::Value> records;
  for (const TestParagraph& paragraph : paragraphs) {
    // The text goes into a single run even for a paragraph prepared from several, so the document
    // carries the same characters and offsets but not the fonts.
    const model::Value run = model::Value::object(
        {{"text", paragraph.text}, {"styleId", nullptr}, {"props", model::Value::object()}});
    records.push_back(model::Value::object({{"styleId", nullptr},
                                            {"props", model::Value::object()},
                                            {"runs", model::Value::array({run})}}));
  }
  const model::Value story = model::Value::object({{"id", storyId},
                                                   {"frameIds", model::Value::array()},
                                                   {"paragraphs", model::Value::array(records)}});
  return model::Value::object({{"stories", model::Value::object({{storyId, story}})}});
}

FrameLayout frameOf(const std::string& frameId, const std::string& storyId,
                    std::vector<LayoutColumn> columns, std::vector<LineLayout> lines) {
  FrameLayout frame;
  frame.frameId = frameId;
  frame.storyId = storyId;
  frame.columns = std::move(columns);
  frame.lines = std::move(lines);
  // Without lines, start and end keep their defaults, and a test that needs others sets them
  // itself. Otherwise the first and last line give the range, so lines must come in reading order.
  if (!frame.lines.empty()) {
    frame.start = {frame.lines.front().para, frame.lines.front().start};
    frame.end = {frame.lines.back().para, frame.lines.back().end};
  }
  return frame;
}

DocumentLayout layoutOf(const std::string& storyId, std::vector<FrameLayout> frames) {
  DocumentLayout layout;
  StoryLayout story;
  story.storyId = storyId;
  // The id is copied into the chain and the key before the frame is moved away. Frame ids must
  // differ, as the map holds one frame for each key.
  for (FrameLayout& frame : frames) {
    story.frameIds.push_back(frame.frameId);
    std::string key = frame.frameId;
    layout.frames.emplace(std::move(key), std::move(frame));
  }
  layout.stories.emplace(storyId, std::move(story));
  return layout;
}

const LineLayout& WrappedStory::line(std::size_t index) const {
  return layout.frames.at(FRAME).lines.at(index);
}

// Line indices run 0 to 4 through all three paragraphs, and the tests refer to them by number.
WrappedStory wrappedStory() {
  const std::vector<TestParagraph> paragraphs = {
      latinParagraph("Hello world again"), latinParagraph(""), latinParagraph("Line one\u2028two")};
  auto place = [](double top) { return LinePlace{COLUMN_X, COLUMN_X + COLUMN_WIDTH, top}; };
  std::vector<LineLayout> lines = {
      lineOf(paragraphs[0], 0, 0, 12, place(0)),  lineOf(paragraphs[0], 0, 12, 17, place(14)),
      lineOf(paragraphs[1], 1, 0, 0, place(28)),  lineOf(paragraphs[2], 2, 0, 9, place(42)),
      lineOf(paragraphs[2], 2, 9, 12, place(56)),
  };
  // The last row ends at 70, which leaves most of the column's 400 empty below the text.
  const LayoutColumn column{COLUMN_X, 0, COLUMN_WIDTH, 400};
  return {publicationWith(STORY, paragraphs),
          layoutOf(STORY, {frameOf(FRAME, STORY, {column}, std::move(lines))})};
}

// Matches only the offset where a box starts and throws otherwise, so a line's end has to be read
// from the box before it. The result refers into the line, which must outlive it.
const GraphemeBox& boxAt(const LineLayout& line, std::size_t start) {
  for (const GraphemeBox& box : line.graphemes) {
    if (box.start == start) return box;
  }
  throw std::out_of_range("no grapheme box at " + std::to_string(start));
}

}  // namespace brisle::typeset::testing
