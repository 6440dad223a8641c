/*
 * Checks row, column and merge operations on a table whose cells each own a story. Merged areas
 * consist of an anchor with spans and covered cells that stay in the grid, and spans() renders
 * this layout as a short string for comparison. Every cell starts with its coordinates as text, so
 * a test can tell where content moved. Most tests merge first and then insert, delete or split,
 * because crossing an existing merge is where the layout is hardest to keep consistent.
 */
#include <gtest/gtest.h>

#include "brisle/model/chain_ops.h"
#include "brisle/model/schema.h"
#include "brisle/model/table_ops.h"
#include "fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// The table id shared by the fixture and the operations under test.
const std::string TABLE = "table_t";

// A rows × cols table of 60 × 20 pt cells on page 0 whose cells hold their
// coordinates as text ("r0c1").
Value tableDocument(std::size_t rows, std::size_t cols) {
  NewTable table = createTable({0, 0, 60.0 * cols, 20.0 * rows}, rows, cols);
  Value doc = withItems(twoPageDocument(), 0, {table.table.with("id", TABLE)});
  // Stories come in row order, so with three columns story 5 belongs to row 1, column 2. Each is
  // replaced under its old id, which keeps the cell's storyId valid.
  for (std::size_t i = 0; i < table.stories.size(); ++i) {
    std::string text = "r" + std::to_string(i / cols) + "c" + std::to_string(i % cols);
    doc = withStory(doc, createStory(text, nullptr, table.stories[i]["id"].asString()));
  }
  return doc;
}

// Relies on the table being the first item of the first page, as tableDocument places it.
const Value& tableOf(const Value& doc) {
  return doc["pages"][0]["items"][0];
}

const Value& cellOf(const Value& doc, std::size_t row, std::size_t col) {
  return tableOf(doc)["cells"][row][col];
}

// Works for covered cells too, since they keep a story of their own.
std::string cellText(const Value& doc, std::size_t row, std::size_t col) {
  return storyText(doc["stories"][cellOf(doc, row, col)["storyId"].asStringView()]);
}

// "A" for an anchor with its spans ("A2x1"), "m" for a covered cell, "." for
// a plain cell; rows separated by "/".
std::string spans(const Value& doc) {
  std::string out;
  for (const Value& row : tableOf(doc)["cells"].elements()) {
    if (!out.empty()) out += "/";
    for (const Value& cell : row.elements()) {
      // A missing span counts as 1, so plain cells need not store one.
      int rowSpan = static_cast<int>(cell["rowSpan"].asNumber(1));
      int colSpan = static_cast<int>(cell["colSpan"].asNumber(1));
      if (cell["merged"].isTrue()) {
        out += "m";
      } else if (rowSpan > 1 || colSpan > 1) {
        out += "A" + std::to_string(rowSpan) + "x" + std::to_string(colSpan);
      } else {
        out += ".";
      }
    }
  }
  return out;
}

TEST(InsertRow, CopiesItsNeighbourAndGrowsCrossingSpans) {
  Value doc = tableDocument(3, 2);
  doc = setIn(doc,
              {std::string("pages"), std::size_t{0}, std::string("items"), std::size_t{0},
               std::string("cells"), std::size_t{1}, std::size_t{1}, std::string("fill")},
              Value::object({{"type", "solid"}, {"color", rgbColor(1, 0, 0)}}));
  // Merges the first two cells of column 0, so a row inserted at index 1 cuts through the merged
  // area.
  doc = edited(doc, [](Draft& d) { mergeCells(d, TABLE, 0, 0, 1, 0); });
  ASSERT_EQ(spans(doc), "A2x1./m./..");
  Value next = edited(doc, [](Draft& d) { insertRow(d, TABLE, 1); });
  // The anchor's span grows from 2 to 3 and the new cell in column 0 is covered; otherwise the
  // merge would be torn apart.
  EXPECT_EQ(spans(next), "A3x1./m./m./..");
  // The new row takes its fill from the row that stood at index 1, but not its text.
  EXPECT_EQ(cellOf(next, 1, 1)["fill"], cellOf(doc, 1, 1)["fill"]);
  EXPECT_EQ(cellText(next, 1, 1), "");
  // Four rows of 20 pt make 80 pt, and four rows need five horizontal border lines.
  EXPECT_EQ(tableOf(next)["height"].asNumber(), 80);
  EXPECT_EQ(tableOf(next)["borders"]["horizontal"].size(), 5u);
  EXPECT_TRUE(brokenInvariants(next).empty());

  // Index 3 equals the row count and is still valid: it appends a row, which takes the 20 pt
  // height and touches no merge.
  Value atEnd = edited(doc, [](Draft& d) { insertRow(d, TABLE, 3); });
  EXPECT_EQ(spans(atEnd), "A2x1./m./../..");
  EXPECT_EQ(tableOf(atEnd)["rows"][3]["height"].asNumber(), 20);
}

