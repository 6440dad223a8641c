// The order of pages on booklet sheets and the creep of each sheet.

#include <algorithm>

#include "brisle/export/imposition.h"

namespace brisle::exporter {
namespace {

SlotPage pageOrBlank(std::size_t index, std::size_t pageCount) {
  if (index >= pageCount) return std::nullopt;
  return index;
}

// Positions are worked out for left binding; right binding mirrors each side.
ImpositionEntry entry(std::size_t sheet, SheetSide side, std::size_t left, std::size_t right,
                      std::size_t pageCount, BindingEdge bindingEdge) {
  if (bindingEdge == BindingEdge::Right) std::swap(left, right);
  return {sheet, side, pageOrBlank(left, pageCount), pageOrBlank(right, pageCount)};
}

}  // namespace

// No pages still give one sheet: 0 becomes 4, and 5 becomes 8.
std::size_t roundUpToFour(std::size_t pageCount) {
  return std::max<std::size_t>(4, (pageCount + 3) / 4 * 4);
}

// Sheets run from the outermost inward, and the two positions of a side add up to positions - 1.
// With left binding, eight pages give 7|0 and 1|6 on sheet 0, then 5|2 and 3|4 on sheet 1, counted
// from zero.
std::vector<ImpositionEntry> saddleStitchOrder(std::size_t pageCount, BindingEdge bindingEdge) {
  const std::size_t positions = roundUpToFour(pageCount);
  std::vector<ImpositionEntry> order;
  order.reserve(positions / 2);
  for (std::size_t s = 0; s < positions / 4; ++s) {
    order.push_back(
        entry(s, SheetSide::Front, positions - 1 - 2 * s, 2 * s, pageCount, bindingEdge));
    order.push_back(
        entry(s, SheetSide::Back, 2 * s + 1, positions - 2 - 2 * s, pageCount, bindingEdge));
  }
  return order;
}

// With left binding, the left half of each front starts in the first half of the pages and the
// right half in the second, so the cut stacks can be laid one on the other. Eight pages give 0|4
// and 5|1, then 2|6 and 7|3; page 1 backs page 0.
std::vector<ImpositionEntry> sideStitchOrder(std::size_t pageCount, BindingEdge bindingEdge) {
  const std::size_t sheets = roundUpToFour(pageCount) / 4;
  std::vector<ImpositionEntry> order;
  order.reserve(sheets * 2);
  for (std::size_t s = 0; s < sheets; ++s) {
    order.push_back(entry(s, SheetSide::Front, 2 * s, 2 * sheets + 2 * s, pageCount, bindingEdge));
    order.push_back(
        entry(s, SheetSide::Back, 2 * sheets + 2 * s + 1, 2 * s + 1, pageCount, bindingEdge));
  }
  return order;
}

double creepForSheet(std::ptrdiff_t sheet, std::size_t sheetCount, double maximumCreep) {
  // A single sheet would divide by zero below.
  if (sheetCount <= 1 || maximumCreep == 0) return 0;
  const double last = static_cast<double>(sheetCount - 1);
  // Clamped to the ends, then scaled linearly: with 5 sheets and a maximum of 2, sheet 1 gets 0.5,
  // and sheet 4 or beyond gets 2.
  const double position = std::min(static_cast<double>(std::max<std::ptrdiff_t>(sheet, 0)), last);
  return maximumCreep * position / last;
}

}  // namespace brisle::exporter
