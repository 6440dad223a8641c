/*
 * Checks how a master gets, changes and loses its left side, how masters are added, renamed and
 * deleted, and how items hanging over the spine move to the facing page or side. masterDocument
 * builds the shared starting publication, whose values change only by reassigning the result of
 * with, setIn and similar calls. Most edits run through changedAndUndoable, which also proves that
 * the patches work in both directions, and the tests then inspect the version it returns. Two
 * starting versions are prepared with plain runChange instead, because the edit under test comes
 * after them.
 */
#include <gtest/gtest.h>

#include "brisle/model/master_ops.h"
#include "brisle/model/spreads.h"
#include "page_fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// 210 mm in points: 210 / 25.4 × 72. Mirrored and moved positions below are derived from it.
constexpr double A4_WIDTH = 595.2755905511812;

// Leads to the first master's own items, which serve the right pages; the left side lies under
// "left" in the same master.
Path masterItems() {
  return {std::string("masters"), std::size_t{0}, std::string("items")};
}

// A facing A4 publication whose master has a left-aligned heading frame at
// x 36 (width 200), a shape rotated by 30° and a grouped pair, with a
// vertical guide at 50 and a horizontal one at 70.
Value masterDocument() {
  Value doc = chainedDocument(4, true);
  // Story and frame name each other: the story lists text_head in frameIds, and the frame below
  // carries story_head. Both links are needed for the invariants to hold.
  Value heading = createStory("Heading")
                      .with("id", "story_head")
                      .with("frameIds", Value::array({Value("text_head")}));
  Value paragraph = heading["paragraphs"][0];
  // The first paragraph has an explicit alignment and the second has none, so the mirror test can
  // tell a swapped value from one that must stay absent.
  heading = heading.with(
      "paragraphs",
      Value::array({paragraph.with("props", Value::object({{"align", "left"}})), paragraph}));
  doc = withStory(doc, heading);
  // The grouped shapes use page coordinates, not offsets within the group: they cover x 10 to 30
  // and 40 to 60, so the group spans 10 to 60.
  doc = setIn(doc, masterItems(),
              Value::array({frame("text_head", "story_head", 36, 20, 200, 30),
                            shape("shape_tilt", 100, 300, 50, 20).with("rotation", 30),
                            groupOf("group_pair", {shape("shape_a", 10, 500, 20, 20),
                                                   shape("shape_b", 40, 500, 20, 20)})
                                .with("angle", 90)}));
  return setIn(doc, {std::string("masters"), std::size_t{0}, std::string("guides")},
               Value::array({Value::object({{"axis", "x"}, {"position", 50}}),
                             Value::object({{"axis", "y"}, {"position", 70}})}));
}

TEST(SetMasterLeft, MirrorRightMirrorsPositionsGuidesAndAlignment) {
  Value doc = masterDocument();
  Value next = changedAndUndoable(
      doc, [](Draft& d) { setMasterLeft(d, "master_a", MasterLeftMode::MirrorRight); });
  const Value& left = next["masters"][0]["left"];
  ASSERT_EQ(left["items"].size(), 3u);
  const Value& heading = left["items"][0];
  EXPECT_NE(heading["id"].asString(), "text_head");
  // Mirroring keeps the size and reflects the box: new x = page width - x - width, here 595.28 -
  // 36 - 200.
  expectBox(heading, {A4_WIDTH - 236, 20, 200, 30});
  const Value& story = next["stories"][heading["storyId"].asString()];
  // The left side has its own copy of the story. Its explicit "left" becomes "right", the unset
  // alignment stays unset, and the original story keeps "left".
  EXPECT_EQ(story["paragraphs"][0]["props"]["align"].asString(), "right");
  EXPECT_FALSE(story["paragraphs"][1]["props"].has("align"));
  EXPECT_EQ(next["stories"]["story_head"]["paragraphs"][0]["props"]["align"].asString(), "left");
  // A reflection reverses the direction of turning, so 30° becomes 360 - 30 = 330 and the group's
  // 90° becomes 270.
  EXPECT_DOUBLE_EQ(left["items"][1]["rotation"].asNumber(), 330);
  const Value& group = left["items"][2];
  EXPECT_DOUBLE_EQ(group["angle"].asNumber(), 270);
  // The group's children are mirrored one by one: shape_a at x 10, width 20, lands at page width -
  // 30. The group box, x 10 and width 50, lands at page width - 60.
  expectBox(group["children"][0], {A4_WIDTH - 30, 500, 20, 20});
  expectBox(group, {A4_WIDTH - 60, 500, 50, 20});
  // Only the position on the x axis is reflected; the horizontal guide stays at 70.
  EXPECT_DOUBLE_EQ(left["guides"][0]["position"].asNumber(), A4_WIDTH - 50);
  EXPECT_DOUBLE_EQ(left["guides"][1]["position"].asNumber(), 70);
  // Left pages (index 1 with the spine on the left) show the mirrored side.
  EXPECT_EQ(masterItemsFor(next, 1)->items, left["items"]);
  EXPECT_EQ(masterItemsFor(next, 2)->items, next["masters"][0]["items"]);
}

