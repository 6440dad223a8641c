// Tables: the grid, spans and cell fills of the model, each cell with its
// own story; the text is split into the cells when the stories are built.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brisle/model/factories.h"
#include "map_context.h"

namespace brisle::import::pubmap {

using model::Value;

namespace {

constexpr std::size_t MAX_TABLE_SIDE = 128;
constexpr double DEFAULT_CELL_INSET = 2.88;

}  // namespace

// Returns one table value, or an empty list when the table is skipped. A table that is kept also
// changes the context: the cell allowance falls, a story is stored for each grid cell, and a
// TableRecord ties the table id to its source story, chain and container.
std::vector<Value> mapTable(MapContext& context, const PubShape& shape, const Target& target) {
  std::size_t rows = shape.rowHeightsPt.size();
  std::size_t cols = shape.colWidthsPt.size();
  if (rows > MAX_TABLE_SIDE || cols > MAX_TABLE_SIDE) {
    context.approx("table.truncated",
                   "A table with more than 128 rows or columns was cut to 128 × 128 cells.",
                   target.pageIndex);
    // The cut comes before the allowance check, so a table of 500 × 10 is charged as 128 × 10 =
    // 1280 cells. It also bounds the loops below and the sums of width and height.
    rows = std::min(rows, MAX_TABLE_SIDE);
    cols = std::min(cols, MAX_TABLE_SIDE);
  }
  if (rows == 0 || cols == 0) {
    context.dropped("table.empty", "A table without rows or columns was skipped.",
                    target.pageIndex);
    return {};
  }
  // Both sides are at most 128 here, so the product stays within 16384. Comparing before
  // subtracting keeps the shared allowance from going below zero, and a skipped table costs
  // nothing.
  if (rows * cols > context.cellAllowance) {
    context.dropped("table.tooLarge", "A table was too large to import and was skipped.",
                    target.pageIndex);
    return {};
  }
  context.cellAllowance -= rows * cols;

  const model::Rect box{coordinate(shape.x), coordinate(shape.y), extent(shape.width),
                        extent(shape.height)};
  model::NewTable made = model::createTable(box, rows, cols);
  std::vector<Value> rowRecords;
  // The outer size is the sum of the mapped rows and columns, not the size of the shape: rows of
  // 20 and 30 give a height of 50 whatever shape.height says.
  double height = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const double h = extent(shape.rowHeightsPt[r]);
    rowRecords.push_back(Value::object({{"height", h}}));
    height += h;
  }
  std::vector<Value> colRecords;
  double width = 0;
  for (std::size_t c = 0; c < cols; ++c) {
    const double w = extent(shape.colWidthsPt[c]);
    colRecords.push_back(Value::object({{"width", w}}));
    width += w;
  }

  TableRecord record;
  record.pubStoryId = shape.storyId;
  record.chainKey = target.chainKey;
  record.containerId = target.containerId;
  record.x = box.x;
  record.y = box.y;
  record.cellTextOrder = shape.cellTextOrder;
  std::vector<Value> cellRows;
  // Collected over the whole grid so that the loss is reported once per table and not once per
  // cell.
  bool imageFillDropped = false;
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<Value> cells;
    std::vector<std::string> storyIds;
    std::vector<bool> merged;
    for (std::size_t c = 0; c < cols; ++c) {
      // Stories lie row by row: with 3 columns, the cell in row 1, column 2 takes story 1 * 3 + 2
      // = 5.
      const Value& story = made.stories[r * cols + c];
      const std::string storyId = story["id"].asString();
      context.stories.set(storyId, story);
      storyIds.push_back(storyId);
      PubTableCell cell;
      // The cell list may be shorter than the row and column sizes say. A cell it lacks keeps the
      // defaults of PubTableCell and still gets its story, so the grid has no holes.
      if (r < shape.cells.size() && c < shape.cells[r].size()) cell = shape.cells[r][c];
      merged.push_back(cell.merged);
      // A span must end inside the grid: in a table of 4 rows, a rowSpan of 5 at row 2 becomes 2.
      // The upper bound is at least 1 because r < rows, as std::clamp needs.
      const double rowSpan = std::clamp<double>(cell.rowSpan, 1, static_cast<double>(rows - r));
      const double colSpan = std::clamp<double>(cell.colSpan, 1, static_cast<double>(cols - c));
      Value fill = Value::object({{"type", "none"}});
      if (cell.fill.type == "image") {
        imageFillDropped = true;
      } else {
        fill = mapFill(context, cell.fill, target.pageIndex);
      }
      cells.push_back(Value::object({{"storyId", storyId},
                                     {"rowSpan", rowSpan},
                                     {"colSpan", colSpan},
                                     {"merged", cell.merged},
                                     {"fill", fill},
                                     {"insets", Value::object({{"top", DEFAULT_CELL_INSET},
                                                               {"right", DEFAULT_CELL_INSET},
                                                               {"bottom", DEFAULT_CELL_INSET},
                                                               {"left", DEFAULT_CELL_INSET}})},
                                     {"verticalAlign", "top"}}));
    }
    cellRows.push_back(Value::array(std::move(cells)));
    record.cellStoryIds.push_back(std::move(storyIds));
    record.merged.push_back(std::move(merged));
  }
  if (imageFillDropped) {
    context.dropped("fill.image.cell", "Picture fills in table cells were removed.",
                    target.pageIndex);
  }
  Value table = withCommon(context, made.table, shape, target);
  // The model carries no grid line segments, so no line has a style of
  // its own: every rule is left without a colour.
  auto rules = [](std::size_t count) {
    std::vector<Value> out(count, Value::object({{"color", nullptr}, {"width", 0.75}}));
    return Value::array(std::move(out));
  };
  model::ObjectBuilder out(table);
  // The rules include both outer edges, so 3 rows have 4 horizontal rules.
  out.set("borders",
          Value::object({{"horizontal", rules(rows + 1)}, {"vertical", rules(cols + 1)}}));
  out.set("width", width)
      .set("height", height)
      .set("rows", Value::array(std::move(rowRecords)))
      .set("cols", Value::array(std::move(colRecords)))
      .set("cells", Value::array(std::move(cellRows)));
  table = std::move(out).build();
  record.tableId = table["id"].asString();
  context.tables.push_back(std::move(record));
  return {table};
}

}  // namespace brisle::import::pubmap
