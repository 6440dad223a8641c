#include "brisle/model/unicode/grapheme.h"

#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"

namespace brisle::model::unicode {

namespace {

using GB = GraphemeBreak;

// Walks the text code point by code point and decides, at every code point
// boundary, whether a cluster starts there. The state carries what the
// rules GB11 (emoji ZWJ sequences) and GB12/GB13 (flag pairs) look back at.
class GraphemeScanner {
 public:
  // Whether a cluster starts before a code point with property `next` and
  // emoji flag `nextPictographic`; updates the state either way.
  bool breakBefore(GB next, bool nextPictographic) {
    const bool result = decide(next, nextPictographic);
    advance(next, nextPictographic);
    return result;
  }

 private:
  bool decide(GB next, bool nextPictographic) const {
    if (!started_) return true;                                                   // GB1
    if (prev_ == GB::CR && next == GB::LF) return false;                          // GB3
    if (prev_ == GB::Control || prev_ == GB::CR || prev_ == GB::LF) return true;  // GB4
    if (next == GB::Control || next == GB::CR || next == GB::LF) return true;     // GB5
    if (prev_ == GB::L &&
        (next == GB::L || next == GB::V || next == GB::LV || next == GB::LVT)) {  // GB6
      return false;
    }
    if ((prev_ == GB::LV || prev_ == GB::V) && (next == GB::V || next == GB::T)) {  // GB7
      return false;
    }
    if ((prev_ == GB::LVT || prev_ == GB::T) && next == GB::T) return false;           // GB8
    if (next == GB::Extend || next == GB::ZWJ) return false;                           // GB9
    if (next == GB::SpacingMark) return false;                                         // GB9a
    if (prev_ == GB::Prepend) return false;                                            // GB9b
    if (prev_ == GB::ZWJ && pictographicBeforeZwj_ && nextPictographic) return false;  // GB11
    if (prev_ == GB::Regional_Indicator && next == GB::Regional_Indicator) {           // GB12, GB13
      return regionalIndicators_ % 2 == 0;
    }
    return true;  // GB999
  }

  void advance(GB next, bool nextPictographic) {
    // ExtPict Extend* ZWJ: remember that a pictograph opened the sequence.
    if (nextPictographic) {
      inPictographicSequence_ = true;
    } else if (next != GB::Extend && next != GB::ZWJ) {
      inPictographicSequence_ = false;
    }
    pictographicBeforeZwj_ = next == GB::ZWJ && inPictographicSequence_;
    if (next == GB::ZWJ) inPictographicSequence_ = false;
    regionalIndicators_ = next == GB::Regional_Indicator ? regionalIndicators_ + 1 : 0;
    prev_ = next;
    started_ = true;
  }

  GB prev_ = GB::Other;
  bool started_ = false;
  bool inPictographicSequence_ = false;
  bool pictographicBeforeZwj_ = false;
  std::size_t regionalIndicators_ = 0;
};

}  // namespace

std::vector<std::uint8_t> graphemeBoundaries(std::u16string_view text) {
  std::vector<std::uint8_t> starts(text.size() + 1, 0);
  GraphemeScanner scanner;
  for (std::size_t i = 0; i < text.size();) {
    const DecodedCodePoint d = codePointAt(text, i);
    if (scanner.breakBefore(graphemeBreak(d.cp), isExtendedPictographic(d.cp))) starts[i] = 1;
    i += d.length;
  }
  starts[text.size()] = 1;
  return starts;
}

std::size_t nextGraphemeStart(std::u16string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  // Clusters depend on what precedes them, so scan from the start.
  GraphemeScanner scanner;
  for (std::size_t i = 0; i < text.size();) {
    const DecodedCodePoint d = codePointAt(text, i);
    if (scanner.breakBefore(graphemeBreak(d.cp), isExtendedPictographic(d.cp)) && i > offset) {
      return i;
    }
    i += d.length;
  }
  return text.size();
}

std::size_t previousGraphemeStart(std::u16string_view text, std::size_t offset) {
  std::size_t last = 0;
  GraphemeScanner scanner;
  for (std::size_t i = 0; i < text.size() && i < offset;) {
    const DecodedCodePoint d = codePointAt(text, i);
    if (scanner.breakBefore(graphemeBreak(d.cp), isExtendedPictographic(d.cp))) last = i;
    i += d.length;
  }
  return last;
}

}  // namespace brisle::model::unicode
