#pragma once

// Extended grapheme clusters (UAX #29), computed from the generated property
// tables so that caret stops are the same in every build. Offsets are UTF-16
// code units; a cluster never starts inside a surrogate pair.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brisle::model::unicode {

// Entry i is 1 when a grapheme cluster starts at offset i; the array has
// text.size() + 1 entries and the last one is always 1.
std::vector<std::uint8_t> graphemeBoundaries(std::u16string_view text);

// The first cluster start after `offset`, or the length at or past the end.
std::size_t nextGraphemeStart(std::u16string_view text, std::size_t offset);

// The last cluster start before `offset`, or 0.
std::size_t previousGraphemeStart(std::u16string_view text, std::size_t offset);

}  // namespace brisle::model::unicode
