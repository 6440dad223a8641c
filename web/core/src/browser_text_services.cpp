/*
 * Carries text between the core and the JavaScript bridge. Text that is UTF-16 in the core crosses
 * as UTF-8 and is converted back on return, while language tags and plain strings go over as
 * std::string copies. Each method makes one synchronous call and keeps no state besides the
 * bridge.
 */
#include "browser_text_services.h"

#include "brisle/model/unicode/utf.h"

namespace brisle::web {

using emscripten::val;
using model::unicode::utf16ToUtf8;
using model::unicode::utf8ToUtf16;

std::vector<model::WordSegment> BrowserTextServices::wordSegments(std::u16string_view text,
                                                                  std::string_view lang) {
  // The bridge answers a flat list: start, end, wordLike (0 or 1), ...
  val flat = bridge_.call<val>("wordSegments", utf16ToUtf8(text), std::string(lang));
  std::vector<double> numbers = emscripten::vecFromJSArray<double>(flat);
  std::vector<model::WordSegment> segments;
  std::size_t length = text.size();
  // Takes whole triples only; one or two numbers left over at the end are ignored.
  for (std::size_t i = 0; i + 2 < numbers.size(); i += 3) {
    auto start = static_cast<std::size_t>(numbers[i]);
    auto end = static_cast<std::size_t>(numbers[i + 1]);
    // Offsets are checked against the UTF-16 length, although the text was sent as UTF-8. The
    // first range that is reversed or runs past the text ends the list, and the segments before it
    // are kept.
    if (start > end || end > length) break;
    segments.push_back({start, end, numbers[i + 2] != 0});
  }
  return segments;
}

std::u16string BrowserTextServices::toUpper(std::u16string_view text, std::string_view lang) {
  return utf8ToUtf16(
      bridge_.call<std::string>("caseMap", utf16ToUtf8(text), std::string(lang), true));
}

std::u16string BrowserTextServices::toLower(std::u16string_view text, std::string_view lang) {
  return utf8ToUtf16(
      bridge_.call<std::string>("caseMap", utf16ToUtf8(text), std::string(lang), false));
}

std::string BrowserTextServices::decimalSeparator(std::string_view lang) {
  return bridge_.call<std::string>("decimalSeparator", std::string(lang));
}

std::string BrowserTextServices::numericDate(int year, int month, int day, std::string_view lang) {
  return bridge_.call<std::string>("numericDate", year, month, day, std::string(lang));
}

int BrowserTextServices::collate(std::string_view a, std::string_view b, std::string_view lang) {
  return bridge_.call<int>("collate", std::string(a), std::string(b), std::string(lang));
}

std::optional<std::u16string> BrowserTextServices::decodeLegacy(std::string_view bytes,
                                                                std::string_view encoding) {
  // The view points straight into the module's memory without a copy, so it is meant for use
  // during this call only.
  val view(emscripten::typed_memory_view(bytes.size(),
                                         reinterpret_cast<const std::uint8_t*>(bytes.data())));
  val decoded = bridge_.call<val>("decodeLegacy", view, std::string(encoding));
  // Any answer other than a string means the bytes were not decoded; an empty string still counts
  // as a result.
  if (!decoded.isString()) return std::nullopt;
  return utf8ToUtf16(decoded.as<std::string>());
}

}  // namespace brisle::web
