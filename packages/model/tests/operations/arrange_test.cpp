/*
 * Checks the operations that move, resize, rotate, flip, align and distribute page items. Each
 * test builds a page, runs an operation through a draft and compares boxes or fields of the
 * resulting document; some check that nothing was recorded when nothing changed. Two rules run
 * through the tests: a group's box must go on fitting its children after an edit, and locked items
 * named in a selection stay where they are. Coordinates grow to the right and downwards, and
 * positive angles turn clockwise.
 */
#include <gtest/gtest.h>

#include "brisle/model/arrange_ops.h"
#include "fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// Puts the items on the first page of a two-page document; the second page lets the alignment test
// refer to a page other than the one holding the items.
Value pageWith(std::vector<Value> items) {
  return withItems(twoPageDocument(), 0, std::move(items));
}

// The result refers into the document's tree, so the callers keep that document in a named
// variable while they use it.
const Value& first(const Value& doc) {
  return doc["pages"][0]["items"][0];
}

TEST(MoveItems, MovesGroupsWholeAndLeavesLockedItems) {
  Value doc = pageWith({groupOf("g", {shape("a", 0, 0, 10, 10), shape("b", 20, 20, 10, 10)}),
                        shape("locked", 0, 0, 5, 5).with("locked", true)});
  Value next = edited(doc, [](Draft& d) {
    // An id that matches no item is skipped without stopping the rest.
    Ids ids{"g", "locked", "missing"};
    moveItems(d, ids, 5, -5);
  });
  // The group's box is the union of its children, (0, 0, 30, 30), shifted by (5, -5); its children
  // shift with it.
  expectBox(first(next), {5, -5, 30, 30});
  expectBox(first(next)["children"][1], {25, 15, 10, 10});
  expectBox(next["pages"][0]["items"][1], {0, 0, 5, 5});
}

TEST(MoveItems, RefreshesTheEnclosingGroups) {
  Value doc = pageWith(
      {groupOf("outer", {groupOf("inner", {shape("a", 0, 0, 10, 10), shape("b", 20, 0, 10, 10)}),
                         shape("c", 0, 40, 10, 10)})});
  Value next = edited(doc, [](Draft& d) {
    Ids ids{"b"};
    moveItems(d, ids, 70, 0);
  });
  // Item b now ends at 90 + 10 = 100. The change has to pass through both levels: the inner group
  // widens first, and the outer one takes its width from it and its height from c.
  expectBox(first(next), {0, 0, 100, 50});
  expectBox(first(next)["children"][0], {0, 0, 100, 10});
  EXPECT_TRUE(brokenInvariants(next).empty());
}

TEST(MoveItemsTo, PutsTheAnchorOfTheUnionOnThePoint) {
  struct Case {
    std::string anchor;
    std::optional<double> x;
    std::optional<double> y;
    Rect a;
  };
  // The union of both items is (0, 0, 40, 30). Putting its bottom right corner on (100, 200) moves
  // its origin, and with it item a, to (60, 170). A missing coordinate leaves that axis alone.
  const Case cases[] = {
      {"tl", 100, 200, {100, 200, 10, 10}},
      {"br", 100, 200, {60, 170, 10, 10}},
      {"c", 0, std::nullopt, {-20, 0, 10, 10}},
      {"t", std::nullopt, 5, {0, 5, 10, 10}},
  };
  Value doc = pageWith({shape("a", 0, 0, 10, 10), shape("b", 30, 20, 10, 10)});
  for (const Case& c : cases) {
    Value next = edited(doc, [&](Draft& d) {
      Ids ids{"a", "b"};
      moveItemsTo(d, ids, c.anchor, c.x, c.y);
    });
    expectBox(first(next), c.a);
  }
}

