/*
 * Forwards the UTF-16 text unchanged to the model library's grapheme segmentation and returns its
 * result.
 */
#include "brisle/typeset/segmentation/grapheme.h"

#include "brisle/model/unicode/grapheme.h"

namespace brisle::typeset {

std::vector<std::uint8_t> graphemeBoundaries(std::u16string_view text) {
  return model::unicode::graphemeBoundaries(text);
}

}  // namespace brisle::typeset
