/*
 * Moves finished lines down within their columns to use up the free height, and measures how tall
 * the content is. Each column is handled by itself, from the tops and heights its lines already
 * have, so the lines must be placed first.
 */
#include "layout/vertical_align.h"

#include <algorithm>
#include <vector>

#include "brisle/typeset/layout/table_layout.h"

namespace brisle::typeset {
namespace {

void alignColumn(FrameLayout& frame, std::size_t column, std::string_view align) {
  std::vector<LineLayout*> lines;
  for (LineLayout& line : frame.lines) {
    if (line.column == column) lines.push_back(&line);
  }
  if (lines.empty()) return;
  const LayoutColumn& area = frame.columns[column];
  double lowest = 0;
  for (const LineLayout* line : lines)
    lowest = std::max(lowest, line->top + line->height);
  // With a column at y 10 of height 100 and the lowest line ending at 80, 30 is free: middle moves
  // the lines by 15, bottom by 30. A full column stays as it is.
  const double free = area.height - (lowest - area.y);
  if (free <= 0) return;
  if (align == "middle" || align == "bottom") {
    const double dy = align == "middle" ? free / 2 : free;
    for (LineLayout* line : lines)
      shiftLine(*line, 0, dy);
    return;
  }

  // Justify: the free space goes above each spreading position.
  std::vector<double> tops;
  for (const LineLayout* line : lines) {
    if (tops.empty() || tops.back() != line->top) tops.push_back(line->top);
  }
  if (tops.size() < 2) return;
  std::vector<double> positions;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i]->para != lines[i - 1]->para && lines[i]->top != lines[i - 1]->top)
      positions.push_back(lines[i]->top);
  }
  if (positions.empty()) positions.assign(tops.begin() + 1, tops.end());
  const double share = free / static_cast<double>(positions.size());
  for (LineLayout* line : lines) {
    // Each line moves by one share per position at or above it. With 30 free and positions 40 and
    // 60, lines at 40 move by 15 and lines at 60 by 30.
    const auto above = std::count_if(positions.begin(), positions.end(),
                                     [&](double top) { return top <= line->top; });
    if (above > 0) shiftLine(*line, 0, share * static_cast<double>(above));
  }
}

}  // namespace

void alignColumns(FrameLayout& frame, std::string_view align) {
  for (std::size_t column = 0; column < frame.columns.size(); ++column)
    alignColumn(frame, column, align);
}

double contentHeight(const FrameLayout& frame) {
  double height = 0;
  for (const LineLayout& line : frame.lines) {
    if (line.column >= frame.columns.size()) continue;
    height = std::max(height, line.top + line.height - frame.columns[line.column].y);
  }
  return height;
}

}  // namespace brisle::typeset
