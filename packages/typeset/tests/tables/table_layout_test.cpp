// Table layout: rows grown to their cells' text, spans, vertical
// alignment in cells, cell breaks and fields in cells.

#include <gtest/gtest.h>

#include "../layout/layout_fixtures.h"
#include "brisle/model/json.h"
#include "brisle/typeset/layout/table_layout.h"
#include "brisle/typeset/layout/typeset_engine.h"

namespace brisle::typeset {
namespace {

using testing::paragraph;
using testing::record;
using testing::TestPublication;

// A cell with default fields, over which the members of the JSON object `fields` are laid. The
// insets matter to the numbers below: they take 3 + 3 = 6 pt from a cell's height and 4 + 4 = 8 pt
// from its width.
model::Value cell(const std::string& storyId, const std::string& fields = "{}") {
  model::Value value = record(R"({"rowSpan": 1, "colSpan": 1, "merged": false,
    "fill": {"type": "none"}, "insets": {"top": 3, "right": 4, "bottom": 3, "left": 4},
    "verticalAlign": "top"})");
  value = value.with("storyId", storyId);
  const model::Value changes = record(fields);
  // Applied last, so a given field wins over the default of the same name.
  for (const model::Member& member : changes.members())
    value = value.with(member.key, member.value);
  return value;
}

// A table of `rows` × `cols` cells with 20 pt rows and 100 pt columns; each
// cell's story is "s<row><col>" with the given text (or none).
struct TableBuilder {
  // Indexes are joined without a separator in the story ids, so they stay unique only up to ten
  // rows and columns: row 1, column 11 and row 11, column 1 would both be "s111".
  std::size_t rows = 2;
  std::size_t cols = 2;
  std::map<std::string, std::string> texts;   // story id -> text
  std::map<std::string, std::string> fields;  // story id -> cell fields

  model::Value table() const {
    std::vector<model::Value> rowRecords, colRecords, cellRows;
    for (std::size_t r = 0; r < rows; ++r)
      rowRecords.push_back(record(R"({"height": 20})"));
    for (std::size_t c = 0; c < cols; ++c)
      colRecords.push_back(record(R"({"width": 100})"));
    for (std::size_t r = 0; r < rows; ++r) {
      std::vector<model::Value> cells;
      for (std::size_t c = 0; c < cols; ++c) {
        const std::string id = "s" + std::to_string(r) + std::to_string(c);
        auto found = fields.find(id);
        cells.push_back(cell(id, found == fields.end() ? "{}" : found->second));
      }
      cellRows.push_back(model::Value::array(std::move(cells)));
    }
    // Width and height are the sums before layout; rows that grow make the laid-out table taller
    // than this height. The id is the one layOut looks up and the frame ids of the cells start
    // with.
    return model::Value::object({{"id", "table_t"},
                                 {"type", "table"},
                                 {"x", 50},
                                 {"y", 50},
                                 {"width", 100.0 * static_cast<double>(cols)},
                                 {"height", 20.0 * static_cast<double>(rows)},
                                 {"rotation", 0},
                                 {"rows", model::Value::array(std::move(rowRecords))},
                                 {"cols", model::Value::array(std::move(colRecords))},
                                 {"cells", model::Value::array(std::move(cellRows))},
                                 {"headerRows", 0}});
  }