TEST(ResizeItem, ScalesGroupsPicturesAndTables) {
  Value picture =
      createPictureFrame({40, 0, 40, 20})
          .with("id", "pic")
          .with("content", Value::object({{"x", -10}, {"y", -5}, {"width", 60}, {"height", 30}}));
  Value doc = pageWith({groupOf("g", {shape("a", 0, 0, 20, 20), picture})});
  // The group goes from 80 × 20 to 160 × 40, a factor of 2 on both axes. The picture starts 40
  // into the group and so lands at 100 + 80 = 180.
  Value next = edited(doc, [](Draft& d) { resizeItem(d, "g", {100, 100, 160, 40}); });
  const Value& group = first(next);
  expectBox(group, {100, 100, 160, 40});
  expectBox(group["children"][0], {100, 100, 40, 40});
  expectBox(group["children"][1], {180, 100, 80, 40});
  // The content's offset inside the frame scales with its size; otherwise the visible crop would
  // change.
  EXPECT_EQ(group["children"][1]["content"],
            Value::object({{"x", -20}, {"y", -10}, {"width", 120}, {"height", 60}}));

  NewTable table = createTable({0, 0, 100, 40}, 2, 2);
  Value tableDoc = pageWith({table.table});
  std::string id = table.table["id"].asString();
  Value resized = edited(tableDoc, [&](Draft& d) { resizeItem(d, id, {0, 0, 200, -10}); });
  // Doubling the table's width doubles its columns, from 50 to 100 each.
  EXPECT_EQ(first(resized)["cols"][1]["width"].asNumber(), 100);
  EXPECT_EQ(first(resized)["height"].asNumber(), 0) << "sizes never go below 0";
  EXPECT_GE(first(resized)["rows"][0]["height"].asNumber(), 0);
}

TEST(ResizeItem, KeepsGroupBoundsWithRotatedChildren) {
  Value doc = pageWith(
      {groupOf("g", {shape("a", 0, 0, 20, 10).with("rotation", 45), shape("b", 40, 40, 10, 10)})});
  Value next = edited(doc, [](Draft& d) { resizeItem(d, "g", {0, 0, 200, 50}); });
  // Only the invariants are checked, not the requested box: uneven scaling would turn a rotated
  // rectangle into a slanted shape, so the child's new bounds need not fill the target.
  EXPECT_TRUE(brokenInvariants(next).empty());
}

TEST(SetItemSize, KeepsTheAnchorAndTheAspect) {
  struct Case {
    std::string anchor;
    std::optional<double> width;
    std::optional<double> height;
    bool keepAspect;
    Rect box;
  };
  // In the second row the width doubles, so the height follows to 100. The bottom right corner
  // stays at (110, 70), which puts the origin at (-90, -30). A negative width becomes 0.
  const Case cases[] = {
      {"tl", 200, std::nullopt, false, {10, 20, 200, 50}},
      {"br", 200, std::nullopt, true, {-90, -30, 200, 100}},
      {"c", std::nullopt, 100, true, {-40, -5, 200, 100}},
      {"tl", -5, 10, false, {10, 20, 0, 10}},
  };
  Value doc = pageWith({shape("a", 10, 20, 100, 50)});
  for (const Case& c : cases) {
    Value next = edited(
        doc, [&](Draft& d) { setItemSize(d, "a", c.anchor, c.width, c.height, c.keepAspect); });
    expectBox(first(next), c.box);
  }
  // The requested width is the present one, so no patch may be recorded.
  Change same = runChange(doc, [](Draft& d) { setItemSize(d, "a", "c", 100, std::nullopt); });
  EXPECT_FALSE(same.changed());
}

TEST(SetItemSize, HoldsTheAnchorOfRotatedBounds) {
  Value doc = pageWith({shape("a", 0, 0, 100, 50).with("rotation", 30)});
  // The anchor belongs to the upright box around the rotated shape, not to the shape's own corner.
  // Since that box changes with the size, the item has to be shifted to hold the corner still.
  Rect before = itemBounds(first(doc));
  Value next = edited(doc, [](Draft& d) { setItemSize(d, "a", "br", 40, 80); });
  Rect after = itemBounds(first(next));
  EXPECT_NEAR(after.x + after.width, before.x + before.width, 1e-9);
  EXPECT_NEAR(after.y + after.height, before.y + before.height, 1e-9);
  EXPECT_EQ(first(next)["width"].asNumber(), 40);
}

TEST(RotateItems, RotatingAGroupTwiceKeepsItABox) {
  Value doc = pageWith({groupOf("g", {shape("a", 0, 0, 40, 20), shape("b", 60, 40, 20, 20)})});
  Value next = edited(doc, [](Draft& d) {
    Ids ids{"g"};
    // Two turns equal a single turn of 90 only if the pivot stays put in between. The mean of the
    // children's centres does; the middle of the group's box starts at (40, 30) and may move.
    rotateItems(d, ids, 45);
    rotateItems(d, ids, 45);
  });
  const Value& group = first(next);
  EXPECT_NEAR(group["angle"].asNumber(), 90, 1e-9);
  // A group records the turn in its angle and passes it on to its children's rotation, while its
  // own rotation stays 0.
  EXPECT_EQ(group["rotation"].asNumber(), 0);
  EXPECT_NEAR(group["children"][0]["rotation"].asNumber(), 90, 1e-9);
  EXPECT_TRUE(brokenInvariants(next).empty());
  // The pivot is the mean of the children's centres, (45, 30).
  Point centre{group["children"][0]["x"].asNumber() + 20,
               group["children"][0]["y"].asNumber() + 10};
  // The centre of a starts at (20, 10), which is (-25, -20) from the pivot. A quarter turn makes
  // that offset (20, -25). Half of the unrotated width and height is added above because x and y
  // describe the unrotated frame.
  EXPECT_NEAR(centre.x, 45 + 20, 1e-9);
  EXPECT_NEAR(centre.y, 30 - 25, 1e-9);
}

