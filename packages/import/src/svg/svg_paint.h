#pragma once

// Fill and stroke paints, and SVG gradients as the publication's fills.
//
// The publication knows only gradients that span an item's box: a linear
// one at an angle and a radial one centred in the box and reaching its
// corners. An SVG gradient is placed anywhere in user space, so its stops
// are remapped onto the span of the box along the same direction (linear),
// or onto the share of the box's half diagonal that its radius covers
// (radial). Focal points and off-centre radial gradients have no such
// equivalent and are drawn centred, with a warning.

#include <optional>

#include "brisle/import/markup.h"
#include "brisle/model/geometry.h"
#include "brisle/model/value.h"
#include "svg/svg_context.h"
#include "svg/svg_style.h"

namespace brisle::import::svg {

struct Paint {
  enum class Kind { None, Solid, Gradient };
  Kind kind = Kind::None;
  CssRgba color;     // solid
  double alpha = 1;  // fill-opacity or stroke-opacity
  const MarkupNode* gradient = nullptr;
  std::optional<CssRgba> fallback;
};

enum class PaintTarget { Fill, Stroke };

Paint resolvePaint(SvgContext& context, const ComputedStyle& style, PaintTarget target);

// The computed `color`, black when it is unreadable.
CssRgba currentColor(const ComputedStyle& style);

// Where the painted shape lies: its bounds before its own matrix, that
// matrix, and its bounds in the drawing's user space.
struct PaintedShape {
  model::Rect localBox;
  model::Matrix ctm;
  model::Rect userBox;
};

// A Fill record ({type "none"}, solid, linear or radial).
model::Value fillValue(SvgContext& context, const Paint& paint, const PaintedShape& shape,
                       const ComputedStyle& style);

// A Color record, or null for no stroke.
model::Value strokeColorValue(SvgContext& context, const Paint& paint, const ComputedStyle& style);

}  // namespace brisle::import::svg
