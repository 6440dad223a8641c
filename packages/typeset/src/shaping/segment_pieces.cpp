// Pieces of shaped segments for lines that start or end inside one, and the
// hyphens that hyphenated lines end with.

#include <algorithm>

#include "brisle/typeset/shaping/shaping.h"
#include "shaping/shaper.h"

namespace brisle::typeset {

namespace {

constexpr char32_t HYPHEN = U'\u2010';
constexpr char32_t HYPHEN_MINUS = U'-';

// HarfBuzz keeps clusters monotonic in the direction of the run (ascending
// left to right, descending right to left), so the glyphs of any cluster
// range are one contiguous stretch of the segment's glyphs. Finding it by
// bisection keeps the work for a line proportional to the line, however long
// the segment it is cut from.
struct GlyphRange {
  std::size_t first = 0;
  std::size_t last = 0;  // one past
};

GlyphRange glyphsOfClusters(const ShapedSegment& segment, std::int64_t a, std::int64_t b) {
  const std::vector<ShapedGlyph>& glyphs = segment.glyphs;
  if (glyphs.empty()) return {};
  const bool descending = glyphs.front().cluster > glyphs.back().cluster;
  // The glyphs that come before the range in storage order.
  const auto before = [&](std::int64_t bound) {
    return static_cast<std::size_t>(std::partition_point(glyphs.begin(), glyphs.end(),
                                                         [&](const ShapedGlyph& glyph) {
                                                           return descending
                                                                      ? glyph.cluster >= bound
                                                                      : glyph.cluster < bound;
                                                         }) -
                                    glyphs.begin());
  };
  if (descending) return {before(b), before(a)};
  return {before(a), before(b)};
}

}  // namespace

bool isSafeBreak(const ShapedSegment& segment, std::size_t pos) {
  if (pos <= segment.start || pos >= segment.end) return true;
  const std::int64_t cluster = static_cast<std::int64_t>(pos);
  const GlyphRange range = glyphsOfClusters(segment, cluster, cluster + 1);
  for (std::size_t g = range.first; g < range.last; ++g) {
    if (segment.glyphs[g].unsafe) return false;
  }
  return range.first < range.last;
}

std::vector<ShapedGlyph> pieceGlyphs(const HbFontRegistry& registry,
                                     const PreparedParagraph& prepared,
                                     const ShapedSegment& segment, std::size_t a, std::size_t b) {
  a = std::max<std::size_t>(a, segment.start);
  b = std::min<std::size_t>(b, segment.end);
  if (a == segment.start && b == segment.end) return segment.glyphs;
  if (a >= b) return {};
  if (isSafeBreak(segment, a) && isSafeBreak(segment, b)) {
    const GlyphRange range =
        glyphsOfClusters(segment, static_cast<std::int64_t>(a), static_cast<std::int64_t>(b));
    return {segment.glyphs.begin() + static_cast<std::ptrdiff_t>(range.first),
            segment.glyphs.begin() + static_cast<std::ptrdiff_t>(range.last)};
  }
  // The piece's shaping differs from its share of the segment's (a ligature
  // or a contextual form spans the cut): shape the piece on its own. The
  // code points are in logical order, so their clusters ascend.
  const auto firstCp = std::lower_bound(segment.clusters.begin(), segment.clusters.end(), a);
  const auto lastCp = std::lower_bound(firstCp, segment.clusters.end(), b);
  const auto offset = [&](auto it) { return it - segment.clusters.begin(); };
  const std::vector<char32_t> cps(segment.cps.begin() + offset(firstCp),
                                  segment.cps.begin() + offset(lastCp));
  const std::vector<std::uint32_t> clusters(firstCp, lastCp);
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
