/*
 * Edits table items in a document draft: it inserts and deletes rows or columns, merges and splits
 * cells, and works out the range a merge would cover. An edit finds the table with locateTable,
 * copies its cells into a TableEdit grid, changes that copy and replaces the item through commit.
 * Cell text lives apart in stories named by storyId, which are written to the draft directly along
 * the way. A merged area is an anchor cell with spans plus covered cells flagged merged, which
 * keep their place in the grid.
 */
#include <algorithm>
#include <vector>

#include "brisle/model/chain_ops.h"
#include "brisle/model/factories.h"
#include "brisle/model/schema.h"
#include "brisle/model/story_ops.h"
#include "brisle/model/table_ops.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

// Rows and columns are edited by the same code; a Lines value names the
// fields that belong to one direction.
struct Lines {
  const char* list;       // "rows" or "cols"
  const char* extent;     // "height" or "width": of a line and of the table
  const char* span;       // "rowSpan" or "colSpan"
  const char* crossSpan;  // the other span
  const char* rules;      // "horizontal" or "vertical"
  double defaultExtent;   // of a new line when the table has none
  bool rows;
};

constexpr Lines ROWS{"rows", "height", "rowSpan", "colSpan", "horizontal", 20, true};
constexpr Lines COLUMNS{"cols", "width", "colSpan", "rowSpan", "vertical", 60, false};

// A missing span or one below 1 counts as 1 and a fraction is cut off, so 2.7 gives 2. Callers can
// thus subtract 1 from position + span without going below zero.
std::size_t spanOf(const Value& cell, const char* key) {
  double span = cell[key].asNumber(1);
  return span >= 1 ? static_cast<std::size_t>(span) : 1;
}

// A table being edited: its item and its cells as a mutable grid.
class TableEdit {
 public:
  explicit TableEdit(const ItemLocation& location) : location_(location) {
    for (const Value& row : location.item["cells"].elements())
      cells_.emplace_back(row.elements().begin(), row.elements().end());
  }

  const Value& item() const { return location_.item; }
  std::size_t rowCount() const { return cells_.size(); }
  // The first row's length stands for the whole grid, so the rows must be equally long.
  std::size_t colCount() const { return cells_.empty() ? 0 : cells_.front().size(); }
  std::size_t count(const Lines& lines) const { return lines.rows ? rowCount() : colCount(); }

  // The cell on line `i` at position `j` across it.
  Value& cell(const Lines& lines, std::size_t i, std::size_t j) {
    return lines.rows ? cells_[i][j] : cells_[j][i];
  }
  Value& at(std::size_t row, std::size_t col) { return cells_[row][col]; }

  // For a column, line[r] goes into row r, so line needs one cell per row. Cells move here, so
  // references obtained earlier from cell() or at() must not be used afterwards.
  void insertLine(const Lines& lines, std::size_t index, std::vector<Value> line) {
    if (lines.rows) {
      cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
    } else {
      for (std::size_t r = 0; r < cells_.size(); ++r)
        cells_[r].insert(cells_[r].begin() + static_cast<std::ptrdiff_t>(index), line[r]);
    }
  }

  void eraseLine(const Lines& lines, std::size_t index) {
    if (lines.rows) {
      cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
      for (std::vector<Value>& row : cells_)
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(index));
    }
  }

  // Covered cells still sit in the grid with their own storyId, so resetting flag and spans is
  // enough to bring them back.
  void unmergeAll() {
    for (std::vector<Value>& row : cells_) {
      for (Value& cell : row)
        cell = cell.with("rowSpan", 1).with("colSpan", 1).with("merged", false);
    }
  }

  // Writes the cells and the given item fields back.
  void commit(Draft& doc, Value item) {
    std::vector<Value> rows;
    for (std::vector<Value>& row : cells_)
      rows.push_back(Value::array(row));
    // The grid overwrites whatever cells the given item holds, so callers can pass one built from
    // the unedited table.
    replaceItem(doc, location_, item.with("cells", Value::array(std::move(rows))));
  }

 private:
  ItemLocation location_;
  std::vector<std::vector<Value>> cells_;
};

