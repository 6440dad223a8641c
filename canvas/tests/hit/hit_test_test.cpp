/*
 * Checks which item, table cell or handle lies under a point, and how a dragged handle turns into
 * a new box. The functions are called directly on items from the fixtures, without an editor or a
 * controller. Item hits work in page points, while handles are first laid out on screen through a
 * view transform and then hit in pixels.
 */
#include "brisle/canvas/hit_testing.h"

#include <gtest/gtest.h>

#include "../canvas_fixtures.h"
#include "brisle/canvas/handles.h"
#include "brisle/model/factories.h"

namespace brisle::canvas {
namespace {

using model::Point;
using model::Value;
using testing::box;
using testing::line;

Value group(std::string id, std::vector<Value> children) {
  // The group's box is the union of its children's bounds, taken before the children are moved
  // into the array.
  std::vector<model::Rect> bounds;
  for (const Value& child : children)
    bounds.push_back(model::itemBounds(child));
  return model::createGroup(Value::array(std::move(children)), model::unionBounds(bounds))
      .with("id", id);
}

// A miss comes back as an empty string, which the cases use for points that must hit nothing. The
// tolerance is 4 pt.
std::string hitId(const Value& items, Point p, std::vector<std::string> selected = {}) {
  std::optional<HitResult> hit = hitTestItems(items, p, 4, selected);
  return hit ? hit->item["id"].asString() : "";
}

TEST(HitTesting, PointsAgainstItemsOfEveryShape) {
  Value filled = box("filled", {100, 100, 100, 50});
  Value ellipse = model::createShape({300, 100, 100, 100}, Value::object({{"kind", "ellipse"}}))
                      .with("id", "ellipse");
  Value rotated = box("rotated", {100, 300, 100, 20}, 90);  // spans x 140 … 160, y 260 … 360
  Value diagonal = line("line", {300, 300}, {400, 400});
  Value hidden = box("hidden", {500, 500, 50, 50}).with("hidden", true);
  Value items = Value::array({filled, ellipse, rotated, diagonal, hidden});
  struct Case {
    Point point;
    const char* expected;
  } cases[] = {
      {{150, 125}, "filled"},  {{203, 125}, "filled"},  // within the 4 pt tolerance
      {{205, 125}, ""},        {{350, 150}, "ellipse"},
      {{302, 102}, ""},                           // inside the box, outside the ellipse
      {{150, 350}, "rotated"}, {{110, 310}, ""},  // the unrotated box is empty now
      {{352, 348}, "line"},    {{360, 340}, ""},  // 14 pt off the line
      {{525, 525}, ""},
  };
  // The point (352, 348) is 4 / √2 ≈ 2.8 pt from the diagonal and hits; (302, 102) is about 68 pt
  // from the ellipse's centre, past its 50 pt radius.
  for (const Case& c : cases)
    EXPECT_EQ(hitId(items, c.point), c.expected) << c.point.x << "," << c.point.y;
}

TEST(HitTesting, TheTopmostItemWins) {
  Value items = Value::array({box("under", {0, 0, 100, 100}), box("over", {50, 50, 100, 100})});
  EXPECT_EQ(hitId(items, {75, 75}), "over");
  EXPECT_EQ(hitId(items, {25, 25}), "under");
}

TEST(HitTesting, GroupsAreSelectedWholeUntilEntered) {
  Value items = Value::array({group("g", {box("a", {0, 0, 50, 50}), box("b", {100, 0, 50, 50})})});
  EXPECT_EQ(hitId(items, {25, 25}), "g");
  // With a member selected, a click lands on the sibling under the pointer.
  EXPECT_EQ(hitId(items, {125, 25}, {"a"}), "b");
  EXPECT_EQ(hitId(items, {25, 25}, {"a"}), "a");
  std::optional<HitResult> hit = hitTestItems(items, {25, 25}, 4, {});
  ASSERT_TRUE(hit);
  // The path runs from the group down to the member, so the member under the pointer is known
  // although the group is the hit.
  ASSERT_EQ(hit->path.size(), 2u);
  EXPECT_EQ(hit->path[1]["id"].asString(), "a");
}

TEST(HitTesting, TableCellsFromTheStoredGrid) {
  model::NewTable table = model::createTable({100, 100, 300, 90}, 3, 3);
  // The point is 150 pt across and 70 pt down the table; with even cells of 100 × 30 pt that is
  // column 1, row 2.
  std::optional<CellHit> cell = tableCellAt(table.table, {250, 170});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->row, 2u);
  EXPECT_EQ(cell->col, 1u);
}

TEST(Handles, BoxHandlesRotateHandleAndLineEnds) {
  Value single = box("a", {100, 100, 200, 100});
  std::optional<SelectionBox> b = selectionBox(std::span<const Value>(&single, 1));
  ASSERT_TRUE(b);
  std::vector<Handle> handles = selectionHandles(*b, model::scaling(1));
  ASSERT_EQ(handles.size(), 9u);
  EXPECT_EQ(handles.back().id, HandleId::Rotate);
  EXPECT_EQ(handles.back().screen, (Point{200, 100 - ROTATE_HANDLE_PX}));
  // The corner is at (300, 200). Being 6 px off on both axes hits, though that is about 8.5 px
  // away, while 8 px along one axis misses: the reach counts per axis, not as a circle.
  EXPECT_EQ(hitHandle(handles, {306, 194}), HandleId::SE);
  EXPECT_EQ(hitHandle(handles, {308, 200}), std::nullopt);
  // At zoom 0.2 the 100 pt sides are 20 px: their middle handles go.
  EXPECT_EQ(selectionHandles(*b, model::scaling(0.2)).size(), 7u);

  Value drawn = line("l", {10, 10}, {110, 60});
  std::optional<SelectionBox> lb = selectionBox(std::span<const Value>(&drawn, 1));
  std::vector<Handle> ends = selectionHandles(*lb, model::scaling(1));
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0].screen, (Point{10, 10}));
  EXPECT_EQ(ends[1].screen, (Point{110, 60}));
}

