// Transform attributes and lengths.

#include <cmath>
#include <numbers>
#include <vector>

#include "brisle/import/svg/svg_geometry.h"
#include "markup/css_number.h"
#include "svg/svg_text_utils.h"

namespace brisle::import {
namespace {

using model::Matrix;

double radians(double degrees) {
  return degrees * std::numbers::pi / 180;
}

// The matrix of one transform function, or nothing when its arguments do
// not fit it.
std::optional<Matrix> transformFunction(std::string_view name, const std::vector<double>& v) {
  const std::size_t n = v.size();
  if (name == "matrix") {
    if (n != 6) return std::nullopt;
    // The six values are stored column by column: the first two are where the x axis goes, the
    // next two the y axis, and the last two the shift. The rotation and skew matrices below use
    // the same order.
    return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
  }
  if (name == "translate") {
    if (n != 1 && n != 2) return std::nullopt;
    return model::translation(v[0], n == 2 ? v[1] : 0);
  }
  if (name == "scale") {
    if (n != 1 && n != 2) return std::nullopt;
    return model::scaling(v[0], n == 2 ? v[1] : v[0]);
  }
  if (name == "rotate") {
    if (n != 1 && n != 3) return std::nullopt;
    const double a = radians(v[0]);
    const Matrix turn{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
    if (n == 1) return turn;
    // The rightmost factor acts on a point first, so the centre is moved to the origin, the turn
    // is made, and the centre is moved back. With rotate(90 10 10) the point (10, 10) goes to (0,
    // 0), stays there under the turn and returns to (10, 10).
    return model::multiply(model::multiply(model::translation(v[1], v[2]), turn),
                           model::translation(-v[1], -v[2]));
  }
  if (name == "skewX") {
    if (n != 1) return std::nullopt;
    return Matrix{1, 0, std::tan(radians(v[0])), 1, 0, 0};
  }
  if (name == "skewY") {
    if (n != 1) return std::nullopt;
    return Matrix{1, std::tan(radians(v[0])), 0, 1, 0, 0};
  }
  return std::nullopt;
}

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// Functions are multiplied in the order written, so the last one acts on a point first:
// "translate(10) scale(2)" takes x = 1 to 2 and then to 12. Whatever stands between functions is
// skipped, and a function that cannot be read adds nothing while the others still count.
Matrix parseTransform(std::string_view text) {
  Matrix result;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isNameChar(text[i])) {
      ++i;
      continue;
    }
    const std::size_t nameStart = i;
    while (i < text.size() && isNameChar(text[i]))
      ++i;
    const std::string_view name = text.substr(nameStart, i - nameStart);
    std::size_t j = i;
    while (j < text.size() && svg::isSvgSpace(text[j]))
      ++j;
    // The index is already past the name, so a word without a parenthesis is dropped and the scan
    // still moves forward.
    if (j >= text.size() || text[j] != '(') continue;
    const std::size_t close = text.find(')', j);
    // An unclosed function ends the scan, but the steps before it are kept.
    if (close == std::string_view::npos) break;
    std::vector<double> arguments;
    std::string_view rest = text.substr(j + 1, close - j - 1);
    while (!rest.empty()) {
      if (svg::isSvgSpace(rest.front()) || rest.front() == ',') {
        rest.remove_prefix(1);
        continue;
      }
      const std::optional<CssNumber> number = readCssNumber(rest);
      if (!number) {
        // Every function needs at least one argument, so an empty list makes transformFunction
        // refuse this step. The loop left here is only the inner one; scanning goes on after the
        // closing parenthesis.
        arguments.clear();
        break;
      }
      arguments.push_back(number->value);
      rest.remove_prefix(number->length);
    }
    if (const std::optional<Matrix> step = transformFunction(name, arguments))
      result = model::multiply(result, *step);
    i = close + 1;
  }
  return result;
}

// Converts a length to pixels at 96 to the inch, so "72pt" and "25.4mm" both give 96. A percentage
// is taken of `reference`: "50%" of 200 is 100. Text without a leading number, or with an unknown
// unit, gives nothing.
std::optional<double> parseSvgLength(std::string_view text, double reference, double fontSize) {
  text = svg::trimSvgSpace(text);
  const std::optional<CssNumber> number = readCssNumber(text);
  if (!number) return std::nullopt;
  // The unit is everything after the number, with no trimming in between, so "12 px" has the unit
  // " px" and is refused.
  const std::string unit = svg::asciiLower(text.substr(number->length));
  const double v = number->value;
  if (unit.empty() || unit == "px") return v;
  if (unit == "pt") return v * 4 / 3;
  if (unit == "pc") return v * 16;
  if (unit == "mm") return v * 96 / 25.4;
  if (unit == "cm") return v * 96 / 2.54;
  if (unit == "q") return v * 96 / 101.6;
  if (unit == "in") return v * 96;
  if (unit == "em" || unit == "rem") return v * fontSize;
  if (unit == "ex") return v * fontSize / 2;
  if (unit == "%") return v * reference / 100;
  return std::nullopt;
}

}  // namespace brisle::import
