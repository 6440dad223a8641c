#pragma once

// The basic shapes (rect, circle, ellipse, line, polyline, polygon) and
// <path> as commands in the element's own user space.

#include <string_view>

#include "brisle/import/markup.h"
#include "brisle/model/geometry.h"
#include "svg/svg_context.h"

namespace brisle::import::svg {

bool isShapeElement(std::string_view name);

// Nothing for a shape whose sizes or radii are not above 0. Outlines read
// from long attributes (path data, points) come from the context's cache;
// the others are built in `scratch`.
const model::PathCommands& shapeCommands(SvgContext& context, const MarkupNode& element,
                                         std::string_view name, double fontSize,
                                         model::PathCommands& scratch);

}  // namespace brisle::import::svg