std::optional<ItemLocation> locateTable(const Draft& doc, std::string_view tableId) {
  std::optional<ItemLocation> location = locate(doc, tableId);
  if (!location || !isItemType(location->item, ItemType::Table)) return std::nullopt;
  return location;
}

Value defaultInsets() {
  return Value::object({{"top", 3}, {"right", 4}, {"bottom", 3}, {"left", 4}});
}

// A cell with a new empty story, formatted like `model` (fill, insets and
// vertical alignment).
Value newCellLike(Draft& doc, const Value& model) {
  // Created once per cell, so new cells do not share text, and stored before the table refers to
  // it.
  Value story = createStory();
  doc.set(storyPath(story["id"].asStringView()), story);
  auto copied = [&](const char* key, Value fallback) {
    const Value* value = model.find(key);
    return value ? *value : fallback;
  };
  return Value::object({{"storyId", story["id"]},
                        {"rowSpan", 1},
                        {"colSpan", 1},
                        {"merged", false},
                        {"fill", copied("fill", noFill())},
                        {"insets", copied("insets", defaultInsets())},
                        {"verticalAlign", copied("verticalAlign", "top")}});
}

Value withRuleInserted(const Value& borders, const Lines& lines, std::size_t index) {
  const Value& rules = borders[lines.rules];
  // Past the end of the list the first rule is the pattern, and with no rules at all a black one
  // of width 0.75.
  Value rule = rules[index].isNull() ? rules[0] : rules[index];
  if (rule.isNull()) rule = Value::object({{"color", rgbColor(0, 0, 0)}, {"width", 0.75}});
  std::size_t at = std::min(index, rules.size());
  return borders.with(lines.rules, rules.inserted(at, rule));
}

// The new line copies the look of the line now at index, or of the last one when appending: with 3
// rows, index 1 copies row 1 and index 3 copies row 2. An index above the line count is ignored.
void insertLine(Draft& doc, std::string_view tableId, std::size_t index, const Lines& lines) {
  std::optional<ItemLocation> location = locateTable(doc, tableId);
  if (!location) return;
  TableEdit table(*location);
  std::size_t count = table.count(lines);
  if (index > count) return;
  std::size_t across = table.count(lines.rows ? COLUMNS : ROWS);
  const Value& item = table.item();
  std::optional<std::size_t> model;
  if (count > 0) model = std::min(index, count - 1);
  double extent = model ? item[lines.list][*model][lines.extent].asNumber() : lines.defaultExtent;

  std::vector<Value> line;
  for (std::size_t j = 0; j < across; ++j)
    line.push_back(newCellLike(doc, model ? table.cell(lines, *model, j) : Value::object()));
  table.insertLine(lines, index, std::move(line));

  // Areas that reach across the new line grow over it.
  for (std::size_t i = 0; i < index; ++i) {
    for (std::size_t j = 0; j < across; ++j) {
      Value& anchor = table.cell(lines, i, j);
      // The new line is already in the grid at index. An area of 2 rows starting at row 0 grows to
      // 3 for index 1, since 0 + 2 > 1, but stays as it is for index 2, where the new row lies
      // just below it.
      std::size_t span = spanOf(anchor, lines.span);
      if (anchor["merged"].isTrue() || i + span <= index) continue;
      anchor = anchor.with(lines.span, static_cast<double>(span + 1));
      std::size_t end = std::min(across, j + spanOf(anchor, lines.crossSpan));
      // The new line must be covered over the area's full cross span: an anchor at column 1 with
      // colSpan 3 flags columns 1 to 3 of a new row.
      for (std::size_t k = j; k < end; ++k) {
        Value& covered = table.cell(lines, index, k);
        covered = covered.with("merged", true);
      }
    }
  }

  Value lineList = item[lines.list].inserted(std::min(index, item[lines.list].size()),
                                             Value::object({{lines.extent, extent}}));
  // The other lines keep their size, so the table itself grows: 100 high plus a new row of 20
  // makes 120.
  table.commit(doc, item.with(lines.list, lineList)
                        .with("borders", withRuleInserted(item["borders"], lines, index))
                        .with(lines.extent, item[lines.extent].asNumber() + extent));
}

