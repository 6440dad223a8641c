#pragma once

// Drawables in SVG user space into publication items: the drawing's union
// box is moved to the requested corner and scaled by k points per SVG pixel,
// and every number of the result is rounded to 3 decimals.

#include <optional>
#include <vector>

#include "brisle/import/svg/svg_import.h"
#include "brisle/model/geometry.h"
#include "svg/drawables.h"

namespace brisle::import::svg {

// The bounds a drawable covers in user space; a text's is estimated from
// its font size and line lengths. Nothing when they are not finite.
std::optional<model::Rect> drawableBounds(const Drawable& drawable);

// Maps user space onto the page: p → (p − origin) × k + corner.
struct OutputTransform {
  model::Point origin;
  double k = SVG_PIXEL;
  model::Point corner;
};

// Fills `items`, `stories` and `assets` of the conversion.
void buildItems(const std::vector<Drawable>& drawables, const OutputTransform& output,
                const std::string& name, SvgConversion& conversion);

}  // namespace brisle::import::svg
