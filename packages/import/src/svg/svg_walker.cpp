/*
 * Walks the element tree and appends a drawable for each shape, text and image that is to show, in
 * drawing order. visit is the gate for ordinary elements: it charges the visit, drops what is not
 * drawn, derives a frame of matrix, style and opacity from the parent's and hands it to the branch
 * for that element name. visitUse re-enters the walk at the referenced element. Two pieces of
 * state change during the descent and are put back after it: walking_, the stack of containers
 * being walked, and the context's current viewport.
 */
#include "svg/svg_walker.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "brisle/import/svg/svg_geometry.h"
#include "svg/svg_paint.h"
#include "svg/svg_shapes.h"
#include "svg/svg_text.h"
#include "svg/svg_text_utils.h"
#include "svg/svg_viewport.h"

namespace brisle::import::svg {
namespace {

using model::Matrix;

// Stroke dash lists are cut to what the publication keeps.
constexpr std::size_t MAX_DASH_VALUES = 32;

// These are skipped without a warning, unlike unknown elements. A symbol is listed although a use
// can draw it, because visitUse walks its children without passing it through visit. The array
// size must follow the list: a size too large would leave empty names at the end.
constexpr std::array<std::string_view, 24> NOT_DRAWN = {
    "defs",           "symbol", "clipPath",  "mask",   "pattern",  "marker",  "linearGradient",
    "radialGradient", "style",  "title",     "desc",   "metadata", "filter",  "script",
    "foreignObject",  "font",   "font-face", "cursor", "view",     "animate", "animateTransform",
    "animateMotion",  "set",    "mpath"};

bool isNotDrawn(std::string_view name) {
  return std::find(NOT_DRAWN.begin(), NOT_DRAWN.end(), name) != NOT_DRAWN.end();
}

// Strokes and dashes get one factor in all directions, the square root of the area scale: scale(3,
// 12) gives 6. The absolute value covers mirrored matrices, whose determinant is negative.
double scaleOf(const Matrix& m) {
  return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
}

bool declaresEffect(const std::optional<std::string>& value) {
  return value && !trimSvgSpace(*value).empty() && trimSvgSpace(*value) != "none";
}

// The plain attribute wins over the older xlink form when both are present.
const std::string* hrefOf(const MarkupNode& element) {
  if (const std::string* href = element.attr("href")) return href;
  return element.attr("xlink:href");
}

std::string_view keyword(const ComputedStyle& style, Property property) {
  return trimSvgSpace(style[property]);
}

}  // namespace

std::string drawableName(const MarkupNode& element) {
  if (const std::string* id = element.attr("id")) return *id;
  if (const std::string* label = element.attr("inkscape:label")) return *label;
  return std::string(localName(element.name));
}

// walking_ names each container whose children are being visited, which is how visitUse recognises
// a reference to something it stands inside. The push and pop must stay paired around the loop.
void SvgWalker::walkChildren(const MarkupNode& parent, const WalkFrame& frame) {
  walking_.push_back(&parent);
  for (const MarkupNode& child : parent.children)
    if (child.isElement()) visit(child, frame);
  walking_.pop_back();
}

void SvgWalker::visit(const MarkupNode& element, const WalkFrame& parent) {
  // Counted before any other test, so elements that draw nothing use up the allowance as well.
  if (!context_.countVisit()) return;
  if (parent.depth >= MAX_WALK_DEPTH) {
    context_.warn(WARNING_USE_TOO_DEEP);
    return;
  }
  const std::string_view name = localName(element.name);
  if (isNotDrawn(name)) return;
  // The computed style below holds views into this record, so it has to be the context's own one
  // and not a local copy.
  const OwnStyle& own = context_.ownStyle(element);
  // Returning here drops the whole subtree, so display need not be looked up in the parent's
  // style. Visibility is left to the drawing branches, because a child may turn visible again
  // inside a hidden group.
  if (own[Property::Display] && trimSvgSpace(*own[Property::Display]) == "none") return;
  if (declaresEffect(own[Property::ClipPath])) context_.warn("Clipping paths are ignored.");
  if (declaresEffect(own[Property::Mask])) context_.warn("Masks are ignored.");
  if (declaresEffect(own[Property::Filter])) context_.warn("Filter effects are ignored.");

  const ComputedStyle style = computeStyle(own, *parent.style);
  WalkFrame frame;
  // The parent's matrix stands on the left, so a point goes through the element's own transform
  // first and then through those of its ancestors.
  frame.matrix = model::multiply(parent.matrix, context_.transformOf(element));
  // The frame only points at the style, which lives on this call's stack; it stays valid because
  // the whole subtree is walked before visit returns.
  frame.style = &style;
  // Opacity is multiplied down the tree, not inherited: 0.5 on a group and 0.5 on its child give
  // the shape 0.25.
  frame.opacity =
      parent.opacity * (own[Property::Opacity] ? readOpacity(*own[Property::Opacity]) : 1.0);
  frame.useDepth = parent.useDepth;
  frame.depth = parent.depth + 1;

  if (name == "svg") {
    visitNestedSvg(element, frame);
  } else if (name == "g" || name == "a") {
    walkChildren(element, frame);
  } else if (name == "switch") {
    // Takes the first child element that is not a foreignObject and stops there, even if that
    // child draws nothing.
    for (const MarkupNode& child : element.children) {
      if (!child.isElement() || localName(child.name) == "foreignObject") continue;
      visit(child, frame);
      break;
    }
  } else if (name == "use") {
    visitUse(element, frame);
  } else if (name == "text") {
    if (std::optional<TextDrawable> text =
            textDrawable(context_, element, frame.matrix, style, frame.opacity)) {
      text->name = drawableName(element);
      drawables_.emplace_back(std::move(*text));
    }
  } else if (name == "image") {
    if (std::optional<ImageDrawable> image =
            imageDrawable(context_, pictures_, element, frame.matrix, style, frame.opacity)) {
      image->name = drawableName(element);
      drawables_.emplace_back(std::move(*image));
    }
  } else if (isShapeElement(name)) {
    addShape(element, name, frame);
  } else if (name != "tspan" && name != "textPath") {
    context_.warn("Unsupported element <" + std::string(name) + "> ignored.");
  }
}

void SvgWalker::visitNestedSvg(const MarkupNode& element, const WalkFrame& frame) {
  // The port is measured while the outer viewport is still the current one; lengths of the
  // children are measured after the switch below. Missing sizes default to the whole outer
  // viewport.
  const double fs = frame.style->fontSize;
  const model::Rect port{
      context_.lengthAttr(element, "x", Axis::Horizontal, fs, 0),
      context_.lengthAttr(element, "y", Axis::Vertical, fs, 0),
      context_.lengthAttr(element, "width", Axis::Horizontal, fs, context_.viewport.width),
      context_.lengthAttr(element, "height", Axis::Vertical, fs, context_.viewport.height)};
  // A viewport without area shows nothing.
  if (!(port.width > 0) || !(port.height > 0)) return;
  const std::optional<model::Rect> viewBox = parseViewBox(element.attr("viewBox"));
  const std::string* aspect = element.attr("preserveAspectRatio");
  WalkFrame inner = frame;
  inner.matrix =
      model::multiply(frame.matrix, viewBoxTransform(viewBox, aspect ? *aspect : "", port));
  // Inside, the viewport is sized in the new user units: with a view box of 0 0 100 50 it is 100 x
  // 50 however large the port is. It is put back afterwards so that following siblings see the
  // outer size.
  const Viewport saved = context_.viewport;
  context_.viewport =
      viewBox ? Viewport{viewBox->width, viewBox->height} : Viewport{port.width, port.height};
  walkChildren(element, inner);
  context_.viewport = saved;
}

void SvgWalker::visitUse(const MarkupNode& element, const WalkFrame& frame) {
  const std::string* href = hrefOf(element);
  const std::string_view reference = href ? trimSvgSpace(*href) : std::string_view();
  // Only "#id" references into the same drawing are looked up; any other form is reported as not
  // found.
  const MarkupNode* target =
      reference.starts_with("#") ? context_.elementById(reference.substr(1)) : nullptr;
  if (!target) {
    context_.warn("<use> reference " +
                  (reference.empty() ? std::string("(empty)") : std::string(reference)) +
                  " not found.");
    return;
  }
  // A use that draws an element it stands inside draws itself again: such
  // a reference is circular and draws nothing, as in other SVG readers.
  // Left to the nesting limit, two such uses in one group would be expanded
  // 2^16 times.
  const bool circular = std::find(walking_.begin(), walking_.end(), target) != walking_.end();
  // The depth test catches long chains of uses that are not circular, since useDepth grows by one
  // with each use that is entered.
  if (circular || frame.useDepth >= MAX_USE_NESTING) {
    context_.warn(WARNING_USE_TOO_DEEP);
    return;
  }
  const double fs = frame.style->fontSize;
  WalkFrame placed = frame;
  placed.useDepth = frame.useDepth + 1;
  // The x and y offset sits to the right of the use's own transform, so the content is moved first
  // and transformed after.
  placed.matrix = model::multiply(
      frame.matrix, model::translation(context_.lengthAttr(element, "x", Axis::Horizontal, fs, 0),
                                       context_.lengthAttr(element, "y", Axis::Vertical, fs, 0)));
  const std::string_view targetName = localName(target->name);
  // The target is drawn with the use's frame, so it inherits style from the use and not from the
  // place where it is defined.
  if (targetName != "symbol" && targetName != "svg") {
    visit(*target, placed);
    return;
  }

  // A symbol or svg opens a viewport sized by the use, else by itself.
  if (!context_.countVisit()) return;
  // This path does not go through visit for the target itself, so the display test, style,
  // transform and opacity are handled again here. A change to those steps in visit has to be made
  // here too.
  const OwnStyle& own = context_.ownStyle(*target);
  if (own[Property::Display] && trimSvgSpace(*own[Property::Display]) == "none") return;
  const std::optional<model::Rect> viewBox = parseViewBox(target->attr("viewBox"));
  // Tries the use's attribute, then the target's, then the view box, then the current viewport; an
  // unreadable length falls through like a missing one. A symbol with view box 0 0 24 24 and no
  // sizes gets a port of 24 x 24 and so a scale of 1.
  const auto size = [&](std::string_view name, Axis axis, double fromViewBox, double current) {
    if (const std::string* text = element.attr(name))
      if (const std::optional<double> value = context_.length(*text, axis, fs)) return *value;
    if (const std::string* text = target->attr(name))
      if (const std::optional<double> value = context_.length(*text, axis, fs)) return *value;
    return viewBox ? fromViewBox : current;
  };
  const model::Rect port{
      context_.lengthAttr(*target, "x", Axis::Horizontal, fs, 0),
      context_.lengthAttr(*target, "y", Axis::Vertical, fs, 0),
      size("width", Axis::Horizontal, viewBox ? viewBox->width : 0, context_.viewport.width),
      size("height", Axis::Vertical, viewBox ? viewBox->height : 0, context_.viewport.height)};
  const std::string* aspect = target->attr("preserveAspectRatio");
  const ComputedStyle style = computeStyle(own, *frame.style);
  WalkFrame inner = placed;
  inner.style = &style;
  inner.depth = frame.depth + 1;
  inner.opacity =
      placed.opacity * (own[Property::Opacity] ? readOpacity(*own[Property::Opacity]) : 1.0);
  // Read from the right: the view box is fitted into the port, then the target's transform
  // applies, then the offset of the use and the matrices around it.
  inner.matrix = model::multiply(model::multiply(placed.matrix, context_.transformOf(*target)),
                                 viewBoxTransform(viewBox, aspect ? *aspect : "", port));
  // Switched only after the port and its sizes have been measured against the outer viewport.
  const Viewport saved = context_.viewport;
  context_.viewport =
      viewBox ? Viewport{viewBox->width, viewBox->height} : Viewport{port.width, port.height};
  walkChildren(*target, inner);
  context_.viewport = saved;
}

// An empty result stands for a solid line, and one negative or unreadable entry is enough to give
// it. Lengths are scaled here because the outline is already in transformed coordinates.
std::vector<double> SvgWalker::dashes(const ComputedStyle& style, double scale) const {
  const std::string_view text = keyword(style, Property::StrokeDasharray);
  if (text.empty() || text == "none") return {};
  std::vector<double> values;
  bool positive = false;
  for (std::string_view part : splitList(text)) {
    const std::optional<double> value = context_.length(part, Axis::Other, style.fontSize);
    if (!value || *value < 0) return {};
    positive = positive || *value > 0;
    values.push_back(*value * scale);
    if (values.size() > MAX_DASH_VALUES) return {};
  }
  // A list of zeros alone would have no visible length, so it counts as solid.
  if (!positive) return {};
  // An odd list is repeated so that dashes and gaps alternate evenly: 5 3 2 becomes 5 3 2 5 3 2.
  // The count is taken beforehand because the loop makes the vector grow.
  if (values.size() % 2 == 1) {
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i)
      values.push_back(values[i]);
  }
  // Repeating can pass the limit: 17 values become 34 and are cut to 32, which keeps the count
  // even.
  if (values.size() > MAX_DASH_VALUES) values.resize(MAX_DASH_VALUES);
  return values;
}