// Dissolves the merges of the whole table, not just those crossing the line, so no anchor keeps a
// span over cells that are gone. The last remaining line cannot be deleted.
void deleteLine(Draft& doc, std::string_view tableId, std::size_t index, const Lines& lines) {
  std::optional<ItemLocation> location = locateTable(doc, tableId);
  if (!location) return;
  TableEdit table(*location);
  std::size_t count = table.count(lines);
  if (count <= 1 || index >= count) return;
  std::size_t across = table.count(lines.rows ? COLUMNS : ROWS);
  // The stories go first, while index still names the doomed line; after eraseLine it would name
  // the next one.
  for (std::size_t j = 0; j < across; ++j)
    doc.remove(storyPath(table.cell(lines, index, j)["storyId"].asStringView()));
  table.eraseLine(lines, index);
  table.unmergeAll();

  const Value& item = table.item();
  // Only the grid copy has changed so far, so index still finds the deleted line's entries in
  // item.
  double extent = item[lines.list][index][lines.extent].asNumber();
  const Value& rules = item["borders"][lines.rules];
  Value next = item.with(lines.list, item[lines.list].erased(index))
                   .with(lines.extent, std::max(0.0, item[lines.extent].asNumber() - extent));
  if (index < rules.size())
    next = next.with("borders", item["borders"].with(lines.rules, rules.erased(index)));
  // Header rows cannot outnumber the rows.
  if (lines.rows && item["headerRows"].asNumber() > static_cast<double>(count - 1))
    next = next.with("headerRows", static_cast<double>(count - 1));
  table.commit(doc, next);
}

// Grows the range until every merged area it touches lies wholly inside,
// so that merging it leaves no covered cell outside its new anchor's span.
CellRange withWholeAreas(const Value& cells, CellRange range) {
  std::size_t rows = cells.size();
  std::size_t cols = cells[0].size();
  // Growing can bring the range up against an area checked earlier, so passes repeat until one
  // changes nothing. This ends because the range only grows and spans are clipped to the grid.
  for (bool grown = true; grown;) {
    grown = false;
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t c = 0; c < cols; ++c) {
        const Value& cell = cells[r][c];
        if (cell["merged"].isTrue()) continue;
        // Both ends are inclusive. With the range (0,0) to (0,1) and a cell at (0,1) of rowSpan 2,
        // bottom is 1: the cell touches but is not inside, so the range becomes (0,0) to (1,1).
        std::size_t bottom = std::min(rows, r + spanOf(cell, "rowSpan")) - 1;
        std::size_t right = std::min(cols, c + spanOf(cell, "colSpan")) - 1;
        bool touches = r <= range.r2 && bottom >= range.r1 && c <= range.c2 && right >= range.c1;
        bool inside = r >= range.r1 && bottom <= range.r2 && c >= range.c1 && right <= range.c2;
        if (!touches || inside) continue;
        range = {std::min(range.r1, r), std::min(range.c1, c), std::max(range.r2, bottom),
                 std::max(range.c2, right)};
        grown = true;
      }
    }
  }
  return range;
}

}  // namespace

void insertRow(Draft& doc, std::string_view tableId, std::size_t index) {
  insertLine(doc, tableId, index, ROWS);
}

void insertColumn(Draft& doc, std::string_view tableId, std::size_t index) {
  insertLine(doc, tableId, index, COLUMNS);
}

void deleteRow(Draft& doc, std::string_view tableId, std::size_t index) {
  deleteLine(doc, tableId, index, ROWS);
}

void deleteColumn(Draft& doc, std::string_view tableId, std::size_t index) {
  deleteLine(doc, tableId, index, COLUMNS);
}

