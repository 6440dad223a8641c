/*
 * Turns the document's colour, fill and stroke records into the paints and styles that scene nodes
 * carry, and builds arrowheads from a finished style. Colours pass through resolveSceneColor, so
 * swatches are looked up in one place, and both fills and strokes report "nothing to draw" as an
 * empty optional. Missing or unknown settings fall back to plain defaults instead of failing.
 */
#include "brisle/render/scene_paint.h"

#include <algorithm>
#include <cmath>

#include "brisle/model/color.h"
#include "brisle/model/geometry.h"

namespace brisle::render {

namespace {

constexpr double PI = 3.14159265358979323846;

double clamp01(double value) {
  return std::clamp(value, 0.0, 1.0);
}

std::vector<GradientStop> gradientStops(const model::Value& stops,
                                        const model::Value& swatchesOrDoc) {
  std::vector<GradientStop> result;
  for (const model::Value& stop : stops.elements())
    result.push_back({stop["offset"].asNumber(0), resolveSceneColor(stop["color"], swatchesOrDoc)});
  // Sorting comes before clamping and is stable, so stops at -0.5 and -0.2 both land on 0 but keep
  // their order, and stops at equal offsets stay as the document lists them.
  std::stable_sort(result.begin(), result.end(), [](const GradientStop& a, const GradientStop& b) {
    return a.offset < b.offset;
  });
  for (GradientStop& stop : result)
    stop.offset = clamp01(stop.offset);
  // Leaves at least two stops in the list: none becomes two of the default colour, and a single
  // one is repeated at offset 1, which gives an even colour.
  if (result.empty()) {
    result.push_back({0, ResolvedColor{}});
    result.push_back({1, ResolvedColor{}});
  } else if (result.size() == 1) {
    result.push_back({1, result.front().color});
  }
  return result;
}

LineJoin parseJoin(std::string_view join) {
  if (join == "round") return LineJoin::Round;
  if (join == "bevel") return LineJoin::Bevel;
  return LineJoin::Miter;
}

LineCap parseCap(std::string_view cap) {
  if (cap == "round") return LineCap::Round;
  if (cap == "square") return LineCap::Square;
  return LineCap::Butt;
}

}  // namespace

ResolvedColor resolveSceneColor(const model::Value& color, const model::Value& swatchesOrDoc) {
  model::Value plain = model::resolveColor(color, swatchesOrDoc);
  ResolvedColor result;
  // Any space other than cmyk is read as red, green and blue, and a channel that isn't a number
  // counts as 0.
  if (plain["space"].asStringView() == "cmyk") {
    result.space = ColorSpace::Cmyk;
    result.c = plain["c"].asNumber(0);
    result.m = plain["m"].asNumber(0);
    result.y = plain["y"].asNumber(0);
    result.k = plain["k"].asNumber(0);
  } else {
    result.r = plain["r"].asNumber(0);
    result.g = plain["g"].asNumber(0);
    result.b = plain["b"].asNumber(0);
  }
  // Alpha is set only when the colour states one; otherwise the field keeps its default and
  // alpha() supplies the value.
  if (plain["a"].isNumber()) result.a = plain["a"].asNumber(1);
  return result;
}

RgbaColor toRgbaColor(const ResolvedColor& color) {
  RgbaColor result;
  if (color.space == ColorSpace::Cmyk) {
    // Plain arithmetic without a colour profile: c 1, m 0.5, y 0, k 0.2 gives red 0, green 0.5 *
    // 0.8 = 0.4 and blue 0.8.
    result.r = (1 - color.c) * (1 - color.k);
    result.g = (1 - color.m) * (1 - color.k);
    result.b = (1 - color.y) * (1 - color.k);
  } else {
    result.r = color.r;
    result.g = color.g;
    result.b = color.b;
  }
  result.a = color.alpha();
  return result;
}

std::optional<Paint> fillToPaint(const model::Value& fill, double width, double height,
                                 const model::Value& swatchesOrDoc) {
  std::string_view type = fill["type"].asStringView();
  Paint paint;
  if (type == "solid") {
    paint.type = PaintType::Solid;
    paint.color = resolveSceneColor(fill["color"], swatchesOrDoc);
    return paint;
  }
  if (type == "linear") {
    double angle = fill["angle"].asNumber(0) * PI / 180;
    double c = std::cos(angle);
    double s = std::sin(angle);
    // Half the extent of the box along the axis, so that the gradient runs
    // from one edge of the box to the opposite one in that direction.
    double half = (std::abs(width * c) + std::abs(height * s)) / 2;
    // The axis passes through the centre. A 200 by 100 box at 0 degrees runs from (0, 50) to (200,
    // 50). At 45 degrees it runs from (25, -25) to (175, 125): the ends lie outside the box so
    // that the first and last colours fall exactly on two opposite corners.
    paint.type = PaintType::Linear;
    paint.x0 = width / 2 - c * half;
    paint.y0 = height / 2 - s * half;
    paint.x1 = width / 2 + c * half;
    paint.y1 = height / 2 + s * half;
    paint.stops = gradientStops(fill["stops"], swatchesOrDoc);
    return paint;
  }
  if (type == "radial") {
    paint.type = PaintType::Radial;
    paint.cx = width / 2;
    paint.cy = height / 2;
    // Half the diagonal, so the last colour is reached at the corners; a 300 by 400 box gets
    // radius 250. The gradient stays a circle whatever the shape of the box.
    paint.r = std::hypot(width, height) / 2;
    paint.stops = gradientStops(fill["stops"], swatchesOrDoc);
    return paint;
  }
  return std::nullopt;
}

std::optional<StrokeStyle> strokeToStyle(const model::Value& stroke,
                                         const model::Value& swatchesOrDoc) {
  const model::Value& color = stroke["color"];
  double width = stroke["width"].asNumber(0);
  // Written as a negated comparison so that a NaN width counts as no stroke too.
  if (!color.isObject() || !(width > 0)) return std::nullopt;
  StrokeStyle style;
  style.color = resolveSceneColor(color, swatchesOrDoc);
  style.width = width;
  for (const model::Value& length : stroke["dash"].elements())
    if (length.isNumber()) style.dash.push_back(length.asNumber());
  style.join = parseJoin(stroke["join"].asStringView());
  style.cap = parseCap(stroke["cap"].asStringView());
  return style;
}

FillRule parseFillRule(const model::Value& rule) {
  return rule.asStringView() == "evenodd" ? FillRule::EvenOdd : FillRule::NonZero;
}

// Builds a head whose tip is at (x1, y1), pointing away from (x0, y0). The result is in the same
// space as those points, and an unknown kind gives nothing.
std::optional<PathNode> arrowHead(std::string_view kind, double x0, double y0, double x1, double y1,
                                  const StrokeStyle& style) {
  double dx = x1 - x0;
  double dy = y1 - y0;
  double length = std::hypot(dx, dy);
  // A line of zero length has no direction, so the head points along x and the division by zero is
  // avoided.
  double ux = 1, uy = 0;
  if (length > 0) {
    ux = dx / length;
    uy = dy / length;
  }
  double nx = -uy, ny = ux;
  // Length and half width of the head grow with the stroke but never shrink to nothing: a stroke
  // of 1 gives 6 and 3, a stroke of 4 gives 15 and 7.5.
  double d = 3 * style.width + 3;
  double f = d / 2;
  // A point along the line (p) and across it (q), measured from the tip.
  auto at = [&](double p, double q) {
    // Negative p lies behind the tip. For a horizontal line ending at (100, 0) with d = 6 and f =
    // 3, at(-d, f) is (94, 3).
    return model::Point{x1 + p * ux + q * nx, y1 + p * uy + q * ny};
  };
  auto move = [](model::Point p) { return model::moveTo(p.x, p.y); };
  auto line = [](model::Point p) { return model::lineTo(p.x, p.y); };

  Paint solid;
  solid.color = style.color;
  StrokeStyle plain = style;
  // A dashed line still gets an unbroken head.
  plain.dash.clear();

  PathNode node;
  if (kind == "arrow") {
    node.path = {move(at(-d, f)), model::lineTo(x1, y1), line(at(-d, -f))};
    plain.join = LineJoin::Miter;
    plain.cap = LineCap::Round;
    node.stroke = plain;
  } else if (kind == "triangle") {
    // The point sits half a stroke width beyond the tip, where the line's
    // own butt end would stop.
    node.path = {move(at(style.width / 2, 0)), line(at(-d, f)), line(at(-d, -f)),
                 model::closePath()};
    node.fill = solid;
  } else if (kind == "circle") {
    double radius = 0.8 * f;
    // Four cubic curves, one per quarter, approximate the circle. It is centred on the tip and
    // looks the same from each direction, so it needs no turning.
    double k = radius * model::BEZIER_CIRCLE;
    double cx = x1, cy = y1;
    node.path = {model::moveTo(cx + radius, cy),
                 model::cubicTo(cx + radius, cy + k, cx + k, cy + radius, cx, cy + radius),
                 model::cubicTo(cx - k, cy + radius, cx - radius, cy + k, cx - radius, cy),
                 model::cubicTo(cx - radius, cy - k, cx - k, cy - radius, cx, cy - radius),
                 model::cubicTo(cx + k, cy - radius, cx + radius, cy - k, cx + radius, cy),
                 model::closePath()};
    node.fill = solid;
  } else if (kind == "square") {
    double e = 0.8 * f;
    node.path = {move(at(-e, -e)), line(at(e, -e)), line(at(e, e)), line(at(-e, e)),
                 model::closePath()};
    node.fill = solid;
  } else if (kind == "bar") {
    node.path = {move(at(0, f)), line(at(0, -f))};
    // A butt cap keeps the bar exactly d long, whatever cap the line has.
    plain.cap = LineCap::Butt;
    node.stroke = plain;
  } else {
    return std::nullopt;
  }
  return node;
}

}  // namespace brisle::render
