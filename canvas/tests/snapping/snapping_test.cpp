/*
 * Checks that a dragged box or point is pulled to page, guide, grid and object positions, and
 * which lines and distance marks come with it. A scene puts items on a Letter page and describes
 * it by a scope; collectSnapTargets turns scope and settings into targets, and snapBox, snapPoint
 * and snapDistances measure against such a list. Tolerances are passed in points, so a test of a
 * pixel distance divides by the zoom first.
 */
#include "brisle/canvas/snapping.h"

#include <gtest/gtest.h>

#include "../canvas_fixtures.h"

namespace brisle::canvas {
namespace {

using model::Rect;
using model::Value;
using testing::box;
using testing::letterDocument;
using testing::withItems;

struct Scene {
  Value doc;
  SnapScope scope;
};

// The guides go into the scope only; the page inside the document does not hold them.
Scene sceneWith(std::vector<Value> items, Value guides = Value::array()) {
  Scene scene;
  scene.doc = withItems(letterDocument(), std::move(items));
  const Value& page = scene.doc["pages"][0];
  scene.scope.doc = &scene.doc;
  scene.scope.items = page["items"];
  scene.scope.guides = guides;
  // The size letterDocument gives its pages, which puts the right edge target at 612 and the
  // centre at 306.
  scene.scope.width = 612;
  scene.scope.height = 792;
  return scene;
}

// A 50 × 50 box dragged so that its left edge sits `gap` screen pixels
// right of a target; the snap distance is 6 px at every zoom.
struct SnapCase {
  const char* name;
  SnapSettings settings;
  Value guides;
  double targetX;  // where the target line is (pt)
  SnapKind kind;
};

class SnapTargetKinds : public ::testing::TestWithParam<SnapCase> {};

TEST_P(SnapTargetKinds, EachTargetPullsTheLeftEdgeWithinSixPixels) {
  const SnapCase& c = GetParam();
  // This box gives the object cases their targets: right edge 400 + 60 = 460, centre 430.
  Scene scene = sceneWith({box("other", {400, 600, 60, 60})}, c.guides);
  std::vector<SnapTarget> targets = collectSnapTargets(scene.scope, c.settings, {});
  bool found = false;
  for (const SnapTarget& t : targets)
    found =
        found || (t.axis == SnapAxis::X && t.kind == c.kind && std::abs(t.pos - c.targetX) < 1e-9);
  ASSERT_TRUE(found) << c.name;
  for (double zoom : {0.5, 1.0, 2.0, 4.0}) {
    double tolerance = 6 / zoom;
    // Moving boxes sit low on the page, clear of the other targets' pull.
    Rect near{c.targetX + 5.9 / zoom, 300, 50, 50};
    // Only the X axis and the left edge may snap here. On the 30 pt grid at zoom 0.5 the left edge
    // is 11.8 pt from 150, but the right edge at 211.8 is 1.8 pt from 210 and would win.
    SnapResult snapped = snapBox(near, targets, tolerance, {true, false}, {true, false, false});
    EXPECT_NEAR(near.x + snapped.dx, c.targetX, 1e-9) << c.name << " at zoom " << zoom;
    Rect far{c.targetX + 7 / zoom, 300, 50, 50};
    // Other targets are left out, so that a neighbour cannot pull the box and hide that 7 px is
    // out of this one's reach.
    std::vector<SnapTarget> only;
    for (const SnapTarget& t : targets)
      if (t.kind == c.kind && std::abs(t.pos - c.targetX) < 1e-9) only.push_back(t);
    EXPECT_EQ(snapBox(far, only, tolerance, {true, false}).dx, 0) << c.name << " at zoom " << zoom;
  }
}

// Page edges, margins and ruler guides come with the guides switch, the page centre and other
// items with the objects switch. The grid case's 150 is a multiple of the 30 pt spacing set here.
SnapSettings only(bool guides, bool objects, bool grid = false) {
  SnapSettings s;
  s.guides = guides;
  s.objects = objects;
  s.grid = grid;
  s.gridX = s.gridY = 30;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, SnapTargetKinds,
    ::testing::Values(
        SnapCase{"page edge", only(true, false), Value::array(), 612, SnapKind::Page},
        SnapCase{"page centre", only(false, true), Value::array(), 306, SnapKind::PageCenter},
        SnapCase{"margin", only(true, false), Value::array(), 576, SnapKind::Margin},
        SnapCase{"ruler guide", only(true, false),
                 Value::array({Value::object({{"axis", "x"}, {"position", 250}})}), 250,
                 SnapKind::Guide},
        SnapCase{"grid", only(false, false, true), Value::array(), 150, SnapKind::Grid},
        SnapCase{"object edge", only(false, true), Value::array(), 460, SnapKind::Object},
        SnapCase{"object centre", only(false, true), Value::array(), 430, SnapKind::ObjectCenter}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in these names, hence the blanks are
      // replaced.
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(Snapping, ColumnsAndBaselineGridAreTargets) {
  Scene scene = sceneWith({});
  scene.doc = scene.doc.with(
      "setup", scene.doc["setup"]
                   .with("columns", Value::object({{"count", 2}, {"gutter", 12}}))
                   .with("baselineGrid", Value::object({{"start", 36}, {"increment", 12}})));
  scene.scope.doc = &scene.doc;
  SnapSettings settings = only(true, false);
  settings.baseline = true;
  std::vector<SnapTarget> targets = collectSnapTargets(scene.scope, settings, {});
  std::vector<double> columns, baselines;
  for (const SnapTarget& t : targets) {
    if (t.kind == SnapKind::Column) columns.push_back(t.pos);
    // Lines at 36 + 12 n go on down the page; stopping below 70 leaves three, as the next is 72.
    if (t.kind == SnapKind::Baseline && t.pos < 70) baselines.push_back(t.pos);
  }
  // (612 − 72 − 12) / 2 = 264 pt columns: the gutter runs 300 … 312.
  EXPECT_EQ(columns, (std::vector<double>{300, 312}));
  EXPECT_EQ(baselines, (std::vector<double>{36, 48, 60}));
}

TEST(Snapping, RotatedItemsSnapByTheirRotatedBounds) {
  // A 100 × 20 box turned by 90° about its centre (150, 110) spans
  // x 140 … 160 and y 60 … 160.
  Scene scene = sceneWith({box("turned", {100, 100, 100, 20}, 90)});
  std::vector<SnapTarget> targets = collectSnapTargets(scene.scope, only(false, true), {});
  Rect moving{163, 400, 40, 40};
  SnapResult result = snapBox(moving, targets, 6, {true, false});
  EXPECT_NEAR(moving.x + result.dx, 160, 1e-9);
}

TEST(Snapping, MovedItemsAreNotTheirOwnTargets) {
  Scene scene = sceneWith({box("self", {100, 100, 50, 50})});
  std::vector<std::string> excluded{"self"};
  // The page centre is still a target with these settings, so the check is on the kind and not for
  // an empty list.
  for (const SnapTarget& t : collectSnapTargets(scene.scope, only(false, true), excluded))
    EXPECT_NE(t.kind, SnapKind::Object);
}

TEST(Snapping, ObjectSnapDrawsOneLineSpanningBothBoxes) {
  Scene scene = sceneWith({box("a", {100, 100, 50, 50})});
  std::vector<SnapTarget> targets = collectSnapTargets(scene.scope, only(false, true), {});
  // Moving box's left edge 4 pt right of a's left edge, further down.
  SnapResult result = snapBox({104, 300, 30, 30}, targets, 6, {true, false});
  // The left edges are 4 pt apart and the centres 6 (119 and 125), so the left edge wins.
  EXPECT_NEAR(result.dx, -4, 1e-9);
  ASSERT_EQ(result.lines.size(), 1u);
  EXPECT_EQ(result.lines[0].axis, SnapAxis::X);
  EXPECT_EQ(result.lines[0].pos, 100);
  // The line reaches from the top of a at 100 to the bottom of the moving box at 300 + 30.
  EXPECT_EQ(result.lines[0].from, 100);
  EXPECT_EQ(result.lines[0].to, 330);
}

TEST(Snapping, TiesGoToTheFirstEdgeAndPointsUseOnlyTheirPosition) {
  std::vector<SnapTarget> targets{{SnapAxis::X, 10, SnapKind::Guide, {}},
                                  {SnapAxis::X, 40, SnapKind::Guide, {}}};
  // Minimum edge 12 and maximum 38: both 2 away; the minimum edge wins.
  EXPECT_NEAR(snapBox({12, 0, 26, 10}, targets, 6).dx, -2, 1e-9);
  EXPECT_NEAR(snapPoint({37, 0}, targets, 6).dx, 3, 1e-9);
  EXPECT_EQ(snapPoint({25, 0}, targets, 6).dx, 0);
}

TEST(Snapping, DistancesMeasureToTheNearestTargetOnEachSide) {
  Scene scene = sceneWith({box("left", {100, 100, 50, 50}), box("right", {300, 100, 50, 50})});
  std::vector<SnapTarget> targets = collectSnapTargets(scene.scope, only(false, true), {});
  std::vector<DistanceMark> marks = snapDistances({200, 110, 40, 20}, targets);
  bool leftGap = false, rightGap = false;
  for (const DistanceMark& m : marks) {
    if (m.axis != SnapAxis::X) continue;
    // The moving box covers x 200 … 240 and lies within the height of both neighbours, so the gaps
    // are 150 … 200 and 240 … 300.
    leftGap = leftGap || (m.from == 150 && m.to == 200);
    rightGap = rightGap || (m.from == 240 && m.to == 300);
  }
  EXPECT_TRUE(leftGap);
  EXPECT_TRUE(rightGap);
}

TEST(Snapping, GridSpacingComesFromTheView) {
  // The grid may be one number or an object with x and y; a spacing of −3 is not used and 18 takes
  // its place.
  EXPECT_EQ(snapSettingsFromView(Value::object({{"grid", 10}})).gridY, 10);
  EXPECT_EQ(
      snapSettingsFromView(Value::object({{"grid", Value::object({{"x", -3}, {"y", 7}})}})).gridX,
      18);
  EXPECT_FALSE(snapSettingsFromView(Value::object({{"snapToObjects", false}})).objects);
}

}  // namespace
}  // namespace brisle::canvas