TEST(InsertColumn, UsesTheSameRulesAcross) {
  Value doc = tableDocument(2, 3);
  // A 2 × 2 area at the top left. The column inserted at index 1 widens it to 2 × 3, and the table
  // grows from 180 to 240 pt.
  doc = edited(doc, [](Draft& d) { mergeCells(d, TABLE, 0, 0, 1, 1); });
  Value next = edited(doc, [](Draft& d) { insertColumn(d, TABLE, 1); });
  EXPECT_EQ(spans(next), "A2x3mm./mmm.");
  EXPECT_EQ(tableOf(next)["width"].asNumber(), 240);
  EXPECT_EQ(tableOf(next)["cols"][1]["width"].asNumber(), 60);
  EXPECT_TRUE(brokenInvariants(next).empty());
}

TEST(DeleteRowAndColumn, UnmergeEverythingAndKeepOneLine) {
  Value doc = tableDocument(3, 3);
  doc = edited(doc, [](Draft& d) { mergeCells(d, TABLE, 0, 1, 1, 2); });
  // Row 2 lies outside the merged area, yet all merges are undone. The three cells of the row take
  // their stories with them.
  Value rowGone = edited(doc, [](Draft& d) { deleteRow(d, TABLE, 2); });
  EXPECT_EQ(spans(rowGone), ".../...");
  EXPECT_EQ(tableOf(rowGone)["height"].asNumber(), 40);
  EXPECT_EQ(rowGone["stories"].size(), doc["stories"].size() - 3);
  EXPECT_TRUE(brokenInvariants(rowGone).empty());

  Value colGone = edited(doc, [](Draft& d) { deleteColumn(d, TABLE, 0); });
  EXPECT_EQ(spans(colGone), "../../..");
  // The old column 1 is now column 0, so its text shows up one index lower.
  EXPECT_EQ(cellText(colGone, 2, 0), "r2c1");
  EXPECT_TRUE(brokenInvariants(colGone).empty());

  // The only row and the only column both refuse to go, since a table keeps at least one of each.
  Value single = tableDocument(1, 1);
  for (auto remove : {deleteRow, deleteColumn}) {
    Change change = runChange(single, [&](Draft& d) { remove(d, TABLE, 0); });
    EXPECT_FALSE(change.changed());
  }
}

TEST(MergeCells, CollectsTheTextIntoTheAnchor) {
  Value doc = tableDocument(2, 3);
  // Empties the cell at row 0, column 2 while keeping its story id, to see whether an empty cell
  // leaves a blank line in the merged text.
  doc = setIn(doc, {std::string("stories"), cellOf(doc, 0, 2)["storyId"].asString()},
              createStory("", nullptr, cellOf(doc, 0, 2)["storyId"].asString()));
  // The corners are given bottom right first. The operation has to order them, giving rows 0 to 1
  // and columns 1 to 2, and then collects text row by row.
  Value next = edited(doc, [](Draft& d) { mergeCells(d, TABLE, 1, 2, 0, 1); });
  EXPECT_EQ(spans(next), ".A2x2m/.mm");
  EXPECT_EQ(cellText(next, 0, 1), "r0c1\nr1c1\nr1c2") << "empty cells add nothing";
  EXPECT_EQ(cellText(next, 1, 1), "");
  // A covered cell gives its text away but keeps a story with one empty paragraph, so its storyId
  // still resolves.
  EXPECT_EQ(next["stories"][cellOf(next, 1, 1)["storyId"].asStringView()]["paragraphs"].size(), 1u);
  EXPECT_TRUE(brokenInvariants(next).empty());
}

