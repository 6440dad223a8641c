// The conversion of one drawing: find the root, size it, walk it, measure
// what was drawn and build the items.

#include "brisle/import/svg/svg_import.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brisle/import/markup.h"
#include "brisle/import/svg/svg_geometry.h"
#include "svg/svg_context.h"
#include "svg/svg_items.h"
#include "svg/svg_text_utils.h"
#include "svg/svg_viewport.h"
#include "svg/svg_walker.h"

namespace brisle::import {
namespace {

using svg::Axis;

// Fallbacks for a drawing without a viewBox, applied separately to whichever of width and height
// is missing.
inline constexpr double DEFAULT_WIDTH = 300;
inline constexpr double DEFAULT_HEIGHT = 150;

// Searches depth first in document order and tests a node before its children, so an outer <svg>
// is found before one nested in it.
const MarkupNode* findSvgElement(const MarkupNode& node) {
  for (const MarkupNode& child : node.children) {
    if (!child.isElement()) continue;
    if (svg::localName(child.name) == "svg") return &child;
    if (const MarkupNode* found = findSvgElement(child)) return found;
  }
  return nullptr;
}

// A width or height attribute; percentages say nothing without a viewport.
std::optional<double> rootLength(const MarkupNode& svg, std::string_view name) {
  const std::string* text = svg.attr(name);
  if (!text || svg::trimSvgSpace(*text).ends_with("%")) return std::nullopt;
  // Applies the context's limit on length texts, because this path calls parseSvgLength directly.
  if (text->size() > svg::MAX_LENGTH_TEXT) return std::nullopt;
  return parseSvgLength(*text);
}

// Both attributes together win over the viewBox. With one of them, the other follows from the
// viewBox proportions: width 200 with a viewBox of 100 by 50 gives height 100. With neither, the
// viewBox size itself is used.
model::Size drawingSize(const MarkupNode& svg, const std::optional<model::Rect>& viewBox) {
  const std::optional<double> width = rootLength(svg, "width");
  const std::optional<double> height = rootLength(svg, "height");
  if (width && height) return {*width, *height};
  if (viewBox) {
    if (width) return {*width, *width * viewBox->height / viewBox->width};
    if (height) return {*height * viewBox->width / viewBox->height, *height};
    return {viewBox->width, viewBox->height};
  }
  return {width.value_or(DEFAULT_WIDTH), height.value_or(DEFAULT_HEIGHT)};
}

// The tighter of the two limits wins. A drawing of 800 by 300 after conversion from pixels, with
// limits 400 and 300, gets min(0.5, 1) = 0.5. An axis without extent, such as the height of a
// horizontal line, sets no limit and is not divided by.
double fittingScale(const model::Rect& drawn, const SvgImportOptions& options) {
  double scale = std::numeric_limits<double>::infinity();
  const double width = drawn.width * SVG_PIXEL;
  const double height = drawn.height * SVG_PIXEL;
  if (options.maxWidth && width > 0) scale = std::min(scale, *options.maxWidth / width);
  if (options.maxHeight && height > 0) scale = std::min(scale, *options.maxHeight / height);
  // Still infinite means no limit applied; that and a limit of zero or less leave the size as it
  // is.
  if (!std::isfinite(scale) || scale <= 0) return 1;
  return options.upscale ? scale : std::min(scale, 1.0);
}

}  // namespace

SvgConversion importSvg(std::string_view svgText, const SvgImportOptions& options) {
  SvgConversion conversion;
  const MarkupNode tree = parseXml(svgText);
  const MarkupNode* root = findSvgElement(tree);
  if (!root) {
    conversion.warnings.push_back("No <svg> element found.");
    return conversion;
  }

  // The context stores pointers into tree, which therefore has to live until the conversion ends.
  // Ids are indexed from the root down.
  svg::SvgContext context(*root);
  const std::optional<model::Rect> viewBox = svg::parseViewBox(root->attr("viewBox"));
  const model::Size size = drawingSize(*root, viewBox);
  const std::string* aspect = root->attr("preserveAspectRatio");
  const svg::ComputedStyle initial;
  const svg::OwnStyle& own = context.ownStyle(*root);
  const svg::ComputedStyle rootStyle = svg::computeStyle(own, initial);
  svg::WalkFrame frame;
  frame.matrix = model::multiply(
      svg::viewBoxTransform(viewBox, aspect ? *aspect : "", {0, 0, size.width, size.height}),
      context.transformOf(*root));
  frame.style = &rootStyle;
  frame.opacity = own[svg::Property::Opacity] ? svg::readOpacity(*own[svg::Property::Opacity]) : 1;
  // Percentages inside the drawing refer to viewBox units, and the frame's matrix scales them
  // afterwards. With a viewBox 100 wide shown at 400, 50% is 50 units and ends up 200 wide.
  context.viewport = viewBox ? svg::Viewport{viewBox->width, viewBox->height}
                             : svg::Viewport{size.width, size.height};

  svg::SvgWalker walker(context);
  // Starts at the children because the root's own transform, style and opacity are already in the
  // frame.
  walker.walkChildren(*root, frame);
  std::vector<svg::Drawable> drawables;
  std::vector<model::Rect> bounds;
  for (svg::Drawable& drawable : walker.takeDrawables()) {
    // Drawables without finite bounds are dropped here, since a single NaN or infinity would spoil
    // the union that places and scales everything else.
    if (const std::optional<model::Rect> box = svg::drawableBounds(drawable)) {
      bounds.push_back(*box);
      drawables.push_back(std::move(drawable));
    }
  }
  if (drawables.empty()) {
    // The general message goes first and the reasons gathered on the way follow. Items stay empty,
    // which placeSvg takes as nothing to insert.
    conversion.warnings.push_back(std::string(SVG_NOTHING_DRAWABLE));
    std::vector<std::string> skipped = context.takeWarnings();
    conversion.warnings.insert(conversion.warnings.end(), skipped.begin(), skipped.end());
    return conversion;
  }

  const model::Rect drawn = model::unionBounds(bounds);
  // The reported size is that of the drawn content before fitting, while canvas is the size the
  // file declares.
  conversion.width = drawn.width * SVG_PIXEL;
  conversion.height = drawn.height * SVG_PIXEL;
  conversion.canvas = {size.width * SVG_PIXEL, size.height * SVG_PIXEL};
  conversion.drawnOrigin = {drawn.x * SVG_PIXEL, drawn.y * SVG_PIXEL};
  // The top left of what was drawn, not of the canvas, lands on options.x and options.y, so empty
  // margins in the file do not shift the result.
  const svg::OutputTransform output{
      {drawn.x, drawn.y}, SVG_PIXEL * fittingScale(drawn, options), {options.x, options.y}};
  svg::buildItems(drawables, output, options.name, conversion);
  conversion.warnings = context.takeWarnings();
  return conversion;
}

}  // namespace brisle::import
