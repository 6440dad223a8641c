/*
 * Checks the 2D geometry used to place and draw page items: affine matrices, item transforms and
 * bounds, rectangles and anchors, shape outlines, path flattening and point-in-polygon tests.
 * Items and shape descriptions come in as JSON-like values, so several cases feed wrong types or
 * out-of-range numbers and pin down the fallback. Outlines are lists of path commands that are
 * compared as text, and flattening turns such lists into polylines that the polygon test can use.
 * Coordinates run with y downwards, which makes positive angles clockwise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "brisle/model/geometry.h"
#include "brisle/model/json.h"

namespace brisle::model {
namespace {

// The tolerance absorbs trigonometric rounding, since the cosine of 90 degrees computed in radians
// is not exactly zero.
void expectPointNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

void expectRectNear(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
  EXPECT_NEAR(actual.width, expected.width, 1e-9);
  EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

// Builds an item without rotation or flips; tests add those fields using with, which returns a
// changed copy and leaves the original usable.
Value box(double x, double y, double width, double height) {
  return Value::object(
      {{"type", "shape"}, {"x", x}, {"y", y}, {"width", width}, {"height", height}});
}

TEST(Matrix, MultiplyAppliesTheRightOperandFirst) {
  // The point (1, 1) is scaled to (2, 3) and then moved to (12, 8). In the other order it moves to
  // (11, 6) first and is then scaled to (22, 18).
  Matrix scaleThenMove = multiply(translation(10, 5), scaling(2, 3));
  expectPointNear(applyToPoint(scaleThenMove, {1, 1}), {12, 8});
  Matrix moveThenScale = multiply(scaling(2, 3), translation(10, 5));
  expectPointNear(applyToPoint(moveThenScale, {1, 1}), {22, 18});
  // Clockwise on a y-down page: the x axis turns onto the y axis.
  expectPointNear(applyToPoint(rotation(90), {1, 0}), {0, 1});
  expectPointNear(applyToPoint(rotation(-90), {1, 0}), {0, -1});
  expectPointNear(applyToPoint(rotation(45), {1, 0}), {std::sqrt(0.5), std::sqrt(0.5)});
}

TEST(Matrix, InvertUndoesAndRefusesSingularMatrices) {
  Matrix m = multiply(translation(7, -3), multiply(rotation(30), scaling(2, 0.5)));
  Point back = applyToPoint(invert(m), applyToPoint(m, {3, 4}));
  expectPointNear(back, {3, 4});
  try {
    invert(scaling(1, 0));
    FAIL() << "a singular matrix was inverted";
  } catch (const std::domain_error& error) {
    EXPECT_STREQ(error.what(), "Matrix not invertible");
  }
  // The determinant here is 1e-13, which is not zero, so inversion must compare against a small
  // threshold and not against zero exactly.
  EXPECT_THROW(invert(Matrix{1e-7, 0, 0, 1e-6, 0, 0}), std::domain_error);
}

TEST(ItemTransform, RotatesAndFlipsAboutTheBoxCentre) {
  Value rotated = box(10, 20, 100, 50).with("rotation", 90);
  // The box centre is (60, 45). The top left corner lies at (-50, -25) from it, a quarter turn
  // makes that (25, -50), and adding the centre gives (85, -5).
  expectPointNear(applyToPoint(itemTransform(rotated), {0, 0}), {85, -5});
  expectRectNear(itemBounds(rotated), {35, -5, 50, 100});

  Value plain = box(10, 20, 100, 50);
  EXPECT_EQ(itemTransform(plain), translation(10, 20));
  expectPointNear(applyToPoint(itemTransform(plain.with("flipH", true)), {0, 0}), {110, 20});
  expectPointNear(applyToPoint(itemTransform(plain.with("flipV", true)), {0, 0}), {10, 70});
  // Flips apply before rotation: flipped horizontally, then turned a quarter.
  Value both = plain.with("flipH", true).with("rotation", 90);
  // The horizontal flip puts the local origin at (110, 20), and the quarter turn about (60, 45)
  // takes it to (85, 95). Turning first and flipping afterwards would give (35, -5).
  expectPointNear(applyToPoint(itemTransform(both), {0, 0}), {85, 95});
  // Unreadable fields read as their defaults.
  Value odd = box(0, 0, 10, 10).with("rotation", "90").with("flipH", 1);
  // With the box at the origin the translation is zero too, so ignoring the string rotation and
  // the numeric flip leaves exactly the identity.
  EXPECT_EQ(itemTransform(odd), Matrix{});
}

TEST(ItemBounds, GroupsUniteTheirChildren) {
  Value children = Value::array({box(0, 0, 10, 10), box(10, 20, 100, 50).with("rotation", 90)});
  Value group = box(0, 0, 1, 1).with("type", "group").with("children", children);
  // The rotated child spans x 35 to 85 and y -5 to 95; joined with the 10 by 10 box at the origin
  // that gives 85 by 100. The group's own 1 by 1 box counts only when it has no children, as
  // below.
  expectRectNear(itemBounds(group), {0, -5, 85, 100});
  Value empty = group.with("children", Value::array());
  expectRectNear(itemBounds(empty), {0, 0, 1, 1});
  expectRectNear(boundsOfPoints({}), {0, 0, 0, 0});
  expectRectNear(unionBounds(std::vector<Rect>{{5, 5, 1, 1}, {-1, 2, 2, 2}}), {-1, 2, 7, 4});
}

TEST(Rects, TouchingEdgesDoNotIntersect) {
  struct Case {
    Rect a, b;
    bool intersect;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, true},     {{0, 0, 10, 10}, {10, 0, 5, 5}, false},
      {{0, 0, 10, 10}, {0, 10, 5, 5}, false},     {{0, 0, 10, 10}, {2, 2, 1, 1}, true},
      {{0, 0, 10, 10}, {-5, -5, 4.9, 20}, false},
  };
  // Both argument orders are tried because the relation has to be symmetric.
  for (const Case& c : cases) {
    EXPECT_EQ(rectsIntersect(c.a, c.b), c.intersect);
    EXPECT_EQ(rectsIntersect(c.b, c.a), c.intersect);
  }
  // Corners run clockwise from the top left.
  auto corners = rectCorners({1, 2, 3, 4});
  EXPECT_EQ(corners[0], (Point{1, 2}));
  EXPECT_EQ(corners[1], (Point{4, 2}));
  EXPECT_EQ(corners[2], (Point{4, 6}));
  EXPECT_EQ(corners[3], (Point{1, 6}));
}

TEST(Anchors, NineReferencePoints) {
  const Point expected[] = {{10, 20},  {60, 20}, {110, 20}, {10, 45}, {60, 45},
                            {110, 45}, {10, 70}, {60, 70},  {110, 70}};
  Rect rect{10, 20, 100, 50};
  // The expected points go row by row from the top left, so this also fixes the order of ANCHORS.
  for (std::size_t i = 0; i < ANCHORS.size(); ++i) {
    EXPECT_EQ(anchorPoint(rect, ANCHORS[i]), expected[i]) << ANCHORS[i];
  }
  // An unknown anchor name falls back to the centre.
  EXPECT_EQ(anchorPoint(rect, "unknown"), (Point{60, 45}));
}

Value geometry(const char* json) {
  return parseJson(json);
}

TEST(ShapeOutline, EveryKind) {
  struct Case {
    const char* geometry;
    double width, height;
    const char* outline;
  };
  // Sizes the outline cannot use are adjusted: a radius of 100 on a 40 by 20 rectangle becomes 10,
  // a negative radius becomes 0, and a one-sided polygon becomes a triangle. Path coordinates
  // scale by size over viewBox, so 10 by 20 drawn at 20 by 10 doubles x and halves y. An unknown
  // command is dropped, while a missing or non-numeric coordinate reads as 0. A value that is no
  // geometry gives a plain rectangle.
  const Case cases[] = {
      {R"({"kind":"rect","cornerRadius":0})", 40, 20, "M 0 0 L 40 0 L 40 20 L 0 20 Z"},
      // The radius is limited by half the shorter side.
      {R"({"kind":"rect","cornerRadius":100})", 40, 20,
       "M 10 0 L 30 0 C 35.523 0 40 4.477 40 10 L 40 10 C 40 15.523 35.523 20 30 20 L 10 20 "
       "C 4.477 20 0 15.523 0 10 L 0 10 C 0 4.477 4.477 0 10 0 Z"},
      {R"({"kind":"rect","cornerRadius":-4})", 2, 2, "M 0 0 L 2 0 L 2 2 L 0 2 Z"},
      {R"({"kind":"ellipse"})", 20, 10,
       "M 10 0 C 15.523 0 20 2.239 20 5 C 20 7.761 15.523 10 10 10 C 4.477 10 0 7.761 0 5 "
       "C 0 2.239 4.477 0 10 0 Z"},
      {R"({"kind":"line"})", 30, 0, "M 0 0 L 30 0"},
      {R"({"kind":"polygon","sides":4})", 10, 10, "M 5 0 L 10 5 L 5 10 L 0 5 Z"},
      {R"({"kind":"polygon","sides":1})", 10, 10, "M 5 0 L 9.33 7.5 L 0.67 7.5 Z"},
      {R"({"kind":"star","points":2.4,"innerRatio":0.5})", 10, 10,
       "M 5 0 L 7.165 3.75 L 9.33 7.5 L 5 7.5 L 0.67 7.5 L 2.835 3.75 Z"},
      {R"({"kind":"path","viewBox":{"width":10,"height":20},"commands":[["M",0,0],["L",10,20],)"
       R"(["Q",5,0,0,20],["C",1,2,3,4,5,6],["Z"]]})",
       20, 10, "M 0 0 L 20 10 Q 10 0 0 10 C 2 1 6 2 10 3 Z"},
      // A zero viewBox dimension leaves that axis unscaled.
      {R"({"kind":"path","viewBox":{"width":0,"height":2},"commands":[["L",3,2]]})", 50, 8,
       "L 3 8"},
      {R"({"kind":"path","commands":[["X",1],["L","a"],["M",1]]})", 5, 5, "L 0 0 M 1 0"},
      {R"("not a geometry")", 3, 4, "M 0 0 L 3 0 L 3 4 L 0 4 Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathToString(shapeOutline(geometry(c.geometry), c.width, c.height)), c.outline)
        << c.geometry;
  }
}

TEST(ShapeOutline, VertexCounts) {
  auto vertices = [](const char* json) {
    PathCommands outline = shapeOutline(geometry(json), 100, 100);
    return static_cast<int>(outline.size()) - 1;  // without the closing Z
  };
  // Counts are rounded and then raised to at least 3: 2.4 points become 3, and each point adds an
  // outer and an inner vertex, giving 6.
  EXPECT_EQ(vertices(R"({"kind":"star","points":2.4})"), 6);
  EXPECT_EQ(vertices(R"({"kind":"star","points":5.5})"), 12);
  EXPECT_EQ(vertices(R"({"kind":"polygon","sides":7.49})"), 7);
  EXPECT_EQ(vertices(R"({"kind":"polygon","sides":"many"})"), 6);
  // The cap keeps a huge count from producing an unbounded outline.
  EXPECT_EQ(vertices(R"({"kind":"polygon","sides":1e300})"), 4096);
  // Vertices go clockwise from the top centre.
  PathCommands triangle = shapeOutline(geometry(R"({"kind":"polygon","sides":3})"), 100, 100);
  EXPECT_EQ(triangle[0].points[0], (Point{50, 0}));
  EXPECT_GT(triangle[1].points[0].x, 50);
}

TEST(PathCommands, RoundTripThroughValues) {
  PathCommands commands = {moveTo(1, 2), lineTo(3, 4), quadTo(5, 6, 7, 8),
                           cubicTo(9, 10, 11, 12, 13, 14), closePath()};
  Value value = pathCommandsToValue(commands);
  EXPECT_EQ(toJson(value), R"([["M",1,2],["L",3,4],["Q",5,6,7,8],["C",9,10,11,12,13,14],["Z"]])");
  EXPECT_EQ(pathCommandsFromValue(value), commands);
  // Numbers are written with at most three decimals and no trailing zeros, and -0.0004 must come
  // out as 0 without a minus sign.
  EXPECT_EQ(pathToString({moveTo(1.23456, -0.0004), lineTo(12.5, 10.0 / 3)}),
            "M 1.235 0 L 12.5 3.333");
}

TEST(FlattenPath, SubpathsAndSegmentCounts) {
  std::vector<Polyline> lines =
      flattenPath({moveTo(0, 0), lineTo(10, 0), lineTo(10, 10), closePath(), lineTo(5, 5),
                   moveTo(20, 20), moveTo(30, 30), lineTo(40, 30)});
  // Three lines, not four: the move to (20, 20) is followed at once by another move, so it draws
  // nothing and yields no polyline.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (Polyline{{0, 0}, {10, 0}, {10, 10}}));
  // After Z the next segment starts again at the subpath start.
  EXPECT_EQ(lines[1], (Polyline{{0, 0}, {5, 5}}));
  EXPECT_EQ(lines[2], (Polyline{{30, 30}, {40, 30}}));

  struct Case {
    PathCommand curve;
    double tolerance;
    std::size_t segments;
  };
  // The segment count is the length of the control polygon divided by the tolerance and by 4, held
  // between 2 and 64. The first case gives 1 / 0.5 / 4 = 0.5 and is raised to 2; the second gives
  // 3000 / 0.5 / 4 = 1500 and is cut to 64.
  const Case cases[] = {
      {cubicTo(0.25, 0, 0.75, 0, 1, 0), 0.5, 2},         // control polygon 1 pt long
      {cubicTo(0, 1000, 1000, 1000, 1000, 0), 0.5, 64},  // capped
      {quadTo(10, 0, 20, 0), 0.5, 10},                   // 20 pt / 0.5 / 4
      {quadTo(10, 0, 20, 0), 0, 64},                     // tolerance floor 0.01
  };
  for (const Case& c : cases) {
    std::vector<Polyline> flat = flattenPath({moveTo(0, 0), c.curve}, c.tolerance);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].size(), c.segments + 1);
    // The curve must end exactly on its end point, with no rounding drift, so that the following
    // segment joins it.
    EXPECT_EQ(flat[0].back(), c.curve.points[c.curve.op == PathOp::CubicTo ? 2 : 1]);
  }
  Polyline quarter = flattenPath({moveTo(0, 0), quadTo(10, 0, 10, 10)}, 10)[0];
  // The control polygon is 20 pt long, so a tolerance of 10 gives the minimum of two segments, and
  // point 1 is the curve at its halfway parameter.
  expectPointNear(quarter[1], {7.5, 2.5});
}

TEST(PointInPolygon, EvenOddRule) {
  Polyline square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(pointInPolygon({5, 5}, square));
  EXPECT_FALSE(pointInPolygon({15, 5}, square));
  EXPECT_FALSE(pointInPolygon({5, -1}, square));
  // A pentagram's centre is covered twice and therefore outside.
  std::vector<Polyline> star = flattenPath(shapeOutline(
      geometry(R"({"kind":"path","commands":[["M",50,0],["L",79,90],["L",2,35],["L",98,35],)"
               R"(["L",21,90],["Z"]]})"),
      0, 0));
  // The path has no viewBox, so its coordinates stay as written even though the shape size is 0 by
  // 0.
  EXPECT_FALSE(pointInPolygon({50, 50}, star[0]));
  EXPECT_TRUE(pointInPolygon({50, 10}, star[0]));
  EXPECT_FALSE(pointInPolygon({1, 1}, Polyline{}));
}

}  // namespace
}  // namespace brisle::model
