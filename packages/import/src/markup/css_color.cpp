/*
 * Turns CSS colour text into a colour value, and such a value into an object of the document
 * model. The text is trimmed and lowercased first, because the helpers compare against lowercase
 * names and digits. Keywords, "#" digits, named colours, six bare digits and the rgb and hsl
 * functions are then tried in that order. A helper that meets a malformed part returns an empty
 * optional, which rejects the whole colour and ends in the same empty result as "none". Channels
 * and alpha are fractions from 0 to 1.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "brisle/import/markup.h"
#include "markup/css_number.h"

namespace brisle::import {
namespace {

struct NamedColor {
  std::string_view name;
  std::uint32_t rgb;
};

// The CSS named colours, and "darkyellow", which Word writes for highlights.
constexpr NamedColor NAMED_COLORS[] = {
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
    {"darkyellow", 0x808000},
};
// Catches a row lost or added by accident; a deliberate change to the table has to change this
// count as well.
static_assert(std::size(NAMED_COLORS) == 149, "the 148 CSS names and darkyellow");

// Knows lowercase digits only, so the text must be lowered before it gets here; -1 means "not a
// hex digit".
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// True for an empty text as well; hexColor() still refuses that by its length.
bool allHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return hexValue(c) >= 0; });
}

// Splits 0xrrggbb into opaque fractions: 0xff8c00 gives 1, 140 / 255 = 0.549 and 0.
CssRgba fromRgb(std::uint32_t rgb) {
  return CssRgba{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                 1};
}

// "rgb", "rgba", "rrggbb" and "rrggbbaa" after the "#".
std::optional<CssRgba> hexColor(std::string_view digits) {
  if (!allHex(digits)) return std::nullopt;
  // `index` counts channels, not digits, and the length must have been checked before the call. A
  // short digit stands for itself written twice, which is a factor of 17: "8" gives 8 * 17 = 136 =
  // 0x88. In the long form channel 1 reads digits 2 and 3.
  const auto channel = [&](std::size_t index, bool shortForm) {
    if (shortForm) return hexValue(digits[index]) * 17 / 255.0;
    return (hexValue(digits[2 * index]) * 16 + hexValue(digits[2 * index + 1])) / 255.0;
  };
  switch (digits.size()) {
    case 3:
    case 4: {
      CssRgba color{channel(0, true), channel(1, true), channel(2, true), 1};
      // The fourth channel is read only if its digit exists; otherwise the index would run past
      // the text.
      if (digits.size() == 4) color.a = channel(3, true);
      return color;
    }
    case 6:
    case 8: {
      CssRgba color{channel(0, false), channel(1, false), channel(2, false), 1};
      if (digits.size() == 8) color.a = channel(3, false);
      return color;
    }
    default:
      return std::nullopt;
  }
}

double clamp01(double value) {
  return std::clamp(value, 0.0, 1.0);
}

// The arguments of a functional form, split at commas, spaces and "/".
std::vector<std::string_view> functionArguments(std::string_view inner) {
  // A run of separators counts as one, so "255 0 0 / 50%" and "255, 0, 0, 50%" give the same four
  // parts.
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < inner.size()) {
    while (i < inner.size() && (inner[i] == ',' || inner[i] == ' ' || inner[i] == '/' ||
                                inner[i] == '\t' || inner[i] == '\n'))
      ++i;
    const std::size_t start = i;
    while (i < inner.size() && inner[i] != ',' && inner[i] != ' ' && inner[i] != '/' &&
           inner[i] != '\t' && inner[i] != '\n')
      ++i;
    // Separators at the end of the text leave an empty stretch here, which is not a part.
    if (i > start) parts.push_back(inner.substr(start, i - start));
  }
  return parts;
}

// A number, or a percentage of `full`.
std::optional<double> numberOrPercent(std::string_view text, double full) {
  // "50%" of 255 gives 127.5. The result is not limited to `full`; the callers clamp it.
  if (text.ends_with('%')) {
    auto value = parseCssNumber(text.substr(0, text.size() - 1));
    if (!value) return std::nullopt;
    return *value / 100 * full;
  }
  return parseCssNumber(text);
}

// A missing alpha means opaque, but a malformed one gives nothing, so the callers refuse the
// colour instead of showing it opaque.
std::optional<double> alphaOf(const std::vector<std::string_view>& parts) {
  if (parts.size() < 4) return 1.0;
  auto alpha = numberOrPercent(parts[3], 1);
  if (!alpha) return std::nullopt;
  return clamp01(*alpha);
}

std::optional<CssRgba> rgbFunction(std::string_view inner) {
  const auto parts = functionArguments(inner);
  if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
  CssRgba color;
  // The pointers let one loop fill the three fields in order. Values out of range are clamped, not
  // refused: "rgb(300, 50%, 0)" gives 1, 0.5 and 0.
  double* channels[] = {&color.r, &color.g, &color.b};
  for (std::size_t i = 0; i < 3; ++i) {
    auto value = numberOrPercent(parts[i], 255);
    if (!value) return std::nullopt;
    *channels[i] = std::clamp(*value, 0.0, 255.0) / 255;
  }
  auto alpha = alphaOf(parts);
  if (!alpha) return std::nullopt;
  color.a = *alpha;
  return color;
}

// A number without a unit is taken as degrees, and "0.5turn" gives 180. The result may be negative
// or above 360; hslFunction() wraps it.
std::optional<double> hueDegrees(std::string_view text) {
  struct Unit {
    std::string_view suffix;
    double toDegrees;
  };
  constexpr double PI = 3.14159265358979323846;
  for (const Unit& unit : {Unit{"deg", 1}, Unit{"rad", 180 / PI}, Unit{"turn", 360}}) {
    if (text.ends_with(unit.suffix)) {
      auto value = parseCssNumber(text.substr(0, text.size() - unit.suffix.size()));
      if (!value) return std::nullopt;
      return *value * unit.toDegrees;
    }
  }
  return parseCssNumber(text);
}

// Over one turn of `t` the channel climbs from p to q in the first sixth, holds q up to a half,
// falls back to p by two thirds and stays there. The pieces meet at their borders: at 1/6 the
// first one gives p + (q - p) = q.
double hueToChannel(double p, double q, double t) {
  // One correction is enough, because the caller passes a hue between 0 and 1 shifted by at most a
  // third.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

std::optional<CssRgba> hslFunction(std::string_view inner) {
  const auto parts = functionArguments(inner);
  if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
  auto hue = hueDegrees(parts[0]);
  // Saturation and lightness must be percentages. The check is needed here because
  // numberOrPercent() would also accept a bare number.
  if (!hue || !parts[1].ends_with('%') || !parts[2].ends_with('%')) return std::nullopt;
  auto saturation = numberOrPercent(parts[1], 1);
  auto lightness = numberOrPercent(parts[2], 1);
  auto alpha = alphaOf(parts);
  if (!saturation || !lightness || !alpha) return std::nullopt;
  // fmod keeps the sign of its first argument, hence the added turn and the second fmod: -30
  // becomes 330 and 390 becomes 30, before the division turns degrees into a fraction of a turn.
  const double h = std::fmod(std::fmod(*hue, 360) + 360, 360) / 360;
  const double s = clamp01(*saturation);
  const double l = clamp01(*lightness);
  // Without saturation the hue has no effect, and the three channels equal the lightness.
  if (s == 0) return CssRgba{l, l, l, *alpha};
  // q is the highest channel level and p the lowest, with the lightness halfway between. "hsl(120,
  // 100%, 50%)" has h = 1/3, q = 0.5 + 1 - 0.5 = 1 and p = 0: green is read at 1/3 and gets q,
  // while red at 2/3 and blue at 0 get p.
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double p = 2 * l - q;
  return CssRgba{hueToChannel(p, q, h + 1.0 / 3), hueToChannel(p, q, h),
                 hueToChannel(p, q, h - 1.0 / 3), *alpha};
}

// The inside of "name(...)" when `text` has that form.
std::optional<std::string_view> functionBody(std::string_view text,
                                             std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    // The length test keeps the index of "(" in range. Since "(" must follow the name directly,
    // "rgb" does not match "rgba(...)". For "rgb(1 2 3)", 10 characters long, the body starts at 4
    // and has 10 - 3 - 2 = 5 characters.
    if (text.size() > name.size() + 1 && text.starts_with(name) && text[name.size()] == '(' &&
        text.ends_with(')')) {
      return text.substr(name.size() + 1, text.size() - name.size() - 2);
    }
  }
  return std::nullopt;
}

// Returns a view into the caller's text, empty if there is nothing but white space.
std::string_view trimmed(std::string_view text) {
  const auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  };
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

// Maps a malformed colour to the empty alternative, so callers cannot tell it from "none".
CssColor orNothing(const std::optional<CssRgba>& color) {
  if (color) return *color;
  return std::monostate{};
}

}  // namespace

CssColor parseCssColor(std::string_view text) {
  // A copy, because the letters are changed in place. The views taken from it below are used
  // before it goes away, and the results hold numbers, not views.
  std::string lower(trimmed(text));
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // "transparent" gives no colour at all, whereas "rgba(0, 0, 0, 0)" gives a colour with alpha 0.
  if (lower.empty() || lower == "none" || lower == "transparent" || lower == "inherit" ||
      lower == "auto") {
    return std::monostate{};
  }
  if (lower == "currentcolor") return CurrentColor{};
  if (lower[0] == '#') return orNothing(hexColor(std::string_view(lower).substr(1)));
  for (const NamedColor& named : NAMED_COLORS) {
    if (named.name == lower) return fromRgb(named.rgb);
  }
  // Bare digits are accepted only in the six-digit form; "fff" without "#" ends as no colour.
  if (lower.size() == 6 && allHex(lower)) return orNothing(hexColor(lower));
  if (auto inner = functionBody(lower, {"rgba", "rgb"})) return orNothing(rgbFunction(*inner));
  if (auto inner = functionBody(lower, {"hsla", "hsl"})) return orNothing(hslFunction(*inner));
  return std::monostate{};
}

model::Value cssColorToValue(const CssRgba& color, double opacity) {
  // Keeps four decimals: 169 / 255 = 0.662745 becomes 0.6627.
  const auto round4 = [](double value) { return std::round(value * 10000) / 10000; };
  std::vector<model::Member> members = {
      {"space", "rgb"}, {"r", round4(color.r)}, {"g", round4(color.g)}, {"b", round4(color.b)}};
  // The opacity scales the colour's own alpha, so 0.5 and 0.5 give 0.25. The comparison below uses
  // the rounded value: 0.99996 becomes 1, and an opaque colour gets no "a" member.
  const double alpha = round4(color.a * opacity);
  if (alpha < 1) members.push_back({"a", alpha});
  return model::Value::object(std::move(members));
}

}  // namespace brisle::import
