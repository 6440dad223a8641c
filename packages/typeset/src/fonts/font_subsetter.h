#pragma once

// The registry's companion for PDF embedding: cuts a face down to the glyphs
// a document uses while keeping every glyph id, so the glyph ids of the
// layout stay valid in the embedded font.

#include <cstdint>
#include <span>
#include <vector>

#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::typeset {

class FontSubsetter {
 public:
  // The subset font's bytes, or empty when HarfBuzz gives up.
  std::vector<std::uint8_t> subset(const FaceRecord& record,
                                   std::span<const std::uint32_t> glyphs) const;
};

}  // namespace brisle::typeset
