// Fills, strokes, arrowheads and outlines of shapes.

#include <algorithm>
#include <cmath>
#include <vector>

#include "brisle/model/geometry.h"
#include "map_context.h"

namespace brisle::import::pubmap {

using model::Value;

namespace {

constexpr double MAX_STROKE_WIDTH = 1000;
// Dashes and path commands beyond these limits are dropped without a report.
constexpr std::size_t MAX_DASHES = 32;
constexpr std::size_t MAX_PATH_COMMANDS = 100000;

// Carries the same keys as a real stroke from mapStroke; the null colour is what marks it as
// absent.
Value noStroke() {
  return Value::object({{"color", nullptr},
                        {"width", 1},
                        {"dash", Value::array()},
                        {"join", "miter"},
                        {"cap", "butt"}});
}

// Offsets must be finite, since a NaN would break the ordering the sort relies on; mapFill filters
// them first. The sort is stable because equal offsets are meaningful: a focus of -100 yields
// foreground and back both at 0, and swapping them would change the gradient. The stops are taken
// by value so that the caller's fill is not reordered.
Value gradientStops(MapContext& context, std::vector<PubGradientStop> stops,
                    std::optional<std::size_t> page) {
  std::stable_sort(
      stops.begin(), stops.end(),
      [](const PubGradientStop& a, const PubGradientStop& b) { return a.offset < b.offset; });
  std::vector<Value> out;
  for (const PubGradientStop& stop : stops) {
    out.push_back(Value::object({{"offset", fraction(stop.offset, 0)},
                                 {"color", mapColor(context, stop.color, stop.opacity, page)}}));
  }
  return Value::array(std::move(out));
}

}  // namespace

Value mapFill(MapContext& context, const PubFill& fill, std::optional<std::size_t> page) {
  if (fill.type == "solid") {
    return Value::object(
        {{"type", "solid"}, {"color", mapColor(context, fill.color, fill.opacity, page)}});
  }
  if (fill.type == "gradient") {
    std::vector<PubGradientStop> stops;
    for (const PubGradientStop& stop : fill.stops) {
      if (std::isfinite(stop.offset)) stops.push_back(stop);
    }
    if (stops.empty()) return Value::object({{"type", "none"}});
    // One remaining stop becomes a solid fill and keeps its own opacity.
    if (stops.size() == 1) {
      return Value::object({{"type", "solid"},
                            {"color", mapColor(context, stops[0].color, stops[0].opacity, page)}});
    }
    if (fill.shape == "linear") {
      return Value::object({{"type", "linear"},
                            {"angle", normalizeAngle(fill.angle)},
                            {"stops", gradientStops(context, std::move(stops), page)}});
    }
    context.approx("fill.gradient.shape",
                   "Rectangular and path gradients were imported as radial gradients.", page);
    // No angle is written, as it has no meaning for a radial gradient.
    return Value::object(
        {{"type", "radial"}, {"stops", gradientStops(context, std::move(stops), page)}});
  }
  // Every other type ends here, "image" included.
  return Value::object({{"type", "none"}});
}

Value mapStroke(MapContext& context, const std::optional<PubLine>& line,
                std::optional<std::size_t> page) {
  // A missing line and a width that is zero, negative or not finite are treated alike. Testing for
  // finiteness first matters because NaN would pass the `<= 0` comparison.
  if (!line || !std::isfinite(line->width) || line->width <= 0) return noStroke();
  std::vector<Value> dash;
  for (double length : line->dash) {
    if (dash.size() >= MAX_DASHES) break;
    dash.push_back(clampNumber(length, 0, MAX_SIZE, 0));
  }
  if (line->compound != "single" && !line->compound.empty()) {
    context.approx("line.compound", "Double and compound lines were imported as single lines.",
                   page);
  }
  // Arrowheads are only reported here, not returned with the stroke; mapArrowhead converts the
  // names. The two tested are those it replaces by another form.
  for (const std::string& arrow : {line->arrowStart, line->arrowEnd}) {
    if (arrow == "stealth" || arrow == "diamond") {
      context.approx(
          "line.arrow",
          "Stealth and diamond arrowheads were imported as the nearest Brisle arrowhead.", page);
    }
  }
  // Names outside the known ones become "miter" and "butt", whatever defaults the reader of the
  // line applied.
  const std::string join = line->join == "round" || line->join == "bevel" ? line->join : "miter";
  const std::string cap = line->cap == "round" || line->cap == "square" ? line->cap : "butt";
  return Value::object({{"color", mapColor(context, line->color, line->opacity, page)},
                        {"width", clampNumber(line->width, 0, MAX_STROKE_WIDTH, 1)},
                        {"dash", Value::array(std::move(dash))},
                        {"join", join},
                        {"cap", cap}});
}

// Accepts both "open", which lineAt produces, and "arrow". Anything unknown, including an empty
// name, means no arrowhead.
std::string mapArrowhead(std::string_view arrow) {
  if (arrow == "arrow" || arrow == "open") return "arrow";
  if (arrow == "triangle" || arrow == "stealth") return "triangle";
  if (arrow == "oval") return "circle";
  if (arrow == "diamond") return "square";
  return "none";
}

// Ellipses and lines need nothing but their kind. Paths are copied with bounded coordinates, and
// any other kind becomes a rectangle.
Value mapGeometry(MapContext& context, const PubGeometry& geometry, double width, double height,
                  std::optional<std::size_t> page) {
  if (geometry.kind == "ellipse" || geometry.kind == "line")
    return Value::object({{"kind", geometry.kind}});
  if (geometry.kind == "path") {
    model::PathCommands commands;
    bool started = false;
    for (const model::PathCommand& command : geometry.commands) {
      if (commands.size() >= MAX_PATH_COMMANDS) break;
      if (command.op == model::PathOp::QuadTo) continue;
      // A path has to begin by placing the pen, so commands ahead of the first MoveTo are skipped.
      if (!started && command.op != model::PathOp::MoveTo) continue;
      started = true;
      // Works on a copy, as the geometry is const. Commands without points pass through the loop
      // untouched.
      model::PathCommand clamped = command;
      for (model::Point& point : clamped.points) {
        point.x = coordinate(point.x);
        point.y = coordinate(point.y);
      }
      commands.push_back(clamped);
    }
    if (!commands.empty()) {
      // The commands are not scaled; the view box simply takes the given width and height. A fill
      // rule other than "nonzero" becomes "evenodd".
      return Value::object({{"kind", "path"},
                            {"viewBox", Value::object({{"width", width}, {"height", height}})},
                            {"commands", model::pathCommandsToValue(commands)},
                            {"fillRule", geometry.fillRule == "nonzero" ? "nonzero" : "evenodd"}});
    }
    context.approx("shape.geometry", "A shape outline could not be read; a rectangle was used.",
                   page);
    return Value::object({{"kind", "rect"}, {"cornerRadius", 0}});
  }
  // The radius stops at half the shorter side, where the corners meet: a 100 by 40 rectangle
  // allows at most 20.
  const double radius = clampNumber(geometry.cornerRadius, 0, std::min(width, height) / 2, 0);
  return Value::object({{"kind", "rect"}, {"cornerRadius", radius}});
}

}  // namespace brisle::import::pubmap
