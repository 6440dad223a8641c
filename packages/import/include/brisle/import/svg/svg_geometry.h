#pragma once

// The geometric readers of the SVG importer: path data, elliptical arcs,
// transform attributes and lengths. Everything here works in SVG user units
// (pixels) and returns absolute commands in the publication's path form
// ("M", "L", "C", "Q", "Z"), so that the converter can transform and measure
// a drawing before it scales it to points.
//
// The readers are tolerant in the way SVG viewers are: bad path data ends
// the path at the first error and keeps what came before it, and unreadable
// numbers or units give nothing instead of throwing.

#include <cstddef>
#include <optional>
#include <string_view>

#include "brisle/model/geometry.h"

namespace brisle::import {

// Absolute commands; H and V become L, S and T become C and Q with their
// reflected control points, A becomes cubics.
model::PathCommands parsePathData(std::string_view data);

// The same with a ceiling on the number of commands produced; parsing stops
// there and `truncated` tells that it did.
model::PathCommands parsePathData(std::string_view data, std::size_t maxCommands, bool& truncated);

// The elliptical arc from (x0, y0) to (x, y) as cubics, one per quarter turn
// or less; nothing for equal end points, one line for a zero radius.
model::PathCommands arcToCubics(double x0, double y0, double rx, double ry, double rotation,
                                bool largeArc, bool sweep, double x, double y);

// matrix, translate, scale, rotate, skewX and skewY, the rightmost applied
// first. No attribute (or nothing readable) is the identity.
model::Matrix parseTransform(std::string_view text);

model::PathCommands transformPath(const model::PathCommands& commands, const model::Matrix& matrix);

// The exact bounds of the outline, curve extrema included; nothing for a
// path without points.
std::optional<model::Rect> pathBounds(const model::PathCommands& commands);

// A number with an optional unit (px, pt, pc, mm, cm, q, in, em, rem, ex, %)
// in SVG pixels; nothing for anything else.
std::optional<double> parseSvgLength(std::string_view text, double reference = 0,
                                     double fontSize = 16);

}  // namespace brisle::import
