#pragma once

// Line setting: from a composed line range of a prepared paragraph to its
// line record.
//
// Setting is split in two so that each half caches on what it depends on.
// `lineContent` depends only on the range: it applies the line's bidi
// rules, cuts the shaped segments into pieces of one level (never inside a
// grapheme cluster), reshapes where a cut falls inside a shaping context
// and adds the visible hyphen. `setLine` depends on where the line sits: it
// lays out tabs and leaders, aligns or justifies, orders the pieces
// visually, places drop caps and list markers, and derives decorations,
// grapheme boxes and caret stops. Justification changes advances on a copy,
// so one cached content serves every geometry.
//
// Trailing white space and break characters hang: they are placed, but
// they count for neither alignment nor justification and carry no
// decorations, so justified and right-aligned text ends exactly at its
// edge.

#include <cstddef>

#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/lines/line_layout.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"

namespace brisle::typeset {

LineContent lineContent(const HbFontRegistry& registry, const PreparedParagraph& prepared,
                        std::size_t start, std::size_t end, bool hyphenated);

LineLayout setLine(const HbFontRegistry& registry, const PreparedParagraph& prepared,
                   const LineContent& content, const LineGeometry& geometry);

}  // namespace brisle::typeset
