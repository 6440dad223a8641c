#pragma once

// The style cascade of the SVG importer. An element's own values come from
// its presentation attributes, then the matching style-sheet rules, then its
// "style" attribute, later sources winning. Its computed style starts from
// the parent's values of the inherited properties and takes every own value
// on top ("inherit" takes the parent's). Values stay text until a reader
// needs them, except the font size, which later lengths (em, ex) depend on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisle::import::svg {

enum class Property : std::uint8_t {
  Fill,
  FillOpacity,
  FillRule,
  Stroke,
  StrokeWidth,
  StrokeOpacity,
  StrokeDasharray,
  StrokeDashoffset,
  StrokeLinecap,
  StrokeLinejoin,
  StrokeMiterlimit,
  Opacity,
  Color,
  Display,
  Visibility,
  FontFamily,
  FontSize,
  FontWeight,
  FontStyle,
  TextAnchor,
  ClipPath,
  Mask,
  Filter,
  StopColor,
  StopOpacity,
  Direction,
  LetterSpacing,
  TextDecoration,
};

inline constexpr std::size_t PROPERTY_COUNT = 28;

// The attribute and CSS name ("stroke-width").
std::string_view propertyName(Property property);
std::optional<Property> propertyByName(std::string_view name);
bool isInherited(Property property);

inline constexpr double DEFAULT_FONT_SIZE = 16;

// What an element declares itself.
struct OwnStyle {
  std::array<std::optional<std::string>, PROPERTY_COUNT> values;
  const std::optional<std::string>& operator[](Property p) const {
    return values[static_cast<std::size_t>(p)];
  }
};

// The values view the texts of the OwnStyle records they came from, which
// must outlive the computed style (the converter keeps them for the whole
// drawing), so passing a style on to every child copies no text.
struct ComputedStyle {
  std::array<std::string_view, PROPERTY_COUNT> values;  // empty when not set
  double fontSize = DEFAULT_FONT_SIZE;                  // SVG pixels
  std::string_view operator[](Property p) const { return values[static_cast<std::size_t>(p)]; }
};

ComputedStyle computeStyle(const OwnStyle& own, const ComputedStyle& parent);

// A number or a percentage clamped to 0..1; unreadable counts as 1.
double readOpacity(std::string_view text);

bool isHidden(const ComputedStyle& style);

}  // namespace brisle::import::svg
