/*
 * Scales a face's design-unit metrics to a font size, lets em-relative line metrics passed in
 * replace the face's own, and turns ascent, descent and gap into a line pitch.
 */
#include "brisle/typeset/shaping/font_metrics.h"

#include <algorithm>

namespace brisle::typeset {

namespace {

constexpr double MIN_DECORATION_THICKNESS = 0.25;

}  // namespace

FontMetrics fontMetricsAt(const FaceInfo& face, double size,
                          const std::optional<LineMetrics>& line) {
  const double s = size / face.unitsPerEm;
  FontMetrics m;
  if (line) {
    m.ascent = line->ascent * size;
    m.descent = line->descent * size;
    m.lineGap = line->lineGap * size;
  } else {
    m.ascent = face.ascender * s;
    // The sign flips because the face holds its descender as a negative distance below the
    // baseline: -200 units of 1000 at size 10 give a descent of 2.
    m.descent = -face.descender * s;
    m.lineGap = std::max(0.0, face.lineGap * s);
  }
  m.capHeight = face.capHeight * s;
  m.underlinePos = face.underlinePosition * s;
  m.underlineThickness = std::max(MIN_DECORATION_THICKNESS, face.underlineThickness * s);
  m.strikePos = face.strikeoutPosition * s;
  m.strikeThickness = std::max(MIN_DECORATION_THICKNESS, face.strikeoutThickness * s);
  return m;
}

FontMetrics fontMetricsAt(const HbFontRegistry& registry, std::string_view faceId, double size,
                          const std::optional<LineMetrics>& line) {
  return fontMetricsAt(registry.record(faceId).info, size, line);
}

double lineHeight(double ascent, double descent, double lineGap,
                  const model::LineSpacing& lineSpacing) {
  const double natural = ascent + descent + lineGap;
  switch (lineSpacing.mode) {
    case model::LineSpacingMode::Exact:
      return lineSpacing.value;
    case model::LineSpacingMode::AtLeast:
      return std::max(natural, lineSpacing.value);
    case model::LineSpacingMode::Multiple:
      break;
  }
  // Multiple scales the gap along with ascent and descent: 8 + 2 + 1 at a value of 1.5 gives 16.5.
  return natural * lineSpacing.value;
}

}  // namespace brisle::typeset
