/*
 * Places SVG bytes into a new document through a SessionEditor and checks what reaches it: page
 * items, linked stories, stored assets, the undo label and the warnings. placeSvg is called
 * directly and also handed to the metafile importer, which uses it to place its own drawing.
 * offsetItem, which moves an item with its children, is checked on plain values without an editor.
 */
#include <gtest/gtest.h>

#include <string>

#include "../metafile/metafile_fixtures.h"
#include "brisle/import/metafile/metafile_import.h"
#include "brisle/import/session_editor.h"
#include "brisle/import/svg/svg_import.h"
#include "brisle/model/defaults.h"
#include "brisle/model/geometry.h"
#include "svg_test_support.h"

namespace brisle::import {
namespace {

using model::Value;
using testing::svgDocument;

// The view borrows the string's memory, so the string must outlive the call that reads it. A
// temporary passed inside the placeSvg call lives just long enough.
ByteView bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reads the items of the first page from the document as it stands at the call, so it is called
// after the placement it is meant to show.
const Value& pageItems(SessionEditor& editor) {
  return editor.doc()["pages"][0]["items"];
}

TEST(PlaceSvg, CentresOnTheDropPointInOneTransaction) {
  SessionEditor editor(model::createDocument());
  const std::string svg = svgDocument(
      "<rect width='200' height='100'/><text y='20'>Hi</text>"
      "<image width='10' height='10' href='data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB"
      "CAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='/>");
  const ItemImportResult result =
      placeSvg(editor, bytesOf(svg), "art/Badge.SVG", model::Point{300, 400});
  ASSERT_TRUE(result.itemId);
  ASSERT_EQ(pageItems(editor).size(), 1u);
  const Value& group = pageItems(editor)[0];
  EXPECT_EQ(group["id"].asString(), *result.itemId);
  // The name drops the folder and the extension, whatever its case, while the warnings below keep
  // "Badge.SVG" so that the user can tell the source.
  EXPECT_EQ(group["name"].asStringView(), "Badge");
  const model::Rect box = model::itemBox(group);
  EXPECT_NEAR(box.x + box.width / 2, 300, 1e-9);
  EXPECT_NEAR(box.y + box.height / 2, 400, 1e-9);
  // The children moved with the group.
  EXPECT_NEAR(model::itemBox(group["children"][0]).x, box.x, 1e-9);
  // Children keep the order of the source: rect, text, picture. The indexes 0, 1 and 2 rely on
  // that.
  const Value& frame = group["children"][1];
  const Value& story = editor.doc()["stories"][frame["storyId"].asStringView()];
  EXPECT_EQ(story["frameIds"], Value::array({frame["id"]}));
  const std::string assetId = group["children"][2]["assetId"].asString();
  EXPECT_TRUE(editor.assets().has(assetId));
  EXPECT_EQ(editor.session().history().undoLabel(), std::optional<std::string>("Insert SVG"));
  EXPECT_EQ(result.warnings,
            std::vector<std::string>{"Badge.SVG: Text was converted to text frames; font, "
                                     "position and spacing are approximate."});
}

// The path is 4000 × 0.75 = 3000 wide, more than the margin box, so it is scaled down to that
// width. No drop point is given, and the centre of the page takes its place.
TEST(PlaceSvg, FitsTheMarginBoxAndCentresOnThePage) {
  SessionEditor editor(model::createDocument());
  const model::Rect margins = editor.activeMarginBox();
  const std::string svg = svgDocument("<path d='M0 0 H4000 V10 H0 Z'/>");
  const ItemImportResult result = placeSvg(editor, bytesOf(svg), "wide.svgz");
  ASSERT_TRUE(result.itemId);
  const Value& shape = pageItems(editor)[0];
  EXPECT_EQ(shape["name"].asStringView(), "wide");
  const model::Rect box = model::itemBox(shape);
  EXPECT_NEAR(box.width, margins.width, 1e-3);
  const Value& setup = editor.doc()["setup"];
  EXPECT_NEAR(box.x + box.width / 2, setup["width"].asNumber() / 2, 1e-3);
}

TEST(PlaceSvg, NothingDrawableFailsWithThatReasonFirst) {
  // The reason comes before what was skipped on the way, since the refusal
  // shows the first warning. A mismatched end tag leaves the rectangle
  // inside the unknown element.
  const struct {
    const char* body;
    std::vector<std::string> warnings;
  } cases[] = {
      {"<blink/>",
       {"empty.svg: The SVG contains nothing drawable.",
        "empty.svg: Unsupported element <blink> ignored."}},
      {"<tivle>Badge</title><rect width='20' height='10'/>",
       {"empty.svg: The SVG contains nothing drawable.",
        "empty.svg: Unsupported element <tivle> ignored."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    SessionEditor editor(model::createDocument());
    const ItemImportResult result = placeSvg(editor, bytesOf(svgDocument(c.body)), "empty.svg");
    EXPECT_FALSE(result.itemId);
    EXPECT_EQ(result.warnings, c.warnings);
    // A refused placement leaves the page as it was, with no empty group on it.
    EXPECT_TRUE(pageItems(editor).empty());
  }
}

TEST(PlaceSvg, ServesTheMetafileImporter) {
  SessionEditor editor(model::createDocument());
  const testing::Bytes wmf = testing::WmfBuilder().record(0x041B, {10, 10, 0, 0}).bytes();
  // importMetafile receives placeSvg as its last argument; the item that appears on the page is
  // named after the .wmf file.
  const ItemImportResult result = importMetafile(editor, wmf, "Clip.wmf", std::nullopt, placeSvg);
  ASSERT_TRUE(result.itemId);
  EXPECT_EQ(pageItems(editor)[0]["name"].asStringView(), "Clip");
}

// Children hold positions in the same coordinates as their group, not relative to it, so moving
// the group must add the offset to them too: y goes from 2 to 22.
TEST(OffsetItem, MovesGroupsWithTheirChildren) {
  const Value child = Value::object({{"type", "shape"}, {"x", 1}, {"y", 2}});
  const Value group =
      Value::object({{"type", "group"}, {"x", 1}, {"y", 2}, {"children", Value::array({child})}});
  const Value moved = offsetItem(group, 10, 20);
  EXPECT_EQ(moved["x"], 11);
  EXPECT_EQ(moved["children"][0]["y"], 22);
  // The earlier call returned a moved copy, so child still has x = 1 here, and 1 - 1 = 0.
  EXPECT_EQ(offsetItem(child, -1, 0)["x"], 0);
}

}  // namespace
}  // namespace brisle::import
