/*
 * Works in two steps: buildSegment fills in everything about a segment except its glyphs, and
 * shapeBuiltSegment then derives the glyphs from that result. Code points and clusters are
 * parallel arrays, each cluster being the paragraph offset, in UTF-16 units, that its code point
 * came from. The glyphs inherit those offsets, which is how later line cutting finds its place in
 * the text.
 */
#include "shaping/segment_builder.h"

#include <algorithm>

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/shaping/font_metrics.h"
#include "shaping/case_mapping.h"
#include "shaping/shaper.h"

namespace brisle::typeset::shaping {

namespace {

// Tabs and breaks leave with both arrays empty, so shaping them later yields no glyphs.
void addCodePoints(ShapedSegment& segment, const SegmentDraft& draft, const RunSpan& run,
                   std::u16string_view text) {
  if (draft.kind != SegmentKind::Text) return;
  if (draft.field) {
    for (std::size_t i = 0; i < run.fieldValue.size();) {
      const model::unicode::DecodedCodePoint d = model::unicode::codePointAt(run.fieldValue, i);
      segment.cps.push_back(d.cp);
      // The field's value is not in the paragraph text, so all of it maps to the segment's start.
      segment.clusters.push_back(segment.start);
      i += d.length;
    }
    return;
  }
  const model::CharProps& props = *run.props;
  if (props.caps == model::Caps::AllCaps || draft.smallVariant) {
    segment.cps.reserve(draft.end - draft.start);
    segment.clusters.reserve(draft.end - draft.start);
    for (std::size_t i = draft.start; i < draft.end;) {
      const model::unicode::DecodedCodePoint d = model::unicode::codePointAt(text, i);
      // A lengthening mapping keeps the source offset on every code point.
      appendUpperCase(d.cp, props.lang, segment.cps);
      // Resizing fills only the entries just appended, so one source character that becomes two
      // code points gives both the same offset.
      segment.clusters.resize(segment.cps.size(), static_cast<std::uint32_t>(i));
      i += d.length;
    }
    return;
  }
  // One entry per UTF-16 unit is the upper bound; a surrogate pair takes two units but yields one
  // code point, so the arrays are trimmed to n afterwards.
  segment.cps.resize(draft.end - draft.start);
  segment.clusters.resize(draft.end - draft.start);
  std::size_t n = 0;
  for (std::size_t i = draft.start; i < draft.end; ++n) {
    const model::unicode::DecodedCodePoint d = model::unicode::codePointAt(text, i);
    segment.cps[n] = d.cp;
    segment.clusters[n] = static_cast<std::uint32_t>(i);
    i += d.length;
  }
  segment.cps.resize(n);
  segment.clusters.resize(n);
}

}  // namespace

ShapedSegment buildSegment(const SegmentDraft& draft, const RunSpan& run, const FaceTable& faces,
                           std::u16string_view text, double dropCapSize) {
  const model::CharProps& props = *run.props;
  const FaceRecord& face = faces.record(draft.face.slot);
  ShapedSegment segment;
  segment.start = draft.start;
  segment.end = draft.end;
  segment.kind = draft.kind;
  segment.fontId = face.info.id;

  double size = props.fontSize;
  double shift = props.baselineShift;
  // The shift is taken from the unscaled font size: a 10 point superscript rises 3.3 and is set at
  // 6.5, or 4.68 if it is also a small variant.
  if (props.position == model::ScriptPosition::Superscript) {
    shift += SUPERSCRIPT_RISE * props.fontSize;
    size *= SCRIPT_POSITION_SCALE;
  } else if (props.position == model::ScriptPosition::Subscript) {
    shift -= SUBSCRIPT_DROP * props.fontSize;
    size *= SCRIPT_POSITION_SCALE;
  }
  if (draft.smallVariant) size *= SMALL_VARIANT_SCALE;
  // Comes after the scalings because it discards them; the baseline shift is kept.
  if (draft.dropCap && dropCapSize > 0) size = dropCapSize;
  segment.size = size;
  segment.baselineShift = shift;

  segment.scaleX = props.horizontalScale / 100;
  segment.color = props.color;
  segment.highlight = props.highlight;
  segment.underline = props.underline;
  segment.strikethrough = props.strikethrough;
  segment.link = std::string(run.link);
  segment.syntheticBold = draft.face.syntheticBold;
  segment.syntheticItalic = draft.face.syntheticItalic;
  segment.level = draft.level;
  segment.script = scriptName(draft.script);
  segment.lang = props.lang;
  if (!props.kerning) segment.features["kern"] = 0;
  if (!props.ligatures) {
    segment.features["liga"] = 0;
    segment.features["clig"] = 0;
  }
  if (props.caps == model::Caps::SmallCaps && faces.hasSmallCaps(draft.face.slot)) {
    segment.features["smcp"] = 1;
  }
  // Tracking is in thousandths of the run's nominal em, whatever the
  // effective size.
  segment.tracking = draft.dropCap ? 0 : props.tracking / 1000 * props.fontSize;
  segment.field = draft.field;
  segment.dropCap = draft.dropCap;
  addCodePoints(segment, draft, run, text);

  const FontMetrics metrics = fontMetricsAt(face.info, size, draft.face.line);
  // A raised segment grows only its ascent and a lowered one only its descent, so a shift never
  // makes the line box smaller.
  segment.ascent = metrics.ascent + std::max(0.0, shift);
  segment.descent = metrics.descent + std::max(0.0, -shift);
  segment.lineGap = metrics.lineGap;
  segment.underlinePos = metrics.underlinePos;
  segment.underlineThickness = metrics.underlineThickness;
  segment.strikePos = metrics.strikePos;
  segment.strikeThickness = metrics.strikeThickness;
  return segment;
}

void shapeBuiltSegment(ShapedSegment& segment, const FaceRecord& face,
                       std::size_t paragraphLength) {
  ShapingRequest request = requestFor(face, segment);
  request.atStart = segment.start == 0;
  request.atEnd = segment.end == paragraphLength;
  // shapeInto appends, so without clearing, a second call would duplicate the glyphs.
  segment.glyphs.clear();
  shapeInto(request, segment.cps, segment.clusters, segment.glyphs);
}

}  // namespace brisle::typeset::shaping
