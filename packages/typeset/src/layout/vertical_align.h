#pragma once

// Vertical alignment of a frame's columns, and the content height that
// consumers read to size a frame to its text.

#include <string_view>

#include "brisle/typeset/layout/document_layout.h"

namespace brisle::typeset {

// Moves the lines of every column of the frame down for "middle",
// "bottom" or "justify" (spreading the free space over the tops of the
// paragraphs that start a new row, or of every row but the first).
void alignColumns(FrameLayout& frame, std::string_view align);

// The greatest distance from a column's top to the bottom of its last line.
double contentHeight(const FrameLayout& frame);

}  // namespace brisle::typeset
