#pragma once

// Numbers as CSS writes them ("12", "-0.5", ".75", "1e3"), read without the
// C library's locale-dependent conversions.

#include <optional>
#include <string_view>

namespace brisle::import {

struct CssNumber {
  double value = 0;
  std::size_t length = 0;  // characters consumed
};

// The number at the start of `text`, or nothing.
std::optional<CssNumber> readCssNumber(std::string_view text);

// The whole of `text` as a number, or nothing.
std::optional<double> parseCssNumber(std::string_view text);

}  // namespace brisle::import
