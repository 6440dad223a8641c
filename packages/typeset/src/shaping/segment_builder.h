#pragma once

// Turning a draft of itemisation into a shaped segment: the effective size
// (superscript, subscript, small variants, drop caps), the feature set, the
// code points given to the shaper (field values, upper-casing) and the
// metrics that line height is computed from.

#include <cstddef>
#include <string_view>

#include "brisle/typeset/shaping/shaped_segment.h"
#include "shaping/face_table.h"
#include "shaping/itemizer.h"

namespace brisle::typeset::shaping {

// Superscript and subscript text is set at this fraction of the size.
inline constexpr double SCRIPT_POSITION_SCALE = 0.65;
inline constexpr double SUPERSCRIPT_RISE = 0.33;  // of the run's size
inline constexpr double SUBSCRIPT_DROP = 0.14;
inline constexpr double SMALL_VARIANT_SCALE = 0.72;

// `dropCapSize` replaces the size of drop-cap segments when positive.
ShapedSegment buildSegment(const SegmentDraft& draft, const RunSpan& run, const FaceTable& faces,
                           std::u16string_view text, double dropCapSize);

// Shapes a built segment's code points in place.
void shapeBuiltSegment(ShapedSegment& segment, const FaceRecord& face, std::size_t paragraphLength);

}  // namespace brisle::typeset::shaping
