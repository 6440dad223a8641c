/*
 * Maps a point in a frame to a text position by narrowing down: first the column nearest to x,
 * then the row of lines at y, then the line of that row nearest to x, and last the offset within
 * it. Points beside or between the lines snap to the nearest ones instead of failing.
 */
#include <cstddef>
#include <limits>
#include <vector>

#include "brisle/typeset/geometry/text_geometry.h"
#include "text_geometry/line_offsets.h"
#include "text_geometry/story_lines.h"

namespace brisle::typeset {

namespace {

// The lines of the column nearest to x among the columns that hold lines;
// all lines when no column does.
std::vector<const LineLayout*> linesOfNearestColumn(const FrameLayout& frame, double x) {
  std::vector<bool> holdsLines(frame.columns.size(), false);
  for (const LineLayout& line : frame.lines) {
    // A line may name a column the frame does not list; the bounds check leaves it out.
    if (line.column < holdsLines.size()) holdsLines[line.column] = true;
  }
  // Stays empty when no listed column holds a line, and the filter below then keeps every line.
  std::optional<std::size_t> nearest;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < frame.columns.size(); ++i) {
    if (!holdsLines[i]) continue;
    const LayoutColumn& column = frame.columns[i];
    const double distance = distanceToInterval(x, column.x, column.x + column.width);
    // Strict, so the earlier column wins a tie.
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  std::vector<const LineLayout*> lines;
  for (const LineLayout& line : frame.lines) {
    if (!nearest || line.column == *nearest) lines.push_back(&line);
  }
  return lines;
}

// The lines whose band holds y; else the row of lines nearest to it.
std::vector<const LineLayout*> linesAtY(const std::vector<const LineLayout*>& lines, double y) {
  std::vector<const LineLayout*> hits;
  for (const LineLayout* line : lines) {
    // The band excludes its lower edge: with lines of height 10 at tops 0 and 10, a y of 10 hits
    // only the second.
    if (y >= line->top && y < line->top + line->height) hits.push_back(line);
  }
  if (!hits.empty()) return hits;
  const LineLayout* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const LineLayout* line : lines) {
    const double distance = distanceToInterval(y, line->top, line->top + line->height);
    if (distance < best) {
      best = distance;
      nearest = line;
    }
  }
  // Lines side by side share the same top, so all of them are kept and x can choose among them.
  for (const LineLayout* line : lines) {
    if (line->top == nearest->top) hits.push_back(line);
  }
  return hits;
}

}  // namespace

model::TextPosition hitTest(const FrameLayout& frameLayout, double x, double y,
                            const model::Value& doc) {
  // The helpers below and row.front() need at least one line.
  if (frameLayout.lines.empty()) return frameLayout.start;
  const std::vector<const LineLayout*> row = linesAtY(linesOfNearestColumn(frameLayout, x), y);
  const LineLayout* hit = row.front();
  double best = std::numeric_limits<double>::infinity();
  for (const LineLayout* line : row) {
    const double distance = distanceToInterval(x, line->x, line->x + line->width);
    if (distance < best) {
      best = distance;
      hit = line;
    }
  }
  const std::u16string text = paragraphText16(findStory(doc, frameLayout.storyId), hit->para);
  return {hit->para, offsetForX(*hit, x, text)};
}

}  // namespace brisle::typeset
