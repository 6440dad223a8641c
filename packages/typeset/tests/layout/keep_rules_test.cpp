// Keeps, widows and orphans: paragraphs split across columns or moved
// whole, in two-column frames of three 12 pt rows each.

#include <gtest/gtest.h>

#include "brisle/typeset/layout/typeset_engine.h"
#include "layout_fixtures.h"

namespace brisle::typeset {
namespace {

using testing::paragraph;
using testing::TestPublication;
using testing::textFrame;

// The columns of a paragraph's lines.
std::vector<std::size_t> columnsOf(const FrameLayout& frame, std::size_t para) {
  std::vector<std::size_t> columns;
  for (const LineLayout& line : frame.lines) {
    if (line.para == para) columns.push_back(line.column);
  }
  return columns;
}

FrameLayout twoColumns(std::vector<model::Value> paragraphs) {
  TestPublication pub;
  pub.story("story_a", std::move(paragraphs), {"text_a"});
  pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 208, 44,
                          R"({"columns": {"count": 2, "gutter": 8}})"));
  return layoutDocument(pub.doc, testing::layoutFonts()).frames.at("text_a");
}

TEST(KeepRules, WidowsAndOrphansSplitOrMoveTheParagraph) {
  struct Case {
    const char* name;
    const char* first;  // the paragraph before, filling rows from the top
    const char* props;  // of the three-line paragraph after it
    std::vector<std::size_t> columns;
  };
  const Case cases[] = {
      // One line would be left alone at the top of column 2: with one
      // orphan allowed the break moves a line earlier.
      {"widow, break earlier", "a", R"({"widows": 2, "orphans": 1})", {0, 1, 1}},
      // Column 1 could not keep two lines after giving one up: move whole.
      {"widow, move whole", "a", R"({"widows": 2, "orphans": 2})", {1, 1, 1}},
      {"widows allowed", "a", R"({"widows": 1, "orphans": 1})", {0, 0, 1}},
      // One line at the foot of column 1 is an orphan.
      {"orphan", "a\u2028b", R"({"widows": 1, "orphans": 2})", {1, 1, 1}},
      {"orphans allowed", "a\u2028b", R"({"widows": 1, "orphans": 1})", {0, 1, 1}},
      {"keep lines together",
       "a",
       R"({"keepLinesTogether": true, "widows": 1, "orphans": 1})",
       {1, 1, 1}},
  };
  for (const Case& c : cases) {
    const FrameLayout frame =
        twoColumns({paragraph(c.first), paragraph("one\u2028two\u2028three", c.props)});
    EXPECT_EQ(columnsOf(frame, 1), c.columns) << c.name;
  }
}

TEST(KeepRules, AParagraphStartingAtAColumnTopIsNotMoved) {
  // Four lines cannot fit one column; moving would not help.
  const FrameLayout frame = twoColumns({paragraph("one\u2028two\u2028three\u2028four",
                                                  R"({"keepLinesTogether": true, "widows": 1})")});
  EXPECT_EQ(columnsOf(frame, 0), (std::vector<std::size_t>{0, 0, 0, 1}));
}

TEST(KeepRules, KeepWithNextFollowsTheNextParagraphIntoItsColumn) {
  for (const bool keep : {false, true}) {
    const FrameLayout frame = twoColumns(
        {paragraph("lead"), paragraph("head\u2028line", keep ? R"({"keepWithNext": true})" : "{}"),
         paragraph("body")});
    const std::vector<std::size_t> expected(2, keep ? 1 : 0);
    EXPECT_EQ(columnsOf(frame, 1), expected) << keep;
    EXPECT_EQ(columnsOf(frame, 2), std::vector<std::size_t>{1}) << keep;
  }
}

TEST(KeepRules, KeepWithNextAtAColumnTopStays) {
  const FrameLayout frame = twoColumns(
      {paragraph("one\u2028two\u2028three", R"({"keepWithNext": true})"), paragraph("body")});
  EXPECT_EQ(columnsOf(frame, 0), (std::vector<std::size_t>{0, 0, 0}));
  EXPECT_EQ(columnsOf(frame, 1), std::vector<std::size_t>{1});
}

}  // namespace
}  // namespace brisle::typeset
