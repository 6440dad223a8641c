/*
 * Converts between lengths in points, the unit used for calculation, and text in a named unit.
 * Formatting divides by the factor from pointsPerUnit and parsing multiplies by it, so both
 * directions rest on that one table.
 */
#include <cmath>

#include "brisle/model/json.h"
#include "brisle/model/measurement.h"
#include "measurement/length_lexing.h"

namespace brisle::model {

using measurement::scanDecimal;

std::optional<double> pointsPerUnit(std::string_view unit) {
  if (unit == "pt") return 1.0;
  if (unit == "mm") return 72 / 25.4;
  if (unit == "cm") return 72 / 2.54;
  if (unit == "in") return 72.0;
  if (unit == "pc") return 12.0;
  if (unit == "px") return 0.75;
  return std::nullopt;
}

int defaultDecimals(std::string_view unit) {
  return unit == "cm" || unit == "in" || unit == "pc" ? 3 : 2;
}

std::string formatLength(double points, std::string_view unit, std::optional<int> decimals,
                         UnitLabel label) {
  std::optional<double> perUnit = pointsPerUnit(unit);
  // An unknown unit is shown as points: the label changes here and the divisor below falls back to
  // 1.
  if (!perUnit) unit = "pt";
  int places = decimals.value_or(defaultDecimals(unit));
  double scale = std::pow(10.0, places < 0 ? 0 : places > 15 ? 15 : places);
  // 10 points in mm with 2 places is 3.5278, scaled to 352.78, rounded to 353 and shown as 3.53. A
  // result of -0 is replaced by 0 below, so no stray minus can appear.
  double rounded = std::round(points / perUnit.value_or(1) * scale) / scale;
  std::string text = formatJsonNumber(rounded == 0 ? 0 : rounded);
  if (label == UnitLabel::Shown) text.append(" ").append(unit);
  return text;
}

std::optional<double> parseLength(std::string_view input, std::string_view unit) {
  std::string text = measurement::asciiLower(measurement::trimSpace(input));
  // Only the first comma turns into a point. "1,234.5" becomes "1.234.5", which is refused because
  // ".5" is left over as a unit word.
  if (std::size_t comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  if (text.empty()) return std::nullopt;
  std::string_view rest = text;
  std::size_t pos = 0;
  bool negative = rest[0] == '-';
  if (negative) pos = 1;
  std::optional<double> number = scanDecimal(rest, pos);
  if (!number) return std::nullopt;
  double sign = negative ? -1 : 1;

  // Picas and points: "12p6" is 12 picas and 6 points. The sign covers both,
  // as a minus in front of any other length does.
  if (pos < rest.size() && rest[pos] == 'p') {
    // "12p6" gives 12 * 12 + 6 = 150 and "12p" gives 144. For "12pt" no digit follows the p, so
    // control falls through to the unit words.
    std::size_t afterP = pos + 1;
    std::optional<double> points =
        afterP == rest.size() ? std::optional<double>(0) : scanDecimal(rest, afterP);
    if (points && afterP == rest.size()) return sign * (*number * 12 + *points);
  }

  std::string_view word = measurement::trimSpace(rest.substr(pos));
  // A bare number takes the caller's unit, or points if that is unknown. A typed word that is
  // unknown makes the whole input fail.
  std::optional<double> perUnit =
      word.empty() ? pointsPerUnit(unit).value_or(1) : measurement::unitWordPoints(word);
  if (!perUnit) return std::nullopt;
  return sign * *number * *perUnit;
}

}  // namespace brisle::model
