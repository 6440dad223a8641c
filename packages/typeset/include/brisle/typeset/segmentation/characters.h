#pragma once

// The special characters of paragraph text and the character classes that
// line breaking, justification and line setting test. All are single
// UTF-16 code units.

namespace brisle::typeset {

inline constexpr char16_t TAB = u'\u0009';
inline constexpr char16_t LF = u'\u000A';
inline constexpr char16_t COLUMN_BREAK = u'\u000B';
inline constexpr char16_t FRAME_BREAK = u'\u000C';
inline constexpr char16_t CR = u'\u000D';
inline constexpr char16_t SPACE = u'\u0020';
inline constexpr char16_t NBSP = u'\u00A0';
inline constexpr char16_t SOFT_HYPHEN = u'\u00AD';
inline constexpr char16_t ZWSP = u'\u200B';
inline constexpr char16_t LINE_BREAK = u'\u2028';
inline constexpr char16_t PARA_SEP = u'\u2029';
inline constexpr char16_t IDEO_SPACE = u'\u3000';
inline constexpr char16_t FIELD = u'\uFFFC';

// Spaces are trimmed at line ends and stretched by justification; NBSP is
// one of them although it offers no break.
constexpr bool isSpace(char16_t u) {
  return u == SPACE || u == NBSP || u == IDEO_SPACE || (u >= 0x2000 && u <= 0x200A) ||
         u == 0x205F || u == 0x1680;
}

constexpr bool isBreakingWhitespace(char16_t u) {
  return isSpace(u) || u == TAB || u == LINE_BREAK;
}

constexpr bool isControlBreak(char16_t u) {
  return u == TAB || u == COLUMN_BREAK || u == FRAME_BREAK || u == LINE_BREAK || u == PARA_SEP ||
         u == LF || u == CR;
}

constexpr bool isForcedLineEnd(char16_t u) {
  return u == LINE_BREAK || u == COLUMN_BREAK || u == FRAME_BREAK;
}

// Scripts written without spaces between words, broken with a dictionary.
constexpr bool isDictionaryScript(char16_t u) {
  return (u >= 0x0E00 && u <= 0x0EFF) || (u >= 0x1000 && u <= 0x109F) ||
         (u >= 0x1780 && u <= 0x17FF) || (u >= 0x19E0 && u <= 0x19FF) ||
         (u >= 0xAA60 && u <= 0xAA7F);
}

// Units that continue a dictionary-script run without starting one.
constexpr bool isDictionaryContinuation(char16_t u) {
  return (u >= 0x0300 && u <= 0x036F) || (u >= 0x0E31 && u <= 0x0E4E) || u == ZWSP;
}

}  // namespace brisle::typeset
