/*
 * Finds character and word boundaries in UTF-16 text for moving, selecting and deleting. Grapheme
 * questions go to the Unicode helpers and word questions to the installed text services, whose
 * segments are expected in ascending order. Backward deletion combines cluster and code point
 * steps.
 */
#include "brisle/model/text_boundaries.h"

#include <algorithm>

#include "brisle/model/text_services.h"
#include "brisle/model/unicode/grapheme.h"
#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"

namespace brisle::model {

std::size_t nextGraphemeBoundary(std::u16string_view text, std::size_t offset) {
  return unicode::nextGraphemeStart(text, offset);
}

std::size_t previousGraphemeBoundary(std::u16string_view text, std::size_t offset) {
  return unicode::previousGraphemeStart(text, offset);
}

TextRange wordAt(std::u16string_view text, std::size_t offset, std::string_view lang) {
  offset = std::min(offset, text.size());
  // No segment starts at the end of the text, so the range there is empty.
  if (offset == text.size()) return {offset, offset};
  for (const WordSegment& segment : textServices().wordSegments(text, lang)) {
    if (segment.start <= offset && offset < segment.end) return {segment.start, segment.end};
  }
  return {offset, offset};
}

std::size_t nextWordEnd(std::u16string_view text, std::size_t offset, std::string_view lang) {
  for (const WordSegment& segment : textServices().wordSegments(text, lang)) {
    // The end must lie strictly beyond the offset so that repeated calls advance. With "foo" and
    // "bar" as words in "foo bar", offset 1 gives 3 and offset 3 gives 7.
    if (segment.wordLike && segment.end > offset) return segment.end;
  }
  return text.size();
}

std::size_t previousWordStart(std::u16string_view text, std::size_t offset, std::string_view lang) {
  std::size_t start = 0;
  for (const WordSegment& segment : textServices().wordSegments(text, lang)) {
    // In "foo bar", offset 5 gives 4, and offset 4 gives 0 because a word starting at the offset
    // does not count.
    if (segment.start >= offset) break;
    if (segment.wordLike) start = segment.start;
  }
  return start;
}

std::size_t deleteBackwardBoundary(std::u16string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  if (offset == 0) return 0;
  std::size_t clusterStart = previousGraphemeBoundary(text, offset);
  for (std::size_t i = clusterStart; i < offset;) {
    unicode::DecodedCodePoint decoded = unicode::codePointAt(text, i);
    // Emoji and flags go as a whole cluster. Other clusters lose only their last code point, so
    // "e" with a combining accent keeps the "e".
    if (unicode::isExtendedPictographic(decoded.cp) ||
        unicode::graphemeBreak(decoded.cp) == unicode::GraphemeBreak::Regional_Indicator) {
      return clusterStart;
    }
    i += decoded.length;
  }
  return offset - unicode::codePointBefore(text, offset).length;
}

}  // namespace brisle::model
