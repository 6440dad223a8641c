#pragma once

// Line-break opportunities of a paragraph: UAX #14 with the engine's
// tailoring, dictionary word breaks for South-East Asian scripts and
// hyphenation points. Positions are UTF-16 offsets into the paragraph text.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace brisle::typeset {

struct BreakOpportunity {
  std::size_t pos = 0;    // the line may end after this offset
  bool required = false;  // the line must end here
  bool hyphen = false;    // ending here inserts a hyphen

  friend bool operator==(const BreakOpportunity&, const BreakOpportunity&) = default;
};

// Sorted by position, one entry per position, always ending with
// {length, required}; the empty text gives the single entry {0}.
std::vector<BreakOpportunity> breakOpportunities(std::u16string_view text, std::string_view lang,
                                                 std::span<const std::size_t> hyphenationPoints);

}  // namespace brisle::typeset
