/*
 * Byte-wise string helpers that need no locale. Those returning a string_view, alone or in a
 * vector, point into the caller's text, which must outlive the result; the others return new
 * strings or a plain bool.
 */
#include "svg/svg_text_utils.h"

namespace brisle::import::svg {

std::string_view trimSvgSpace(std::string_view text) {
  while (!text.empty() && isSvgSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSvgSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

// Only A to Z change, so non-ASCII bytes and the length stay as they were; parseDeclarations
// relies on the equal length.
std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

std::string_view localName(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string collapseWhiteSpace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pendingSpace = false;
  for (char c : text) {
    if (isSvgSpace(c)) {
      // A space is noted here and written only before the next visible character, so leading and
      // trailing runs vanish: "  a \n b " becomes "a b".
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out.push_back(' ');
    pendingSpace = false;
    out.push_back(c);
  }
  return out;
}

std::vector<std::string_view> splitList(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < text.size()) {
    // Skips any mix of separators, so "10,,20 " gives 10 and 20.
    while (i < text.size() && (isSvgSpace(text[i]) || text[i] == ','))
      ++i;
    const std::size_t start = i;
    while (i < text.size() && !isSvgSpace(text[i]) && text[i] != ',')
      ++i;
    if (i > start) parts.push_back(text.substr(start, i - start));
  }
  return parts;
}

}  // namespace brisle::import::svg
