/*
 * Answers face, coverage and fallback questions from memos and asks the registry only on a miss. A
 * request for family, weight and style resolves to a slot index, which the coverage queries then
 * take. Slots are only ever appended, so an index stays valid for the table's life.
 */
#include "shaping/face_table.h"

#include <cmath>

#include "brisle/model/unicode/utf.h"

namespace brisle::typeset::shaping {

FontStyle toFontStyle(model::FontStyle style) {
  return style == model::FontStyle::Italic ? FontStyle::Italic : FontStyle::Normal;
}

int weightOf(const model::CharProps& props) {
  // Rounds to the nearest integer, so 599.5 becomes 600 and counts as bold in resolve.
  return static_cast<int>(std::lround(props.fontWeight));
}

bool isDefaultIgnorable(char32_t cp) {
  return (cp >= 0x200B && cp <= 0x200F) || cp == 0x2060 || cp == 0xFEFF || cp == 0x00AD ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF) ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

int FaceTable::slotOf(const FaceInfo& face) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    // Compares addresses, not ids: the argument must be the registry's own FaceInfo, since a copy
    // would never match and would add another slot on each call.
    if (&slots_[i].record->info == &face) return static_cast<int>(i);
  }
  Slot slot;
  slot.record = &registry_.record(face.id);
  slot.hasSmcp = slot.record->hasFeature("smcp");
  slot.low.fill(-1);
  slots_.push_back(slot);
  return static_cast<int>(slots_.size() - 1);
}

SlotFace FaceTable::resolve(const model::CharProps& props) {
  const int weight = weightOf(props);
  for (const Resolved& r : resolved_) {
    if (r.weight == weight && r.style == props.fontStyle && r.family == props.fontFamily) {
      return r.face;
    }
  }
  // resolveFace, on the registry's own FaceInfo rather than a copy of it.
  const FontStyle style = toFontStyle(props.fontStyle);
  const FaceInfo& face = registry_.match(props.fontFamily, weight, style);
  Resolved r{props.fontFamily, weight, props.fontStyle, {}};
  r.face.slot = slotOf(face);
  r.face.line = registry_.lineMetrics(props.fontFamily, face.id);
  // Bold is synthesised only across the 600 line: a request for 700 answered by a 400 face gets
  // it, one answered by a 600 face does not.
  r.face.syntheticBold = weight >= 600 && face.weight < 600;
  r.face.syntheticItalic = style == FontStyle::Italic && face.style != FontStyle::Italic;
  resolved_.push_back(r);
  return r.face;
}

bool FaceTable::askRegistry(Slot& slot, char32_t cp) {
  // Code points up to U+00FF go in the flat array that hasGlyph reads inline; U+0100 and above go
  // in the map, where a stored false also counts as an answer.
  if (cp < slot.low.size()) {
    const bool has = registry_.hasGlyph(*slot.record, cp);
    slot.low[cp] = has ? 1 : 0;
    return has;
  }
  auto known = slot.high.find(cp);
  if (known != slot.high.end()) return known->second;
  const bool has = registry_.hasGlyph(*slot.record, cp);
  slot.high.emplace(cp, has);
  return has;
}

const FaceInfo* FaceTable::fallbackFor(char32_t cp, int weight, FontStyle style,
                                       std::string_view lang) {
  std::vector<FallbackQuestion>& asked = fallbacks_[cp];
  for (const FallbackQuestion& q : asked) {
    if (q.weight == weight && q.style == style && q.lang == lang) return q.answer;
  }
  const FaceInfo* answer = registry_.fallbackFor(cp, weight, style, lang);
  asked.push_back({cp, weight, style, std::string(lang), answer});
  return answer;
}

bool FaceTable::covers(int slot, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const model::unicode::DecodedCodePoint d = model::unicode::codePointAt(text, i);
    // Advances before the test, by two units for a surrogate pair. Text that is empty or wholly
    // ignorable counts as covered.
    i += d.length;
    if (!isDefaultIgnorable(d.cp) && !hasGlyph(slot, d.cp)) return false;
  }
  return true;
}

}  // namespace brisle::typeset::shaping
