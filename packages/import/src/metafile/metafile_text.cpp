/*
 * Decodes the text bytes of metafile records to UTF-8. Text in a legacy code page goes through the
 * model's text services to UTF-16, and wide text is assembled from byte pairs, so both share one
 * step that joins surrogates and writes UTF-8. When a character set has no encoding name, or the
 * service returns no result, each byte becomes a code point of its own.
 */
#include "metafile/metafile_text.h"

#include <optional>
#include <string_view>

#include "brisle/model/text_services.h"

namespace brisle::import::metafile {
namespace {

// Picks the shortest form that holds the code point: 0xE9 takes two bytes, C3 A9.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string fromUtf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Each surrogate carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      appendUtf8(
          out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      // The low surrogate is already used; reading it again would treat it as unpaired.
      ++i;
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      appendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace

const char* charsetEncoding(int charset) {
  switch (charset) {
    case 0:
    case 1:
      return "windows-1252";
    case 77:
      return "macintosh";
    case 128:
      return "shift_jis";
    case 129:
    case 130:
      return "euc-kr";
    case 134:
      return "gbk";
    case 136:
      return "big5";
    case 161:
      return "windows-1253";
    case 162:
      return "windows-1254";
    case 163:
      return "windows-1258";
    case 177:
      return "windows-1255";
    case 178:
      return "windows-1256";
    case 186:
      return "windows-1257";
    case 204:
      return "windows-1251";
    case 222:
      return "windows-874";
    case 238:
      return "windows-1250";
    default:
      return "";
  }
}

std::string decodeAnsi(std::span<const std::uint8_t> bytes, int charset) {
  const std::string_view encoding = charsetEncoding(charset);
  if (!encoding.empty()) {
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (std::optional<std::u16string> decoded = model::textServices().decodeLegacy(raw, encoding))
      return fromUtf16(*decoded);
  }
  // Bytes from 0x80 up become two UTF-8 bytes, so the result is valid UTF-8 even here, as the text
  // output requires.
  std::string out;
  for (const std::uint8_t byte : bytes)
    appendUtf8(out, byte);
  return out;
}

std::string decodeUtf16le(std::span<const std::uint8_t> bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // Pairs are read low byte first, so 41 00 is U+0041; an odd last byte is ignored.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  return fromUtf16(units);
}

}  // namespace brisle::import::metafile
