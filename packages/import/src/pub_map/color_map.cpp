// Colours: the scheme colours become swatches, and a colour that matches
// its slot's swatch (exactly or as a tint) stays a live reference to it, so
// that editing the swatch recolours the publication as a scheme change
// would in Publisher.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "brisle/model/color.h"
#include "brisle/model/defaults.h"
#include "brisle/model/ids.h"
#include "map_context.h"

namespace brisle::import::pubmap {

using model::Value;

namespace {

// Slightly more than one 8-bit step (1/255 is about 0.0039), so a channel that is off by one still
// matches.
constexpr double SAME_CHANNEL = 0.004;
constexpr double TINT_AGREEMENT = 0.02;
// Keeps tintOf from dividing by 1 − swatch when that is close to zero.
constexpr double NEAR_WHITE = 0.99;

std::array<double, 3> channels(const PubColor& color) {
  return {fraction(color.r, 0), fraction(color.g, 0), fraction(color.b, 0)};
}

Value plainRgb(const PubColor& color) {
  const auto c = channels(color);
  return model::rgb(c[0], c[1], c[2]);
}

// The tint t with colour = 1 − t × (1 − swatch) on every channel where the
// swatch is not white, when there is one.
std::optional<double> tintOf(const std::array<double, 3>& color,
                             const std::array<double, 3>& swatch) {
  // Swatch (0.2, 0.4, 1) and colour (0.6, 0.7, 1) give 0.4/0.8 and 0.3/0.6, both 0.5, and the
  // white channel is skipped, so the tint is 0.5.
  std::vector<double> ratios;
  for (std::size_t i = 0; i < 3; ++i) {
    if (swatch[i] < NEAR_WHITE) {
      ratios.push_back((1 - color[i]) / (1 - swatch[i]));
    } else if (color[i] <= NEAR_WHITE) {
      // A tint can only lighten, so a channel that is white in the swatch must be white in the
      // colour too.
      return std::nullopt;
    }
  }
  if (ratios.empty()) return std::nullopt;
  const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
  if (*hi - *lo > TINT_AGREEMENT) return std::nullopt;
  double sum = 0;
  for (double r : ratios)
    sum += r;
  const double t = sum / static_cast<double>(ratios.size());
  // 0 would be plain white and 1 or more is no lighter than the swatch. Written as a negation so
  // that NaN is rejected as well.
  if (!(t > 0 && t < 1)) return std::nullopt;
  return std::round(t * 1000) / 1000;
}

}  // namespace

// Has to run before mapColor, which reads both slotSwatch and swatches. The scheme colours go
// through plainRgb because the list they would refer to is still being built.
void mapSwatches(MapContext& context) {
  std::vector<Value> swatches;
  const Value defaults = model::defaultSwatches();
  for (const Value& swatch : defaults.elements()) {
    const std::string_view id = swatch["id"].asStringView();
    if (id == "sw_black" || id == "sw_white") swatches.push_back(swatch);
  }
  const auto& scheme = context.model.schemeColors;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    const std::string id = model::newId("sw");
    const std::string name =
        scheme[i].name.empty() ? "Scheme colour " + std::to_string(i + 1) : scheme[i].name;
    swatches.push_back(
        Value::object({{"id", id}, {"name", name}, {"color", plainRgb(scheme[i].color)}}));
    // A colour without a slot is keyed by its position. emplace keeps the first entry when two
    // share a slot; the later one still becomes a swatch, but no colour refers to it.
    context.slotSwatch.emplace(scheme[i].color.schemeSlot.value_or(static_cast<std::uint16_t>(i)),
                               id);
  }
  context.swatches = Value::array(std::move(swatches));
}

// Starts from the plain RGB value and replaces it with a swatch reference only when the slot is
// known and the channels agree, so a colour that has drifted from its slot keeps its look without
// a report.
Value mapColor(MapContext& context, const PubColor& color, double opacity,
               std::optional<std::size_t> page) {
  Value mapped = plainRgb(color);
  if (color.schemeSlot) {
    const auto found = context.slotSwatch.find(*color.schemeSlot);
    if (found == context.slotSwatch.end()) {
      context.approx("color.scheme.missing",
                     "A colour-scheme colour was missing from the scheme; its RGB value was used.",
                     page);
    } else {
      Value swatchColor;
      for (const Value& swatch : context.swatches.elements()) {
        if (swatch["id"].asStringView() == found->second) swatchColor = swatch["color"];
      }
      const std::array<double, 3> s = {swatchColor["r"].asNumber(), swatchColor["g"].asNumber(),
                                       swatchColor["b"].asNumber()};
      const auto c = channels(color);
      bool same = true;
      for (std::size_t i = 0; i < 3; ++i)
        same = same && std::abs(c[i] - s[i]) <= SAME_CHANNEL;
      // Equality is tested before the tint, because equal colours give ratios of 1, which tintOf
      // refuses.
      if (same) {
        mapped = Value::object({{"space", "swatch"}, {"id", found->second}});
      } else if (const auto tint = tintOf(c, s)) {
        mapped = Value::object({{"space", "swatch"}, {"id", found->second}, {"tint", *tint}});
      }
    }
  }
  const double alpha = fraction(opacity);
  // The alpha is set on the resolved colour rather than on the reference, so a translucent scheme
  // colour is worked out against the swatches at this point.
  if (alpha < 1) mapped = model::resolveColor(mapped, context.swatches).with("a", alpha);
  return mapped;
}

// Scheme colours take the same path as shape colours, with the fallback RGB standing for the
// channels. CMYK and swatch colours pass through unchanged, and an unknown space gives null.
Value mapTextColor(MapContext& context, const Value& color) {
  const std::string_view space = color["space"].asStringView();
  if (space == "scheme") {
    const Value& fallback = color["fallback"];
    PubColor pub{fallback["r"].asNumber(), fallback["g"].asNumber(), fallback["b"].asNumber(),
                 std::nullopt};
    // A missing slot reads as -1, fails the range test and leaves just the fallback RGB.
    const double slot = color["slot"].asNumber(-1);
    if (slot >= 0 && slot <= 0xFFFF) pub.schemeSlot = static_cast<std::uint16_t>(slot);
    return mapColor(context, pub);
  }
  if (space == "rgb")
    return model::rgb(fraction(color["r"].asNumber(), 0), fraction(color["g"].asNumber(), 0),
                      fraction(color["b"].asNumber(), 0));
  if (space == "cmyk" || space == "swatch") return color;
  return nullptr;
}

}  // namespace brisle::import::pubmap
