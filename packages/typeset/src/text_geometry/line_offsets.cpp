/*
 * Turns an x position in one set line into a text offset, and an offset into a caret x or a
 * direction. offsetForX takes the box under x, or the nearest box edge, and passes the result
 * through keepOnLine, so that a click past the last character does not give an offset that belongs
 * to the next line. The lookups scan all stops or boxes because visual order need not follow text
 * order.
 */
#include "text_geometry/line_offsets.h"

#include <cmath>
#include <limits>

#include "brisle/typeset/segmentation/characters.h"

namespace brisle::typeset {

double caretX(const LineLayout& line, std::size_t offset) {
  if (line.carets.empty()) return line.x;
  // Stops are not ordered by offset in mixed-direction lines.
  const Caret* before = nullptr;
  for (const Caret& caret : line.carets) {
    if (caret.offset == offset) return caret.x;
    // With stops at offsets 0, 4 and 2, offset 3 takes the stop at 2.
    if (caret.offset < offset && (before == nullptr || caret.offset > before->offset))
      before = &caret;
  }
  return before != nullptr ? before->x : line.carets.front().x;
}

Direction directionAt(const LineLayout& line, std::size_t offset) {
  for (const GraphemeBox& box : line.graphemes) {
    if (box.start == offset) return box.rtl ? Direction::Rtl : Direction::Ltr;
  }
  for (const GraphemeBox& box : line.graphemes) {
    if (box.end == offset) return box.rtl ? Direction::Rtl : Direction::Ltr;
  }
  return line.direction;
}

namespace {

double logicalStartEdge(const GraphemeBox& box) {
  return box.rtl ? box.right : box.left;
}
double logicalEndEdge(const GraphemeBox& box) {
  return box.rtl ? box.left : box.right;
}

std::size_t offsetInBoxes(const LineLayout& line, double x) {
  for (const GraphemeBox& box : line.graphemes) {
    if (x < box.left || x > box.right) continue;
    const double middle = (box.left + box.right) / 2;
    // A right-to-left box starts at its right edge. For a box from 10 to 20, x = 14 gives the
    // start left-to-right but the end right-to-left; the exact middle gives the end in both.
    const bool inFirstHalf = box.rtl ? x > middle : x < middle;
    return inFirstHalf ? box.start : box.end;
  }
  // Beyond every box: the nearest edge, each box offering its start at
  // its logical start edge and its end at the other one.
  std::size_t nearest = line.start;
  double best = std::numeric_limits<double>::infinity();
  for (const GraphemeBox& box : line.graphemes) {
    const double toStart = std::fabs(x - logicalStartEdge(box));
    if (toStart < best) {
      best = toStart;
      nearest = box.start;
    }
    const double toEnd = std::fabs(x - logicalEndEdge(box));
    if (toEnd < best) {
      best = toEnd;
      nearest = box.end;
    }
  }
  return nearest;
}

}  // namespace

std::size_t keepOnLine(const LineLayout& line, std::size_t offset, std::u16string_view text) {
  if (offset != line.end || line.start >= line.end) return offset;
  // The check above ensures offset > line.start, so offset - 1 cannot wrap below zero.
  if (offset <= text.size() && isForcedLineEnd(text[offset - 1])) return offset - 1;
  if (offset >= text.size()) return offset;
  while (offset > line.start + 1 && isSpace(text[offset - 1]))
    --offset;
  return offset;
}

std::size_t offsetForX(const LineLayout& line, double x, std::u16string_view text) {
  if (line.graphemes.empty()) return line.start;
  return keepOnLine(line, offsetInBoxes(line, x), text);
}

}  // namespace brisle::typeset