TEST(Handles, ResizeCursorsFollowTheHandleDirection) {
  EXPECT_EQ(resizeCursor({0, 0}, {10, 0}), "ew-resize");
  EXPECT_EQ(resizeCursor({0, 0}, {10, 10}), "nwse-resize");
  EXPECT_EQ(resizeCursor({0, 0}, {0, -10}), "ns-resize");
  EXPECT_EQ(resizeCursor({0, 0}, {-10, 10}), "nesw-resize");
}

TEST(Handles, ResizingAboutTheOppositeCornerOrTheCentre) {
  struct Case {
    const char* name;
    HandleId handle;
    Point pointer;
    ResizeOptions options;
    model::Rect expected;
  } cases[] = {
      {"free corner", HandleId::SE, {150, 60}, {}, {0, 0, 150, 60}},
      {"shift keeps proportions", HandleId::SE, {150, 60}, {true, false}, {0, 0, 150, 75}},
      {"shift from the top-left", HandleId::NW, {-100, 30}, {true, false}, {-100, -50, 200, 100}},
      {"side handle", HandleId::E, {40, 999}, {}, {0, 0, 40, 50}},
      {"side keeps proportions", HandleId::S, {0, 100}, {true, false}, {-50, 0, 200, 100}},
      {"about the centre", HandleId::E, {80, 0}, {false, true}, {20, 0, 60, 50}},
      {"never below 1 pt", HandleId::E, {-30, 0}, {}, {0, 0, 1, 50}},
  };
  for (const Case& c : cases) {
    // Pointers are in the box's own coordinates, 100 × 50 from (0, 0). With proportions kept the
    // larger scale wins: (150, 60) asks for 1.5 and 1.2, so 150 × 75. About the centre, x 80 is 30
    // from the middle at 50, giving width 60 from x 20.
    model::Rect got = resizeLocalBox(100, 50, c.handle, c.pointer, c.options);
    EXPECT_NEAR(got.x, c.expected.x, 1e-9) << c.name;
    EXPECT_NEAR(got.y, c.expected.y, 1e-9) << c.name;
    EXPECT_NEAR(got.width, c.expected.width, 1e-9) << c.name;
    EXPECT_NEAR(got.height, c.expected.height, 1e-9) << c.name;
  }
}

}  // namespace
}  // namespace brisle::canvas