TEST(SplitCell, UncoversTheArea) {
  Value doc = tableDocument(2, 3);
  doc = edited(doc, [](Draft& d) { mergeCells(d, TABLE, 0, 0, 1, 1); });
  Value next = edited(doc, [](Draft& d) { splitCell(d, TABLE, 0, 0); });
  EXPECT_EQ(spans(next), ".../...");
  // Splitting does not hand the text back: what the merge moved into the anchor stays there.
  EXPECT_EQ(cellText(next, 1, 1), "");
}

TEST(MergeRanges, CoverTheCellsAreaAndTheNextLine) {
  Value doc = tableDocument(3, 3);
  doc = edited(doc, [](Draft& d) { mergeCells(d, TABLE, 0, 0, 1, 0); });
  const Value& table = tableOf(doc);
  // A range holds first row, first column, last row and last column. The anchor at 0,0 spans two
  // rows, so merging right takes both rows of column 1, and merging down starts below the span, at
  // row 2.
  EXPECT_EQ(mergeRightRange(table, 0, 0), (CellRange{0, 0, 1, 1}));
  EXPECT_EQ(mergeDownRange(table, 0, 0), (CellRange{0, 0, 2, 0}));
  EXPECT_EQ(mergeRightRange(table, 2, 1), (CellRange{2, 1, 2, 2}));
  // There is no range past the last column or row, nor for a cell outside the table.
  EXPECT_FALSE(mergeRightRange(table, 0, 2));
  EXPECT_FALSE(mergeDownRange(table, 2, 0));
  EXPECT_FALSE(mergeRightRange(table, 5, 5));

  CellRange right = *mergeRightRange(table, 0, 0);
  Value merged =
      edited(doc, [&](Draft& d) { mergeCells(d, TABLE, right.r1, right.c1, right.r2, right.c2); });
  EXPECT_EQ(spans(merged), "A2x2m./mm./...") << "no covered cell is left without its anchor";

  // The next cell's area reaches below the cell's own.
  Value tall = edited(tableDocument(3, 3), [](Draft& d) { mergeCells(d, TABLE, 1, 1, 2, 1); });
  // The cell at 1,0 is one row high, but its right neighbour covers rows 1 and 2, so the range
  // extends to row 2.
  EXPECT_EQ(mergeRightRange(tableOf(tall), 1, 0), (CellRange{1, 0, 2, 1}));
  EXPECT_EQ(mergeRightRange(tableOf(tall), 0, 0), (CellRange{0, 0, 0, 1}));
  EXPECT_EQ(mergeDownRange(tableOf(tall), 0, 1), (CellRange{0, 1, 2, 1}));
  EXPECT_EQ(mergeDownRange(tableOf(tall), 0, 0), (CellRange{0, 0, 1, 0}));
}

TEST(TableOperations, IgnoreBadTablesAndIndexes) {
  Value doc = tableDocument(2, 2);
  // In a table of two rows, inserting at 2 would append, so 3 is the first invalid index. For
  // deletion it is already 2. The last entry passes a page's id, which exists but names no table.
  const std::function<void(Draft&)> edits[] = {
      [](Draft& d) { insertRow(d, TABLE, 3); },
      [](Draft& d) { insertColumn(d, "missing", 0); },
      [](Draft& d) { deleteRow(d, TABLE, 2); },
      [](Draft& d) { deleteColumn(d, TABLE, 7); },
      [](Draft& d) { mergeCells(d, TABLE, 0, 0, 2, 0); },
      [](Draft& d) { splitCell(d, TABLE, 0, 9); },
      [](Draft& d) { insertRow(d, pageId(d.base(), 0), 0); },
  };
  for (const auto& edit : edits)
    EXPECT_FALSE(runChange(doc, edit).changed());
}

}  // namespace
}  // namespace brisle::model
