#include "shaping/paragraph_levels.h"

#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"

namespace brisle::typeset::shaping {

namespace {

using model::unicode::BidiClass;

const char* directionName(model::TextDirection direction) {
  switch (direction) {
    case model::TextDirection::Ltr:
      return "ltr";
    case model::TextDirection::Rtl:
      return "rtl";
    case model::TextDirection::Auto:
      break;
  }
  return "auto";
}

// Classes that can give a unit another level than 0 in a left-to-right
// paragraph: right-to-left letters, Arabic digits, paragraph separators
// (a new paragraph may take its own direction) and the explicit
// embeddings, overrides and isolates.
bool mayRaiseLevels(BidiClass c) {
  switch (c) {
    case BidiClass::R:
    case BidiClass::AL:
    case BidiClass::AN:
    case BidiClass::B:
    case BidiClass::LRE:
    case BidiClass::LRO:
    case BidiClass::RLE:
    case BidiClass::RLO:
    case BidiClass::PDF:
    case BidiClass::LRI:
    case BidiClass::RLI:
    case BidiClass::FSI:
    case BidiClass::PDI:
      return true;
    default:
      return false;
  }
}

}  // namespace

BidiInfo paragraphLevels(std::u16string_view text, model::TextDirection direction,
                         std::string_view lang) {
  if (direction != model::TextDirection::Rtl && !text.empty()) {
    bool leftToRight = false;  // a strong left-to-right letter was seen
    bool plain = true;
    for (std::size_t i = 0; i < text.size() && plain;) {
      const model::unicode::DecodedCodePoint d = model::unicode::codePointAt(text, i);
      i += d.length;
      const BidiClass c = model::unicode::bidiClass(d.cp);
      plain = !mayRaiseLevels(c);
      leftToRight = leftToRight || c == BidiClass::L;
    }
    // Without strong letters an automatic direction follows the language.
    if (plain && (direction == model::TextDirection::Ltr || leftToRight || !isRtlLanguage(lang))) {
      return {0, std::vector<std::uint8_t>(text.size(), 0)};
    }
  }
  return bidiLevels(text, directionName(direction), lang);
}

}  // namespace brisle::typeset::shaping
