#pragma once

// The line records of a layout: what a set line shows (positioned glyph
// runs and decorations) and what editing needs of it (caret stops and the
// extent of every grapheme cluster). Coordinates are those of the text
// container: points from the top-left corner of the frame's unrotated box
// (or of a table cell), x to the right, y downwards. Offsets are UTF-16
// code units of the paragraph text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "brisle/model/value.h"
#include "brisle/typeset/compose/indents.h"
#include "brisle/typeset/compose/tabs.h"
#include "brisle/typeset/shaping/shaped_segment.h"

namespace brisle::typeset {

// A stretch of one shaped segment at one bidi level, part of a line.
struct LinePiece {
  std::size_t seg = 0;  // index into the prepared paragraph's segments
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint8_t level = 0;
  SegmentKind kind = SegmentKind::Text;
  std::vector<ShapedGlyph> glyphs;  // visual order
  double width = 0;                 // sum of the advances
};

// The pieces of one line before it is positioned; cached per paragraph range.
struct LineContent {
  std::size_t start = 0;
  std::size_t textStart = 0;  // after the drop cap on a first line, else start
  std::size_t end = 0;
  bool hyphenated = false;
  std::vector<LinePiece> pieces;  // logical order
  double ascent = 0;
  double descent = 0;
  double lineGap = 0;
  std::optional<char16_t> breakChar;  // LINE_BREAK, COLUMN_BREAK or FRAME_BREAK ending the line
};

// Where frame flow puts a line.
struct LineGeometry {
  std::size_t para = 0;
  std::size_t column = 0;
  std::size_t slot = 0;
  double left = 0;  // the slot's edges, indents applied
  double right = 0;
  double top = 0;
  double height = 0;
  double baseline = 0;
  Direction direction = Direction::Ltr;
  LineAlign align = LineAlign::Left;
  double pen0 = 0;
  TabSettings tabs;
  std::optional<double> markerX;  // first line of a list paragraph
  struct DropCapPlacement {
    double x = 0;
    double baseline = 0;
  };
  std::optional<DropCapPlacement> dropCap;  // first line of a paragraph with a drop cap
};

struct PositionedGlyph {
  std::uint32_t glyphId = 0;
  double x = 0;  // pen position plus the glyph's x offset
  double y = 0;  // baseline - y offset - baseline shift
  double advance = 0;
  std::int32_t cluster = -1;  // paragraph offset; -1 for hyphens, markers, leaders, fields

  friend bool operator==(const PositionedGlyph&, const PositionedGlyph&) = default;
};

struct GlyphRun {
  std::string fontId;
  double fontSize = 0;
  double scaleX = 1;
  model::Value color;
  bool syntheticBold = false;
  bool syntheticItalic = false;
  std::vector<PositionedGlyph> glyphs;
  std::string text;  // UTF-8: the characters shown
  std::size_t start = 0;
  std::size_t end = 0;  // 0 and 0 for markers and leaders
  std::uint8_t level = 0;
  std::string link;  // empty without one
};

enum class DecorationKind : unsigned char { Highlight, Underline, Strikethrough };

struct Decoration {
  DecorationKind kind = DecorationKind::Underline;
  double x = 0;
  double width = 0;
  // Highlight: top of a rectangle `thickness` high; lines: their centre.
  double y = 0;
  double thickness = 0;
  model::Value color;
};

struct Caret {
  std::size_t offset = 0;
  double x = 0;

  friend bool operator==(const Caret&, const Caret&) = default;
};

struct GraphemeBox {
  std::size_t start = 0;
  std::size_t end = 0;
  double left = 0;
  double right = 0;
  bool rtl = false;

  friend bool operator==(const GraphemeBox&, const GraphemeBox&) = default;
};

struct LineLayout {
  std::size_t para = 0;
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t column = 0;
  std::size_t slot = 0;
  double x = 0;
  double width = 0;
  double top = 0;
  double height = 0;
  double baseline = 0;
  double ascent = 0;
  double descent = 0;
  Direction direction = Direction::Ltr;
  std::vector<GlyphRun> runs;  // by the x of their first glyph
  std::vector<Decoration> decorations;
  std::vector<Caret> carets;
  bool hyphenated = false;
  std::vector<GraphemeBox> graphemes;  // by start
};

}  // namespace brisle::typeset
