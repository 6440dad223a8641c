#pragma once

// Grapheme boundaries of paragraph text. The clusters are the model's
// (UAX #29 extended grapheme clusters from the generated tables), so caret
// stops and layout agree.

#include <cstdint>
#include <string_view>
#include <vector>

namespace brisle::typeset {

// Entry i is 1 when a cluster starts at UTF-16 offset i; text.size() + 1
// entries, the last always 1.
std::vector<std::uint8_t> graphemeBoundaries(std::u16string_view text);

}  // namespace brisle::typeset
