// The `name` table: one string per name ID, taken from the record of the
// highest priority (Windows US English, other Windows, Unicode, Macintosh
// Roman English; everything else is ignored), the first record on ties.

#include "fonts/sfnt_reader.h"

namespace brisle::typeset::sfnt {
namespace {

constexpr std::size_t HEADER = 6;
constexpr std::size_t RECORD = 12;

int priority(std::uint16_t platform, std::uint16_t encoding, std::uint16_t language) {
  if (platform == 3) return language == 0x0409 ? 4 : 3;
  if (platform == 0) return 2;
  if (platform == 1 && encoding == 0 && language == 0) return 1;
  return 0;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Big-endian UTF-16; an unpaired surrogate becomes U+FFFD, an odd last byte
// is dropped.
std::string decodeUtf16(Bytes text) {
  std::string out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    char32_t unit = char32_t(text[i] << 8 | text[i + 1]);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < text.size()) {
      char32_t low = char32_t(text[i + 2] << 8 | text[i + 3]);
      if (low >= 0xDC00 && low < 0xE000) {
        appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    appendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
  }
  return out;
}

// Macintosh strings count one byte as one code point.
std::string decodeBytes(Bytes text) {
  std::string out;
  for (std::uint8_t byte : text)
    appendUtf8(out, byte);
  return out;
}

}  // namespace

std::map<std::uint16_t, std::string> readNames(Bytes nameTable) {
  Reader reader(nameTable);
  std::map<std::uint16_t, std::string> names;
  auto count = reader.u16(2);
  auto storage = reader.u16(4);
  if (!count || !storage) return names;
  std::map<std::uint16_t, int> bestPriority;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t at = HEADER + RECORD * i;
    if (!reader.range(at, RECORD)) break;  // the records run past the table
    const int rank = priority(*reader.u16(at), *reader.u16(at + 2), *reader.u16(at + 4));
    const std::uint16_t nameId = *reader.u16(at + 6);
    if (rank == 0 || bestPriority[nameId] >= rank) continue;
    auto text = reader.range(std::size_t(*storage) + *reader.u16(at + 10), *reader.u16(at + 8));
    if (!text) continue;
    names[nameId] = *reader.u16(at) == 1 ? decodeBytes(*text) : decodeUtf16(*text);
    bestPriority[nameId] = rank;
  }
  return names;
}

}  // namespace brisle::typeset::sfnt
