#pragma once

// <text> elements as text frames: the character data of the element and of
// its tspan, textPath and a children, one line per tspan that moves to a new
// line, with the font and colour of the text (or of its first tspan when the
// text itself holds only white space). Positions along the line, per-glyph
// coordinates and text on a path are not kept; the frame is placed on the
// anchor point of the first line.

#include <optional>

#include "brisle/import/markup.h"
#include "brisle/model/geometry.h"
#include "svg/drawables.h"
#include "svg/svg_context.h"
#include "svg/svg_style.h"

namespace brisle::import::svg {

std::optional<TextDrawable> textDrawable(SvgContext& context, const MarkupNode& text,
                                         const model::Matrix& matrix, const ComputedStyle& style,
                                         double opacity);

// The first family of a font-family list, unquoted, with the generic
// families mapped onto the built-in fonts; empty for none.
std::string textFamily(std::string_view fontFamily);

}  // namespace brisle::import::svg
