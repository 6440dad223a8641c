/*
 * Checks where new items land and what records inserting them creates. The box functions only
 * compute a rectangle from the page size, while the insert functions add an item and, for text,
 * tables and pictures, the stories or asset that go with it. The last test requires them to look
 * up the container first, so a refused insert leaves no stray records.
 */
#include <gtest/gtest.h>

#include "brisle/model/insertion.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/schema.h"
#include "fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// 600 × 400 pt pages make the centring arithmetic easy to read.
Value landscapeDocument() {
  DocumentOptions options;
  options.width = 600;
  options.height = 400;
  return createDocument(options);
}

// A box is centred by halving the space left over: a 144 square gives x = (600 − 144) / 2 = 228
// and y = (400 − 144) / 2 = 128. A line has no height, so its y is the middle of the page, 200.
// The large table is held to the page less 36 on each side, 528 × 328.
TEST(InsertionBoxes, AreCentredOnThePage) {
  Value doc = landscapeDocument();
  EXPECT_EQ(shapeInsertBox(doc, rectGeometry()), (Rect{228, 128, 144, 144}));
  EXPECT_EQ(shapeInsertBox(doc, Value::object({{"kind", "line"}}), 100), (Rect{250, 200, 100, 0}));
  EXPECT_EQ(tableInsertBox(doc, 3, 4), (Rect{120, 164, 360, 72}));
  EXPECT_EQ(tableInsertBox(doc, 20, 10), (Rect{36, 36, 528, 328}));
  EXPECT_EQ(textBoxInsertBox(doc), (Rect{156, 128, 288, 144}));
  // Pixels become points at 3/4, so 400 × 300 gives 300 × 225. The second picture would be 1200 ×
  // 300, is cut to 360 wide and keeps its proportions at 90 high. Centred on (100, 100) it starts
  // at 100 − 180 = −80, so a box around a given point is not pushed back onto the page.
  EXPECT_EQ(pictureInsertBox(doc, {400, 300}), (Rect{150, 87.5, 300, 225}));
  EXPECT_EQ(pictureInsertBox(doc, {1600, 400}, Point{100, 100}), (Rect{-80, 55, 360, 90}))
      << "scaled down to 60 % of the page width";
}

// Letter case does not matter. A name without a dot has no extension, so plain png falls back to
// the general type, as an unknown extension does.
TEST(PictureMediaType, FollowsTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.png", "image/png"},
      {"b.JPG", "image/jpeg"},
      {"c.jpeg", "image/jpeg"},
      {"d.gif", "image/gif"},
      {"e.webp", "image/webp"},
      {"f.svg", "image/svg+xml"},
      {"g.tiff", "application/octet-stream"},
      {"png", "application/octet-stream"},
  };
  for (auto [name, type] : cases)
    EXPECT_EQ(pictureMediaType(name), type) << name;
}

TEST(InsertItems, AddTheRecordsToTheContainer) {
  Value doc = landscapeDocument();
  std::string page = pageId(doc, 0);
  std::string shapeId, tableId, textId, pictureId;
  Value next = edited(doc, [&](Draft& d) {
    shapeId = insertShapeItem(d, page, Value::object({{"kind", "ellipse"}}));
    tableId = insertTableItem(d, page, 2, 3);
    textId = insertTextBoxItem(d, page, "Hello\nworld");
    // No pixel size is given, as for a picture that could not be decoded. The point is the centre
    // of the page, so the box equals the one for a centred 400 × 300 picture.
    pictureId =
        insertPictureItem(d, page, {"img_x", "photo.jpg", std::nullopt, 1234, Point{300, 200}});
  });
  EXPECT_EQ(pageItemIds(next), (Ids{shapeId, tableId, textId, pictureId}));
  EXPECT_EQ(getItem(next, shapeId)["geometry"]["kind"].asString(), "ellipse");
  EXPECT_EQ(getItem(next, tableId)["cells"].size(), 2u);
  EXPECT_EQ(storyText(next["stories"][getItem(next, textId)["storyId"].asStringView()]),
            "Hello\nworld");
  const Value& asset = next["assets"]["img_x"];
  EXPECT_EQ(asset["mime"].asString(), "image/jpeg");
  EXPECT_EQ(asset["name"].asString(), "photo.jpg");
  EXPECT_EQ(asset["pixelWidth"].asNumber(), 400) << "an undecodable picture counts as 400 × 300";
  EXPECT_EQ(asset["byteLength"].asNumber(), 1234);
  const Value& picture = getItem(next, pictureId);
  EXPECT_EQ(picture["assetId"].asString(), "img_x");
  EXPECT_EQ(picture["fit"].asString(), "fill");
  expectBox(picture, {150, 87.5, 300, 225});
  EXPECT_TRUE(brokenInvariants(next).empty());
}

TEST(InsertItems, RefuseAMissingContainerBeforeChanging) {
  Value doc = landscapeDocument();
  const std::function<void(Draft&)> inserts[] = {
      [](Draft& d) { insertShapeItem(d, "nowhere", nullptr); },
      [](Draft& d) { insertTableItem(d, "nowhere", 2, 2); },
      [](Draft& d) { insertTextBoxItem(d, "nowhere"); },
      [](Draft& d) {
        insertPictureItem(d, "nowhere", {"img_x", "a.png", Size{1, 1}, 1, {}});
      },
  };
  for (const auto& insert : inserts) {
    // Uses a Draft directly, because an exception leaving runChange would give no version to
    // inspect. Each insert gets a fresh one, since freeze consumes it.
    Draft draft(doc);
    try {
      insert(draft);
      ADD_FAILURE() << "no refusal";
    } catch (const OperationError& error) {
      EXPECT_STREQ(error.what(), "No page or master nowhere");
    }
    // The same node, not merely an equal value: nothing may have been written before the refusal,
    // neither a story nor an asset.
    EXPECT_TRUE(std::move(draft).freeze().sameNode(doc));
  }
}

}  // namespace
}  // namespace brisle::model
