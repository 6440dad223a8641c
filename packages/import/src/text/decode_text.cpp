// Guessing the encoding of a text file. Files without a byte-order mark are
// recognised as UTF-16 by the zero bytes that Latin text has in every other
// byte; anything that is not valid UTF-8 is taken as Windows-1252, the code
// page that most legacy Western text was written in.

#include <algorithm>

#include "brisle/import/text_import.h"
#include "brisle/model/text_services.h"
#include "brisle/model/unicode/utf.h"
#include "text/windows_1252.h"

namespace brisle::import {
namespace {

constexpr std::size_t SNIFF_LENGTH = 512;

enum class Endian { Little, Big };

std::string decodeUtf8Replacing(ByteView bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = model::unicode::decodeUtf8(text, i);
    model::unicode::appendUtf8(out, decoded.cp);
    i += decoded.length;
  }
  return out;
}

std::string decodeUtf16(ByteView bytes, Endian endian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint8_t first = bytes[i];
    const std::uint8_t second = bytes[i + 1];
    units.push_back(endian == Endian::Little ? static_cast<char16_t>(first | (second << 8))
                                             : static_cast<char16_t>((first << 8) | second));
  }
  return model::unicode::utf16ToUtf8(units);
}

std::optional<Endian> sniffUtf16(ByteView bytes) {
  if (bytes.size() < 4) return std::nullopt;
  const std::size_t length = std::min(bytes.size(), SNIFF_LENGTH);
  std::size_t evenZeros = 0;
  std::size_t oddZeros = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (bytes[i] == 0) ++(i % 2 == 0 ? evenZeros : oddZeros);
  }
  if (oddZeros * 4 > length && evenZeros == 0) return Endian::Little;
  if (evenZeros * 4 > length && oddZeros == 0) return Endian::Big;
  return std::nullopt;
}

// Well-formed UTF-8 as the Unicode Standard defines it: no overlong forms,
// no surrogates, nothing above U+10FFFF.
bool isStrictUtf8(ByteView bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (bytes.size() - i < length) return false;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

std::string decodeWindows1252Table(ByteView bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::uint8_t byte : bytes)
    model::unicode::appendUtf8(out, windows1252CodePoint(byte));
  return out;
}

// The platform's decoder, with the unassigned bytes kept as their own code
// points whatever the platform makes of them. A single-byte code page gives
// one UTF-16 unit per byte; any other answer is not trusted.
std::string decodeWindows1252(ByteView bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::optional<std::u16string> decoded = model::textServices().decodeLegacy(text, "windows-1252");
  if (!decoded || decoded->size() != bytes.size()) return decodeWindows1252Table(bytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (isUnassignedInWindows1252(bytes[i])) (*decoded)[i] = bytes[i];
  }
  return model::unicode::utf16ToUtf8(*decoded);
}

}  // namespace

std::string decodeText(ByteView bytes) {
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    return decodeUtf8Replacing(bytes.subspan(3));
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
    return decodeUtf16(bytes.subspan(2), Endian::Little);
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
    return decodeUtf16(bytes.subspan(2), Endian::Big);
  if (auto endian = sniffUtf16(bytes)) return decodeUtf16(bytes, *endian);
  if (isStrictUtf8(bytes))
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return decodeWindows1252(bytes);
}

}  // namespace brisle::import