TEST(RotateItems, TurnsAboutAGivenCentreAndNormalises) {
  Value doc = pageWith({shape("a", 90, -10, 20, 20).with("rotation", 350),
                        shape("locked", 0, 0, 1, 1).with("locked", true)});
  Value next = edited(doc, [](Draft& d) {
    Ids ids{"a", "locked"};
    rotateItems(d, ids, 90, Point{0, 0});
  });
  // The item's centre (100, 0) turns to (0, 100) about the origin, and its rotation of 350 + 90
  // wraps to 80.
  expectBox(first(next), {-10, 90, 20, 20});
  EXPECT_NEAR(first(next)["rotation"].asNumber(), 80, 1e-9);
  expectBox(next["pages"][0]["items"][1], {0, 0, 1, 1});
}

TEST(SetRotation, SetsItemsAndTurnsGroups) {
  Value doc = pageWith({shape("a", 0, 0, 10, 10),
                        groupOf("g", {shape("b", 0, 0, 40, 20), shape("c", 0, 40, 40, 20)})});
  Value next = edited(doc, [](Draft& d) {
    // Angles are absolute and brought into one turn: -90 is stored as 270 and 450 as 90.
    setRotation(d, "a", -90);
    setRotation(d, "g", 450);
  });
  EXPECT_EQ(first(next)["rotation"].asNumber(), 270);
  const Value& group = next["pages"][0]["items"][1];
  EXPECT_EQ(group["angle"].asNumber(), 90);
  EXPECT_EQ(group["children"][0]["rotation"].asNumber(), 90);
  // The children's centres (20, 10) and (20, 50) turn about (20, 30) to (40, 30) and (0, 30). Each
  // child now covers 20 × 40, so the union runs from -10 to 50 across and from 10 to 50 down.
  expectBox(group, {-10, 10, 60, 40});
  // The group is already at 90, so the remaining turn is zero.
  Change again = runChange(next, [](Draft& d) { setRotation(d, "g", 90); });
  EXPECT_FALSE(again.changed());
}

TEST(FlipItems, MirrorsRotationAndToggles) {
  Value doc = pageWith(
      {shape("a", 0, 0, 10, 10).with("rotation", 30),
       groupOf("g", {shape("b", 0, 0, 10, 10), shape("c", 30, 0, 10, 10)}).with("angle", 40)});
  Value next = edited(doc, [](Draft& d) {
    Ids ids{"a", "g"};
    flipItems(d, ids, Axis::Horizontal);
  });
  EXPECT_EQ(first(next)["rotation"].asNumber(), 330);
  EXPECT_TRUE(first(next)["flipH"].isTrue());
  // Each selected item is mirrored in its own place. Mirroring about the whole selection, 0 to 40,
  // would have moved this one to 30.
  expectBox(first(next), {0, 0, 10, 10});
  const Value& group = next["pages"][0]["items"][1];
  // Children swap sides but keep their stacking order. The flip is recorded on them, not on the
  // group.
  EXPECT_EQ(itemIds(group["children"]), (Ids{"b", "c"}));
  expectBox(group["children"][0], {30, 0, 10, 10});
  EXPECT_TRUE(group["children"][0]["flipH"].isTrue());
  EXPECT_EQ(group["angle"].asNumber(), 320);
  EXPECT_FALSE(group["flipH"].isTrue());

  Value vertical = edited(doc, [](Draft& d) {
    Ids ids{"a"};
    flipItems(d, ids, Axis::Vertical);
  });
  EXPECT_TRUE(first(vertical)["flipV"].isTrue());
  EXPECT_FALSE(first(vertical)["flipH"].isTrue());
}

