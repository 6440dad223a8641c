// A layout made page by page: whatever order the pages are asked for in,
// the pages asked for and, once done, the whole result are what a layout
// in one go makes.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "brisle/typeset/layout/typeset_engine.h"
#include "layout_fixtures.h"

namespace brisle::typeset {
namespace {

using testing::paragraph;
using testing::record;
using testing::TestPublication;
using testing::textFrame;

// What a frame shows, to the hundredth of a point.
std::string describe(const FrameLayout& frame) {
  std::ostringstream out;
  out.precision(6);
  out << frame.frameId << " " << frame.storyId << " " << frame.pageId.value_or("-") << " "
      << frame.start.para << ":" << frame.start.offset << "-" << frame.end.para << ":"
      << frame.end.offset << " overflow " << frame.overflow << " height " << frame.contentHeight
      << " scale " << frame.fontScale << "\n";
  for (const LineLayout& line : frame.lines) {
    out << "  " << line.para << ":" << line.start << "-" << line.end << " col " << line.column
        << " top " << line.top << " base " << line.baseline << " x " << line.x;
    for (const GlyphRun& run : line.runs)
      out << " [" << run.text << " " << run.glyphs.size() << "]";
    out << "\n";
  }
  return out.str();
}

std::map<std::string, std::string> describeFrames(const DocumentLayout& layout) {
  std::map<std::string, std::string> frames;
  for (const auto& [key, frame] : layout.frames)
    frames[key] = describe(frame);
  for (const auto& [id, table] : layout.tables)
    for (const CellLayout& cell : table.cells)
      frames["table " + id + cellFrameKey("", cell.row, cell.col)] = describe(cell.text);
  return frames;
}

std::map<std::string, std::string> describeStories(const DocumentLayout& layout) {
  std::map<std::string, std::string> stories;
  for (const auto& [id, story] : layout.stories) {
    std::string text = story.overflow ? "overflow:" : "fits:";
    for (const std::string& key : story.frameIds)
      text += " " + key;
    stories[id] = text;
  }
  return stories;
}

// One story through a two-column frame on each of six pages, a heading
// kept with its text at every page foot, a master footer with the page
// number, a frame of another story alone on page 2, a story shrunk to fit
// two frames on pages 1 and 3, and a table on page 4.
model::Value sixPages() {
  TestPublication pub(6);
  std::vector<model::Value> paragraphs;
  for (std::size_t i = 0; i < 40; ++i) {
    if (i % 5 == 4)
      paragraphs.push_back(paragraph("Heading " + std::to_string(i), R"({"keepWithNext": true})"));
    else
      paragraphs.push_back(paragraph(testing::words(18 + i % 7)));
  }
  std::vector<std::string> frameIds;
  for (std::size_t p = 0; p < 6; ++p) {
    const std::string id = "text_" + std::to_string(p);
    frameIds.push_back(id);
    pub.onPage(p, textFrame(id, "story_body", 50, 50, 260, 100,
                            R"({"columns": {"count": 2, "gutter": 10}})"));
  }
  pub.story("story_body", std::move(paragraphs), frameIds);
  pub.story("story_note", {paragraph(testing::words(30))}, {"text_note"});
  pub.onPage(2, textFrame("text_note", "story_note", 50, 400, 200, 60));
  // Shrink to fit needs the whole story before any of its frames.
  pub.story("story_fit", {paragraph(testing::words(60))}, {"text_fit_a", "text_fit_b"});
  pub.onPage(1,
             textFrame("text_fit_a", "story_fit", 320, 400, 120, 40, R"({"autoFit": "shrink"})"));
  pub.onPage(3, textFrame("text_fit_b", "story_fit", 320, 400, 120, 40));
  model::Value field = paragraph("");
  field = field.with(
      "runs",
      model::Value::array({model::Value::object({{"text", "\xEF\xBF\xBC"},
                                                 {"field", "pageNumber"},
                                                 {"styleId", nullptr},
                                                 {"props", record(R"({"fontSize": 10})")}})}));
  pub.story("story_footer", {field}, {"text_footer"});
  pub.onMaster(textFrame("text_footer", "story_footer", 50, 700, 100, 30));
  pub.story("story_cell", {paragraph("in a cell")}, {});
  pub.onPage(4, record(R"({"id": "table_t", "type": "table", "x": 50, "y": 500, "width": 100,
      "height": 20, "rotation": 0, "rows": [{"height": 20}], "cols": [{"width": 100}],
      "headerRows": 0, "cells": [[{"storyId": "story_cell", "rowSpan": 1, "colSpan": 1,
      "merged": false, "fill": {"type": "none"}, "verticalAlign": "top",
      "insets": {"top": 3, "right": 4, "bottom": 3, "left": 4}}]]})"));
  return pub.doc;
}

// The frames of a page: its own, its master's for the page, its tables.
std::map<std::string, std::string> pageFrames(const model::Value& doc, const DocumentLayout& layout,
                                              std::size_t page) {
  const std::string& pageId = doc["pages"][page]["id"].asString();
  std::map<std::string, std::string> all = describeFrames(layout);
  std::map<std::string, std::string> shown;
  for (const model::Value& item : doc["pages"][page]["items"].elements()) {
    const std::string& id = item["id"].asString();
    for (const auto& [key, text] : all)
      if (key == id || key.rfind("table " + id + "#", 0) == 0) shown[key] = text;
  }
  const std::string masterKey = frameLayoutKey("text_footer", pageId);
  if (all.count(masterKey)) shown[masterKey] = all[masterKey];
  return shown;
}

TEST(IncrementalLayout, AnyOrderOfPagesEndsInTheWholeLayout) {
  const model::Value doc = sixPages();
  const DocumentLayout whole = layoutDocument(doc, testing::layoutFonts());
  ASSERT_GT(whole.frames.at("text_5").lines.size(), 0u);
  ASSERT_LT(whole.frames.at("text_fit_a").fontScale, 1);
  const std::vector<std::vector<std::size_t>> orders = {{0}, {3, 0, 5}, {5}, {2, 2, 1}, {4}, {}};
  for (const auto& order : orders) {
    TypesetEngine engine(testing::layoutFonts());
    std::unique_ptr<IncrementalLayout> pass = engine.beginLayout(doc);
    for (std::size_t page : order) {
      pass->layoutPage(page);
      EXPECT_EQ(pageFrames(doc, *pass->result(), page), pageFrames(doc, whole, page))
          << "page " << page;
    }
    EXPECT_FALSE(pass->done());
    while (pass->layoutNextPage()) {
    }
    ASSERT_TRUE(pass->done());
    EXPECT_EQ(describeFrames(*pass->result()), describeFrames(whole));
    EXPECT_EQ(describeStories(*pass->result()), describeStories(whole));
  }
}

TEST(IncrementalLayout, APageIsFinalEvenWhenKeepWithNextPullsTextOffIt) {
  // The heading starts at the foot of the first frame and runs into the
  // second; the paragraph after it keeps its lines together and goes to the
  // third, so the heading follows it and leaves the first frame.
  TestPublication pub(3);
  const char* loose = R"({"widows": 1, "orphans": 1})";
  pub.story("story_a",
            {paragraph("one\u2028two", loose),
             paragraph("head\u2028line", R"({"keepWithNext": true, "widows": 1, "orphans": 1})"),
             paragraph("x\u2028y\u2028z", R"({"keepLinesTogether": true})")},
            {"text_0", "text_1", "text_2"});
  for (std::size_t p = 0; p < 3; ++p)
    pub.onPage(p, textFrame("text_" + std::to_string(p), "story_a", 50, 50, 200, 44));
  const DocumentLayout whole = layoutDocument(pub.doc, testing::layoutFonts());
  ASSERT_EQ(whole.frames.at("text_0").lines.size(), 2u);

  TypesetEngine engine(testing::layoutFonts());
  std::unique_ptr<IncrementalLayout> pass = engine.beginLayout(pub.doc);
  pass->layoutPage(0);
  EXPECT_EQ(describe(pass->result()->frames.at("text_0")), describe(whole.frames.at("text_0")));
  pass->finish();
  EXPECT_EQ(describeFrames(*pass->result()), describeFrames(whole));
}

TEST(IncrementalLayout, StatisticsAndCachesFollowWhenThePassIsDone) {
  const model::Value doc = sixPages();
  TypesetEngine engine(testing::layoutFonts());
  std::unique_ptr<IncrementalLayout> pass = engine.beginLayout(doc);
  pass->layoutPage(0);
  EXPECT_EQ(engine.lastStats().paragraphsShaped, 0u);
  pass->finish();
  EXPECT_GT(engine.lastStats().paragraphsShaped, 0u);
  // The next pass over the same publication finds everything cached.
  engine.layout(doc);
  EXPECT_EQ(engine.lastStats().paragraphsShaped, 0u);
  EXPECT_EQ(engine.lastStats().lineCacheMisses, 0u);
}

}  // namespace
}  // namespace brisle::typeset
