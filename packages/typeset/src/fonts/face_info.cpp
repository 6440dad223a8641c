/*
 * Converts font styles, face sources and substitution reasons to names, and ranks how well an
 * available weight serves a desired one.
 */
#include "brisle/typeset/fonts/face_info.h"

#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::typeset {

std::string_view fontStyleName(FontStyle style) {
  return style == FontStyle::Italic ? "italic" : "normal";
}

// The comparison is exact: "Italic" or "oblique" gives Normal, as does an empty name.
FontStyle parseFontStyle(std::string_view name) {
  return name == "italic" ? FontStyle::Italic : FontStyle::Normal;
}

std::string_view faceSourceName(FaceSource source) {
  switch (source) {
    case FaceSource::Bundled:
      return "bundled";
    case FaceSource::System:
      return "system";
    case FaceSource::Document:
      return "document";
  }
  return "document";
}

std::string_view substitutionReasonName(SubstitutionReason reason) {
  switch (reason) {
    case SubstitutionReason::Equivalent:
      return "equivalent";
    case SubstitutionReason::Generic:
      return "generic";
    case SubstitutionReason::Default:
      return "default";
  }
  return "default";
}

// Smaller is better, in the order CSS font matching uses. The steps of 1000 keep the preferred
// direction ahead for weights from 1 to 1000. For a desired 400, an available 500 scores 100, 300
// scores 1100 and 700 scores 2300.
int weightDistance(int desired, int available) {
  if (desired == available) return 0;
  if (desired >= 400 && desired <= 500) {
    if (available > desired && available <= 500) return available - desired;
    if (available < desired) return 1000 + (desired - available);
    return 2000 + (available - desired);
  }
  if (desired < 400) {
    return available < desired ? desired - available : 1000 + (available - desired);
  }
  // Bold requests look heavier first: for 700, 900 scores 200 and 600 scores 1100.
  return available > desired ? available - desired : 1000 + (desired - available);
}

}  // namespace brisle::typeset