TEST(AlignItems, ToTheSelectionTheMarginsOrThePage) {
  struct Case {
    AlignEdge edge;
    AlignReference reference;
    std::size_t pageIndex;
    double ax, ay;
  };
  // Items a (10, 10, 20×20) and b (100, 50, 40×40); A4 pages with 36 pt
  // margins.
  Value doc = pageWith({shape("a", 10, 10, 20, 20), shape("b", 100, 50, 40, 40),
                        shape("locked", 300, 300, 5, 5).with("locked", true)});
  double width = doc["setup"]["width"].asNumber();
  // The selection spans 10 to 140 across and 10 to 90 down. Right puts a at 140 - 20 = 120, and
  // CenterH puts it at 75 - 10 = 65. The page index counts only for margins and page; index 5
  // names no page, so nothing moves.
  const Case cases[] = {
      {AlignEdge::Left, AlignReference::Selection, 0, 10, 10},
      {AlignEdge::Right, AlignReference::Selection, 0, 120, 10},
      {AlignEdge::CenterH, AlignReference::Selection, 0, 65, 10},
      {AlignEdge::Bottom, AlignReference::Selection, 0, 10, 70},
      {AlignEdge::Middle, AlignReference::Selection, 0, 10, 40},
      {AlignEdge::Top, AlignReference::Margins, 1, 10, 36},
      {AlignEdge::Right, AlignReference::Margins, 0, width - 36 - 20, 10},
      {AlignEdge::Right, AlignReference::Page, 0, width - 20, 10},
      {AlignEdge::Left, AlignReference::Page, 5, 10, 10},
  };
  for (const Case& c : cases) {
    Value next = edited(doc, [&](Draft& d) {
      Ids ids{"a", "b"};
      alignItems(d, ids, c.edge, c.reference, c.pageIndex);
    });
    EXPECT_NEAR(first(next)["x"].asNumber(), c.ax, 1e-9);
    EXPECT_NEAR(first(next)["y"].asNumber(), c.ay, 1e-9);
  }
  Value single = edited(doc, [&](Draft& d) {
    Ids ids{"a"};
    alignItems(d, ids, AlignEdge::Left);
  });
  EXPECT_EQ(first(single)["x"].asNumber(), 0) << "one item aligns to the page";
  Value withLocked = edited(doc, [&](Draft& d) {
    Ids ids{"a", "locked"};
    alignItems(d, ids, AlignEdge::Right);
  });
  // The locked item does not move but still counts towards the selection's bounds: its right edge
  // is 305, so a lands at 285.
  EXPECT_EQ(first(withLocked)["x"].asNumber(), 285);
  EXPECT_EQ(withLocked["pages"][0]["items"][2]["x"].asNumber(), 300);
}

TEST(DistributeItems, SpacesTheMiddleItemsEvenly) {
  Value doc = pageWith({shape("c", 30, 0, 10, 10), shape("a", 0, 0, 10, 10),
                        shape("d", 100, 0, 20, 10), shape("b", 10, 0, 30, 10)});
  Value next = edited(doc, [](Draft& d) {
    // Order is taken from the positions, not from the ids or the page: the page lists c, a, d, b.
    // The outer items a and d stay fixed.
    Ids ids{"a", "b", "c", "d"};
    distributeItems(d, ids, Axis::Horizontal);
  });
  // Sorted a (0), b (10), c (30), d (100): gap = (120 − 0 − 70) / 3.
  double gap = 50.0 / 3;
  const Value& items = next["pages"][0]["items"];
  // The gap is about 16.67, so b starts at 26.67 and c at 73.33, which leaves the same gap before
  // d at 100.
  EXPECT_NEAR(items[1]["x"].asNumber(), 0, 1e-9);
  EXPECT_NEAR(items[3]["x"].asNumber(), 10 + gap, 1e-9);
  EXPECT_NEAR(items[0]["x"].asNumber(), 40 + 2 * gap, 1e-9);
  EXPECT_NEAR(items[2]["x"].asNumber(), 100, 1e-9);

  Value overlapping =
      pageWith({shape("a", 0, 0, 10, 50), shape("b", 0, 5, 10, 50), shape("c", 0, 10, 10, 50)});
  Value packed = edited(overlapping, [](Draft& d) {
    Ids ids{"a", "b", "c"};
    distributeItems(d, ids, Axis::Vertical);
  });
  // The span is 60 and the heights add up to 150, so each of the two gaps is (60 - 150) / 2 = -45,
  // and b starts at 50 - 45 = 5.
  EXPECT_NEAR(packed["pages"][0]["items"][1]["y"].asNumber(), 5, 1e-9) << "negative gaps";
  // With two items there is none in between to place, so no change is recorded.
  Change two = runChange(doc, [](Draft& d) {
    Ids ids{"a", "d"};
    distributeItems(d, ids, Axis::Horizontal);
  });
  EXPECT_FALSE(two.changed());
}

}  // namespace
}  // namespace brisle::model
