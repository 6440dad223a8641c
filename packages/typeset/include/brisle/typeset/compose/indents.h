#pragma once

// Per-line indents and the effective alignment of a line.
//
// Indents are counted from the column's start edge (left for left-to-right
// paragraphs, right for right-to-left ones). The first line of a list
// paragraph hangs its marker at the first-line indent and starts its text
// after the marker or at the list indent, whichever is further; the lines
// beside a drop cap are indented by its width.

#include <cstddef>
#include <optional>

#include "brisle/model/styles.h"

namespace brisle::typeset {

struct LineIndents {
  double start = 0;
  double end = 0;
  double markerOffset = 0;  // list marker position from the start edge
  double dropStart = 0;     // start before the drop cap's width is added
  double pen0 = 0;          // start - indentStart: where the line's text begins
};

// The inputs of the indent rules that preparation measures.
struct IndentMetrics {
  double baseSize = 11;
  std::optional<double> markerWidth;  // a shaped list marker
  int dropCapLines = 0;               // 0 without a drop cap
  double dropCapWidth = 0;
};

// Indents of line `line` (counted from 0 over the whole paragraph).
LineIndents lineIndents(const model::ParagraphProps& props, const IndentMetrics& metrics,
                        std::size_t line);

enum class LineAlign : unsigned char { Left, Right, Center, Justify };

// "left", "right", "center" or "justify".
const char* lineAlignName(LineAlign align);

enum class Direction : unsigned char { Ltr, Rtl };

// `lastLine`: the line ends the paragraph or ends with a forced line end.
LineAlign effectiveAlign(model::TextAlign align, Direction direction, bool lastLine);

}  // namespace brisle::typeset
