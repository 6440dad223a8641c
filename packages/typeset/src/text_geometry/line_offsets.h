#pragma once

// Offsets and x positions within one set line, read from its caret stops
// and grapheme boxes. Offsets are UTF-16 code units of the paragraph text.

#include <cstddef>
#include <string_view>

#include "brisle/typeset/compose/indents.h"
#include "brisle/typeset/lines/line_layout.h"

namespace brisle::typeset {

// Distance from v to [low, high]; 0 inside.
inline double distanceToInterval(double v, double low, double high) {
  if (v < low) return low - v;
  if (v > high) return v - high;
  return 0;
}

// The x of the caret stop at the offset, else of the nearest stop before
// it (the first stop when all come after it); the line's x without stops.
double caretX(const LineLayout& line, std::size_t offset);

// The direction of the grapheme starting at the offset, else of the one
// ending there, else the line's.
Direction directionAt(const LineLayout& line, std::size_t offset);

// The offset a click at x on the line means. `text` is the paragraph's.
std::size_t offsetForX(const LineLayout& line, double x, std::u16string_view text);

// An offset at the end of a non-empty line moves before the forced break
// that ends it, or, at a soft line end, back over trailing spaces (keeping
// one character on the line), so that it stays on this line. The
// paragraph's last line keeps its end.
std::size_t keepOnLine(const LineLayout& line, std::size_t offset, std::u16string_view text);

}  // namespace brisle::typeset
