#pragma once

// Pieces shared by the length parser and the expression evaluator.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisle::model::measurement {

// ASCII lower case; other bytes (the "″" sign) pass through.
std::string asciiLower(std::string_view text);
// Without leading and trailing spaces, tabs and line ends.
std::string_view trimSpace(std::string_view text);

// Digits with an optional decimal part, or a decimal part alone ("12",
// "12.5", "12.", ".5"), read from `pos`, which moves past it. Nothing, with
// `pos` unchanged, when no digit is there.
std::optional<double> scanDecimal(std::string_view text, std::size_t& pos);

// Points per unit for the words people type: "mm", "inches", the double
// quote, "″" and so on.
std::optional<double> unitWordPoints(std::string_view word);

}  // namespace brisle::model::measurement
