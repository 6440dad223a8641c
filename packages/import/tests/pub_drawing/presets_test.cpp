// Preset outlines built without a drawing stream: every outline keeps to its
// box whatever adjust values a file stores, and the adjust values that need
// care (16.16 angles, pinned ranges, mirrored frames) move the points they
// should.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "brisle/import/pub_drawing/escher_shapes.h"

namespace brisle::import {
namespace {

constexpr double WIDTH = 100;
constexpr double HEIGHT = 50;

PubGeometry outline(std::uint16_t type,
                    const std::vector<std::pair<std::uint16_t, std::int32_t>>& adjust = {}) {
  DrawingShape shape;
  shape.shapeType = type;
  for (const auto& [id, value] : adjust)
    shape.properties[id].value = static_cast<std::uint32_t>(value);
  ImportReportBuilder report;
  return buildGeometry(shape, WIDTH, HEIGHT, report);
}

// Outlines that reach past their box on purpose: line callouts and their
// leaders, the tails of the balloons, the cloud callout's bubbles,
// connector elbows and the arc, whose angles turn it about a corner of the
// box.
bool leavesItsBox(std::uint16_t type) {
  return (type >= 41 && type <= 52) || (type >= 178 && type <= 181) || (type >= 61 && type <= 63) ||
         (type >= 33 && type <= 40) || type == 17 || type == 19 || type == 106;
}

TEST(Presets, OutOfRangeAdjustValuesKeepOutlinesInTheirBox) {
  const std::int32_t values[] = {std::numeric_limits<std::int32_t>::min(), -30000, 0, 1, 50000,
                                 std::numeric_limits<std::int32_t>::max()};
  std::size_t checked = 0;
  for (std::uint16_t type = 1; type <= 202; ++type) {
    if (leavesItsBox(type) || outline(type).kind != "path") continue;
    ++checked;
    for (const std::int32_t value : values) {
      std::vector<std::pair<std::uint16_t, std::int32_t>> adjust;
      for (std::uint16_t id = 327; id <= 334; ++id)
        adjust.push_back({id, value});
      const PubGeometry g = outline(type, adjust);
      ASSERT_GE(g.commands.size(), 2u) << type << " " << value;
      EXPECT_EQ(g.commands[0].op, model::PathOp::MoveTo) << type;
      for (const auto& command : g.commands) {
        // Curve handles of an arc that does not start on a quarter turn
        // may reach a little past the ellipse; the curve itself may not.
        const std::size_t last = command.op == model::PathOp::CubicTo ? 2 : 0;
        for (std::size_t i = 0; i < 3; ++i) {
          if (i > last) break;
          const auto& p = command.points[i];
          const double margin = i == last ? 1e-6 : 0.1 * WIDTH;
          ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << type << " " << value;
          EXPECT_GE(p.x, -margin) << type << " " << value;
          EXPECT_LE(p.x, WIDTH + margin) << type << " " << value;
          EXPECT_GE(p.y, -margin) << type << " " << value;
          EXPECT_LE(p.y, HEIGHT + margin) << type << " " << value;
        }
      }
    }
  }
  EXPECT_GE(checked, 110u);
}

// Whether the outline has an on-curve point at `p` (box coordinates).
bool passesThrough(const PubGeometry& g, model::Point p) {
  for (const auto& command : g.commands) {
    const std::size_t last = command.op == model::PathOp::CubicTo ? 2 : 0;
    if (command.op == model::PathOp::Close) continue;
    if (std::abs(command.points[last].x - p.x) < 1e-6 &&
        std::abs(command.points[last].y - p.y) < 1e-6)
      return true;
  }
  return false;
}

TEST(Presets, AdjustValuesMoveTheirPoints) {
  struct Case {
    std::string what;
    std::uint16_t type;
    std::vector<std::pair<std::uint16_t, std::int32_t>> adjust;
    model::Point point;  // in the 100 × 50 box
    bool through = true;
  };
  const double x = WIDTH / 21600;
  const double y = HEIGHT / 21600;
  const double c = 10800 * std::cos(45 * std::acos(-1) / 180);
  const std::vector<Case> cases = {
      {"block arc from 16.16 degrees", 95, {{327, 225 << 16}}, {(10800 - c) * x, (10800 + c) * y}},
      {"block arc default half ring", 95, {}, {0, 10800 * y}},
      {"block arc from a negative angle, as Publisher stores it, ends at its mirror",
       95,
       {{327, -225 * 65536}},
       {(10800 + c) * x, (10800 - c) * y}},
      {"arc to an end angle a whole turn on is a quarter, not a circle",
       19,
       {{328, 360 * 65536}},
       {0, 2 * HEIGHT},
       false},
      {"can depth pinned to the box", 22, {{327, 40000}}, {0, 10800 * y}},
      {"can default depth", 22, {}, {0, 2700 * y}},
      {"brace point at adjust 2", 87, {{328, 5400}}, {0, 5400 * y}},
      {"brace point kept clear of its curls", 87, {{328, 0}}, {0, 3600 * y}},
      {"seal with no inset meets in the centre", 59, {{327, 10800}}, {50, 25}},
      {"left arrow callout box edge, mirrored", 77, {{327, 5000}}, {5000 * x, 0}},
      {"up arrow callout box edge, turned", 79, {{327, 5000}}, {0, 5000 * y}},
      {"down arrow callout head base, turned", 80, {{329, 20000}}, {5400 * x, 20000 * y}},
      {"triangle apex pinned to the box", 5, {{327, 30000}}, {WIDTH, 0}},
      {"right arrow shaft pinned to the middle", 13, {{328, 15000}}, {0, 25}},
      {"circular arrow head at the end angle", 99, {}, {WIDTH, 25}},
      {"balloon tail below", 17, {}, {1400 * x, 25920 * y}},
      {"balloon notch in the bottom's left half", 17, {}, {8970 * x, HEIGHT}},
      {"balloon tail to the right", 17, {{327, 30000}, {328, 15000}}, {30000 * x, 15000 * y}},
      {"balloon notch in the right's lower half",
       17,
       {{327, 30000}, {328, 15000}},
       {WIDTH, 12630 * y}},
      {"balloon tail inside", 17, {{327, 10000}, {328, 10000}}, {10000 * x, 10000 * y}, false},
  };
  for (const Case& c : cases) {
    const PubGeometry g = outline(c.type, c.adjust);
    ASSERT_EQ(g.kind, "path") << c.what;
    EXPECT_EQ(passesThrough(g, c.point), c.through) << c.what;
  }
}

TEST(Presets, OpenStrokesEncloseNothing) {
  // Brackets, braces, connectors and the arc are strokes: each of their
  // sub-paths is retraced, so it ends where it began.
  for (const std::uint16_t type : {19, 33, 34, 38, 85, 86, 87, 88, 185, 186}) {
    const PubGeometry g = outline(type);
    ASSERT_EQ(g.kind, "path") << type;
    std::size_t subPaths = 0;
    for (std::size_t i = 0; i < g.commands.size(); ++i) {
      if (g.commands[i].op != model::PathOp::MoveTo) continue;
      ++subPaths;
      std::size_t end = i + 1;
      while (end < g.commands.size() && g.commands[end].op != model::PathOp::MoveTo)
        ++end;
      const auto& last = g.commands[end - 1];
      ASSERT_NE(last.op, model::PathOp::Close) << type;
      const auto& p = last.points[last.op == model::PathOp::CubicTo ? 2 : 0];
      EXPECT_NEAR(p.x, g.commands[i].points[0].x, 1e-6) << type;
      EXPECT_NEAR(p.y, g.commands[i].points[0].y, 1e-6) << type;
    }
    EXPECT_EQ(subPaths, type >= 185 ? 2u : 1u) << type;
  }
}

}  // namespace
}  // namespace brisle::import
