/*
 * Converts text between UTF-16 and UTF-8, decodes little-endian byte pairs into UTF-16 units and
 * folds case for name lookup. Both conversions work through code points, joining or splitting
 * surrogate pairs on the way. A unit or sequence they reject yields U+FFFD and decoding goes on
 * behind it, so bad input raises no error.
 */
#include "compound/utf16_text.h"

#include "brisle/model/text.h"

namespace brisle::import {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf16(std::u16string& out, char32_t codePoint) {
  if (codePoint >= 0x10000) {
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(codePoint));
  }
}

}  // namespace

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The
      // low half is consumed here, hence the extra step of i.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      unit = REPLACEMENT;
    }
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else {
      out += model::toUtf8(unit);
    }
  }
  return out;
}

std::u16string utf16LeUnits(std::span<const std::uint8_t> bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return units;
}

std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                         : lead >= 0xE0                ? 3
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                                                       : 0;
    // A sequence cut off by the end of the text is caught here, before the loop below reads its
    // continuation bytes.
    if (length == 0 || i + length > text.size()) {
      out.push_back(static_cast<char16_t>(REPLACEMENT));
      ++i;
      continue;
    }
    // The mask strips the length bits of the lead byte: for E2 82 AC it is 0x0F, leaving 2, and
    // the two continuation bytes then build up 0x82 and 0x20AC.
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Two-byte forms need no test because leads C0 and C1 already got length 0.
    const bool overlong =
        (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    if (!valid || overlong || codePoint > 0x10FFFF || isHighSurrogate(codePoint) ||
        isLowSurrogate(codePoint)) {
      out.push_back(static_cast<char16_t>(REPLACEMENT));
      // Just the lead byte is given up, so the bytes after it are tried afresh: E2 82 41 becomes
      // two U+FFFD and then "A".
      ++i;
      continue;
    }
    appendUtf16(out, codePoint);
    i += length;
  }
  return out;
}

char16_t lowerCaseUnit(char16_t unit) {
  if (unit >= u'A' && unit <= u'Z') return static_cast<char16_t>(unit + 32);
  if (unit < 0xC0) return unit;
  // 0xD7 is the multiplication sign, which sits among the Latin-1 capitals but has no lower case.
  if (unit <= 0xDE && unit != 0xD7) return static_cast<char16_t>(unit + 32);
  if (unit >= 0x391 && unit <= 0x3A9 && unit != 0x3A2) return static_cast<char16_t>(unit + 32);
  if (unit >= 0x410 && unit <= 0x42F) return static_cast<char16_t>(unit + 32);
  // This Cyrillic row lies 80 below its small letters, not 32: U+0401 becomes U+0451.
  if (unit >= 0x400 && unit <= 0x40F) return static_cast<char16_t>(unit + 80);
  return unit;
}

std::u16string lowerCased(std::u16string_view text) {
  std::u16string out(text);
  for (auto& unit : out)
    unit = lowerCaseUnit(unit);
  return out;
}

}  // namespace brisle::import
