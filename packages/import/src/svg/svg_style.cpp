/*
 * Computes an element's style from its own declarations and its parent's computed style, so
 * parents must be computed before their children. Values stay as text and are interpreted by their
 * readers; only the font size is resolved to a number on the way, because lengths depend on it. An
 * empty value means that nothing was declared or inherited. The property table links names to the
 * Property enum in both directions.
 */
#include "svg/svg_style.h"

#include <algorithm>

#include "brisle/import/svg/svg_geometry.h"
#include "markup/css_number.h"
#include "svg/svg_text_utils.h"

namespace brisle::import::svg {
namespace {

// The order must match the Property enum, because both lookups below use the position as the enum
// value. A swapped pair would silently exchange two properties, and a missing name would leave an
// empty entry at the end.
constexpr std::array<std::string_view, PROPERTY_COUNT> PROPERTY_NAMES = {"fill",
                                                                         "fill-opacity",
                                                                         "fill-rule",
                                                                         "stroke",
                                                                         "stroke-width",
                                                                         "stroke-opacity",
                                                                         "stroke-dasharray",
                                                                         "stroke-dashoffset",
                                                                         "stroke-linecap",
                                                                         "stroke-linejoin",
                                                                         "stroke-miterlimit",
                                                                         "opacity",
                                                                         "color",
                                                                         "display",
                                                                         "visibility",
                                                                         "font-family",
                                                                         "font-size",
                                                                         "font-weight",
                                                                         "font-style",
                                                                         "text-anchor",
                                                                         "clip-path",
                                                                         "mask",
                                                                         "filter",
                                                                         "stop-color",
                                                                         "stop-opacity",
                                                                         "direction",
                                                                         "letter-spacing",
                                                                         "text-decoration"};

// Compares exactly, so the caller passes trimmed lower-case text.
std::optional<double> fontSizeKeyword(std::string_view value) {
  static constexpr std::pair<std::string_view, double> KEYWORDS[] = {
      {"xx-small", 9}, {"x-small", 10}, {"small", 13},   {"medium", 16},
      {"large", 18},   {"x-large", 24}, {"xx-large", 32}};
  for (const auto& [name, size] : KEYWORDS)
    if (value == name) return size;
  return std::nullopt;
}

// Relative sizes are measured against the parent's size, which is therefore passed for both bases
// of parseSvgLength. Keywords ignore it.
double resolveFontSize(std::string_view value, double parentSize) {
  const std::string lower = asciiLower(trimSvgSpace(value));
  if (const std::optional<double> keyword = fontSizeKeyword(lower)) return *keyword;
  // A negative size is invalid CSS and keeps the parent's.
  const std::optional<double> length = parseSvgLength(lower, parentSize, parentSize);
  // Zero is accepted; an unreadable size keeps the parent's.
  return length && *length >= 0 ? *length : parentSize;
}

}  // namespace

std::string_view propertyName(Property property) {
  return PROPERTY_NAMES[static_cast<std::size_t>(property)];
}

// The match is case-sensitive, and an unknown name gives nothing.
std::optional<Property> propertyByName(std::string_view name) {
  for (std::size_t i = 0; i < PROPERTY_COUNT; ++i)
    if (PROPERTY_NAMES[i] == name) return static_cast<Property>(i);
  return std::nullopt;
}

// A property missing from this list counts as inherited, so a new one that should not be must be
// added here. If opacity were inherited, a group at 0.5 would pass it to its children and they
// would fade twice, to 0.25.
bool isInherited(Property property) {
  switch (property) {
    case Property::Opacity:
    case Property::Display:
    case Property::ClipPath:
    case Property::Mask:
    case Property::Filter:
    case Property::StopColor:
    case Property::StopOpacity:
    case Property::TextDecoration:
      return false;
    default:
      return true;
  }
}

ComputedStyle computeStyle(const OwnStyle& own, const ComputedStyle& parent) {
  ComputedStyle style;
  // Copies the number, not just the text. With a parent at 10, a font-size of 2em gives 20, and a
  // child without its own size keeps 20 even though it inherits the text 2em; resolving that text
  // again would give 40.
  style.fontSize = parent.fontSize;
  for (std::size_t i = 0; i < PROPERTY_COUNT; ++i) {
    const auto property = static_cast<Property>(i);
    // Properties that are not inherited stay empty unless the element declares them.
    if (isInherited(property)) style.values[i] = parent.values[i];
    const std::optional<std::string>& value = own.values[i];
    if (!value) continue;
    // An explicit inherit takes the parent's value even for properties that are not normally
    // inherited. The font size needs no further step then, since the parent's number is already in
    // place.
    const bool inherit = trimSvgSpace(*value) == "inherit";
    style.values[i] = inherit ? parent.values[i] : *value;
    if (property == Property::FontSize && !inherit)
      style.fontSize = resolveFontSize(*value, parent.fontSize);
  }
  return style;
}

// Accepts a number or a percentage and clamps it: 50% gives 0.5 and 1.5 gives 1. Unreadable text,
// or a number followed by anything else such as 0.5px, counts as fully opaque.
double readOpacity(std::string_view text) {
  text = trimSvgSpace(text);
  const std::optional<CssNumber> number = readCssNumber(text);
  if (!number) return 1;
  const std::string_view rest = text.substr(number->length);
  double value = number->value;
  if (rest == "%") {
    value /= 100;
  } else if (!rest.empty()) {
    return 1;
  }
  return std::clamp(value, 0.0, 1.0);
}

// Expects the computed style, because visibility is inherited and a child may set visible again
// inside a hidden group. An empty value counts as visible.
bool isHidden(const ComputedStyle& style) {
  const std::string visibility = asciiLower(trimSvgSpace(style[Property::Visibility]));
  return visibility == "hidden" || visibility == "collapse";
}

}  // namespace brisle::import::svg
