/*
 * Reads a signed decimal with optional fraction and exponent by hand and reports how many
 * characters it took; the whole-string variant accepts the result when that count equals the
 * length of its input.
 */
#include "markup/css_number.h"

#include <cmath>

namespace brisle::import {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<CssNumber> readCssNumber(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) {
    value = value * 10 + (text[i++] - '0');
    ++digits;
  }
  // A dot counts only with a digit after it, so "12." stops at length 2 and the dot is left over.
  if (i < text.size() && text[i] == '.' && i + 1 < text.size() && isDigit(text[i + 1])) {
    ++i;
    double scale = 0.1;
    while (i < text.size() && isDigit(text[i])) {
      value += (text[i++] - '0') * scale;
      scale /= 10;
      ++digits;
    }
  }
  if (digits == 0) return std::nullopt;
  // An exponent only when digits follow, so "1em" stays a number and a unit.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    if (j < text.size() && isDigit(text[j])) {
      int exponent = 0;
      while (j < text.size() && isDigit(text[j])) {
        // Stops growing at 1000 or more, so a long run of digits cannot overflow the int; pow then
        // yields infinity or zero.
        if (exponent < 1000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      value *= std::pow(10.0, negativeExponent ? -exponent : exponent);
      i = j;
    }
  }
  // Overflow to infinity is reported as no number.
  if (!std::isfinite(value)) return std::nullopt;
  return CssNumber{negative ? -value : value, i};
}

std::optional<double> parseCssNumber(std::string_view text) {
  auto number = readCssNumber(text);
  if (!number || number->length != text.size()) return std::nullopt;
  return number->value;
}

}  // namespace brisle::import
