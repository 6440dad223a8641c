/*
 * Lays out a table in passes: each cell's text is laid out at the width of its columns, rows then
 * grow until the text fits, and only then are the cells placed. The text comes from the caller's
 * callback, and its lines are shifted by the insets at once but by the vertical alignment only at
 * the end. That order is needed because a cell's y and height depend on row heights that no single
 * cell can settle.
 */
#include "brisle/typeset/layout/table_layout.h"

#include <algorithm>

namespace brisle::typeset {

void shiftLine(LineLayout& line, double dx, double dy) {
  line.x += dx;
  line.top += dy;
  line.baseline += dy;
  for (GlyphRun& run : line.runs) {
    for (PositionedGlyph& glyph : run.glyphs) {
      glyph.x += dx;
      glyph.y += dy;
    }
  }
  for (Decoration& decoration : line.decorations) {
    decoration.x += dx;
    decoration.y += dy;
  }
  // Only x is stored for carets and grapheme boxes here, so the vertical alignment shift, which
  // passes a dx of 0, skips both loops.
  if (dx != 0) {
    for (Caret& caret : line.carets)
      caret.x += dx;
    for (GraphemeBox& box : line.graphemes) {
      box.left += dx;
      box.right += dx;
    }
  }
}

namespace {

// Carries a cell from the text pass to the row growth and placement passes.
struct CellSpan {
  std::size_t row = 0;
  std::size_t col = 0;
  std::size_t rows = 1;
  std::size_t cols = 1;
  double insetTop = 0;
  double insetBottom = 0;
  std::string align;
  // Text height plus both vertical insets: the least that the spanned rows must add up to.
  double need = 0;
  FrameLayout text;
};

std::size_t clampSpan(const model::Value& span, std::size_t available) {
  const double value = span.asNumber(1);
  // Written as a negation so that NaN gives 1 as well.
  if (!(value >= 1)) return 1;
  // The cap of 1e9 comes before the cast, since converting a double too large for the integer type
  // is undefined. A span of 5 with 2 rows left gives 2, and 2.7 is cut to 2.
  return std::min(available, static_cast<std::size_t>(std::min(value, 1e9)));
}

FrameLayout emptyCellText(const std::string& key, const std::string& storyId) {
  FrameLayout text;
  text.frameId = key;
  text.storyId = storyId;
  return text;
}

// Requires from + count to stay within the vector; clampSpan ensures this for spans.
double sum(const std::vector<double>& values, std::size_t from, std::size_t count) {
  double total = 0;
  for (std::size_t i = from; i < from + count; ++i)
    total += values[i];
  return total;
}

}  // namespace

TableLayout layoutTable(const model::Value& table, const CellTextLayout& cellText) {
  TableLayout layout;
  layout.tableId = table["id"].asString();
  for (const model::Value& col : table["cols"].elements())
    layout.colWidths.push_back(std::max(0.0, col["width"].asNumber()));
  // The given heights are minimums: the later passes only ever raise them.
  for (const model::Value& row : table["rows"].elements())
    layout.rowHeights.push_back(std::max(0.0, row["height"].asNumber()));
  const std::size_t rows = layout.rowHeights.size();
  const std::size_t cols = layout.colWidths.size();

  std::vector<CellSpan> cells;
  for (std::size_t r = 0; r < rows; ++r) {
    const model::Value& row = table["cells"][r];
    for (std::size_t c = 0; c < cols; ++c) {
      const model::Value& cell = row[c];
      // Merged cells get no CellLayout, so the result can hold fewer than rows times columns; look
      // cells up by their row and col, not by index.
      if (!cell.isObject() || cell["merged"].isTrue()) continue;
      CellSpan span;
      span.row = r;
      span.col = c;
      span.rows = clampSpan(cell["rowSpan"], rows - r);
      span.cols = clampSpan(cell["colSpan"], cols - c);
      const model::Value& insets = cell["insets"];
      const double left = insets["left"].asNumber();
      const double right = insets["right"].asNumber();
      span.insetTop = insets["top"].asNumber();
      span.insetBottom = insets["bottom"].asNumber();
      span.align = cell["verticalAlign"].asString();
      const double width = sum(layout.colWidths, c, span.cols);
      // Insets can use up the whole cell: a width of 10 with insets of 6 and 6 still gives the
      // text a width of 1.
      const double textWidth = std::max(1.0, width - left - right);
      const std::string& storyId = cell["storyId"].asString();
      std::optional<FrameLayout> text = cellText(storyId, textWidth, r, c);
      span.text =
          text ? std::move(*text) : emptyCellText(cellFrameKey(layout.tableId, r, c), storyId);
      for (LineLayout& line : span.text.lines)
        shiftLine(line, left, span.insetTop);
      for (LayoutColumn& column : span.text.columns) {
        column.x = left;
        column.y = span.insetTop;
        column.width = textWidth;
      }
      span.need = span.text.contentHeight + span.insetTop + span.insetBottom;
      cells.push_back(std::move(span));
    }
  }

  // Single-row cells go first, so that spanning cells see those heights and add only what is still
  // lacking.
  for (const CellSpan& cell : cells) {
    if (cell.rows == 1)
      layout.rowHeights[cell.row] = std::max(layout.rowHeights[cell.row], cell.need);
  }
  for (const CellSpan& cell : cells) {
    if (cell.rows == 1) continue;
    const double spanned = sum(layout.rowHeights, cell.row, cell.rows);
    // The last spanned row takes the whole shortfall: a need of 50 over rows of 20 and 20 makes
    // the second 30. Later spanning cells already count this growth.
    if (cell.need > spanned) layout.rowHeights[cell.row + cell.rows - 1] += cell.need - spanned;
  }

  for (CellSpan& cell : cells) {
    CellLayout laidOut;
    laidOut.row = cell.row;
    laidOut.col = cell.col;
    laidOut.x = sum(layout.colWidths, 0, cell.col);
    laidOut.y = sum(layout.rowHeights, 0, cell.row);
    laidOut.width = sum(layout.colWidths, cell.col, cell.cols);
    laidOut.height = sum(layout.rowHeights, cell.row, cell.rows);
    const double inner = std::max(0.0, laidOut.height - cell.insetTop - cell.insetBottom);
    const double spare = inner - cell.text.contentHeight;
    // Other align values leave the text at the top. With a height of 60, insets of 5 and 5 and
    // content of 20, spare is 30: middle shifts by 15, bottom by 30.
    if (spare > 0 && (cell.align == "middle" || cell.align == "bottom")) {
      const double dy = cell.align == "middle" ? spare / 2 : spare;
      for (LineLayout& line : cell.text.lines)
        shiftLine(line, 0, dy);
    }
    // Columns keep their y at the top inset even when the lines move down, and cover the full
    // inner height.
    for (LayoutColumn& column : cell.text.columns)
      column.height = inner;
    laidOut.text = std::move(cell.text);
    layout.cells.push_back(std::move(laidOut));
  }
  return layout;
}

}  // namespace brisle::typeset
