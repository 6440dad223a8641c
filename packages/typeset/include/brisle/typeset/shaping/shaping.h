#pragma once

// Shaping with HarfBuzz, and the glyphs of pieces of shaped segments.
//
// All shaping goes through one HarfBuzz buffer shared by the whole program
// (the engine is single-threaded, so calls never interleave) and through
// feature lists memoised per distinct feature set. Glyph positions come out
// in points: advances and x offsets are scaled by size / unitsPerEm and the
// horizontal scale, y offsets by size / unitsPerEm only.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"
#include "brisle/typeset/shaping/shaped_segment.h"

namespace brisle::typeset {

// Whether the shaped text touches the paragraph's ends, which HarfBuzz needs
// to know for contextual forms at the text's edges.
enum class AtParagraphStart : bool { No, Yes };
enum class AtParagraphEnd : bool { No, Yes };

// Shapes code points (each with its paragraph offset as cluster) with the
// segment's face, size, direction, language, script and features, and adds
// the segment's tracking after every cluster except in joining scripts.
std::vector<ShapedGlyph> shapeSegment(const HbFontRegistry& registry, const ShapedSegment& segment,
                                      std::span<const char32_t> cps,
                                      std::span<const std::uint32_t> clusters,
                                      AtParagraphStart atStart, AtParagraphEnd atEnd);

// Runs are shaped word by word through a process-wide memo of words where
// that gives exactly the glyphs of shaping them whole: for left-to-right
// Latin, Greek and Cyrillic in faces whose layout tables never see the space
// glyph in text of that script (so no kerning, ligature or context crosses
// a space). Decided once per face and script (ISO 15924).
bool shapesWordByWord(const FaceRecord& face, std::string_view script);
// Empties the word memo (it also empties itself when full), e.g. to measure
// shaping from cold.
void clearWordShapes();
std::size_t wordShapeCount();

// Whether a line may start or end at `pos` without reshaping: at or outside
// the segment's ends, or where a glyph starts a cluster at exactly `pos` and
// no glyph of that cluster is unsafe to break before.
bool isSafeBreak(const ShapedSegment& segment, std::size_t pos);

// The glyphs of the piece [a, b) of a segment: the segment's own when the
// piece is all of it, those with clusters in [a, b) when both ends are safe,
// else the piece's code points shaped anew.
std::vector<ShapedGlyph> pieceGlyphs(const HbFontRegistry& registry,
                                     const PreparedParagraph& prepared,
                                     const ShapedSegment& segment, std::size_t a, std::size_t b);

// The hyphen shown at the end of a line broken at a hyphenation point inside
// the segment: U+2010 when the face has it, else U+002D, without tracking,
// clusters -1. Memoised in the prepared paragraph.
const std::vector<ShapedGlyph>& hyphenGlyphs(const HbFontRegistry& registry,
                                             const PreparedParagraph& prepared,
                                             const ShapedSegment& segment);

// The width of the hyphen a break at `position` adds: that of the text
// segment with start < position <= end, or 0 when there is none.
double hyphenWidth(const HbFontRegistry& registry, const PreparedParagraph& prepared,
                   std::size_t position);

}  // namespace brisle::typeset
