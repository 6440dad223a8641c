/*
 * Checks a URL in two steps: its scheme and minimum length first, then its total size and every
 * character. The text is decoded one code point at a time, and the first forbidden one ends the
 * scan. A refusal comes back as a message, and nullopt means the URL passed both steps.
 */
#include "lib/url_rule.h"

#include <cstdint>

namespace brisle::host {

namespace {

// Only `text` is folded to lower case, so `prefix` must be given in lower case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool isForbiddenCodePoint(std::uint32_t c) {
  if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) return true;  // controls and spaces
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '|':
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // The range U+2000 to U+200A holds the typographic spaces; the cases above list the spaces
      // outside it.
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Decodes one UTF-8 character; malformed bytes are reported as U+FFFD, which
// the rule allows, because the opener receives the bytes unchanged anyway.
std::uint32_t nextCodePoint(std::string_view text, size_t& index) {
  auto byte = [&](size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t first = byte(index);
  int length = first < 0x80           ? 1
               : (first >> 5) == 0x6  ? 2
               : (first >> 4) == 0xE  ? 3
               : (first >> 3) == 0x1E ? 4
                                      : 0;
  if (length == 0 || index + length > text.size()) {
    // A malformed character consumes one byte only, so a quote or space right after a broken lead
    // byte is still examined.
    ++index;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte. For E3 80 80 the length is 3, 0x7F >> 3 is
  // 0x0F and the lead gives 3; two shifts by six make 0x3000, which is forbidden.
  std::uint32_t code = length == 1 ? first : first & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    std::uint8_t next = byte(index + i);
    if ((next & 0xC0) != 0x80) {
      ++index;
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3F);
  }
  index += length;
  return code;
}

}  // namespace

std::optional<std::string> checkExternalUrl(std::string_view url) {
  bool allowedScheme = (startsWithIgnoringCase(url, "https://") && url.size() >= 9) ||
                       (startsWithIgnoringCase(url, "http://") && url.size() >= 8) ||
                       startsWithIgnoringCase(url, "mailto:");
  if (!allowedScheme) return std::string("only http(s) and mailto URLs can be opened");
  bool clean = url.size() <= MAX_EXTERNAL_URL_BYTES;
  for (size_t i = 0; clean && i < url.size();) {
    if (isForbiddenCodePoint(nextCodePoint(url, i))) clean = false;
  }
  if (!clean) return std::string("URL contains characters that are not allowed");
  return std::nullopt;
}

}  // namespace brisle::host
