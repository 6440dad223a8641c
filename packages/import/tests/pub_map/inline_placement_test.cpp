/*
 * Checks how placeInlineObjects moves pictures anchored in a story to the spot their text position
 * has on the page. Each test builds a document and a list of objects, and passes a callback that
 * stands in for the typesetter by returning a fixed layout, an empty one or an exception. The
 * placer calls it with a document and reads line and caret positions from the answer. Tests then
 * look up the moved items by id in the returned document, and count the calls where the number of
 * layouts matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisle/import/pub/pub_mapping.h"
#include "brisle/model/defaults.h"
#include "brisle/model/factories.h"
#include "brisle/model/items.h"

namespace brisle::import {
namespace {

using model::Value;

// A page with one frame at (100, 100), 200 × 300, insets 4, and one
// picture per object in its corner.
struct Fixture {
  Value doc;
  std::string frameId;
  std::string storyId = "story_a";
  std::vector<InlineObject> objects;

  // Starts each picture at the frame's inset corner, (104, 104), and gives it an object in
  // paragraph 0 whose offset equals its index. Pictures are 50 wide for the first and 30 after
  // that, so the default pair makes a row 80 wide.
  explicit Fixture(const std::string& align = "center", std::size_t pictures = 2) {
    doc = model::createDocument();
    Value frame = model::createTextFrame({100, 100, 200, 300}, storyId);
    frameId = frame["id"].asString();
    // Calls to with return the changed value, so each result is assigned back; dropping one would
    // lose the edit.
    Value story =
        model::createStory("", nullptr, storyId).with("frameIds", Value::array({Value(frameId)}));
    story = story.with(
        "paragraphs",
        Value::array({story["paragraphs"][0].with("props", Value::object({{"align", align}}))}));
    std::vector<Value> items = {frame};
    for (std::size_t i = 0; i < pictures; ++i) {
      const double width = i == 0 ? 50 : 30;
      Value picture = model::createPictureFrame({104, 104, width, 20});
      items.push_back(picture);
      objects.push_back(Value::object({{"storyId", storyId},
                                       {"para", 0},
                                       {"offset", i},
                                       {"reserved", true},
                                       {"itemIds", Value::array({picture["id"]})},
                                       {"width", width},
                                       {"height", 20}}));
    }
    Value page = doc["pages"][0].with("items", Value::array(std::move(items)));
    doc = doc.with("pages", doc["pages"].withElement(0, page))
              .with("stories", Value::object({{storyId, story}}));
  }
};

// One line covering offsets 0 to 2, with positions relative to the frame. A frame at (100, 100)
// therefore puts the line's top at y = 110 and the caret at offset 1 at x = 115.
InlineLayout oneLine(const std::string& frameId, const std::string& storyId) {
  InlineLayoutLine line;
  line.para = 0;
  line.start = 0;
  line.end = 2;
  line.x = 0;
  line.width = 200;
  line.top = 10;
  line.carets = {{0, 0}, {1, 15}, {2, 30}};
  return InlineLayout{{storyId, {InlineLayoutFrame{frameId, {line}}}}};
}

TEST(InlinePlacement, ReservedObjectsFormOneAlignedRow) {
  struct AlignCase {
    std::string align;
    double firstX;
  };
  // The row is 50 + 30 = 80 wide on a line of 200: centred it starts at (200 - 80) / 2 = 60,
  // right-aligned at 200 - 80 = 120, and left-aligned at 0.
  for (const auto& c : std::vector<AlignCase>{{"center", 60}, {"right", 120}, {"left", 0}}) {
    Fixture fixture(c.align);
    int calls = 0;
    const auto result = placeInlineObjects(fixture.doc, fixture.objects, [&](const Value&) {
      ++calls;
      return std::optional<InlineLayout>(oneLine(fixture.frameId, fixture.storyId));
    });
    ASSERT_EQ(result.placements.size(), 2u);
    EXPECT_EQ(result.placements[0].status, "placed");
    EXPECT_EQ(result.placements[0].page, std::optional<std::size_t>(0));
    const Value first = model::getItem(result.doc, result.placements[0].itemIds[0]);
    const Value second = model::getItem(result.doc, result.placements[1].itemIds[0]);
    EXPECT_NEAR(first["x"].asNumber(), 100 + c.firstX, 1e-9) << c.align;
    // The second picture follows directly after the first, whose width is 50. The carets, 15
    // apart, do not set the spacing of a reserved row.
    EXPECT_NEAR(second["x"].asNumber(), 100 + c.firstX + 50, 1e-9) << c.align;
    EXPECT_NEAR(first["y"].asNumber(), 110, 1e-9);
    EXPECT_EQ(first["wrap"]["mode"].asString(), "box");  // reserved rows keep their wrap
    EXPECT_EQ(calls, 1);                                 // reserved objects do not change the flow
  }
}

TEST(InlinePlacement, OversetObjectsSitAtTheBottomOfTheLastFrame) {
  Fixture fixture("left", 1);
  // An empty layout has no line for the object's offset, so the placer falls back to the story's
  // last frame.
  const auto result = placeInlineObjects(fixture.doc, fixture.objects, [](const Value&) {
    return std::optional<InlineLayout>(InlineLayout{});
  });
  EXPECT_EQ(result.placements[0].status, "overset");
  const Value item = model::getItem(result.doc, result.placements[0].itemIds[0]);
  EXPECT_NEAR(item["x"].asNumber(), 104, 1e-9);
  // The picture rests on the bottom inset: 100 + 300 - 4 - 20 = 376. Its x stays at the left
  // inset, 104.
  EXPECT_NEAR(item["y"].asNumber(), 100 + 300 - 4 - 20, 1e-9);
}

TEST(InlinePlacement, FloatingObjectsGoToTheCaretAndLayoutIsBounded) {
  Fixture fixture("left", 0);
  // Thirty objects in the text: each placed one changes the flow.
  Value items = fixture.doc["pages"][0]["items"];
  std::vector<InlineObject> objects;
  for (int i = 0; i < 30; ++i) {
    Value picture = model::createPictureFrame({104, 104, 10, 10});
    items = items.pushed(picture);
    // All thirty objects share offset 1 and are not reserved, so each one is placed from the caret
    // rather than as part of an aligned row.
    objects.push_back(Value::object({{"storyId", fixture.storyId},
                                     {"para", 0},
                                     {"offset", 1},
                                     {"reserved", false},
                                     {"itemIds", Value::array({picture["id"]})},
                                     {"width", 10},
                                     {"height", 10}}));
  }
  Value doc = fixture.doc.with(
      "pages", fixture.doc["pages"].withElement(0, fixture.doc["pages"][0].with("items", items)));
  std::size_t calls = 0;
  const auto result = placeInlineObjects(doc, objects, [&](const Value&) {
    ++calls;
    return std::optional<InlineLayout>(oneLine(fixture.frameId, fixture.storyId));
  });
  // The count must hit the limit exactly, which shows that thirty objects are enough to reach it.
  // If the limit were raised beyond what they use, this test would need more objects.
  EXPECT_EQ(calls, INLINE_PLACEMENT_MAX_LAYOUTS);
  const Value item = model::getItem(result.doc, result.placements[0].itemIds[0]);
  EXPECT_NEAR(item["x"].asNumber(), 115, 1e-9);
  // A floating object ends up with the wrap mode "jump", unlike the reserved ones, which stay at
  // "box".
  EXPECT_EQ(item["wrap"]["mode"].asString(), "jump");
  // Objects left over when the layout limit is reached must still get a place, not be given up.
  for (const auto& placement : result.placements)
    EXPECT_EQ(placement.status, "placed");
}

TEST(InlinePlacement, ObjectsWithoutAStoryOrLayoutAreUnplaced) {
  Fixture fixture;
  // The picture is real but its story id matches nothing in the document, so no frame or page can
  // be found for it.
  std::vector<InlineObject> orphans = {fixture.objects[0].with("storyId", "story_gone")};
  const auto none = placeInlineObjects(fixture.doc, orphans, [](const Value&) {
    return std::optional<InlineLayout>(InlineLayout{});
  });
  EXPECT_EQ(none.placements[0].status, "unplaced");
  EXPECT_FALSE(none.placements[0].page.has_value());

  int calls = 0;
  const auto failing = placeInlineObjects(fixture.doc, fixture.objects,
                                          [&](const Value&) -> std::optional<InlineLayout> {
                                            // Counted before the throw, so failed attempts add to
                                            // the total as well.
                                            ++calls;
                                            throw std::runtime_error("no fonts");
                                          });
  // The exception does not escape the placer: both objects still get a placement, marked as
  // unplaced. Their page is known all the same, because the pictures already sit on page 0.
  EXPECT_EQ(failing.placements[1].status, "unplaced");
  EXPECT_EQ(failing.placements[1].page, std::optional<std::size_t>(0));
  EXPECT_LE(calls, 24);
}

}  // namespace
}  // namespace brisle::import