// The corners may come in either order. The rectangle is used as given, not widened to whole
// merged areas; mergeRightRange and mergeDownRange return ranges that already are.
void mergeCells(Draft& doc, std::string_view tableId, std::size_t r1, std::size_t c1,
                std::size_t r2, std::size_t c2) {
  std::optional<ItemLocation> location = locateTable(doc, tableId);
  if (!location) return;
  TableEdit table(*location);
  std::size_t top = std::min(r1, r2);
  std::size_t bottom = std::max(r1, r2);
  std::size_t left = std::min(c1, c2);
  std::size_t right = std::max(c1, c2);
  if (bottom >= table.rowCount() || right >= table.colCount()) return;

  Value& anchor = table.at(top, left);
  Path anchorPath = storyPath(anchor["storyId"].asStringView());
  Value anchorStory = doc.get(anchorPath);
  Value paragraphs = anchorStory["paragraphs"];
  for (std::size_t r = top; r <= bottom; ++r) {
    for (std::size_t c = left; c <= right; ++c) {
      if (r == top && c == left) continue;
      Value& cell = table.at(r, c);
      Path path = storyPath(cell["storyId"].asStringView());
      Value story = doc.get(path);
      if (story.isObject()) {
        // Text is gathered row by row, left to right, after the anchor's own paragraphs. Stories
        // without text are passed over, so empty cells add no blank paragraphs.
        if (storyHasText(story)) {
          for (const Value& paragraph : story["paragraphs"].elements())
            paragraphs = paragraphs.pushed(paragraph);
        }
        // The covered cell keeps its story but not the text, which would otherwise exist twice and
        // reappear after a split.
        deleteRange(story, {0, 0}, storyEnd(story));
        doc.set(path, story);
      }
      cell = cell.with("merged", true).with("rowSpan", 1).with("colSpan", 1);
    }
  }
  if (anchorStory.isObject()) doc.set(anchorPath, anchorStory.with("paragraphs", paragraphs));
  anchor = anchor.with("rowSpan", static_cast<double>(bottom - top + 1))
               .with("colSpan", static_cast<double>(right - left + 1));
  table.commit(doc, table.item());
}

// Restores the grid but not the text: paragraphs gathered by a merge stay in the anchor's story.
void splitCell(Draft& doc, std::string_view tableId, std::size_t row, std::size_t col) {
  std::optional<ItemLocation> location = locateTable(doc, tableId);
  if (!location) return;
  TableEdit table(*location);
  if (row >= table.rowCount() || col >= table.colCount()) return;
  Value& anchor = table.at(row, col);
  // The area is measured before the spans are reset below, and clipped so that an oversized span
  // stays within the grid.
  std::size_t bottom = std::min(table.rowCount(), row + spanOf(anchor, "rowSpan"));
  std::size_t right = std::min(table.colCount(), col + spanOf(anchor, "colSpan"));
  for (std::size_t r = row; r < bottom; ++r) {
    for (std::size_t c = col; c < right; ++c) {
      Value& cell = table.at(r, c);
      if (r != row || c != col) cell = cell.with("merged", false);
    }
  }
  anchor = anchor.with("rowSpan", 1).with("colSpan", 1);
  table.commit(doc, table.item());
}

// Reaches for the first column past the cell's span: column 1 with colSpan 2 gives columns 1 to 3,
// before widening to whole areas. Returns nothing where there is no cell or no column further
// right.
std::optional<CellRange> mergeRightRange(const Value& table, std::size_t row, std::size_t col) {
  const Value& cell = table["cells"][row][col];
  if (!cell.isObject()) return std::nullopt;
  std::size_t next = col + spanOf(cell, "colSpan");
  if (next >= table["cells"][0].size()) return std::nullopt;
  return withWholeAreas(table["cells"], {row, col, row, next});
}

std::optional<CellRange> mergeDownRange(const Value& table, std::size_t row, std::size_t col) {
  const Value& cell = table["cells"][row][col];
  if (!cell.isObject()) return std::nullopt;
  // The span ends are exclusive here, so row 0 with rowSpan 2 reaches for row 2.
  std::size_t next = row + spanOf(cell, "rowSpan");
  if (next >= table["cells"].size()) return std::nullopt;
  return withWholeAreas(table["cells"], {row, col, next, col});
}

}  // namespace brisle::model
