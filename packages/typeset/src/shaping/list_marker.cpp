/*
 * Shapes a list marker apart from the paragraph text. The marker is decoded by code point, each
 * one gets the base face or a fallback, and neighbours in the same face slot are gathered into a
 * piece. Each piece becomes one shaped segment with its own metrics, and the marker's width is the
 * sum of all glyph advances. Slots are indices into the FaceTable passed in, so baseFace must have
 * been resolved with that same table.
 */
#include "shaping/list_marker.h"

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/fonts/scripts.h"
#include "brisle/typeset/shaping/font_metrics.h"
#include "shaping/shaper.h"

namespace brisle::typeset::shaping {

namespace {

struct MarkerPiece {
  int slot = 0;
  LineMetrics line;
  std::vector<char32_t> cps;
};

ShapedSegment markerSegment(const FaceTable& faces, const MarkerPiece& piece,
                            const SlotFace& baseFace, const model::CharProps& baseChar,
                            std::uint8_t baseLevel) {
  const FaceRecord& face = faces.record(piece.slot);
  ShapedSegment segment;
  segment.fontId = face.info.id;
  segment.size = baseChar.fontSize;
  // The property is a percentage and the segment wants a factor: 80 becomes 0.8.
  segment.scaleX = baseChar.horizontalScale / 100;
  segment.color = baseChar.color;
  segment.syntheticBold = baseFace.syntheticBold;
  segment.syntheticItalic = baseFace.syntheticItalic;
  segment.level = baseLevel;
  segment.script = "Zyyy";  // HarfBuzz guesses it
  segment.lang = baseChar.lang;
  segment.cps = piece.cps;
  segment.clusters.assign(piece.cps.size(), 0);

  ShapingRequest request = requestFor(face, segment);
  request.atStart = true;
  request.atEnd = true;
  shapeInto(request, segment.cps, segment.clusters, segment.glyphs);
  // A marker glyph stands for no unit of the paragraph text, so its cluster is set to -1, which
  // can't be mistaken for a text index.
  for (ShapedGlyph& glyph : segment.glyphs)
    glyph.cluster = -1;

  const FontMetrics metrics = fontMetricsAt(face.info, segment.size, piece.line);
  segment.ascent = metrics.ascent;
  segment.descent = metrics.descent;
  segment.lineGap = metrics.lineGap;
  segment.underlinePos = metrics.underlinePos;
  segment.underlineThickness = metrics.underlineThickness;
  segment.strikePos = metrics.strikePos;
  segment.strikeThickness = metrics.strikeThickness;
  return segment;
}

}  // namespace

ShapedMarker shapeListMarker(FaceTable& faces, std::string_view markerUtf8,
                             const SlotFace& baseFace, const model::CharProps& baseChar,
                             std::uint8_t baseLevel) {
  const HbFontRegistry& registry = faces.registry();
  std::vector<MarkerPiece> pieces;
  const std::u16string marker = model::unicode::utf8ToUtf16(markerUtf8);
  for (std::size_t i = 0; i < marker.size();) {
    const model::unicode::DecodedCodePoint d = model::unicode::codePointAt(marker, i);
    i += d.length;
    int slot = baseFace.slot;
    LineMetrics line = baseFace.line;
    // A code point that neither the base face nor a fallback has stays in the base face, so
    // nothing is dropped from the marker.
    if (!faces.hasGlyph(baseFace.slot, d.cp)) {
      const FaceInfo* fallback = registry.fallbackFor(
          d.cp, weightOf(baseChar), toFontStyle(baseChar.fontStyle), baseChar.lang);
      if (fallback) {
        slot = faces.slotOf(*fallback);
        if (slot != baseFace.slot && !isCommonScript(scriptOf(d.cp))) {
          line = registry.lineMetrics(fallback->family, fallback->id);
        }
      }
    }
    // The first code point of a piece fixes its line metrics; later ones in the same slot do not
    // change them. "1." in the base face makes one piece.
    if (pieces.empty() || pieces.back().slot != slot) pieces.push_back({slot, line, {}});
    pieces.back().cps.push_back(d.cp);
  }

  ShapedMarker shaped;
  for (const MarkerPiece& piece : pieces) {
    shaped.segments.push_back(markerSegment(faces, piece, baseFace, baseChar, baseLevel));
    for (const ShapedGlyph& glyph : shaped.segments.back().glyphs)
      shaped.width += glyph.ax;
  }
  return shaped;
}

}  // namespace brisle::typeset::shaping