  // Makes stories only for the ids in `texts`, so any other cell refers to a story that does not
  // exist. `page` is a zero-based index and has no effect when the table goes on the master.
  model::Value doc(bool onMaster = false, std::size_t pages = 1, std::size_t page = 0) const {
    TestPublication pub(pages);
    for (const auto& [id, text] : texts)
      pub.story(id, {paragraph(text)}, {});
    if (onMaster)
      pub.onMaster(table());
    else
      pub.onPage(page, table());
    return pub.doc;
  }
};

// at() throws when the layout has no such table, which fails the test.
TableLayout layOut(const model::Value& doc) {
  return layoutDocument(doc, testing::layoutFonts()).tables.at("table_t");
}

// The reference points into `table`, so the table must outlive it. Cells merged into a span are
// not in the list, and asking for one throws.
const CellLayout& cellAt(const TableLayout& table, std::size_t row, std::size_t col) {
  for (const CellLayout& cell : table.cells) {
    if (cell.row == row && cell.col == col) return cell;
  }
  throw std::runtime_error("no cell");
}

TEST(TableLayout, RowsGrowToTheTallestCellAndCellsAlignVertically) {
  struct Case {
    const char* align;
    double top;
  };
  // The second cell needs 3 × 12 + 6 = 42; the first holds one line in 36.
  for (const Case& c : {Case{"top", 3}, Case{"middle", 15}, Case{"bottom", 27}}) {
    TableBuilder builder;
    builder.texts = {{"s00", "one"}, {"s01", "one\u2028two\u2028three"}, {"s10", "x"}};
    builder.fields["s00"] = std::string(R"({"verticalAlign": ")") + c.align + "\"}";
    const TableLayout table = layOut(builder.doc());
    // The second row stays at 20 because its one line needs only 12 + 6 = 18.
    EXPECT_EQ(table.rowHeights, (std::vector<double>{42, 20})) << c.align;
    EXPECT_EQ(table.colWidths, (std::vector<double>{100, 100}));
    const CellLayout& first = cellAt(table, 0, 0);
    ASSERT_EQ(first.text.lines.size(), 1u);
    // The line takes 12 of the 36 pt between the insets and leaves 24 free. Below the top inset of
    // 3 come none, half or all of these: 3, 3 + 12 = 15 or 3 + 24 = 27.
    EXPECT_DOUBLE_EQ(first.text.lines[0].top, c.top) << c.align;
    EXPECT_DOUBLE_EQ(first.text.lines[0].x, 4) << c.align;
    EXPECT_DOUBLE_EQ(first.text.columns[0].height, 36);
    // The column's 100 less the side insets, 4 + 4.
    EXPECT_DOUBLE_EQ(first.text.columns[0].width, 92);
    // A cell's frame id is the table's id, "#", then row and column joined by a dot.
    EXPECT_EQ(first.text.frameId, "table_t#0.0");
    // This cell has no story, yet it is laid out, and it starts below the grown first row, at 42
    // and not at 20.
    const CellLayout& below = cellAt(table, 1, 1);
    EXPECT_DOUBLE_EQ(below.x, 100);
    EXPECT_DOUBLE_EQ(below.y, 42);
    EXPECT_DOUBLE_EQ(below.height, 20);
  }
}

TEST(TableLayout, ARowSpanThatNeedsMoreGrowsOnlyItsLastRow) {
  TableBuilder builder;
  builder.rows = 3;
  // 6 lines need 6 × 12 + 6 = 78: 38 more than two rows of 20.
  builder.texts = {{"s00", "1\u20282\u20283\u20284\u20285\u20286"}};
  builder.fields["s00"] = R"({"rowSpan": 2})";
  // The cell under the span has to be marked as merged itself, which is what drops it from the
  // laid-out cells.
  builder.fields["s10"] = R"({"merged": true})";
  const TableLayout table = layOut(builder.doc());
  // The missing 38 pt all go to the span's second row, 20 + 38 = 58; the first row and the row
  // after the span keep their 20.
  EXPECT_EQ(table.rowHeights, (std::vector<double>{20, 58, 20}));
  const CellLayout& span = cellAt(table, 0, 0);
  EXPECT_DOUBLE_EQ(span.height, 78);
  // Three rows of two columns make six cells, less the merged one.
  EXPECT_EQ(table.cells.size(), 5u);  // the merged cell is not laid out
}

// From row 0, column 1 of a 2 × 3 table, only two columns and two rows remain, so a span of 5 × 7
// covers 200 × 40 pt. The text gets 200 - 8 = 192.
TEST(TableLayout, SpansPastTheTableAreClamped) {
  TableBuilder builder;
  builder.cols = 3;
  builder.texts = {{"s01", "wide"}};
  builder.fields["s01"] = R"({"colSpan": 5, "rowSpan": 7})";
  const TableLayout table = layOut(builder.doc());
  const CellLayout& wide = cellAt(table, 0, 1);
  EXPECT_DOUBLE_EQ(wide.width, 200);
  EXPECT_DOUBLE_EQ(wide.height, 40);
  EXPECT_DOUBLE_EQ(wide.text.columns[0].width, 192);
}

TEST(TableLayout, ABreakInACellEndsWhatTheCellShows) {
  for (const char* text : {"before\u000Bafter", "before\u000Cafter"}) {
    TableBuilder builder;
    builder.texts = {{"s00", text}};
    const TableLayout table = layOut(builder.doc());
    const FrameLayout& shown = cellAt(table, 0, 0).text;
    ASSERT_EQ(shown.lines.size(), 1u);
    // "before" fills units 0 to 5 and the break is unit 6; the line includes it and ends at 7.
    EXPECT_EQ(shown.lines[0].end, 7u);
    // The text after the break has no further frame to go to, so it counts as overflow.
    EXPECT_TRUE(shown.overflow);
  }
}

// Nothing to show is not overflow, and the rows keep their given height.
TEST(TableLayout, AMissingCellStoryLeavesTheCellEmpty) {
  TableBuilder builder;  // no stories at all
  const TableLayout table = layOut(builder.doc());
  const FrameLayout& text = cellAt(table, 0, 0).text;
  EXPECT_TRUE(text.lines.empty());
  EXPECT_FALSE(text.overflow);
  EXPECT_DOUBLE_EQ(text.fontScale, 1);
  EXPECT_EQ(table.rowHeights, (std::vector<double>{20, 20}));
}

// Joins the runs of the frame's first line only. A missing frame and a frame without lines both
// give "", so an empty result does not tell them apart.
std::string cellText(const DocumentLayout& layout, const std::string& key) {
  const FrameLayout* frame = getFrameLayout(layout, key);
  if (!frame || frame->lines.empty()) return "";
  std::string text;
  for (const GlyphRun& run : frame->lines[0].runs)
    text += run.text;
  return text;
}

TEST(TableLayout, FieldsInCellsShowTheirPageAndCellStoriesGetStoryLayouts) {
  // Takes the builder by value and swaps story "s00" for one with a single field run, in a
  // document of three pages. The run's text is just a placeholder character; what the cell shows
  // comes from the field.
  auto withField = [](TableBuilder builder, bool onMaster, std::size_t page) {
    model::Value doc = builder.doc(onMaster, 3, page);
    model::Value field = paragraph("");
    field = field.with(
        "runs", model::Value::array({model::Value::object({{"text", "\xEF\xBF\xBC"},
                                                           {"field", "pageNumber"},
                                                           {"styleId", nullptr},
                                                           {"props", model::Value::object()}})}));
    return doc.with(
        "stories", doc["stories"].with("s00", model::Value::object(
                                                  {{"id", "s00"},
                                                   {"frameIds", model::Value::array()},
                                                   {"paragraphs", model::Value::array({field})}})));
  };
  TableBuilder builder;
  const DocumentLayout onPage =
      layoutDocument(withField(builder, false, 1), testing::layoutFonts());
  // The table is on page index 1, which is shown as page number 2.
  EXPECT_EQ(cellText(onPage, "table_t#0.0"), "2");
  const StoryLayout& story = onPage.stories.at("s00");
  // The input story lists no frames; the layout adds the cell's frame id.
  EXPECT_EQ(story.frameIds, std::vector<std::string>{"table_t#0.0"});
  EXPECT_FALSE(story.overflow);
  const DocumentLayout onMaster =
      layoutDocument(withField(builder, true, 0), testing::layoutFonts());
  // A master has no page number of its own, so the field shows "#".
  EXPECT_EQ(cellText(onMaster, "table_t#0.0"), "#");
}

}  // namespace
}  // namespace brisle::typeset
