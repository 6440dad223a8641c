/*
 * Checks the geometry helpers of the SVG import one by one: path data, arcs, transforms, lengths,
 * bounds and transformed paths. Most tests run a table of inputs against expected values and print
 * the input on failure. Paths are compared as the text that pathToString gives, while arcs are
 * compared by their points. The tests for bounds and transformed paths get their input from
 * parsePathData, so a fault in the parser can make them fail as well.
 */
#include "brisle/import/svg/svg_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace brisle::import {
namespace {

using model::PathCommands;
using model::PathOp;

// "M 10 10 L 15 10 Z" in the model's shortest form, for compact expectations.
std::string path(std::string_view data) {
  return model::pathToString(parsePathData(data));
}

TEST(SvgPathData, ReadsEveryCommandAsAbsolute) {
  struct Case {
    std::string_view data;
    std::string_view expected;
  };
  // A smooth command mirrors the last control point: after C with (2, 2) ending at (3, 3), S
  // starts with (4, 4), and after Q with (1, 1) ending at (2, 0), T uses (3, -1). Without a curve
  // before it, S uses the current point. Extra pairs after M are lines, a sign or a second decimal
  // point starts a new number, an incomplete command is dropped, and an unknown letter is skipped.
  const Case cases[] = {
      {"M 10 10 h 5 v 5 z", "M 10 10 L 15 10 L 15 15 Z"},
      {"m10,10 5,0 0,5", "M 10 10 L 15 10 L 15 15"},
      {"M10 10 20 20", "M 10 10 L 20 20"},
      {"M0 0C1 1 2 2 3 3S5 5 6 6", "M 0 0 C 1 1 2 2 3 3 C 4 4 5 5 6 6"},
      {"M0 0S5 5 6 6", "M 0 0 C 0 0 5 5 6 6"},
      {"M0 0Q1 1 2 0T4 0", "M 0 0 Q 1 1 2 0 Q 3 -1 4 0"},
      {"M0 0 L 10 10 Z l 5 0", "M 0 0 L 10 10 Z L 5 0"},
      {"M-1.5.5.5-1e1", "M -1.5 0.5 L 0.5 -10"},
      {"M 1 1 L 2", "M 1 1"},
      {"10 10 L 5 5", ""},
      {"M 0 0 Z 5 5", "M 0 0 Z"},
      {"M 0 0 L 1 1 x L 2 2", "M 0 0 L 1 1 L 2 2"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(path(c.data), c.expected) << c.data;
}

TEST(SvgPathData, ArcFlagsNeedNoSeparators) {
  // In "01 10 0" the first two digits are separate flags and the end point is (10, 0); reading
  // "01" as one number would shift the values that follow.
  const PathCommands joined = parsePathData("M0 0a5 5 0 01 10 0");
  const PathCommands spaced = parsePathData("M0 0 a 5 5 0 0 1 10 0");
  ASSERT_EQ(joined.size(), 3u);
  EXPECT_EQ(joined, spaced);
  EXPECT_EQ(joined.back().points[2], (model::Point{10, 0}));
  // A flag other than 0 or 1 ends the path.
  EXPECT_EQ(parsePathData("M0 0 a 5 5 0 2 1 10 0").size(), 1u);
}

TEST(SvgPathData, StopsAtTheCommandCeiling) {
  bool truncated = false;
  EXPECT_EQ(parsePathData("M0 0 L1 1 L2 2 L3 3", 2, truncated).size(), 2u);
  EXPECT_TRUE(truncated);
  // A path with exactly as many commands as allowed is not truncated. The flag is still true from
  // the call before, so this also shows that the parser resets it.
  EXPECT_EQ(parsePathData("M0 0 L1 1", 2, truncated).size(), 2u);
  EXPECT_FALSE(truncated);
}

TEST(SvgArcs, PiecesAndDegenerateCases) {
  // An arc that ends where it starts draws nothing, and one with a zero radius becomes a straight
  // line.
  EXPECT_TRUE(arcToCubics(5, 5, 3, 3, 0, false, true, 5, 5).empty());
  const PathCommands line = arcToCubics(0, 0, 0, 3, 0, false, true, 4, 2);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].op, PathOp::LineTo);
  // Nearly a full turn: four pieces, ending exactly on the end point.
  const double a = 2 * 3.141592653589793 - 1e-4;
  const double x = 10 * std::cos(a);
  const double y = 10 * std::sin(a);
  const PathCommands turn = arcToCubics(10, 0, 10, 10, 0, true, true, x, y);
  EXPECT_EQ(turn.size(), 4u);
  // Compared exactly, so the last point has to be the given end point and not one computed from
  // the angle, which could differ by rounding.
  EXPECT_EQ(turn.back().points[2], (model::Point{x, y}));
  // A semicircle is two quarter pieces through the far point.
  const PathCommands half = arcToCubics(0, 0, 5, 5, 0, false, true, 10, 0);
  ASSERT_EQ(half.size(), 2u);
  EXPECT_NEAR(half[0].points[2].x, 5, 1e-9);
  EXPECT_NEAR(half[0].points[2].y, -5, 1e-9);
  // Radii too small are scaled up: the arc still reaches its end.
  const PathCommands scaled = arcToCubics(0, 0, 1, 1, 0, false, true, 10, 0);
  ASSERT_EQ(scaled.size(), 2u);
  EXPECT_NEAR(scaled[0].points[2].y, -5, 1e-9);
}

TEST(SvgTransform, FunctionsMultiplyLeftToRight) {
  struct Case {
    std::string_view text;
    model::Matrix expected;
  };
  // The leftmost function is applied last: in "translate(10, 20) scale(2)" the shift is not
  // scaled, while "scale(2)" before "translate(1 1)" doubles it to 2. Rotating by 90 degrees about
  // (10, 10) moves the origin to (20, 0). A matrix with too few numbers gives the same result as
  // an empty text, and unknown words are skipped.
  const Case cases[] = {
      {"", {}},
      {"translate(10)", {1, 0, 0, 1, 10, 0}},
      {"translate(10, 20) scale(2)", {2, 0, 0, 2, 10, 20}},
      {"scale(2 3)", {2, 0, 0, 3, 0, 0}},
      {"matrix(1 2 3 4 5 6)", {1, 2, 3, 4, 5, 6}},
      {"matrix(1 2 3)", {}},
      {"rotate(90)", {0, 1, -1, 0, 0, 0}},
      {"rotate(90 10 10)", {0, 1, -1, 0, 20, 0}},
      {"skewX(45)", {1, 0, 1, 1, 0, 0}},
      {"scale(2), junk translate(1 1)", {2, 0, 0, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    const model::Matrix m = parseTransform(c.text);
    EXPECT_NEAR(m.a, c.expected.a, 1e-12) << c.text;
    EXPECT_NEAR(m.b, c.expected.b, 1e-12) << c.text;
    EXPECT_NEAR(m.c, c.expected.c, 1e-12) << c.text;
    EXPECT_NEAR(m.d, c.expected.d, 1e-12) << c.text;
    EXPECT_NEAR(m.e, c.expected.e, 1e-12) << c.text;
    EXPECT_NEAR(m.f, c.expected.f, 1e-12) << c.text;
  }
}

TEST(SvgLength, Units) {
  struct Case {
    std::string_view text;
    std::optional<double> expected;
  };
  // Lengths come out in pixels at 96 to the inch, so 3pt is 3 * 96 / 72 = 4. Unit names ignore
  // case, and spaces around the whole text are accepted but not between number and unit.
  const Case cases[] = {
      {"12", 12},     {" 12px ", 12},    {"3pt", 4},  {"1pc", 16},  {"25.4mm", 96}, {"2.54CM", 96},
      {"101.6q", 96}, {"1in", 96},       {"2em", 40}, {"1rem", 20}, {"2ex", 20},    {"50%", 100},
      {"12 px", {}},  {"12furlong", {}}, {"", {}},    {"px", {}},
  };
  for (const Case& c : cases) {
    // The 200 is the base for percentages and the 20 is the font size: 50% gives 100, 2em gives
    // 40, and 2ex gives 20 because an ex counts as half an em.
    const std::optional<double> length = parseSvgLength(c.text, 200, 20);
    ASSERT_EQ(length.has_value(), c.expected.has_value()) << c.text;
    if (length) {
      EXPECT_NEAR(*length, *c.expected, 1e-9) << c.text;
    }
  }
  // Without further arguments the font size is 16.
  EXPECT_EQ(parseSvgLength("1em"), 16);
}

TEST(SvgPathBounds, IncludeCurveExtrema) {
  EXPECT_FALSE(pathBounds({}).has_value());
  // At its middle the curve reaches 3/8 * 10 + 3/8 * 10 = 7.5. A box around the control points
  // would be 10 high, so the extrema have to be worked out.
  const std::optional<model::Rect> curve = pathBounds(parsePathData("M0 0 C 0 10 10 10 10 0"));
  ASSERT_TRUE(curve);
  EXPECT_NEAR(curve->height, 7.5, 1e-9);
  EXPECT_NEAR(curve->width, 10, 1e-9);
  // The quadratic curve reaches half the height of its control point: 10 / 2 = 5.
  const std::optional<model::Rect> quad = pathBounds(parsePathData("M0 0 Q 5 10 10 0"));
  ASSERT_TRUE(quad);
  EXPECT_NEAR(quad->height, 5, 1e-9);
  // Z returns to the subpath start before the next segment.
  const std::optional<model::Rect> closed = pathBounds(parsePathData("M5 5 L 6 6 Z l 1 1"));
  ASSERT_TRUE(closed);
  EXPECT_EQ(*closed, (model::Rect{5, 5, 1, 1}));
}

// Control points move along with the end points: (1, 1) becomes (2, 3) and (2, 0) becomes (3, 2),
// while Z has nothing to move.
TEST(SvgTransformPath, MovesEveryOperand) {
  const PathCommands moved =
      transformPath(parsePathData("M0 0 Q 1 1 2 0 Z"), model::translation(1, 2));
  EXPECT_EQ(model::pathToString(moved), "M 1 2 Q 2 3 3 2 Z");
}

}  // namespace
}  // namespace brisle::import
