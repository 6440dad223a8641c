#pragma once

// UTF-16 and UTF-8 helpers for text of any origin. Decoding never fails: a
// lone surrogate in UTF-16 decodes to itself (its own code point, one unit
// long), and an ill-formed UTF-8 sequence decodes to U+FFFD per maximal
// subpart, as the Unicode Standard recommends.

#include <cstddef>
#include <string>
#include <string_view>

namespace brisle::model::unicode {

inline bool isHighSurrogate(char32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
inline bool isLowSurrogate(char32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

struct DecodedCodePoint {
  char32_t cp;
  std::size_t length;  // code units consumed, 1 or 2 for UTF-16, 1 to 4 for UTF-8
};

// The code point starting at `offset`; `offset` must be less than the length.
inline DecodedCodePoint codePointAt(std::u16string_view text, std::size_t offset) {
  const char32_t u = text[offset];
  if (isHighSurrogate(u) && offset + 1 < text.size() && isLowSurrogate(text[offset + 1])) {
    return {0x10000 + ((u - 0xD800) << 10) + (text[offset + 1] - 0xDC00), 2};
  }
  return {u, 1};
}

// The code point ending at `offset`; `offset` must be greater than 0.
inline DecodedCodePoint codePointBefore(std::u16string_view text, std::size_t offset) {
  const char32_t u = text[offset - 1];
  if (isLowSurrogate(u) && offset >= 2 && isHighSurrogate(text[offset - 2])) {
    return {0x10000 + ((text[offset - 2] - 0xD800) << 10) + (u - 0xDC00), 2};
  }
  return {u, 1};
}

// Decodes the UTF-8 sequence starting at `offset` (less than the length).
DecodedCodePoint decodeUtf8(std::string_view text, std::size_t offset);

// Appends a code point; surrogate code points and values beyond U+10FFFF
// are written as U+FFFD in UTF-8, since UTF-8 cannot carry them.
void appendUtf8(std::string& out, char32_t cp);
void appendUtf16(std::u16string& out, char32_t cp);

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace brisle::model::unicode
