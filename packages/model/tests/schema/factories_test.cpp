/*
 * Checks the values that the factories give to new stories, items and tables before any of them
 * joins a publication. One table of cases covers what all item kinds share, and the tests after it
 * cover what differs by kind. Larger parts are compared with parsed JSON, so an extra or missing
 * field fails as well as a wrong value.
 */
#include "brisle/model/factories.h"

#include <gtest/gtest.h>

#include "brisle/model/json.h"
#include "brisle/model/schema.h"

namespace brisle::model {
namespace {

// Left, top, width and height. The size divides evenly into the 2 × 3 table below.
const Rect BOX{10, 20, 300, 150};

TEST(CreateStory, SplitsLinesIntoParagraphs) {
  // Each line break ends a paragraph, so the blank line between the words becomes an empty
  // paragraph of its own, which still holds one run with empty text.
  Value story = createStory("one\n\ntwo", "ps_body", "story_fixed");
  EXPECT_EQ(story["id"].asString(), "story_fixed");
  EXPECT_TRUE(story["frameIds"].isArray());
  EXPECT_EQ(story["frameIds"].size(), 0u);
  ASSERT_EQ(story["paragraphs"].size(), 3u);
  EXPECT_EQ(story["paragraphs"][0], parseJson(R"({"styleId":"ps_body","props":{},
                          "runs":[{"text":"one","styleId":null,"props":{}}]})"));
  EXPECT_EQ(story["paragraphs"][1]["runs"][0]["text"].asString(), "");
  // Without arguments the story gets a generated id and still has one paragraph, so there is a
  // place for text to go.
  Value empty = createStory();
  EXPECT_TRUE(empty["id"].asStringView().starts_with("story_"));
  EXPECT_EQ(empty["paragraphs"].size(), 1u);
  EXPECT_TRUE(empty["paragraphs"][0]["styleId"].isNull());
}

TEST(CreateItems, CarryTheCommonFieldsAndTheKindDefaults) {
  struct Case {
    Value item;
    const char* type;
  };
  const Case cases[] = {
      {createTextFrame(BOX, "story_1"), "text"},
      {createPictureFrame(BOX), "image"},
      {createShape(BOX), "shape"},
      {createGroup(Value::array({createShape(BOX)}), BOX), "group"},
      {createTable(BOX, 2, 3).table, "table"},
  };
  for (const Case& c : cases) {
    const Value& item = c.item;
    EXPECT_EQ(item["type"].asString(), c.type);
    // Generated ids start with the type name, as in "text_" or "image_".
    EXPECT_TRUE(item["id"].asStringView().starts_with(std::string(c.type) + "_")) << c.type;
    // Member order is part of the result: the id comes first.
    EXPECT_EQ(item.members()[0].key, "id");
    EXPECT_EQ(item["name"].asString(), "");
    EXPECT_EQ(item["x"].asNumber(), 10);
    EXPECT_EQ(item["height"].asNumber(), 150);
    EXPECT_EQ(item["rotation"].asNumber(), 0);
    EXPECT_FALSE(item["locked"].asBool());
    EXPECT_EQ(item["opacity"].asNumber(), 1);
    // The fields to expect come from the kind's own defaults, so a default added there must also
    // appear in new items. Only presence is checked here, not the value.
    Value defaults = itemKind(*itemTypeOf(item)).defaults();
    for (const Member& field : defaults.members()) {
      EXPECT_TRUE(item.has(field.key)) << c.type << " lacks " << field.key;
    }
  }
}

TEST(CreateItems, KindSpecificValues) {
  Value frame = createTextFrame(BOX, "story_1");
  EXPECT_EQ(frame["storyId"].asString(), "story_1");
  EXPECT_EQ(frame["wrap"], parseJson(R"({"mode":"none","offset":0})"));
  EXPECT_EQ(frame["insets"]["left"].asNumber(), 4);
  EXPECT_TRUE(frame["stroke"]["color"].isNull());

  Value picture = createPictureFrame(BOX, "img_1");
  EXPECT_EQ(picture["assetId"].asString(), "img_1");
  // The content starts at the frame's own corner with the frame's size, so a new picture is not
  // cropped.
  EXPECT_EQ(picture["content"], parseJson(R"({"x":0,"y":0,"width":300,"height":150})"));
  EXPECT_EQ(picture["wrap"], parseJson(R"({"mode":"box","offset":6})"));
  EXPECT_TRUE(createPictureFrame(BOX)["assetId"].isNull());

  Value shape = createShape(BOX);
  EXPECT_EQ(shape["fill"]["type"].asString(), "solid");
  EXPECT_EQ(shape["fill"]["color"]["r"].asNumber(), 0.27);
  // A line has no area to fill, so it gets a black stroke in place of the solid fill of other new
  // shapes.
  Value line = createShape(BOX, parseJson(R"({"kind":"line"})"));
  EXPECT_EQ(line["fill"]["type"].asString(), "none");
  EXPECT_EQ(line["stroke"]["color"], parseJson(R"({"space":"rgb","r":0,"g":0,"b":0})"));
  EXPECT_EQ(line["arrowEnd"].asString(), "none");
}

TEST(CreateTable, BuildsTheGridWithOneStoryPerCell) {
  NewTable created = createTable(BOX, 2, 3);
  const Value& table = created.table;
  ASSERT_EQ(created.stories.size(), 6u);
  EXPECT_EQ(table["rows"].size(), 2u);
  // The box is shared out evenly: 150 / 2 = 75 for a row and 300 / 3 = 100 for a column.
  EXPECT_EQ(table["rows"][1]["height"].asNumber(), 75);
  EXPECT_EQ(table["cols"][2]["width"].asNumber(), 100);
  EXPECT_EQ(table["cells"].size(), 2u);
  EXPECT_EQ(table["cells"][1].size(), 3u);
  // Stories are listed row by row, so the cell in row 1, column 2 has story 1 × 3 + 2 = 5.
  EXPECT_EQ(table["cells"][1][2]["storyId"], created.stories[5]["id"]);
  // Borders are the lines around and between cells, one more than there are rows or columns: 3 for
  // two rows, 4 for three columns.
  EXPECT_EQ(table["borders"]["horizontal"].size(), 3u);
  EXPECT_EQ(table["borders"]["vertical"].size(), 4u);
  EXPECT_EQ(table["borders"]["vertical"][0]["width"].asNumber(), 0.75);
  EXPECT_EQ(table["headerRows"].asNumber(), 0);
  EXPECT_EQ(table["cells"][0][0]["insets"]["top"].asNumber(), 3);
  // Zero rows and columns are raised to one each, so a table has at least one cell and its story.
  EXPECT_EQ(createTable(BOX, 0, 0).stories.size(), 1u);
}

}  // namespace
}  // namespace brisle::model