void SvgWalker::addShape(const MarkupNode& element, std::string_view name, const WalkFrame& frame) {
  const ComputedStyle& style = *frame.style;
  // Handed to shapeCommands as working storage; the returned reference may point into it, so it
  // must live as long as local is used.
  model::PathCommands scratch;
  const model::PathCommands& local =
      shapeCommands(context_, element, name, style.fontSize, scratch);
  if (local.empty() || isHidden(style)) return;
  // Charged before any work on the outline: a <use> can draw one long path
  // many times.
  if (!context_.chargePathCommands(local.size())) return;
  const std::optional<model::Rect> localBox = pathBounds(local);
  if (!localBox) return;
  // A line encloses no area, so its fill is not resolved and only a stroke can make it show.
  const Paint fill = name == "line" ? Paint{} : resolvePaint(context_, style, PaintTarget::Fill);
  const Paint stroke = resolvePaint(context_, style, PaintTarget::Stroke);
  if (fill.kind == Paint::Kind::None && stroke.kind == Paint::Kind::None) return;

  PathDrawable drawable;
  drawable.name = drawableName(element);
  // The matrix is worked into the outline itself, so the drawable carries none, and stroke width
  // and dashes have to be scaled separately below.
  drawable.commands = transformPath(local, frame.matrix);
  const std::optional<model::Rect> userBox = pathBounds(drawable.commands);
  // The fill gets the box before the transform together with the matrix, and the box after it, so
  // paint can be placed in either space.
  drawable.fill = fillValue(context_, fill, PaintedShape{*localBox, frame.matrix, *userBox}, style);
  const double scale = scaleOf(frame.matrix);
  const std::string_view widthText = keyword(style, Property::StrokeWidth);
  // A missing, unreadable or negative width falls back to 1, the SVG default. A declared 0 is
  // kept, and then no stroke colour is set below.
  double width = 1;
  if (!widthText.empty()) {
    const std::optional<double> declared = context_.length(widthText, Axis::Other, style.fontSize);
    if (declared && *declared >= 0) width = *declared;
  }
  drawable.strokeWidth = width * scale;
  drawable.strokeColor = drawable.strokeWidth > 0 && stroke.kind != Paint::Kind::None
                             ? strokeColorValue(context_, stroke, style)
                             : model::Value();
  drawable.dash = dashes(style, scale);
  const std::string_view cap = keyword(style, Property::StrokeLinecap);
  // An unknown or missing keyword falls back to the SVG default; join and fill rule below do the
  // same.
  drawable.cap = cap == "round" || cap == "square" ? std::string(cap) : "butt";
  const std::string_view join = keyword(style, Property::StrokeLinejoin);
  drawable.join = join == "round" || join == "bevel" ? std::string(join) : "miter";
  drawable.fillRule = keyword(style, Property::FillRule) == "evenodd" ? "evenodd" : "nonzero";
  drawable.opacity = frame.opacity;
  drawables_.emplace_back(std::move(drawable));
}

}  // namespace brisle::import::svg
