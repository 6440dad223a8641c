#pragma once

// The shaped list marker of a paragraph: set in the base face at the base
// size, with fallback faces for code points the base face lacks.

#include <cstdint>
#include <string_view>

#include "brisle/model/styles.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"
#include "shaping/face_table.h"

namespace brisle::typeset::shaping {

ShapedMarker shapeListMarker(FaceTable& faces, std::string_view markerUtf8,
                             const SlotFace& baseFace, const model::CharProps& baseChar,
                             std::uint8_t baseLevel);

}  // namespace brisle::typeset::shaping
