/*
 * Checks what a change of page size, orientation or binding does to the rest of a publication.
 * scalingDocument gathers the kinds of content that scale differently, on a page and on the
 * master, and each test starts from it. With ContentScaling::Scale, boxes and guides are stretched
 * by separate width and height ratios and font sizes by one common ratio. Where content must not
 * change, sameNode asks for the very same subtree, which is stricter than equal values.
 */
#include <gtest/gtest.h>

#include "brisle/model/factories.h"
#include "brisle/model/page_setup_ops.h"
#include "page_fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// A 400 × 200 page holding a rotated shape, a picture with cropped content,
// a 2 × 2 table, a group of two shapes and guides; the master has a frame
// whose story is set in 20 pt.
Value scalingDocument() {
  DocumentOptions options;
  options.width = 400;
  options.height = 200;
  Value doc = createDocument(options);
  // Two columns share 100 and two rows share 40, so each column starts 50 wide and each row 20
  // high.
  NewTable table = createTable({10, 10, 100, 40}, 2, 2);
  // The content box is larger than the 80 × 40 frame and starts at -10, -5, so the picture is
  // cropped by 10 at the sides and 5 at top and bottom.
  Value picture =
      createPictureFrame({200, 20, 80, 40})
          .with("id", "image_p")
          .with("content", Value::object({{"x", -10}, {"y", -5}, {"width", 100}, {"height", 50}}));
  doc = withItems(doc, 0,
                  {shape("shape_r", 100, 100, 40, 20).with("rotation", 45), picture,
                   table.table.with("id", "table_t"),
                   groupOf("group_g", {shape("shape_a", 0, 150, 10, 10).with("rotation", 30),
                                       shape("shape_b", 50, 180, 10, 10)})});
  // createTable returns the cell stories separately. Without this loop the cells would refer to
  // stories the publication does not have.
  for (const Value& story : table.stories)
    doc = withStory(doc, story);
  doc = setIn(doc, {std::string("pages"), std::size_t{0}, std::string("guides")},
              Value::array({Value::object({{"axis", "x"}, {"position", 100}}),
                            Value::object({{"axis", "y"}, {"position", 100}})}));
  Value story =
      createStory("Folio").with("id", "story_m").with("frameIds", Value::array({Value("text_m")}));
  Value run = story["paragraphs"][0]["runs"][0];
  // The size is set on the run itself, so the test covers direct formatting as well as the sizes
  // in the paragraph styles.
  story = setIn(story, {std::string("paragraphs"), std::size_t{0}, std::string("runs")},
                Value::array({run.with("props", Value::object({{"fontSize", 20}}))}));
  doc = withStory(doc, story);
  return setIn(doc, {std::string("masters"), std::size_t{0}, std::string("items")},
               Value::array({frame("text_m", "story_m", 40, 180, 80, 10)}));
}

