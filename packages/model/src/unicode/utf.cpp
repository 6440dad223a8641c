/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, putting U+FFFD in place of
 * malformed UTF-8 instead of failing. Each string converter loops over a decoder and an appender
 * and advances by the length the decoder reports, so that length must be at least 1 or the loop
 * would never end.
 */
#include "brisle/model/unicode/utf.h"

namespace brisle::model::unicode {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

// The offset must be below text.size(), because the lead byte is read before any length check.
DecodedCodePoint decodeUtf8(std::string_view text, std::size_t offset) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
  const std::size_t available = text.size() - offset;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};

  // Length and the allowed range of the second byte (Table 3-7 of the
  // standard), which excludes overlong forms, surrogates and values beyond
  // U+10FFFF.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Stray continuation bytes, the overlong leads C0 and C1, and F5 to FF cannot start a
    // sequence, so a single byte is consumed.
    return {REPLACEMENT, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= available) return {REPLACEMENT, i};
    const unsigned char b = byte(i);
    const bool valid = i == 1 ? (b >= low && b <= high) : isContinuation(b);
    // The offending byte is left for the next call, so a character after a broken sequence
    // survives: E2 82 41 gives U+FFFD with length 2, then 'A'.
    if (!valid) return {REPLACEMENT, i};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, length};
}

void appendUtf8(std::string& out, char32_t cp) {
  // Surrogates have no valid UTF-8 form, so a lone one becomes U+FFFD as well.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp > 0x10FFFF) cp = REPLACEMENT;
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600, whose upper bits (0x3D) and low ten bits (0x200) give the pair D83D
    // DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // One unit per input byte is enough: a four-byte sequence yields two units, and anything shorter
  // yields one.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const DecodedCodePoint d = decodeUtf8(text, i);
    appendUtf16(out, d.cp);
    i += d.length;
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // This is a starting size and not a bound, since a single unit such as U+20AC needs three bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const DecodedCodePoint d = codePointAt(text, i);
    appendUtf8(out, d.cp);
    i += d.length;
  }
  return out;
}

}  // namespace brisle::model::unicode
