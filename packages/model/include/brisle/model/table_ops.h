#pragma once

// Editing tables: rows and columns, merging and splitting cells.
//
// A table is a grid of cells, row by row, with one rule above every row and
// below the last, and one left of every column and right of the last. A
// merged area is an anchor cell (its top-left) whose `rowSpan` and
// `colSpan` cover the others, which are marked `merged` and keep an empty
// story of their own. Every cell has its own story, used by nothing else.
//
// The table item's `width` and `height` stay the sums of its column widths
// and row heights, and a table inside a group keeps the group's bounds up
// to date. Indexes out of range change nothing.

#include <cstddef>
#include <optional>
#include <string_view>

#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::model {

// A new row (column) at `index` (0..count) that takes the size and the cell
// formatting of the row (column) at min(index, last); anchors whose span
// crosses the index grow over it.
void insertRow(Draft& doc, std::string_view tableId, std::size_t index);
void insertColumn(Draft& doc, std::string_view tableId, std::size_t index);

// Deletes a row (column) and its cells' stories, unless it is the only one.
// Every merged area of the table is split afterwards.
void deleteRow(Draft& doc, std::string_view tableId, std::size_t index);
void deleteColumn(Draft& doc, std::string_view tableId, std::size_t index);

// Merges the rectangle between two corner cells into its top-left cell,
// whose story collects the text of the others.
void mergeCells(Draft& doc, std::string_view tableId, std::size_t r1, std::size_t c1,
                std::size_t r2, std::size_t c2);
// Uncovers the cells under the anchor's span; they keep their empty stories.
void splitCell(Draft& doc, std::string_view tableId, std::size_t row, std::size_t col);

// A rectangle of cells, corners included.
struct CellRange {
  std::size_t r1 = 0;
  std::size_t c1 = 0;
  std::size_t r2 = 0;
  std::size_t c2 = 0;
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

// The rectangles of "Merge with Right Cell" and "Merge with Cell Below":
// from the cell to the column (row) just after its area, grown until every
// merged area it touches lies wholly inside (the cell's own rows or columns
// included), so that merging never leaves a cell covered without an anchor.
// Nothing when no column (row) follows the area or the cell is not in the
// table.
std::optional<CellRange> mergeRightRange(const Value& table, std::size_t row, std::size_t col);
std::optional<CellRange> mergeDownRange(const Value& table, std::size_t row, std::size_t col);

}  // namespace brisle::model