TEST(SetMasterLeft, ModesReplaceTheLeftSideAndItsStories) {
  struct Case {
    MasterLeftMode mode;
    bool hasLeft;
    std::size_t items;
  };
  const Case cases[] = {{MasterLeftMode::SingleSided, false, 0},
                        {MasterLeftMode::Empty, true, 0},
                        {MasterLeftMode::CopyRight, true, 3},
                        {MasterLeftMode::MirrorRight, true, 3}};
  // Starting from a master that already has a left side with its own heading story shows that each
  // mode also drops the old story instead of leaving it behind.
  Value mirrored = runChange(masterDocument(), [](Draft& d) {
                     setMasterLeft(d, "master_a", MasterLeftMode::MirrorRight);
                   }).version;
  for (const Case& c : cases) {
    Value next =
        changedAndUndoable(mirrored, [&](Draft& d) { setMasterLeft(d, "master_a", c.mode); });
    // For SingleSided there is no left object, and reading "items" from it must still give size 0.
    const Value& left = next["masters"][0]["left"];
    EXPECT_EQ(left.isObject(), c.hasLeft);
    EXPECT_EQ(left["items"].size(), c.items);
    // One heading story for the master, one more for a left side with items.
    EXPECT_EQ(next["stories"].size(), mirrored["stories"].size() - 1 + (c.items > 0 ? 1 : 0));
  }
  Value copied = changedAndUndoable(
      masterDocument(), [](Draft& d) { setMasterLeft(d, "master_a", MasterLeftMode::CopyRight); });
  expectBox(copied["masters"][0]["left"]["items"][0], {36, 20, 200, 30});
  EXPECT_EQ(copied["masters"][0]["left"]["guides"], copied["masters"][0]["guides"]);
}

TEST(Masters, AddNamesByLetterRenameAndDeleteClearsPages) {
  Value doc = masterDocument();
  Value added;
  // The three edits form one change, so a single set of inverse patches must undo them together.
  // New masters are appended, which puts "Cover" at index 2.
  Value next = changedAndUndoable(doc, [&](Draft& d) {
    added = addMaster(d);
    addMaster(d, std::string("Cover"));
    renameMaster(d, "master_a", "Body");
  });
  EXPECT_EQ(added["name"].asString(), "B-Master");
  EXPECT_TRUE(added["id"].asStringView().starts_with("master_"));
  EXPECT_EQ(next["masters"][2]["name"].asString(), "Cover");
  EXPECT_EQ(next["masters"][0]["name"].asString(), "Body");
  // This starts again from doc, where master_a is the only master. Deleting it is allowed, takes
  // its heading story along and leaves the pages with a null master.
  Value gone = changedAndUndoable(doc, [](Draft& d) { deleteMaster(d, "master_a"); });
  EXPECT_TRUE(gone["masters"].empty());
  EXPECT_FALSE(gone["stories"].has("story_head"));
  for (const Value& page : gone["pages"].elements())
    EXPECT_TRUE(page["masterId"].isNull());
}

TEST(MoveItemsAcrossSpread, ItemsBeyondTheEdgeChangePageOrSide) {
  Value doc = chainedDocument(4, true);
  // Page 1 and 2 form a spread, page 1 on the left.
  doc = withItems(doc, 2,
                  {frame("text_2", "story_body", 36, 36), shape("shape_out", -150, 10, 100, 10),
                   shape("shape_in", -40, 10, 100, 10)});
  // The first page has no neighbour on its left, so shape_alone has nowhere to go although it lies
  // off the page.
  doc = withItems(doc, 0,
                  {frame("text_0", "story_body", 36, 36), shape("shape_alone", -150, 0, 100, 10)});
  Value next = changedAndUndoable(doc, [](Draft& d) {
    Ids ids{"shape_out", "shape_in", "shape_alone", "text_2"};
    // The result names just the items that moved, not all those passed in.
    EXPECT_EQ(moveItemsAcrossSpread(d, ids), (Ids{"shape_out"}));
  });
  // Moving to the left page adds one page width to x, so the item keeps its place on the spread.
  expectBox(getItem(next, "shape_out"), {A4_WIDTH - 150, 10, 100, 10});
  EXPECT_EQ(pageIndexOfItem(next, "shape_out"), 1);
  EXPECT_EQ(pageIndexOfItem(next, "shape_alone"), 0);

  Value twoSided = runChange(masterDocument(), [](Draft& d) {
                     // The empty left side must exist before the move, as it is what receives
                     // shape_over.
                     setMasterLeft(d, "master_a", MasterLeftMode::Empty);
                     d.push(masterItems(), shape("shape_over", -80, 0, 60, 10));
                   }).version;
  Value moved = changedAndUndoable(twoSided, [](Draft& d) {
    Ids ids{"shape_over"};
    moveItemsAcrossSpread(d, ids);
  });
  const Value& left = moved["masters"][0]["left"]["items"];
  ASSERT_EQ(left.size(), 1u);
  expectBox(left[0], {A4_WIDTH - 80, 0, 60, 10});
}

}  // namespace
}  // namespace brisle::model
