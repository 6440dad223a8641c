/*
 * Builds colour values, parses hex text, and turns stored colours into screen RGB and CSS or hex
 * strings. A colour is a Value whose "space" is rgb, cmyk or swatch, the last being a reference
 * that resolveColor looks up and tints. cssColor and hexColor both go through toRgba, which
 * resolves first, so neither handles swatches or CMYK itself. Channels are fractions from 0 to 1
 * and become bytes only when a string is written.
 */
#include "brisle/model/color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "brisle/model/json.h"

namespace brisle::model {

namespace {

// Accepts either the swatch array itself or a whole publication. The result refers into the
// argument, which must outlive it.
const Value& swatchList(const Value& swatchesOrPublication) {
  return swatchesOrPublication.isObject() ? swatchesOrPublication["swatches"]
                                          : swatchesOrPublication;
}

bool isPlainColor(const Value& color) {
  std::string_view space = color["space"].asStringView();
  return space == "rgb" || space == "cmyk";
}

// An out-of-range tint is not clamped but read as full strength: 1.5 and -0.2 both give 1, as does
// a missing tint.
double tintOf(const Value& color) {
  const Value& tint = color["tint"];
  double value = tint.asNumber(1);
  return value >= 0 && value <= 1 ? value : 1;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int channelByte(double channel) {
  return static_cast<int>(std::round(std::clamp(channel, 0.0, 1.0) * 255));
}

}  // namespace

Value rgb(double r, double g, double b, std::optional<double> a) {
  ObjectBuilder color;
  color.set("space", "rgb").set("r", r).set("g", g).set("b", b);
  if (a) color.set("a", *a);
  return std::move(color).build();
}

Value cmyk(double c, double m, double y, double k) {
  return Value::object({{"space", "cmyk"}, {"c", c}, {"m", m}, {"y", y}, {"k", k}});
}

std::optional<Value> parseHexColor(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  std::string digits;
  // The short form doubles each digit: "f80" becomes "ff8800", giving 1, 136/255 and 0. Lengths
  // other than 3, 6 and 8 are refused, so the pair loop below finds a second digit each time.
  if (text.size() == 3) {
    for (char c : text)
      digits.append(2, c);
  } else if (text.size() == 6 || text.size() == 8) {
    digits = text;
  } else {
    return std::nullopt;
  }
  double channels[4] = {};
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    int high = hexDigit(digits[i]);
    int low = hexDigit(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i / 2] = (high * 16 + low) / 255.0;
  }
  std::optional<double> alpha;
  if (digits.size() == 8) alpha = channels[3];
  return rgb(channels[0], channels[1], channels[2], alpha);
}

Value resolveColor(const Value& color, const Value& swatchesOrPublication) {
  if (color["space"].asStringView() != "swatch") return color;
  std::string_view id = color["id"].asStringView();
  const Value* swatchColor = nullptr;
  for (const Value& swatch : swatchList(swatchesOrPublication).elements()) {
    // The first swatch with a matching id decides, even if its colour turns out to be unusable.
    if (swatch["id"].isString() && swatch["id"].asStringView() == id) {
      swatchColor = &swatch["color"];
      break;
    }
  }
  // A swatch never holds a reference; one that does (or holds nothing
  // readable) is treated like a missing swatch rather than followed.
  if (!swatchColor || !isPlainColor(*swatchColor)) return rgb(0, 0, 0);
  double tint = tintOf(color);
  if (tint == 1) return *swatchColor;
  ObjectBuilder tinted(*swatchColor);
  // Tinting moves toward white. Ink amounts scale down, so 0.8 at tint 0.5 gives 0.4; RGB channels
  // scale their distance from 1, so 0.2 at tint 0.5 gives 0.6.
  if ((*swatchColor)["space"].asStringView() == "cmyk") {
    for (const char* ink : {"c", "m", "y", "k"}) {
      tinted.set(ink, (*swatchColor)[ink].asNumber(0) * tint);
    }
  } else {
    for (const char* channel : {"r", "g", "b"}) {
      tinted.set(channel, 1 - (1 - (*swatchColor)[channel].asNumber(0)) * tint);
    }
  }
  return std::move(tinted).build();
}

Rgba toRgba(const Value& color, const Value& swatchesOrPublication) {
  Value plain = resolveColor(color, swatchesOrPublication);
  Rgba result;
  if (plain["space"].asStringView() == "cmyk") {
    double k = plain["k"].asNumber(0);
    // Ink and black each reduce the light by multiplication: m 0.5 with k 0.5 leaves green at
    // 0.25.
    result.r = (1 - plain["c"].asNumber(0)) * (1 - k);
    result.g = (1 - plain["m"].asNumber(0)) * (1 - k);
    result.b = (1 - plain["y"].asNumber(0)) * (1 - k);
  } else {
    result.r = plain["r"].asNumber(0);
    result.g = plain["g"].asNumber(0);
    result.b = plain["b"].asNumber(0);
  }
  result.a = plain["a"].asNumber(1);
  return result;
}

Value rgbToCmyk(double r, double g, double b) {
  double k = 1 - std::max({r, g, b});
  // Pure black would divide by zero below. Otherwise 0.5, 0.25, 0 gives k 0.5 and c, m, y of 0,
  // 0.5, 1.
  if (k >= 1) return cmyk(0, 0, 0, 1);
  return cmyk((1 - r - k) / (1 - k), (1 - g - k) / (1 - k), (1 - b - k) / (1 - k), k);
}

std::string cssColor(const Value& color, const Value& swatchesOrPublication) {
  Rgba screen = toRgba(color, swatchesOrPublication);
  std::string css = "rgb(" + std::to_string(channelByte(screen.r)) + " " +
                    std::to_string(channelByte(screen.g)) + " " +
                    std::to_string(channelByte(screen.b));
  double alpha = std::clamp(screen.a, 0.0, 1.0);
  if (alpha < 1) css += " / " + formatJsonNumber(std::round(alpha * 1000) / 1000);
  return css + ")";
}

std::string hexColor(const Value& color, const Value& swatchesOrPublication) {
  Rgba screen = toRgba(color, swatchesOrPublication);
  // Exactly enough for '#', six digits and the terminating null.
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", channelByte(screen.r), channelByte(screen.g),
                channelByte(screen.b));
  return hex;
}

}  // namespace brisle::model
