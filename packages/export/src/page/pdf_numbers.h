#pragma once

// Small conversions shared by the page-content writers.

#include <algorithm>
#include <cmath>

#include "brisle/export/content_stream.h"
#include "brisle/export/pdf_value.h"
#include "brisle/model/geometry.h"
#include "brisle/render/scene_nodes.h"

namespace brisle::exporter::page {

// Half away from zero at the given number of decimals. Box and annotation
// values are rounded before they are written, so files do not depend on
// the writer's default precision.
inline double roundTo(double value, int digits) {
  const double scale = std::pow(10.0, digits);
  return std::round(value * scale) / scale;
}

inline double clamp01(double value) {
  return std::clamp(value, 0.0, 1.0);
}

inline DeviceColor deviceColor(const render::ResolvedColor& color) {
  if (color.space == render::ColorSpace::Cmyk)
    return DeviceColor::cmyk(color.c, color.m, color.y, color.k);
  return DeviceColor::rgb(color.r, color.g, color.b);
}

// [x0 y0 x1 y1] at `digits` decimals.
inline PdfArray rectArray(const model::Rect& rect, int digits = 4) {
  return {roundTo(rect.x, digits), roundTo(rect.y, digits), roundTo(rect.x + rect.width, digits),
          roundTo(rect.y + rect.height, digits)};
}

// Empty intersections have zero width or height at the overlap's start.
inline model::Rect intersectRects(const model::Rect& a, const model::Rect& b) {
  const double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const double x1 = std::min(a.x + a.width, b.x + b.width);
  const double y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

inline model::Rect grownRect(const model::Rect& rect, double by) {
  return {rect.x - by, rect.y - by, rect.width + 2 * by, rect.height + 2 * by};
}

}  // namespace brisle::exporter::page
