#pragma once

// Table layout: every cell's story set in the width of its cell, rows grown
// until their cells' text fits, and the text placed by each cell's
// vertical alignment.
//
// A table is laid out in one piece in the table item's own space; it never
// splits across frames, and its position, rotation and borders are the
// painters' business. Cells are never allowed to overflow: a row grows
// instead, so the only text a cell leaves out is what follows a column or
// frame break, which has nowhere to go in a single column.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "brisle/model/value.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::typeset {

// Lays out the story of a cell in a single column `textWidth` wide; none
// when the story does not exist. `row` and `col` give the cell's key.
using CellTextLayout = std::function<std::optional<FrameLayout>(
    const std::string& storyId, double textWidth, std::size_t row, std::size_t col)>;

// The layout of a table item; lines of the cell texts come back in each
// cell's own space (origin at its top-left corner, insets applied).
TableLayout layoutTable(const model::Value& table, const CellTextLayout& cellText);

// Moves a line and everything drawn with it (glyphs, decorations, carets,
// grapheme boxes) by (dx, dy).
void shiftLine(LineLayout& line, double dx, double dy);

}  // namespace brisle::typeset
