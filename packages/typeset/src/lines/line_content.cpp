// Line content: the pieces of a line range, in logical order.

#include <algorithm>

#include "brisle/typeset/lines/line_setting.h"
#include "brisle/typeset/segmentation/bidi.h"
#include "brisle/typeset/segmentation/characters.h"
#include "brisle/typeset/shaping/shaping.h"

namespace brisle::typeset {

LineContent lineContent(const HbFontRegistry& registry, const PreparedParagraph& prepared,
                        std::size_t start, std::size_t end, bool hyphenated) {
  LineContent content;
  content.start = start;
  content.end = end;
  content.hyphenated = hyphenated;
  content.textStart = start == 0 && prepared.dropCap ? std::min(prepared.dropCap->end, end) : start;

  const LineLevels line =
      lineLevels(prepared.text, prepared.baseLevel, prepared.levels, content.textStart, end);
  auto levelAt = [&](std::size_t offset) { return line.levels[offset - content.textStart]; };

  // Segments tile the text in order: the line's pieces come from the run of
  // segments that starts with the first one ending after the line's start.
  const std::vector<ShapedSegment>& segments = prepared.segments;
  const auto firstSegment = std::partition_point(
      segments.begin(), segments.end(),
      [&](const ShapedSegment& segment) { return segment.end <= content.textStart; });
  for (auto s = static_cast<std::size_t>(firstSegment - segments.begin());
       s < segments.size() && segments[s].start < end; ++s) {
    const ShapedSegment& segment = segments[s];
    const std::size_t from = std::max<std::size_t>(segment.start, content.textStart);
    const std::size_t to = std::min<std::size_t>(segment.end, end);
    for (std::size_t p = from; p < to;) {
      const std::uint8_t level = levelAt(p);
      std::size_t q = p + 1;
      while (q < to && levelAt(q) == level && q != line.hangingStart)
        ++q;
      while (q < to && !prepared.graphemes[q])
        ++q;
      LinePiece piece;
      piece.seg = s;
      piece.start = p;
      piece.end = q;
      piece.level = level;
      piece.kind = segment.kind;
      piece.glyphs = pieceGlyphs(registry, prepared, segment, p, q);
      for (const ShapedGlyph& glyph : piece.glyphs)
        piece.width += glyph.ax;
      content.pieces.push_back(std::move(piece));
      p = q;
    }
  }

  if (hyphenated) {
    auto last =
        std::find_if(content.pieces.rbegin(), content.pieces.rend(),
                     [](const LinePiece& piece) { return piece.kind == SegmentKind::Text; });
    if (last != content.pieces.rend()) {
      const std::vector<ShapedGlyph>& hyphen =
          hyphenGlyphs(registry, prepared, prepared.segments[last->seg]);
      // In right-to-left text the line's logical end is its left side.
      auto at = last->level % 2 == 1 ? last->glyphs.begin() : last->glyphs.end();
      last->glyphs.insert(at, hyphen.begin(), hyphen.end());
      for (const ShapedGlyph& glyph : hyphen)
        last->width += glyph.ax;
    }
  }

  for (const LinePiece& piece : content.pieces) {
    const ShapedSegment& segment = prepared.segments[piece.seg];
    if (segment.dropCap) continue;
    content.ascent = std::max(content.ascent, segment.ascent);
    content.descent = std::max(content.descent, segment.descent);
    content.lineGap = std::max(content.lineGap, segment.lineGap);
  }
  if (content.ascent == 0 && content.descent == 0) {
    content.ascent = prepared.nominal.ascent;
    content.descent = prepared.nominal.descent;
    content.lineGap = prepared.nominal.lineGap;
  }

  // The empty line after a paragraph's final break does not end with that
  // break itself; otherwise it would ask for another empty line, endlessly.
  if (end > start && end <= prepared.len && isForcedLineEnd(prepared.text[end - 1])) {
    content.breakChar = prepared.text[end - 1];
  }
  return content;
}

}  // namespace brisle::typeset
