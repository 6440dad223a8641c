#pragma once

// Turning the publication's fill, stroke and colour records into the paints
// and stroke styles of scene nodes, and the arrowheads of line shapes. The
// exporters and the canvas use the same functions, so a gradient spans the
// same box and an arrowhead has the same size everywhere.

#include <optional>
#include <string_view>

#include "brisle/model/value.h"
#include "brisle/render/scene_nodes.h"

namespace brisle::render {

// tan 12°: the slant of synthetic italics.
inline constexpr double SYNTHETIC_ITALIC_SKEW = 0.21256;
// Outline stroke of synthetic bold, as a fraction of the font size.
inline constexpr double SYNTHETIC_BOLD_STROKE = 0.025;

// Resolves a swatch reference against the swatches of `swatchesOrDoc`; a
// missing swatch gives RGB black.
ResolvedColor resolveSceneColor(const model::Value& color, const model::Value& swatchesOrDoc);

// The screen appearance: CMYK becomes r = (1 − c)(1 − k) and so on.
struct RgbaColor {
  double r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const RgbaColor&, const RgbaColor&) = default;
};
RgbaColor toRgbaColor(const ResolvedColor& color);

// The paint of a fill record over a width × height box; nothing for "none"
// or an unknown fill type.
std::optional<Paint> fillToPaint(const model::Value& fill, double width, double height,
                                 const model::Value& swatchesOrDoc);

// A style only for a stroke with a colour and a positive width.
std::optional<StrokeStyle> strokeToStyle(const model::Value& stroke,
                                         const model::Value& swatchesOrDoc);

// The arrowhead of `kind` ("arrow", "triangle", "circle", "square", "bar")
// whose tip is at (x1, y1) on a line coming from (x0, y0), drawn with the
// line's style; nothing for any other kind.
std::optional<PathNode> arrowHead(std::string_view kind, double x0, double y0, double x1, double y1,
                                  const StrokeStyle& style);

FillRule parseFillRule(const model::Value& rule);

}  // namespace brisle::render
