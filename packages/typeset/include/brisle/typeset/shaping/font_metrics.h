#pragma once

// Vertical metrics of a face at a size, and the line height that line
// spacing makes of them. Every value is in points.

#include <optional>
#include <string_view>

#include "brisle/model/styles.h"
#include "brisle/typeset/fonts/face_info.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::typeset {

struct FontMetrics {
  double ascent = 0;
  double descent = 0;  // a positive distance below the baseline
  double lineGap = 0;
  double capHeight = 0;
  double underlinePos = 0;  // negative below the baseline, as fonts store it
  double underlineThickness = 0;
  double strikePos = 0;
  double strikeThickness = 0;

  bool operator==(const FontMetrics&) const = default;
};

// With line metrics (em fractions) the ascent, descent and gap are those
// fractions of the size, else the face's own; decoration thicknesses are at
// least 0.25 pt so that hairlines stay visible.
FontMetrics fontMetricsAt(const FaceInfo& face, double size,
                          const std::optional<LineMetrics>& line);
// Throws FontError for an unregistered face id.
FontMetrics fontMetricsAt(const HbFontRegistry& registry, std::string_view faceId, double size,
                          const std::optional<LineMetrics>& line);

// "exact" is the value itself, "atLeast" the natural height but no less than
// the value, "multiple" the natural height times the value.
double lineHeight(double ascent, double descent, double lineGap,
                  const model::LineSpacing& lineSpacing);

}  // namespace brisle::typeset
