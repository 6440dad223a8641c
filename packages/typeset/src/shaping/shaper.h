#pragma once

// The one place that calls HarfBuzz's shaper. Segments, list markers and
// hyphens all describe what to shape with a ShapingRequest, so the shared
// buffer, the feature memo and the scaling rules live in one file.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/shaping/shaped_segment.h"

namespace brisle::typeset::shaping {

struct ShapingRequest {
  const FaceRecord* face = nullptr;
  double size = 0;
  double scaleX = 1;
  std::uint8_t level = 0;   // odd: right to left
  std::string_view script;  // a common script lets HarfBuzz guess
  std::string_view lang;    // empty: none
  const std::map<std::string, std::uint32_t>* features = nullptr;  // null: none
  double tracking = 0;
  bool atStart = false;  // HarfBuzz's beginning-of-text flag
  bool atEnd = false;    // end-of-text flag
};

// Appends the shaped glyphs to `out`.
void shapeInto(const ShapingRequest& request, std::span<const char32_t> cps,
               std::span<const std::uint32_t> clusters, std::vector<ShapedGlyph>& out);

// Joining scripts are never letter-spaced.
bool isJoiningScript(std::string_view script);

// The request that reproduces a segment's shaping.
ShapingRequest requestFor(const FaceRecord& face, const ShapedSegment& segment);

}  // namespace brisle::typeset::shaping
