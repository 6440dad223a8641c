/*
 * Moves a text position up or down by one row, or to the start or end of its line. Vertical moves
 * group the story's lines into rows and step to the neighbouring row in list order, which may lie
 * in another column or frame. Within that row the line nearest to the wanted x is chosen, then the
 * offset in it. A position for which no line is found comes back unchanged.
 */
#include <cstddef>
#include <limits>
#include <vector>

#include "brisle/typeset/geometry/text_geometry.h"
#include "text_geometry/line_offsets.h"
#include "text_geometry/story_lines.h"

namespace brisle::typeset {

namespace {

// Lines of one frame and column at the same top make one row: the slots
// of a row that wrap obstacles split.
bool sameRow(const StoryLine& a, const StoryLine& b) {
  return a.frameKey == b.frameKey && a.line->column == b.line->column && a.line->top == b.line->top;
}

struct Row {
  std::size_t first = 0;  // index into the story lines
  std::size_t count = 0;
};

// Compares each line only with the row before it, so the lines of a row must be adjacent in the
// list. The rows then cover every line, in order and without gaps.
std::vector<Row> rowsOf(const std::vector<StoryLine>& lines) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!rows.empty() && sameRow(lines[rows.back().first], lines[i])) {
      ++rows.back().count;
    } else {
      rows.push_back({i, 1});
    }
  }
  return rows;
}

}  // namespace

model::TextPosition moveVertical(const DocumentLayout& layout, const model::Value& doc,
                                 std::string_view storyId, model::TextPosition position,
                                 int direction, std::optional<double> preferredX) {
  const model::Value* story = findStory(doc, storyId);
  if (story == nullptr) return position;
  const std::vector<StoryLine> lines = storyLines(layout, storyId);
  const StoryLine* current = lineOfPosition(lines, position);
  if (current == nullptr) return position;

  // Passing the same preferredX on repeated moves keeps the caret aiming at one x, even after
  // crossing a short line.
  const double goalX = preferredX ? *preferredX : caretX(*current->line, position.offset);
  const std::vector<Row> rows = rowsOf(lines);
  // Pointer subtraction works only because current points into lines, which must not change in
  // between.
  const auto currentIndex = static_cast<std::size_t>(current - lines.data());
  std::size_t currentRow = 0;
  // Ends in time because the rows cover every line. With rows of 2 and 1 lines, index 2 skips the
  // first row (0 + 2 <= 2) and stops at the second.
  while (rows[currentRow].first + rows[currentRow].count <= currentIndex)
    ++currentRow;

  const bool down = direction > 0;
  // Past the first or last row the move goes to the story's start or end. A direction of 0 counts
  // as up.
  if (!down && currentRow == 0) return {0, 0};
  if (down && currentRow + 1 == rows.size()) return model::storyEnd(*story);
  const Row& target = rows[down ? currentRow + 1 : currentRow - 1];

  const LineLayout* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = target.first; i < target.first + target.count; ++i) {
    const LineLayout& line = *lines[i].line;
    const double distance = distanceToInterval(goalX, line.x, line.x + line.width);
    if (distance < best) {
      best = distance;
      nearest = lines[i].line;
    }
  }
  const std::u16string text = paragraphText16(story, nearest->para);
  return {nearest->para, offsetForX(*nearest, goalX, text)};
}

model::TextPosition lineBoundary(const DocumentLayout& layout, const model::Value& doc,
                                 std::string_view storyId, model::TextPosition position,
                                 LineSide which) {
  const std::vector<StoryLine> lines = storyLines(layout, storyId);
  const StoryLine* entry = lineOfPosition(lines, position);
  if (entry == nullptr) return position;
  const LineLayout& line = *entry->line;
  // The start needs no paragraph text, so it returns before that is built.
  if (which == LineSide::Start) return {line.para, line.start};
  const std::u16string text = paragraphText16(findStory(doc, storyId), line.para);
  return {line.para, keepOnLine(line, line.end, text)};
}

}  // namespace brisle::typeset
