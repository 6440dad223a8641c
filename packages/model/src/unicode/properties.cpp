/*
 * Answers questions about single code points from static Unicode tables: break and width classes,
 * script, emoji flags, mirrored glyphs, bracket partners and simple case mappings. Class and flag
 * queries go through tables::lookup, which reads a two-stage byte table in constant time. Sparse
 * mappings use a binary search instead, so their tables must stay sorted by code point. The
 * functions share no mutable state.
 */
#include "brisle/model/unicode/properties.h"

#include <algorithm>

#include "unicode/tables.h"

namespace brisle::model::unicode {

namespace {

// Binary search in a pair list sorted by its first member.
const tables::CodePointPair* findPair(const tables::CodePointPair* pairs, std::size_t count,
                                      char32_t cp) {
  const tables::CodePointPair* end = pairs + count;
  // lower_bound yields the first entry not below cp, which may be the end or a larger key, so the
  // equality test decides whether cp is mapped at all.
  const tables::CodePointPair* it = std::lower_bound(
      pairs, end, cp,
      [](const tables::CodePointPair& p, char32_t value) { return p.from < value; });
  return it != end && it->from == cp ? it : nullptr;
}

}  // namespace

LineBreakClass lineBreakClass(char32_t cp) {
  // The cast needs the table bytes to match the enum's numeric values, so reordering the
  // enumerators without regenerating the data would silently change the answers.
  return static_cast<LineBreakClass>(
      tables::lookup(tables::LINE_BREAK_INDEX, tables::LINE_BREAK_DATA, cp));
}

BidiClass bidiClass(char32_t cp) {
  return static_cast<BidiClass>(
      tables::lookup(tables::BIDI_CLASS_INDEX, tables::BIDI_CLASS_DATA, cp));
}

GraphemeBreak graphemeBreak(char32_t cp) {
  return static_cast<GraphemeBreak>(
      tables::lookup(tables::GRAPHEME_BREAK_INDEX, tables::GRAPHEME_BREAK_DATA, cp));
}

GeneralCategory generalCategory(char32_t cp) {
  return static_cast<GeneralCategory>(
      tables::lookup(tables::GENERAL_CATEGORY_INDEX, tables::GENERAL_CATEGORY_DATA, cp));
}

EastAsianWidth eastAsianWidth(char32_t cp) {
  return static_cast<EastAsianWidth>(
      tables::lookup(tables::EAST_ASIAN_WIDTH_INDEX, tables::EAST_ASIAN_WIDTH_DATA, cp));
}

bool isExtendedPictographic(char32_t cp) {
  // Both emoji properties share one byte per code point, so the bit has to be masked out: a byte
  // of 3 carries both flags.
  return (tables::lookup(tables::EMOJI_FLAGS_INDEX, tables::EMOJI_FLAGS_DATA, cp) &
          tables::EXTENDED_PICTOGRAPHIC_FLAG) != 0;
}

bool isEmojiPresentation(char32_t cp) {
  return (tables::lookup(tables::EMOJI_FLAGS_INDEX, tables::EMOJI_FLAGS_DATA, cp) &
          tables::EMOJI_PRESENTATION_FLAG) != 0;
}

std::string_view scriptCode(char32_t cp) {
  const std::uint8_t index = tables::lookup(tables::SCRIPT_INDEX, tables::SCRIPT_DATA, cp);
  // Each stored code is four letters plus a terminating NUL, hence the explicit length of 4.
  return index < tables::SCRIPT_CODE_COUNT ? std::string_view(tables::SCRIPT_CODES[index], 4)
                                           : std::string_view("Zzzz");
}

std::optional<char32_t> mirroringGlyph(char32_t cp) {
  if (const auto* pair = findPair(tables::MIRRORING, tables::MIRRORING_COUNT, cp)) return pair->to;
  return std::nullopt;
}

BracketPair bracketPair(char32_t cp) {
  const tables::BracketEntry* end = tables::BRACKETS + tables::BRACKET_COUNT;
  const tables::BracketEntry* it =
      std::lower_bound(tables::BRACKETS, end, cp,
                       [](const tables::BracketEntry& e, char32_t value) { return e.cp < value; });
  if (it == end || it->cp != cp) return {};
  return {it->pair, it->closing ? BracketType::Close : BracketType::Open};
}

char32_t simpleLowercase(char32_t cp) {
  // ASCII skips the search: 'A' (0x41) plus 0x20 is 'a' (0x61), and other ASCII comes back
  // unchanged.
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp;
  const auto* pair = findPair(tables::LOWERCASE, tables::LOWERCASE_COUNT, cp);
  return pair ? pair->to : cp;
}

char32_t simpleUppercase(char32_t cp) {
  if (cp < 0x80) return cp >= 'a' && cp <= 'z' ? cp - 0x20 : cp;
  const auto* pair = findPair(tables::UPPERCASE, tables::UPPERCASE_COUNT, cp);
  return pair ? pair->to : cp;
}

}  // namespace brisle::model::unicode
