/*
 * Builds the outline of a shape element as path commands, with lengths resolved through the
 * context. shapeCommands picks the builder by element name: path data and point lists go through
 * the context's cache, while the other shapes are rebuilt into the caller's scratch on each call.
 * Rounded corners and ellipses share one quarter-arc helper that turns arcs into cubics. Unusable
 * sizes give an empty outline rather than an error.
 */
#include "svg/svg_shapes.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "brisle/import/svg/svg_geometry.h"
#include "markup/css_number.h"
#include "svg/svg_text_utils.h"

namespace brisle::import::svg {
namespace {

using model::PathCommands;

// A radius attribute; "auto" and unreadable values count as absent.
std::optional<double> radius(const SvgContext& context, const MarkupNode& element,
                             std::string_view name, Axis axis, double fontSize) {
  const std::string* text = element.attr(name);
  if (!text || trimSvgSpace(*text) == "auto") return std::nullopt;
  return context.length(*text, axis, fontSize);
}

// rx and ry as rect and ellipse read them: a missing one takes the other's
// value, both missing give 0.
std::pair<double, double> radii(const SvgContext& context, const MarkupNode& element,
                                double fontSize) {
  // Each value is read before either is substituted, so rx = 5 alone gives (5, 5), while a
  // declared 0 stays 0.
  const std::optional<double> rx = radius(context, element, "rx", Axis::Horizontal, fontSize);
  const std::optional<double> ry = radius(context, element, "ry", Axis::Vertical, fontSize);
  return {rx.value_or(ry.value_or(0)), ry.value_or(rx.value_or(0))};
}

// Appends the quarter arc from the current point (x0, y0) to (x, y).
void quarterArc(PathCommands& path, double x0, double y0, double rx, double ry, double x,
                double y) {
  // The path must already end at (x0, y0), as nothing here moves it there.
  for (const model::PathCommand& piece : arcToCubics(x0, y0, rx, ry, 0, false, true, x, y))
    path.push_back(piece);
}

PathCommands rectCommands(const SvgContext& context, const MarkupNode& element, double fs) {
  const double x = context.lengthAttr(element, "x", Axis::Horizontal, fs, 0);
  const double y = context.lengthAttr(element, "y", Axis::Vertical, fs, 0);
  const double w = context.lengthAttr(element, "width", Axis::Horizontal, fs, 0);
  const double h = context.lengthAttr(element, "height", Axis::Vertical, fs, 0);
  // Written as negated comparisons so that NaN is rejected along with zero and negative sizes.
  if (!(w > 0) || !(h > 0)) return {};
  auto [rx, ry] = radii(context, element, fs);
  // Clamping follows the substitution in radii and treats each axis separately. A 100 × 20 rect
  // with only rx = 30 gets ry = 30 first, then ends with 30 and 10. Negative radii become 0.
  rx = std::clamp(rx, 0.0, w / 2);
  ry = std::clamp(ry, 0.0, h / 2);
  // One zero radius is enough to make all corners square, which avoids degenerate arcs.
  if (rx == 0 || ry == 0) {
    return {model::moveTo(x, y), model::lineTo(x + w, y), model::lineTo(x + w, y + h),
            model::lineTo(x, y + h), model::closePath()};
  }
  // Runs from the top edge to the right, bottom and left; each arc starts where the line before it
  // ended.
  PathCommands path{model::moveTo(x + rx, y), model::lineTo(x + w - rx, y)};
  quarterArc(path, x + w - rx, y, rx, ry, x + w, y + ry);
  path.push_back(model::lineTo(x + w, y + h - ry));
  quarterArc(path, x + w, y + h - ry, rx, ry, x + w - rx, y + h);
  path.push_back(model::lineTo(x + rx, y + h));
  quarterArc(path, x + rx, y + h, rx, ry, x, y + h - ry);
  path.push_back(model::lineTo(x, y + ry));
  quarterArc(path, x, y + ry, rx, ry, x + rx, y);
  path.push_back(model::closePath());
  return path;
}

// Four quarter arcs, starting at the rightmost point and passing through cy + ry first, the same
// direction as the rounded rect.
PathCommands ellipseCommands(double cx, double cy, double rx, double ry) {
  if (!(rx > 0) || !(ry > 0)) return {};
  PathCommands path{model::moveTo(cx + rx, cy)};
  quarterArc(path, cx + rx, cy, rx, ry, cx, cy + ry);
  quarterArc(path, cx, cy + ry, rx, ry, cx - rx, cy);
  quarterArc(path, cx - rx, cy, rx, ry, cx, cy - ry);
  quarterArc(path, cx, cy - ry, rx, ry, cx + rx, cy);
  path.push_back(model::closePath());
  return path;
}

// Shares its signature with pointsOf, so that cachedOutline can take either as its builder.
PathCommands pathDataOf(const MarkupNode& element, std::size_t limit, bool& truncated) {
  const std::string* data = element.attr("d");
  if (!data) return {};
  return parsePathData(*data, limit, truncated);
}

PathCommands pointsOf(const MarkupNode& element, std::size_t limit, bool& truncated) {
  const std::string* text = element.attr("points");
  if (!text) return {};
  const bool closed = localName(element.name) == "polygon";
  std::vector<double> numbers;
  std::string_view rest = *text;
  while (!rest.empty()) {
    // Any run of spaces and commas separates two numbers.
    if (isSvgSpace(rest.front()) || rest.front() == ',') {
      rest.remove_prefix(1);
      continue;
    }
    const std::optional<CssNumber> number = readCssNumber(rest);
    if (!number) break;  // the list ends at the first error
    // The limit counts points, not numbers. With a limit of 2, four numbers are kept and a fifth
    // sets truncated.
    if (numbers.size() / 2 >= limit) {
      truncated = true;
      break;
    }
    numbers.push_back(number->value);
    rest.remove_prefix(number->length);
  }
  // Fewer than two complete points draw nothing.
  if (numbers.size() < 4) return {};
  PathCommands path;
  path.reserve(numbers.size() / 2 + 1);
  // The condition i + 1 < size drops an unpaired last number: five numbers give two points.
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
    path.push_back(i == 0 ? model::moveTo(numbers[i], numbers[i + 1])
                          : model::lineTo(numbers[i], numbers[i + 1]));
  if (closed) path.push_back(model::closePath());
  return path;
}

}  // namespace

// Must list the same names as the branches of shapeCommands, which returns an empty outline for
// any other.
bool isShapeElement(std::string_view name) {
  return name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
         name == "line" || name == "polyline" || name == "polygon";
}

// The result refers either to the cache or to `scratch`, so a caller must not reuse or destroy
// `scratch` while still reading it.
const PathCommands& shapeCommands(SvgContext& context, const MarkupNode& element,
                                  std::string_view name, double fs, PathCommands& scratch) {
  // These builders receive neither font size nor viewport, so their outline depends on the element
  // alone and can be cached. The shapes below use lengths that may change with both.
  if (name == "path") return context.cachedOutline(element, pathDataOf);
  if (name == "polyline" || name == "polygon") return context.cachedOutline(element, pointsOf);
  if (name == "rect") {
    scratch = rectCommands(context, element, fs);
  } else if (name == "circle") {
    const double r = context.lengthAttr(element, "r", Axis::Other, fs, 0);
    scratch = ellipseCommands(context.lengthAttr(element, "cx", Axis::Horizontal, fs, 0),
                              context.lengthAttr(element, "cy", Axis::Vertical, fs, 0), r, r);
  } else if (name == "ellipse") {
    const auto [rx, ry] = radii(context, element, fs);
    scratch = ellipseCommands(context.lengthAttr(element, "cx", Axis::Horizontal, fs, 0),
                              context.lengthAttr(element, "cy", Axis::Vertical, fs, 0), rx, ry);
  } else if (name == "line") {
    scratch = {model::moveTo(context.lengthAttr(element, "x1", Axis::Horizontal, fs, 0),
                             context.lengthAttr(element, "y1", Axis::Vertical, fs, 0)),
               model::lineTo(context.lengthAttr(element, "x2", Axis::Horizontal, fs, 0),
                             context.lengthAttr(element, "y2", Axis::Vertical, fs, 0))};
  } else {
    // Clears what an earlier call left behind, which would otherwise be returned as this element's
    // outline.
    scratch.clear();
  }
  return scratch;
}

}  // namespace brisle::import::svg
