#pragma once

// Unicode character properties, answered from tables that the build
// generates from the Unicode Character Database (Debian's unicode-data), so
// that the native and the WebAssembly builds give identical answers.
//
// Every lookup accepts any char32_t: values above U+10FFFF get the
// properties of the noncharacter U+10FFFF, and surrogate code points (lone
// surrogates in UTF-16 text) get the properties the database gives them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace brisle::model::unicode {

// Line_Break values (UAX #14). The first 33 are the classes of the pair
// table; the rest are resolved to those before the table is consulted.
enum class LineBreakClass : std::uint8_t {
  OP,
  CL,
  CP,
  QU,
  GL,
  NS,
  EX,
  SY,
  IS,
  PR,
  PO,
  NU,
  AL,
  HL,
  ID,
  IN,
  HY,
  BA,
  BB,
  B2,
  ZW,
  CM,
  WJ,
  H2,
  H3,
  JL,
  JV,
  JT,
  RI,
  EB,
  EM,
  ZWJ,
  CB,
  BK,
  CR,
  LF,
  NL,
  SP,
  AI,
  SA,
  SG,
  XX,
  CJ,
};

// Bidi_Class values (UAX #9).
enum class BidiClass : std::uint8_t {
  L,
  R,
  AL,
  EN,
  ES,
  ET,
  AN,
  CS,
  NSM,
  BN,
  B,
  S,
  WS,
  ON,
  LRE,
  LRO,
  RLE,
  RLO,
  PDF,
  LRI,
  RLI,
  FSI,
  PDI,
};

// Grapheme_Cluster_Break values (UAX #29).
enum class GraphemeBreak : std::uint8_t {
  Other,
  CR,
  LF,
  Control,
  Extend,
  ZWJ,
  Regional_Indicator,
  Prepend,
  SpacingMark,
  L,
  V,
  T,
  LV,
  LVT,
};

enum class GeneralCategory : std::uint8_t {
  Lu,
  Ll,
  Lt,
  Lm,
  Lo,
  Mn,
  Mc,
  Me,
  Nd,
  Nl,
  No,
  Pc,
  Pd,
  Ps,
  Pe,
  Pi,
  Pf,
  Po,
  Sm,
  Sc,
  Sk,
  So,
  Zs,
  Zl,
  Zp,
  Cc,
  Cf,
  Cs,
  Co,
  Cn,
};

enum class EastAsianWidth : std::uint8_t { N, A, H, F, Na, W };

enum class BracketType : std::uint8_t { None, Open, Close };

struct BracketPair {
  char32_t pair = 0;  // the matching bracket
  BracketType type = BracketType::None;
};

LineBreakClass lineBreakClass(char32_t cp);
BidiClass bidiClass(char32_t cp);
GraphemeBreak graphemeBreak(char32_t cp);
GeneralCategory generalCategory(char32_t cp);
EastAsianWidth eastAsianWidth(char32_t cp);
bool isExtendedPictographic(char32_t cp);
bool isEmojiPresentation(char32_t cp);

// The ISO 15924 code of the Script property: "Latn", "Arab", "Zyyy" for
// Common, "Zinh" for Inherited, "Zzzz" for Unknown.
std::string_view scriptCode(char32_t cp);

// Bidi_Mirroring_Glyph, or nothing when the character has none.
std::optional<char32_t> mirroringGlyph(char32_t cp);

// Bidi_Paired_Bracket and Bidi_Paired_Bracket_Type; type None for
// characters that are no paired bracket.
BracketPair bracketPair(char32_t cp);

// Simple (one-to-one) case mappings of UnicodeData.txt; characters without
// a mapping map to themselves. Language-sensitive and lengthening mappings
// go through the text services.
char32_t simpleLowercase(char32_t cp);
char32_t simpleUppercase(char32_t cp);

inline bool isLetterOrMark(GeneralCategory gc) {
  return gc <= GeneralCategory::Me;
}

}  // namespace brisle::model::unicode
