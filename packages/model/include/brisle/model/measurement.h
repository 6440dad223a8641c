#pragma once

// Lengths as people read and type them. Every length is stored in points;
// the publication's `units` ("pt", "mm", "cm", "in", "pc", "px") only choose
// how measurement fields show and read values. Fields accept arithmetic
// ("10mm + 2pt", "(210 - 2*18) / 3"), picas-and-points ("12p6") and relative
// edits of the current value ("+=5", "*2"), so evaluation tracks for every
// partial result whether it is a length or a bare number: bare numbers take
// the field's unit only at the very end, and nonsense such as an area
// ("5mm*5mm") is refused rather than given a meaning.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace brisle::model {

inline constexpr std::array<std::string_view, 6> UNITS = {"pt", "mm", "cm", "in", "pc", "px"};

// Points per unit; nothing for a name outside UNITS.
std::optional<double> pointsPerUnit(std::string_view unit);
// Decimals shown by default: 2 for "pt", "mm" and "px", 3 for the others.
int defaultDecimals(std::string_view unit);

enum class UnitLabel { Shown, Hidden };

// "12.7 mm": rounded to `decimals` (the unit's default when absent) in
// shortest form. An unknown unit formats as points.
std::string formatLength(double points, std::string_view unit,
                         std::optional<int> decimals = std::nullopt,
                         UnitLabel label = UnitLabel::Shown);

// One length such as "12.5", "3,5 cm", "2 inches" or "12p6"; a number
// without a unit is in `unit`. Nothing when the text is not a length.
std::optional<double> parseLength(std::string_view text, std::string_view unit = "pt");

// A measurement expression, optionally relative to `current` (points).
// Nothing when the text cannot be evaluated.
std::optional<double> evaluateLength(std::string_view text, double current,
                                     std::string_view unit = "pt");

// What a measurement field commits. `current` is absent when the selection
// holds several different values; relative edits are then refused.
std::optional<double> evaluateField(std::string_view text, std::optional<double> current,
                                    std::string_view unit);

}  // namespace brisle::model