TEST(SetPageSetup, ScalingStretchesEveryKindOfItemPerAxis) {
  Value doc = scalingDocument();
  // The ratios are 200 / 400 = 0.5 across and 300 / 200 = 1.5 down.
  Value next = changedAndUndoable(doc, [](Draft& d) {
    setPageSetup(d, Value::object({{"width", 200}, {"height", 300}}), ContentScaling::Scale);
  });
  EXPECT_EQ(next["setup"]["width"].asNumber(), 200);
  const Value& items = next["pages"][0]["items"];
  // x and width are halved, y and height grow by half: 100, 100, 40, 20 becomes 50, 150, 20, 30.
  // The rotation stays at 45.
  expectBox(items[0], {50, 150, 20, 30});
  EXPECT_EQ(items[0]["rotation"].asNumber(), 45);
  expectBox(items[1], {100, 30, 40, 60});
  // The crop scales with its frame: -10 × 0.5 = -5 and -5 × 1.5 = -7.5.
  expectBox(items[1]["content"], {-5, -7.5, 50, 75});
  const Value& table = items[2];
  expectBox(table, {5, 15, 50, 60});
  // Columns follow the width ratio, 50 to 25, and rows the height ratio, 20 to 30, so they still
  // add up to the table box.
  EXPECT_DOUBLE_EQ(table["cols"][0]["width"].asNumber(), 25);
  EXPECT_DOUBLE_EQ(table["rows"][1]["height"].asNumber(), 30);
  // The group takes the bounds of its scaled children (one of them rotated).
  const Value& group = items[3];
  expectBox(group["children"][1], {25, 270, 5, 15});
  // Stretching the old group box would not do: shape_a, turned by 30°, has bounds about 13.7 wide
  // before and 11.8 after, not half of 13.7.
  Rect bounds = itemBounds(group);
  expectBox(group, bounds);
  EXPECT_DOUBLE_EQ(next["pages"][0]["guides"][0]["position"].asNumber(), 50);
  EXPECT_DOUBLE_EQ(next["pages"][0]["guides"][1]["position"].asNumber(), 150);
  expectBox(next["masters"][0]["items"][0], {20, 270, 40, 15});
  // Text follows the smaller ratio.
  EXPECT_DOUBLE_EQ(
      next["stories"]["story_m"]["paragraphs"][0]["runs"][0]["props"]["fontSize"].asNumber(), 10);
  // Styles shrink by the same factor as direct sizes, min(0.5, 1.5) = 0.5.
  double normal = doc["paragraphStyles"]["ps_normal"]["char"]["fontSize"].asNumber();
  EXPECT_DOUBLE_EQ(next["paragraphStyles"]["ps_normal"]["char"]["fontSize"].asNumber(), normal / 2);
}

TEST(SetPageSetup, WithoutScalingOrWithTheSameSizeTheContentStays) {
  Value doc = scalingDocument();
  struct Case {
    Value partial;
    ContentScaling scaling;
  };
  // The first case changes the width but asks to keep the content. The second asks for scaling,
  // but width 400 is the present one, so both ratios are 1 and only the bleed changes.
  const Case cases[] = {{Value::object({{"width", 200}}), ContentScaling::Keep},
                        {Value::object({{"width", 400}, {"bleed", 3}}), ContentScaling::Scale}};
  for (const Case& c : cases) {
    Value next = changedAndUndoable(doc, [&](Draft& d) { setPageSetup(d, c.partial, c.scaling); });
    EXPECT_TRUE(next["pages"].sameNode(doc["pages"]));
    EXPECT_TRUE(next["stories"].sameNode(doc["stories"]));
  }
}

TEST(SetOrientationAndBinding, TurnTheSizeAndKeepTheInvariants) {
  Value doc = scalingDocument();
  // Portrait swaps 400 × 200 to 200 × 400 without scaling or moving what is on the pages.
  Value turned = changedAndUndoable(doc, [](Draft& d) { setOrientation(d, "portrait"); });
  EXPECT_EQ(turned["setup"]["width"].asNumber(), 200);
  EXPECT_EQ(turned["setup"]["height"].asNumber(), 400);
  EXPECT_TRUE(turned["pages"].sameNode(doc["pages"]));

  Value bound = changedAndUndoable(doc, [](Draft& d) { setBinding(d, "saddle", "right"); });
  EXPECT_TRUE(bound["setup"]["facingPages"].isTrue());
  EXPECT_EQ(bound["setup"]["bindingEdge"].asString(), "right");
  // A booklet is put in by hand so that the next step has something to clear.
  bound = setIn(bound, {std::string("setup"), std::string("booklet")},
                Value::object({{"sheetPaperId", "iso-a4"}}));
  // Without an edge argument the present binding edge is kept, while the booklet is reset to null.
  Value unbound = changedAndUndoable(bound, [](Draft& d) { setBinding(d, "none"); });
  EXPECT_TRUE(unbound["setup"]["booklet"].isNull());
  EXPECT_EQ(unbound["setup"]["bindingEdge"].asString(), "right");
}

}  // namespace
}  // namespace brisle::model
