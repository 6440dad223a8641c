/*
 * Checks how fill, colour, stroke and arrow head records turn into the values a painter uses. Most
 * tests run a table of JSON inputs against expected geometry or colours, with the failing input
 * named in the trace or message. Swatch references resolve against one shared publication. Arrow
 * heads are compared through the end points of their path commands, so the tests do not depend on
 * curve control points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brisle/model/json.h"
#include "brisle/render/scene_paint.h"
#include "scene_fixtures.h"

namespace brisle::render {
namespace {

using model::parseJson;

// Built on first use and kept for the whole run, so the returned reference stays valid in every
// test. Its swatches are sw_red (rgb) and sw_cyan (cmyk).
const model::Value& swatches() {
  static const model::Value doc = testing::publication({"[]"});
  return doc;
}

TEST(FillToPaint, GradientAxesSpanTheBoxInTheirDirection) {
  struct Case {
    const char* fill;
    double w, h;
    double x0, y0, x1, y1;
  };
  // Half the length of the 100 × 50 box projected onto the 45° direction: (70.71 + 35.36) / 2 ≈
  // 53.03. Each end lies 53.03 · cos 45° = 37.5 from the centre (50, 25) on both axes, so the axis
  // runs from (12.5, -12.5) to (87.5, 62.5). Its ends fall outside the box so that the first and
  // last colours land exactly on two opposite corners.
  const double diagonal = (100 * std::cos(M_PI / 4) + 50 * std::sin(M_PI / 4)) / 2;
  const Case cases[] = {
      {R"({"type":"linear","angle":0,"stops":[]})", 100, 50, 0, 25, 100, 25},
      {R"({"type":"linear","angle":90,"stops":[]})", 100, 50, 50, 0, 50, 50},
      {R"({"type":"linear","angle":180,"stops":[]})", 100, 50, 100, 25, 0, 25},
      {R"({"type":"linear","angle":45,"stops":[]})", 100, 50, 50 - diagonal * std::cos(M_PI / 4),
       25 - diagonal * std::sin(M_PI / 4), 50 + diagonal * std::cos(M_PI / 4),
       25 + diagonal * std::sin(M_PI / 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    auto paint = fillToPaint(parseJson(c.fill), c.w, c.h, swatches());
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->type, PaintType::Linear);
    EXPECT_NEAR(paint->x0, c.x0, 1e-9);
    EXPECT_NEAR(paint->y0, c.y0, 1e-9);
    EXPECT_NEAR(paint->x1, c.x1, 1e-9);
    EXPECT_NEAR(paint->y1, c.y1, 1e-9);
  }
}

TEST(FillToPaint, RadialReachesTheCorners) {
  // In a 30 × 40 box the centre is (15, 20) and the radius is half the diagonal, 50 / 2 = 25, so
  // the last stop is reached at the corners and not at the edges.
  auto paint = fillToPaint(parseJson(R"({"type":"radial","stops":[]})"), 30, 40, swatches());
  ASSERT_TRUE(paint);
  EXPECT_EQ(paint->type, PaintType::Radial);
  EXPECT_EQ(paint->cx, 15);
  EXPECT_EQ(paint->cy, 20);
  EXPECT_EQ(paint->r, 25);
}

TEST(FillToPaint, StopsAreSortedClampedAndCompleted) {
  struct Case {
    const char* stops;
    std::vector<double> offsets;
    std::vector<double> reds;
  };
  // An empty list becomes two black stops at 0 and 1. A single stop at 0.3 keeps its place and
  // gains a copy of its colour at 1. In the last case -2 clamps to 0 and 4 to 1, and the stops
  // come out in ascending order although 0.9 was written first.
  const Case cases[] = {
      {"[]", {0, 1}, {0, 0}},
      {R"([{"offset":0.3,"color":{"space":"rgb","r":0.5,"g":0,"b":0}}])", {0.3, 1}, {0.5, 0.5}},
      {R"([{"offset":0.9,"color":{"space":"rgb","r":0.9,"g":0,"b":0}},
           {"offset":-2,"color":{"space":"rgb","r":0.1,"g":0,"b":0}},
           {"offset":4,"color":{"space":"rgb","r":1,"g":0,"b":0}}])",
       {0, 0.9, 1},
       {0.1, 0.9, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stops);
    auto paint = fillToPaint(parseJson(std::string(R"({"type":"radial","stops":)") + c.stops + "}"),
                             10, 10, swatches());
    ASSERT_TRUE(paint);
    // The sizes must match before the loop, which indexes the stops by the expected count.
    ASSERT_EQ(paint->stops.size(), c.offsets.size());
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
      EXPECT_DOUBLE_EQ(paint->stops[i].offset, c.offsets[i]);
      EXPECT_DOUBLE_EQ(paint->stops[i].color.r, c.reds[i]);
    }
  }
}

TEST(FillToPaint, NoneAndUnknownGiveNoPaint) {
  // A fill of type none, an unknown type and a JSON null all end the same way, with an empty
  // result instead of a default paint.
  for (const char* fill : {R"({"type":"none"})", R"({"type":"pattern"})", "null"})
    EXPECT_FALSE(fillToPaint(parseJson(fill), 10, 10, swatches())) << fill;
}

TEST(ResolveSceneColor, SwatchesAndTintsResolveWithoutChangingSpace) {
  struct Case {
    const char* color;
    ResolvedColor expected;
  };
  // A tint of 0.5 moves rgb halfway to white, so red (1, 0, 0) becomes (1, 0.5, 0.5). In cmyk it
  // scales the ink, so cyan 1 becomes 0.5 and the colour stays cmyk. An id without a swatch falls
  // back to rgb black.
  ResolvedColor halfRed{ColorSpace::Rgb, 1, 0.5, 0.5};
  ResolvedColor halfCyan{ColorSpace::Cmyk, 0, 0, 0, 0.5, 0, 0, 0};
  ResolvedColor translucent{ColorSpace::Rgb, 0, 0, 1};
  translucent.a = 0.25;
  const Case cases[] = {
      {R"({"space":"swatch","id":"sw_red"})", {ColorSpace::Rgb, 1, 0, 0}},
      {R"({"space":"swatch","id":"sw_red","tint":0.5})", halfRed},
      {R"({"space":"swatch","id":"sw_cyan","tint":0.5})", halfCyan},
      {R"({"space":"swatch","id":"sw_gone"})", {ColorSpace::Rgb, 0, 0, 0}},
      {R"({"space":"rgb","r":0,"g":0,"b":1,"a":0.25})", translucent},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolveSceneColor(parseJson(c.color), swatches()), c.expected) << c.color;
}

TEST(StrokeToStyle, NeedsAColourAndAPositiveWidth) {
  struct Case {
    const char* stroke;
    bool drawn;
  };
  // Either condition alone suppresses the stroke: a null colour with width 2, or a real colour
  // with width 0 or -1.
  const Case cases[] = {
      {R"({"color":null,"width":2})", false},
      {R"({"color":{"space":"rgb","r":0,"g":0,"b":0},"width":0})", false},
      {R"({"color":{"space":"rgb","r":0,"g":0,"b":0},"width":-1})", false},
      {R"({"color":{"space":"rgb","r":0,"g":0,"b":0},"width":0.5})", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(strokeToStyle(parseJson(c.stroke), swatches()).has_value(), c.drawn) << c.stroke;
}

TEST(StrokeToStyle, ReadsDashJoinAndCap) {
  auto style = strokeToStyle(parseJson(R"({"color":{"space":"rgb","r":0,"g":0,"b":0},"width":2,
      "dash":[4,3],"join":"round","cap":"square"})"),
                             swatches());
  ASSERT_TRUE(style);
  EXPECT_EQ(style->dash, (std::vector<double>{4, 3}));
  EXPECT_EQ(style->join, LineJoin::Round);
  EXPECT_EQ(style->cap, LineCap::Square);
  // With the three members left out, the style falls back to a solid line, miter joins and butt
  // caps.
  auto plain = strokeToStyle(parseJson(R"({"color":{"space":"rgb","r":0,"g":0,"b":0},"width":2})"),
                             swatches());
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->dash.empty());
  EXPECT_EQ(plain->join, LineJoin::Miter);
  EXPECT_EQ(plain->cap, LineCap::Butt);
}

// Takes the last operand of each command, which is where the pen ends up. A curve therefore
// contributes its end but not its control points, and a command without operands, such as a close,
// contributes nothing.
std::vector<model::Point> endPoints(const model::PathCommands& path) {
  std::vector<model::Point> points;
  for (const model::PathCommand& command : path) {
    int count = model::pathOperandCount(command.op);
    if (count > 0) points.push_back(command.points[count - 1]);
  }
  return points;
}

TEST(ArrowHead, ShapesAroundATipPointingAlongTheLine) {
  StrokeStyle style;
  style.width = 2;  // d = 9, f = 4.5
  style.dash = {3, 3};
  style.color = {ColorSpace::Rgb, 0, 0.5, 0};
  // With d = 9 the arrow and triangle reach back to x = 100 - 9 = 91 and spread f = 4.5 to either
  // side of y = 50. The triangle's tip sits at 101, half the line width beyond the end. Square and
  // circle extend 0.4 · 9 = 3.6 from the tip, and the circle's last curve returns to its start at
  // (103.6, 50).
  struct Case {
    const char* kind;
    bool filled;
    std::vector<model::Point> points;
  };
  // The line runs left to right into the tip at (100, 50).
  const Case cases[] = {
      {"arrow", false, {{91, 54.5}, {100, 50}, {91, 45.5}}},
      {"triangle", true, {{101, 50}, {91, 54.5}, {91, 45.5}}},
      {"square", true, {{96.4, 46.4}, {103.6, 46.4}, {103.6, 53.6}, {96.4, 53.6}}},
      {"bar", false, {{100, 54.5}, {100, 45.5}}},
      {"circle", true, {{103.6, 50}, {100, 53.6}, {96.4, 50}, {100, 46.4}, {103.6, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto head = arrowHead(c.kind, 0, 50, 100, 50, style);
    ASSERT_TRUE(head);
    // A head is either filled or stroked, not both. A filled one takes the line's colour as its
    // paint, and a stroked one drops the line's dash so that a short head is not broken up.
    EXPECT_EQ(head->fill.has_value(), c.filled);
    EXPECT_EQ(head->stroke.has_value(), !c.filled);
    if (head->fill) {
      EXPECT_EQ(head->fill->color, style.color);
    }
    if (head->stroke) {
      EXPECT_TRUE(head->stroke->dash.empty());
    }
    std::vector<model::Point> points = endPoints(head->path);
    ASSERT_EQ(points.size(), c.points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, c.points[i].x, 1e-9) << i;
      EXPECT_NEAR(points[i].y, c.points[i].y, 1e-9) << i;
    }
  }
  // The open arrow gets round caps while the bar keeps butt ones; a kind that is not known gives
  // no head at all.
  EXPECT_EQ(arrowHead("arrow", 0, 0, 1, 1, style)->stroke->cap, LineCap::Round);
  EXPECT_EQ(arrowHead("bar", 0, 0, 1, 1, style)->stroke->cap, LineCap::Butt);
  EXPECT_FALSE(arrowHead("stealth", 0, 0, 1, 1, style));
}

TEST(ArrowHead, AZeroLengthLinePointsRight) {
  StrokeStyle style;
  // The size does not shrink to nothing with the width. Both ends coincide here, so no direction
  // can be derived, and the rightward fallback makes the bar vertical: (5, 5 ± 1.5).
  style.width = 0;  // d = 3, f = 1.5
  auto head = arrowHead("bar", 5, 5, 5, 5, style);
  ASSERT_TRUE(head);
  EXPECT_EQ(endPoints(head->path), (std::vector<model::Point>{{5, 6.5}, {5, 3.5}}));
}

}  // namespace
}  // namespace brisle::render
