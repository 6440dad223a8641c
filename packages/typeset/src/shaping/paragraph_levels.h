#pragma once

// Bidi levels of a paragraph to prepare. Most paragraphs hold no
// right-to-left text at all; in a left-to-right paragraph such text is level
// 0 throughout, which this answers after one scan of the classes instead of
// running the whole UAX #9 resolution.

#include <string_view>

#include "brisle/model/styles.h"
#include "brisle/typeset/segmentation/bidi.h"

namespace brisle::typeset::shaping {

// Equal to bidiLevels(text, direction, lang) in every case.
BidiInfo paragraphLevels(std::u16string_view text, model::TextDirection direction,
                         std::string_view lang);

}  // namespace brisle::typeset::shaping
