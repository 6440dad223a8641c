// Pieces of shaped segments for lines that start or end inside one, and the
// hyphens that hyphenated lines end with.

#include <algorithm>

#include "brisle/typeset/shaping/shaping.h"
#include "shaping/shaper.h"

namespace brisle::typeset {

namespace {

constexpr char32_t HYPHEN = U'\u2010';
constexpr char32_t HYPHEN_MINUS = U'-';

}  // namespace

bool isSafeBreak(const ShapedSegment& segment, std::size_t pos) {
  if (pos <= segment.start || pos >= segment.end) return true;
  bool starts = false;
  for (const ShapedGlyph& glyph : segment.glyphs) {
    if (glyph.cluster != static_cast<std::int32_t>(pos)) continue;
    if (glyph.unsafe) return false;
    starts = true;
  }
  return starts;
}

std::vector<ShapedGlyph> pieceGlyphs(const HbFontRegistry& registry,
                                     const PreparedParagraph& prepared,
                                     const ShapedSegment& segment, std::size_t a, std::size_t b) {
  a = std::max<std::size_t>(a, segment.start);
  b = std::min<std::size_t>(b, segment.end);
  if (a == segment.start && b == segment.end) return segment.glyphs;
  if (a >= b) return {};
  const auto inPiece = [a, b](std::int64_t cluster) {
    return cluster >= static_cast<std::int64_t>(a) && cluster < static_cast<std::int64_t>(b);
  };
  std::vector<ShapedGlyph> glyphs;
  if (isSafeBreak(segment, a) && isSafeBreak(segment, b)) {
    for (const ShapedGlyph& glyph : segment.glyphs) {
      if (inPiece(glyph.cluster)) glyphs.push_back(glyph);
    }
    return glyphs;
  }
  // The piece's shaping differs from its share of the segment's (a ligature
  // or a contextual form spans the cut): shape the piece on its own.
  std::vector<char32_t> cps;
  std::vector<std::uint32_t> clusters;
  for (std::size_t i = 0; i < segment.cps.size(); ++i) {
    if (!inPiece(segment.clusters[i])) continue;
    cps.push_back(segment.cps[i]);
    clusters.push_back(segment.clusters[i]);
  }
  return shapeSegment(registry, segment, cps, clusters,
                      a == 0 ? AtParagraphStart::Yes : AtParagraphStart::No,
                      b == prepared.len ? AtParagraphEnd::Yes : AtParagraphEnd::No);
}

const std::vector<ShapedGlyph>& hyphenGlyphs(const HbFontRegistry& registry,
                                             const PreparedParagraph& prepared,
                                             const ShapedSegment& segment) {
  auto found = prepared.hyphenCache.find(segment.start);
  if (found != prepared.hyphenCache.end()) return found->second;
  const FaceRecord& face = registry.record(segment.fontId);
  const char32_t hyphen = registry.hasGlyph(segment.fontId, HYPHEN) ? HYPHEN : HYPHEN_MINUS;
  shaping::ShapingRequest request = shaping::requestFor(face, segment);
  request.tracking = 0;
  const char32_t cps[] = {hyphen};
  const std::uint32_t clusters[] = {0};
  std::vector<ShapedGlyph> glyphs;
  shaping::shapeInto(request, cps, clusters, glyphs);
  for (ShapedGlyph& glyph : glyphs)
    glyph.cluster = -1;
  return prepared.hyphenCache.emplace(segment.start, std::move(glyphs)).first->second;
}

double hyphenWidth(const HbFontRegistry& registry, const PreparedParagraph& prepared,
                   std::size_t position) {
  const auto& segments = prepared.segments;
  // Segments tile the text in order: the first one ending at or after the
  // position is the only one that can hold it.
  auto it = std::lower_bound(
      segments.begin(), segments.end(), position,
      [](const ShapedSegment& segment, std::size_t pos) { return segment.end < pos; });
  if (it == segments.end() || it->start >= position || it->kind != SegmentKind::Text) return 0;
  double width = 0;
  for (const ShapedGlyph& glyph : hyphenGlyphs(registry, prepared, *it))
    width += glyph.ax;
  return width;
}

}  // namespace brisle::typeset
