#pragma once

// The shaped pieces of a prepared paragraph. A segment is a maximal stretch
// of the paragraph set with one face at one size, in one script and one
// direction, with one set of character properties; its glyphs come straight
// from HarfBuzz, already scaled to points.
//
// Offsets are UTF-16 code units of the paragraph text. Lengths are points.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::typeset {

struct ShapedGlyph {
  std::uint32_t gid = 0;
  // Paragraph offset of the glyph's cluster; -1 for hyphen and list-marker
  // glyphs. A field's glyphs all carry the offset of its U+FFFC.
  std::int32_t cluster = 0;
  double ax = 0;        // advance, with horizontal scale and tracking
  double dx = 0;        // x offset, horizontally scaled
  double dy = 0;        // y offset, up positive, not horizontally scaled
  bool unsafe = false;  // HarfBuzz: breaking before this glyph changes the shaping

  bool operator==(const ShapedGlyph&) const = default;
};

enum class SegmentKind : std::uint8_t {
  Text,
  Tab,    // one TAB
  Break,  // one LINE_BREAK, COLUMN_BREAK, FRAME_BREAK, PARA_SEP, LF or CR
};

// "text", "tab" or "break".
const char* segmentKindName(SegmentKind kind);

struct ShapedSegment {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  SegmentKind kind = SegmentKind::Text;
  std::string fontId;
  double size = 0;  // after superscript, subscript, small-variant and drop-cap sizing
  double scaleX = 1;
  model::Value color;
  model::Value highlight;  // a Color or null
  bool underline = false;
  bool strikethrough = false;
  std::string link;  // the run's URL, or empty
  bool syntheticBold = false;
  bool syntheticItalic = false;
  std::uint8_t level = 0;  // bidi level at start
  std::string script;      // ISO 15924, used for shaping
  std::string lang;        // the run's BCP 47 tag, or empty
  // OpenType features switched away from HarfBuzz's defaults.
  std::map<std::string, std::uint32_t> features;
  double baselineShift = 0;  // positive raises; includes superscript and subscript
  double tracking = 0;       // added after each cluster; 0 for drop caps
  bool field = false;        // the glyphs show the field's value, not U+FFFC
  bool dropCap = false;
  // What the shaper was given: code points and, for each, its paragraph offset.
  std::vector<char32_t> cps;
  std::vector<std::uint32_t> clusters;
  std::vector<ShapedGlyph> glyphs;  // visual order, as HarfBuzz returns them
  // Metrics at `size`; ascent and descent widened by a raising or lowering
  // baselineShift.
  double ascent = 0;
  double descent = 0;
  double lineGap = 0;
  double underlinePos = 0;
  double underlineThickness = 0;
  double strikePos = 0;
  double strikeThickness = 0;
};

}  // namespace brisle::typeset
