#pragma once

// Grapheme boxes of a placed piece of glyphs: the extent of every grapheme
// cluster it shows, with ligatures shared out equally among the clusters
// they join, so that the caret can stop inside a ligature.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "brisle/typeset/lines/line_layout.h"

namespace brisle::typeset {

// `glyphs` carry their final advances and `x` is the piece's left edge; the
// piece covers [start, end) and runs right to left when `rtl`.
void appendGraphemeBoxes(std::span<const ShapedGlyph> glyphs, double x, std::size_t start,
                         std::size_t end, bool rtl, std::span<const std::uint8_t> graphemes,
                         std::vector<GraphemeBox>& out);

}  // namespace brisle::typeset
