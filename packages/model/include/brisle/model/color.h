#pragma once

// The colour model of the publication. A colour is a record in the value
// tree: {"space": "rgb", r, g, b[, a]}, {"space": "cmyk", c, m, y, k[, a]}
// or a live swatch reference {"space": "swatch", id[, tint]}. Components run
// 0..1. References are resolved against a swatch list late (when a scene is
// built or a panel shows a colour), so that editing a swatch recolours every
// use of it; a reference whose swatch is gone resolves to black.
//
// Functions that resolve take either the publication or its `swatches`
// array; any other value means "no swatches".

#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/value.h"

namespace brisle::model {

Value rgb(double r, double g, double b, std::optional<double> a = std::nullopt);
Value cmyk(double c, double m, double y, double k);

// "#rgb", "rrggbb" or "#rrggbbaa" (case-insensitive, surrounding spaces
// ignored) as an RGB colour; nothing for any other text.
std::optional<Value> parseHexColor(std::string_view text);

// A plain RGB or CMYK colour. Non-reference colours come back unchanged; a
// tint below 1 thins a CMYK swatch's inks and blends an RGB swatch towards
// white.
Value resolveColor(const Value& color, const Value& swatchesOrPublication = {});

struct Rgba {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Screen colour; CMYK is shown with the naive conversion
// r = (1 − c)(1 − k) and so on, the same on screen, in SVG and in PNG.
Rgba toRgba(const Value& color, const Value& swatchesOrPublication = {});

// A CMYK colour record with the given RGB appearance under that conversion.
Value rgbToCmyk(double r, double g, double b);

// "rgb(255 0 0)" or "rgb(255 0 0 / 0.5)".
std::string cssColor(const Value& color, const Value& swatchesOrPublication = {});
// "#ff0000"; alpha is dropped.
std::string hexColor(const Value& color, const Value& swatchesOrPublication = {});

}  // namespace brisle::model
