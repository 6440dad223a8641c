/*
 * Turns the fill and stroke text of a computed style into a Paint, and a Paint into the
 * publication's records. resolvePaint comes first: it follows a url(#id) reference or reads a
 * plain colour, and its result goes to fillValue or strokeColorValue. A gradient fill gathers
 * attributes and stops along the href chain, maps its vector or circle into user space and shifts
 * the stops so that they show the same colours across the item's box. Missing references and
 * several approximations are reported through the context's warnings.
 */
#include "svg/svg_paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_set>
#include <vector>

#include "brisle/import/svg/svg_geometry.h"
#include "brisle/model/schema.h"
#include "markup/css_number.h"
#include "svg/svg_text_utils.h"

namespace brisle::import::svg {
namespace {

using model::Matrix;
using model::Point;
using model::Value;

// Lengths below this count as zero, which keeps them out of the divisions in gradientFill.
constexpr double EPSILON = 1e-9;
constexpr CssRgba BLACK{0, 0, 0, 1};
constexpr CssRgba GREY{0.5, 0.5, 0.5, 1};

std::optional<CssRgba> readColor(std::string_view text, const ComputedStyle& style) {
  const CssColor color = parseCssColor(trimSvgSpace(text));
  if (std::holds_alternative<CurrentColor>(color)) return currentColor(style);
  if (const CssRgba* rgba = std::get_if<CssRgba>(&color)) return *rgba;
  return std::nullopt;
}

struct PaintReference {
  std::string id;
  std::string fallback;
};

// url(#id) with an optional fallback after it.
std::optional<PaintReference> paintReference(std::string_view value) {
  // Expects trimmed text, since a leading space would fail this test. For example, url( "#a" ) red
  // gives the id a and the fallback red.
  if (value.size() < 4 || !equalsIgnoringCase(value.substr(0, 4), "url(")) return std::nullopt;
  const std::size_t close = value.find(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inside = trimSvgSpace(value.substr(4, close - 4));
  if (inside.size() >= 2 && (inside.front() == '"' || inside.front() == '\'') &&
      inside.back() == inside.front())
    inside = trimSvgSpace(inside.substr(1, inside.size() - 2));
  // Text before the # is dropped; without a # the whole inside is taken as the id.
  const std::size_t hash = inside.find('#');
  return PaintReference{
      std::string(hash == std::string_view::npos ? inside : inside.substr(hash + 1)),
      std::string(trimSvgSpace(value.substr(close + 1)))};
}

bool isGradient(const MarkupNode& element) {
  const std::string_view name = localName(element.name);
  return name == "linearGradient" || name == "radialGradient";
}

// A plain href wins over xlink:href when both are present.
const std::string* hrefOf(const MarkupNode& element) {
  if (const std::string* href = element.attr("href")) return href;
  return element.attr("xlink:href");
}

// The gradient and the gradients its href chain leads to, without repeats.
class GradientChain {
 public:
  // Requires a gradient element, otherwise the chain stays empty and radial() has no front to
  // read; resolvePaint checks this before it sets Paint::gradient. The set of visited elements
  // ends a chain that loops, such as a → b → a, after each element was added once.
  GradientChain(const SvgContext& context, const MarkupNode& gradient) {
    std::unordered_set<const MarkupNode*> seen;
    const MarkupNode* element = &gradient;
    while (element && isGradient(*element) && seen.insert(element).second) {
      chain_.push_back(element);
      const std::string* href = hrefOf(*element);
      element = href && href->starts_with("#") ? context.elementById(href->substr(1)) : nullptr;
    }
  }

  // The referencing element alone decides the type; a linear gradient may take attributes from a
  // radial one without becoming radial.
  bool radial() const { return localName(chain_.front()->name) == "radialGradient"; }

  // The nearest element that has the attribute wins, so a gradient overrides what it references.
  const std::string* attr(std::string_view name) const {
    for (const MarkupNode* element : chain_)
      if (const std::string* value = element->attr(name)) return value;
    return nullptr;
  }

  // Stops are taken from one element only, the nearest with at least one stop child; lists of
  // several gradients are not merged.
  const MarkupNode* stopsOwner() const {
    for (const MarkupNode* element : chain_)
      for (const MarkupNode& child : element->children)
        if (child.isElement() && localName(child.name) == "stop") return element;
    return nullptr;
  }

 private:
  // Nearest first, the starting gradient at the front. The pointers are not owned, so the markup
  // tree must outlive the chain.
  std::vector<const MarkupNode*> chain_;
};

struct Stop {
  double offset = 0;
  CssRgba color;  // alpha includes the stop and paint opacities
};

// Collects the stops in document order with their final colours. The paint's opacity is multiplied
// in here, so callers must not apply it again.
std::vector<Stop> readStops(SvgContext& context, const GradientChain& chain, double paintAlpha,
                            const ComputedStyle& shapeStyle) {
  std::vector<Stop> stops;
  const MarkupNode* owner = chain.stopsOwner();
  if (!owner) return stops;
  double previous = 0;
  for (const MarkupNode& child : owner->children) {
    if (!child.isElement() || localName(child.name) != "stop") continue;
    Stop stop;
    // A missing or unreadable offset, or one with a unit other than %, starts as 0.
    if (const std::string* offset = child.attr("offset")) {
      const std::string_view text = trimSvgSpace(*offset);
      if (const std::optional<CssNumber> number = readCssNumber(text)) {
        const std::string_view unit = text.substr(number->length);
        if (unit.empty() || unit == "%")
          stop.offset = unit.empty() ? number->value : number->value / 100;
      }
    }
    // Offsets are forced into 0 to 1 and never fall: 0.5 followed by 0.3 becomes 0.5 and 0.5.
    // colorAt relies on this order.
    stop.offset = std::max(std::clamp(stop.offset, 0.0, 1.0), previous);
    previous = stop.offset;
    const OwnStyle& own = context.ownStyle(child);
    // Works on a copy, so that the stop's own color can serve currentColor without changing the
    // shape's style.
    ComputedStyle colorStyle = shapeStyle;
    if (own[Property::Color])
      colorStyle.values[static_cast<std::size_t>(Property::Color)] = *own[Property::Color];
    const std::string colorText = own[Property::StopColor].value_or("black");
    // A stop without a colour is black, while one with an unreadable colour is fully transparent.
    stop.color = readColor(colorText, colorStyle).value_or(CssRgba{0, 0, 0, 0});
    const double stopOpacity =
        own[Property::StopOpacity] ? readOpacity(*own[Property::StopOpacity]) : 1.0;
    // With stop-opacity 0.5 under fill-opacity 0.5, an opaque colour ends at alpha 0.25.
    stop.color.a *= stopOpacity * paintAlpha;
    stops.push_back(stop);
  }
  return stops;
}

// Interpolates each channel, alpha included, between the two stops around t. Needs at least one
// stop and ascending offsets; outside the stops the end colours continue. With stops at 0.2 and
// 0.8, t = 0.5 gives u = 0.5, an even mix.
CssRgba colorAt(const std::vector<Stop>& stops, double t) {
  if (t <= stops.front().offset) return stops.front().color;
  if (t >= stops.back().offset) return stops.back().color;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    const Stop& a = stops[i];
    const Stop& b = stops[i + 1];
    if (t < a.offset || t > b.offset) continue;
    const double span = b.offset - a.offset;
    // Guards the division below against two stops at the same offset.
    if (span <= 0) return b.color;
    const double u = (t - a.offset) / span;
    return {a.color.r + (b.color.r - a.color.r) * u, a.color.g + (b.color.g - a.color.g) * u,
            a.color.b + (b.color.b - a.color.b) * u, a.color.a + (b.color.a - a.color.a) * u};
  }
  return stops.back().color;
}

double round4(double value) {
  return std::round(value * 10000) / 10000;
}

// The stops laid onto the span t0 → t1 of the publication's gradient, with
// stops at 0 and 1 that show the colours found there.
Value remappedStops(const std::vector<Stop>& stops, double t0, double t1) {
  // Offsets may leave 0 to 1 here. With t0 = -0.5 and t1 = 1.5, stops at 0 and 1 move to -0.5 and
  // 1.5, so the box shows the mixes at one quarter and three quarters of the gradient.
  std::vector<Stop> remapped = stops;
  for (Stop& stop : remapped)
    stop.offset = t0 + stop.offset * (t1 - t0);
  std::vector<Value> out;
  const auto push = [&](double offset, const CssRgba& color) {
    out.push_back(Value::object({{"offset", round4(offset)}, {"color", cssColorToValue(color)}}));
  };
  // A gradient that starts inside the box is padded with its first colour; one that starts at or
  // before the edge is sampled there.
  push(0, remapped.front().offset > 0 ? remapped.front().color : colorAt(remapped, 0));
  // The strict comparisons leave out stops on or beyond the edges, since the edge stops pushed
  // before and after this loop cover them.
  for (const Stop& stop : remapped)
    if (stop.offset > 0 && stop.offset < 1) push(stop.offset, stop.color);
  push(1, remapped.back().offset < 1 ? remapped.back().color : colorAt(remapped, 1));
  return Value::array(std::move(out));
}

Value solidOf(const CssRgba& color) {
  return model::solidFill(cssColorToValue(color));
}

// A gradient coordinate: bounding-box units accept numbers and
// percentages, user-space units are lengths against the viewport.
double gradientCoordinate(const SvgContext& context, const GradientChain& chain,
                          std::string_view name, bool userSpace, Axis axis, double fontSize,
                          double fallback) {
  const std::string* text = chain.attr(name);
  if (!text) return fallback;
  // In user space a percentage is resolved by the context against the viewport, whereas in
  // bounding-box units below 50% is simply 0.5.
  if (userSpace) return context.length(*text, axis, fontSize).value_or(fallback);
  const std::string_view value = trimSvgSpace(*text);
  const std::optional<CssNumber> number = readCssNumber(value);
  if (!number) return fallback;
  const std::string_view unit = value.substr(number->length);
  if (unit.empty()) return number->value;
  if (unit == "%") return number->value / 100;
  return fallback;
}

Value gradientFill(SvgContext& context, const Paint& paint, const PaintedShape& shape,
                   const ComputedStyle& style) {
  const GradientChain chain(context, *paint.gradient);
  const std::vector<Stop> stops = readStops(context, chain, paint.alpha, style);
  // Fewer than two stops need no geometry. Leaving early also guarantees the non-empty list that
  // colorAt and remappedStops read from.
  if (stops.empty()) return model::noFill();
  if (stops.size() == 1) return solidOf(stops.front().color);

  const std::string* spread = chain.attr("spreadMethod");
  if (spread && trimSvgSpace(*spread) != "pad")
    context.warn("Gradient spreadMethod reflect/repeat approximated as pad.");

  const std::string* units = chain.attr("gradientUnits");
  const bool userSpace = units && trimSvgSpace(*units) == "userSpaceOnUse";
  const std::string* transformText = chain.attr("gradientTransform");
  const Matrix gradientTransform = transformText ? parseTransform(*transformText) : Matrix{};
  // Maps the unit square onto the shape's local box. For a 100 × 40 box at (10, 20), the point
  // (0.5, 0.5) lands on (60, 40).
  const Matrix boxMatrix =
      userSpace ? Matrix{}
                : Matrix{shape.localBox.width, 0, 0, shape.localBox.height, shape.localBox.x,
                         shape.localBox.y};
  // The gradient's own transform applies first, then the box, then the shape's matrix; another
  // order would give a different placement. Points mapped through this are in user space, like
  // userBox.
  const Matrix full = model::multiply(model::multiply(shape.ctm, boxMatrix), gradientTransform);
  const double fs = style.fontSize;
  const Point centre{shape.userBox.x + shape.userBox.width / 2,
                     shape.userBox.y + shape.userBox.height / 2};
  const double w = shape.userBox.width;
  const double h = shape.userBox.height;
  // The default depends on the units: x2 is 1 for a bounding box but the viewport's width in user
  // space.
  const auto coordinate = [&](std::string_view name, Axis axis, double boxDefault,
                              double userDefault) {
    return gradientCoordinate(context, chain, name, userSpace, axis, fs,
                              userSpace ? userDefault : boxDefault);
  };

  if (!chain.radial()) {
    const Point p1 = model::applyToPoint(
        full, {coordinate("x1", Axis::Horizontal, 0, 0), coordinate("y1", Axis::Vertical, 0, 0)});
    const Point p2 =
        model::applyToPoint(full, {coordinate("x2", Axis::Horizontal, 1, context.viewport.width),
                                   coordinate("y2", Axis::Vertical, 0, 0)});
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const double length = std::hypot(dx, dy);
    // A vector without length has no direction, so the last stop's colour fills the shape. The
    // negated comparison also catches NaN.
    if (!(length >= EPSILON)) return solidOf(stops.back().color);
    // Rounding comes before the sign test, so -0.0004 degrees becomes negative zero rather than
    // 360, while -90 becomes 270.
    double angle = std::round(std::atan2(dy, dx) * 180 / std::numbers::pi * 1000) / 1000;
    if (angle < 0) angle += 360;
    if (angle == 0) angle = 0;  // no negative zero
    const double ux = dx / length;
    const double uy = dy / length;
    // Half the extent of the box along the gradient's direction. A 100 × 50 box gives 50 for a
    // horizontal gradient and about 53.03 at 45 degrees.
    const double half = (std::abs(w * ux) + std::abs(h * uy)) / 2;
    // Zero when the box is flat in the gradient's direction, such as a vertical line under a
    // horizontal gradient.
    if (!(half >= EPSILON)) return solidOf(stops.front().color);
    // Projects a point onto the direction so that the box runs from 0 to 1 with its centre at 0.5.
    // For a box from x = 0 to 100, a horizontal vector from 25 to 75 gives 0.25 and 0.75.
    const auto along = [&](Point p) {
      return ((p.x - centre.x) * ux + (p.y - centre.y) * uy + half) / (2 * half);
    };
    return Value::object({{"type", "linear"},
                          {"angle", angle},
                          {"stops", remappedStops(stops, along(p1), along(p2))}});
  }

  const Point c = model::applyToPoint(
      full, {coordinate("cx", Axis::Horizontal, 0.5, context.viewport.width / 2),
             coordinate("cy", Axis::Vertical, 0.5, context.viewport.height / 2)});
  // One radius must stand for an ellipse when the axes scale differently, so it grows by the
  // square root of the area factor: scales of 4 and 1 double it.
  const double r = coordinate("r", Axis::Other, 0.5, context.reference(Axis::Other) / 2) *
                   std::sqrt(std::abs(full.a * full.d - full.b * full.c));
  // A shift of up to 5% of the longer side passes without a warning, for example 10 units on a
  // shape 200 wide.
  const bool offCentre = std::hypot(c.x - centre.x, c.y - centre.y) > 0.05 * std::max(w, h);
  if (offCentre || chain.attr("fx") || chain.attr("fy"))
    context.warn("Off-centre radial gradients were approximated as centred.");
  const double halfDiagonal = std::hypot(w, h) / 2;
  if (!(halfDiagonal >= EPSILON)) return solidOf(stops.front().color);
  // For a 100 × 100 box with the default radius, r is 50 and the half diagonal 70.71, so the last
  // stop moves to 0.7071 and its colour continues to the corners.
  return Value::object({{"type", "radial"}, {"stops", remappedStops(stops, 0, r / halfDiagonal)}});
}

}  // namespace

CssRgba currentColor(const ComputedStyle& style) {
  const CssColor color = parseCssColor(trimSvgSpace(style[Property::Color]));
  if (const CssRgba* rgba = std::get_if<CssRgba>(&color)) return *rgba;
  return BLACK;
}

// Reads the property, follows a reference and falls back where needed. The opacity is stored in
// Paint::alpha and not yet multiplied into any colour.
Paint resolvePaint(SvgContext& context, const ComputedStyle& style, PaintTarget target) {
  const bool fill = target == PaintTarget::Fill;
  const std::string_view declared = style[fill ? Property::Fill : Property::Stroke];
  // An undeclared fill is black and an undeclared stroke is none.
  const std::string_view value =
      declared.empty() ? std::string_view(fill ? "black" : "none") : trimSvgSpace(declared);
  const std::string_view opacity = style[fill ? Property::FillOpacity : Property::StrokeOpacity];
  Paint paint;
  paint.alpha = opacity.empty() ? 1.0 : readOpacity(opacity);

  // Without a colour the kind stays None, so unreadable text paints nothing.
  const auto solid = [&](const std::optional<CssRgba>& color) {
    if (color) {
      paint.kind = Paint::Kind::Solid;
      paint.color = *color;
    }
    return paint;
  };

  if (const std::optional<PaintReference> reference = paintReference(value)) {
    const std::optional<CssRgba> fallback =
        reference->fallback.empty() ? std::nullopt : readColor(reference->fallback, style);
    const MarkupNode* element = context.elementById(reference->id);
    if (!element) {
      context.warn("Paint server #" + reference->id + " not found.");
      return solid(fallback);
    }
    if (isGradient(*element)) {
      paint.kind = Paint::Kind::Gradient;
      paint.gradient = element;
      paint.fallback = fallback;
      return paint;
    }
    if (localName(element->name) == "pattern")
      context.warn("Pattern fills are not supported; using a fallback colour.");
    // Anything else that was referenced takes the declared fallback; failing that, a fill turns
    // grey and a stroke is dropped.
    return solid(fallback ? fallback : fill ? std::optional<CssRgba>(GREY) : std::nullopt);
  }
  return solid(readColor(value, style));
}

Value fillValue(SvgContext& context, const Paint& paint, const PaintedShape& shape,
                const ComputedStyle& style) {
  switch (paint.kind) {
    case Paint::Kind::None:
      return model::noFill();
    case Paint::Kind::Solid:
      return model::solidFill(cssColorToValue(paint.color, paint.alpha));
    case Paint::Kind::Gradient:
      return gradientFill(context, paint, shape, style);
  }
  return model::noFill();
}

// A stroke holds a single colour, so a gradient is sampled at its middle: stops of black at 0 and
// white at 1 give mid grey.
Value strokeColorValue(SvgContext& context, const Paint& paint, const ComputedStyle& style) {
  switch (paint.kind) {
    case Paint::Kind::None:
      return nullptr;
    case Paint::Kind::Solid:
      return cssColorToValue(paint.color, paint.alpha);
    case Paint::Kind::Gradient: {
      context.warn("Gradient strokes were converted to a solid colour.");
      const std::vector<Stop> stops =
          readStops(context, GradientChain(context, *paint.gradient), paint.alpha, style);
      if (stops.empty()) return nullptr;
      // No alpha argument here, because readStops has already multiplied it into the stops.
      return cssColorToValue(colorAt(stops, 0.5));
    }
  }
  return nullptr;
}

}  // namespace brisle::import::svg
