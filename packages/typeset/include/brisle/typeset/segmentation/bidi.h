#pragma once

// Bidirectional text (UAX #9): embedding levels of a paragraph, the levels
// of one line after the engine's line rules, and visual reordering.
// Levels are per UTF-16 unit; both units of a surrogate pair share one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace brisle::typeset {

struct BidiInfo {
  std::uint8_t baseLevel = 0;  // 0 left-to-right, 1 right-to-left
  std::vector<std::uint8_t> levels;
};

// `direction` is "ltr", "rtl" or "auto" (any other value counts as "auto").
// Explicit formatting characters, which the algorithm removes, take the
// level of the unit before them.
BidiInfo bidiLevels(std::u16string_view text, std::string_view direction, std::string_view lang);

struct LineLevels {
  std::vector<std::uint8_t> levels;  // for the units [start, end)
  std::size_t hangingStart = 0;      // paragraph offset where trailing whitespace begins
};

// Levels for the line [start, end) of a paragraph: trailing breaking
// whitespace and forced line ends, and every TAB with the spaces before it,
// take the base level.
LineLevels lineLevels(std::u16string_view text, const BidiInfo& info, std::size_t start,
                      std::size_t end);
// The same from the paragraph's levels in place, for callers that hold them
// elsewhere and must not copy a long paragraph's levels for every line.
LineLevels lineLevels(std::u16string_view text, std::uint8_t baseLevel,
                      std::span<const std::uint8_t> levels, std::size_t start, std::size_t end);

// A permutation of 0 ... n-1 in left-to-right display order (rule L2).
std::vector<std::size_t> visualOrder(std::span<const std::uint8_t> levels);

// Whether the language is written right to left (its primary subtag).
bool isRtlLanguage(std::string_view tag);

}  // namespace brisle::typeset
