/*
 * Turns a shape's geometry value and a width and height into drawing commands, and converts
 * command lists to and from values and to text. shapeOutline picks a builder by kind; the builders
 * share the small command constructors and work in a box from (0, 0) to (w, h) with y growing
 * downward. Reading, writing and printing all depend on pathOperator for the letter and
 * pathOperandCount for the number of points, so a new operator has to be added to both, and to the
 * list in pathCommandsFromValue, or it is lost on reading.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "brisle/model/geometry.h"
#include "brisle/model/json.h"

namespace brisle::model {

namespace {

// A polygon or star of absurd order in a damaged file would otherwise take
// unbounded time and memory; no outline drawn at page scale needs more.
constexpr long MAX_OUTLINE_VERTICES = 4096;

constexpr int DEFAULT_POLYGON_SIDES = 6;
constexpr int DEFAULT_STAR_POINTS = 5;
constexpr double DEFAULT_STAR_INNER_RATIO = 0.5;

// Clamps while the count is still a double, so a huge field such as 1e300 becomes 4096 before the
// cast instead of overflowing the long. 2.4 rounds to 2 and is raised to 3, the fewest corners
// that enclose an area.
long roundedCount(const Value& field, int fallback) {
  double count = field.isNumber() ? std::round(field.asNumber()) : fallback;
  return static_cast<long>(std::clamp(count, 3.0, static_cast<double>(MAX_OUTLINE_VERTICES)));
}

PathCommands rectOutline(double radius, double w, double h) {
  // The radius is held to half the shorter side so that neighbouring arcs cannot overlap: 30 on a
  // 100 by 40 box becomes 20. A negative radius becomes 0 and takes the plain four-corner path.
  double r = std::max(0.0, std::min({radius, w / 2, h / 2}));
  if (r == 0) return {moveTo(0, 0), lineTo(w, 0), lineTo(w, h), lineTo(0, h), closePath()};
  // Each control point lies k from its end of the arc, toward the box corner, which keeps the
  // curve tangent to both sides.
  double k = r * BEZIER_CIRCLE;
  return {moveTo(r, 0),
          lineTo(w - r, 0),
          cubicTo(w - r + k, 0, w, r - k, w, r),
          lineTo(w, h - r),
          cubicTo(w, h - r + k, w - r + k, h, w - r, h),
          lineTo(r, h),
          cubicTo(r - k, h, 0, h - r + k, 0, h - r),
          lineTo(0, r),
          cubicTo(0, r - k, r - k, 0, r, 0),
          closePath()};
}

// Four cubic quarters, clockwise from the top centre, meeting where the ellipse touches the middle
// of each side of the box.
PathCommands ellipseOutline(double w, double h) {
  double rx = w / 2, ry = h / 2;
  double kx = rx * BEZIER_CIRCLE, ky = ry * BEZIER_CIRCLE;
  return {moveTo(rx, 0),
          cubicTo(rx + kx, 0, w, ry - ky, w, ry),
          cubicTo(w, ry + ky, rx + kx, h, rx, h),
          cubicTo(rx - kx, h, 0, ry + ky, 0, ry),
          cubicTo(0, ry - ky, rx - kx, 0, rx, 0),
          closePath()};
}

// Vertices on the inscribed ellipse starting at the top centre, clockwise;
// a star's odd vertices sit at `innerRatio` of the outer radii.
PathCommands regularOutline(long vertexCount, double innerRatio, bool star, double w, double h) {
  PathCommands commands;
  // One extra place for the closing command.
  commands.reserve(static_cast<std::size_t>(vertexCount) + 1);
  for (long k = 0; k < vertexCount; ++k) {
    // Starting at minus a quarter turn puts vertex 0 at the top, because y grows downward. With
    // four vertices, k = 1 gives angle 0, the point (w, h / 2).
    double angle = -std::numbers::pi / 2 +
                   static_cast<double>(k) * 2 * std::numbers::pi / static_cast<double>(vertexCount);
    double f = star && k % 2 == 1 ? innerRatio : 1;
    double x = w / 2 + std::cos(angle) * f * w / 2;
    double y = h / 2 + std::sin(angle) * f * h / 2;
    commands.push_back(k == 0 ? moveTo(x, y) : lineTo(x, y));
  }
  commands.push_back(closePath());
  return commands;
}

// Stretches stored commands from their viewBox size to the wanted size, each axis on its own. A
// viewBox 24 wide drawn at 48 gives sx = 2, so x = 12 lands at 24. A zero viewBox side leaves that
// axis unscaled, which avoids dividing by zero.
PathCommands scaledPath(const Value& geometry, double w, double h) {
  const Value& viewBox = geometry["viewBox"];
  double viewWidth = viewBox["width"].asNumber(0);
  double viewHeight = viewBox["height"].asNumber(0);
  double sx = viewWidth == 0 ? 1 : w / viewWidth;
  double sy = viewHeight == 0 ? 1 : h / viewHeight;
  PathCommands commands = pathCommandsFromValue(geometry["commands"]);
  for (PathCommand& command : commands) {
    for (Point& point : command.points)
      point = {point.x * sx, point.y * sy};
  }
  return commands;
}

// Writes its own leading space, so callers add none before a coordinate. Three decimals are kept:
// 1.23456 becomes 1235 / 1000 = 1.235.
void appendRounded(std::string& out, double number) {
  out += ' ';
  out += formatJsonNumber(std::round(number * 1000) / 1000);
}

}  // namespace

PathCommand moveTo(double x, double y) {
  return {PathOp::MoveTo, {Point{x, y}}};
}

PathCommand lineTo(double x, double y) {
  return {PathOp::LineTo, {Point{x, y}}};
}

PathCommand cubicTo(double x1, double y1, double x2, double y2, double x, double y) {
  return {PathOp::CubicTo, {Point{x1, y1}, Point{x2, y2}, Point{x, y}}};
}

PathCommand quadTo(double x1, double y1, double x, double y) {
  return {PathOp::QuadTo, {Point{x1, y1}, Point{x, y}}};
}

PathCommand closePath() {
  return {PathOp::Close, {}};
}

std::string_view pathOperator(PathOp op) {
  switch (op) {
    case PathOp::MoveTo:
      return "M";
    case PathOp::LineTo:
      return "L";
    case PathOp::CubicTo:
      return "C";
    case PathOp::QuadTo:
      return "Q";
    case PathOp::Close:
      return "Z";
  }
  return "Z";
}

int pathOperandCount(PathOp op) {
  switch (op) {
    case PathOp::MoveTo:
    case PathOp::LineTo:
      return 1;
    case PathOp::CubicTo:
      return 3;
    case PathOp::QuadTo:
      return 2;
    case PathOp::Close:
      return 0;
  }
  return 0;
}

// Expects entries of the form [letter, x, y, ...]. An entry with an unknown letter is dropped and
// the rest of the path is kept.
PathCommands pathCommandsFromValue(const Value& commands) {
  static constexpr PathOp OPS[] = {PathOp::MoveTo, PathOp::LineTo, PathOp::CubicTo, PathOp::QuadTo,
                                   PathOp::Close};
  PathCommands result;
  result.reserve(commands.size());
  for (const Value& entry : commands.elements()) {
    std::string_view name = entry[0].asStringView();
    const PathOp* op = std::find_if(std::begin(OPS), std::end(OPS), [&](PathOp candidate) {
      return pathOperator(candidate) == name;
    });
    if (op == std::end(OPS)) continue;
    PathCommand command{*op, {}};
    for (int i = 0; i < pathOperandCount(*op); ++i) {
      // Slot 0 holds the letter, so point i sits at 1 + 2i and 2 + 2i; the second point of a "Q"
      // is read from slots 3 and 4.
      command.points[static_cast<std::size_t>(i)] = {
          entry[static_cast<std::size_t>(1 + 2 * i)].asNumber(0),
          entry[static_cast<std::size_t>(2 + 2 * i)].asNumber(0)};
    }
    result.push_back(command);
  }
  return result;
}

// The inverse of pathCommandsFromValue. Coordinates go out unrounded, unlike in pathToString, so a
// round trip does not lose precision here.
Value pathCommandsToValue(const PathCommands& commands) {
  std::vector<Value> list;
  list.reserve(commands.size());
  for (const PathCommand& command : commands) {
    std::vector<Value> entry{Value(pathOperator(command.op))};
    for (int i = 0; i < pathOperandCount(command.op); ++i) {
      const Point& point = command.points[static_cast<std::size_t>(i)];
      entry.emplace_back(point.x);
      entry.emplace_back(point.y);
    }
    list.push_back(Value::array(std::move(entry)));
  }
  return Value::array(std::move(list));
}

// An unknown kind falls through to the rectangle at the end.
PathCommands shapeOutline(const Value& geometry, double width, double height) {
  std::string_view kind = geometry["kind"].asStringView();
  if (kind == "ellipse") return ellipseOutline(width, height);
  // The line stays open: it runs along the box diagonal and has no closing command.
  if (kind == "line") return {moveTo(0, 0), lineTo(width, height)};
  if (kind == "polygon") {
    return regularOutline(roundedCount(geometry["sides"], DEFAULT_POLYGON_SIDES), 1, false, width,
                          height);
  }
  if (kind == "star") {
    long points = roundedCount(geometry["points"], DEFAULT_STAR_POINTS);
    const Value& ratio = geometry["innerRatio"];
    // A ratio outside 0 to 1 is replaced by the default, not clamped: 1.5 gives 0.5.
    double innerRatio = ratio.isNumber() && ratio.asNumber() >= 0 && ratio.asNumber() <= 1
                            ? ratio.asNumber()
                            : DEFAULT_STAR_INNER_RATIO;
    // Each star point needs an outer and an inner vertex. 3000 points would need 6000 vertices and
    // are cut to 4096; that limit is even, so outer and inner vertices still alternate around the
    // join.
    return regularOutline(std::min(points * 2, MAX_OUTLINE_VERTICES), innerRatio, true, width,
                          height);
  }
  if (kind == "path") return scaledPath(geometry, width, height);
  return rectOutline(geometry["cornerRadius"].asNumber(0), width, height);
}

std::string pathToString(const PathCommands& commands) {
  std::string out;
  for (const PathCommand& command : commands) {
    if (!out.empty()) out += ' ';
    out += pathOperator(command.op);
    for (int i = 0; i < pathOperandCount(command.op); ++i) {
      const Point& point = command.points[static_cast<std::size_t>(i)];
      appendRounded(out, point.x);
      appendRounded(out, point.y);
    }
  }
  return out;
}

}  // namespace brisle::model
