/*
 * Answers text questions from the core's Unicode tables alone, so the language argument has no
 * effect on the results. Segmentation and case mapping walk UTF-16 text by code point, advancing
 * by the decoded length so that surrogate pairs stay whole. Collation builds on the lowercase
 * mapping, and the object holds no state between calls.
 */
#include <cstdio>

#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"
#include "text_services/platform.h"

namespace brisle::model {

namespace {

using unicode::GeneralCategory;

// Decimal digits and connector punctuation count as well, so "snake_case2" is one word.
bool isWordCharacter(char32_t cp) {
  const GeneralCategory gc = unicode::generalCategory(cp);
  return unicode::isLetterOrMark(gc) || gc == GeneralCategory::Nd || gc == GeneralCategory::Pc;
}

template <typename Map>
std::u16string mapEach(std::u16string_view text, Map map) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unicode::DecodedCodePoint d = unicode::codePointAt(text, i);
    unicode::appendUtf16(out, map(d.cp));
    i += d.length;
  }
  return out;
}

class FallbackTextServices final : public TextServices {
 public:
  std::vector<WordSegment> wordSegments(std::u16string_view text, std::string_view) override {
    std::vector<WordSegment> segments;
    for (std::size_t i = 0; i < text.size();) {
      const unicode::DecodedCodePoint d = unicode::codePointAt(text, i);
      const bool word = isWordCharacter(d.cp);
      // Only a word character after a word segment extends it; any other code point gets a segment
      // of its own. The segments cover the text without gaps: "ab, c" gives 0-2, 2-3, 3-4 and 4-5.
      if (segments.empty() || !word || !segments.back().wordLike) {
        segments.push_back({i, i + d.length, word});
      } else {
        segments.back().end = i + d.length;
      }
      i += d.length;
    }
    return segments;
  }

  std::u16string toUpper(std::u16string_view text, std::string_view) override {
    return mapEach(text, unicode::simpleUppercase);
  }

  std::u16string toLower(std::u16string_view text, std::string_view) override {
    return mapEach(text, unicode::simpleLowercase);
  }

  std::string decimalSeparator(std::string_view) override { return "."; }

  std::string numericDate(int year, int month, int day, std::string_view) override {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
  }

  // Compares the lowercase forms first and uses the original text only to break ties. "a" sorts
  // before "B", and "B" before "b".
  int collate(std::string_view a, std::string_view b, std::string_view) override {
    const std::u16string left = unicode::utf8ToUtf16(a), right = unicode::utf8ToUtf16(b);
    const std::u16string l = toLower(left, {}), r = toLower(right, {});
    if (l != r) return l < r ? -1 : 1;
    return left == right ? 0 : (left < right ? -1 : 1);
  }

  std::optional<std::u16string> decodeLegacy(std::string_view bytes,
                                             std::string_view encoding) override {
    if (encoding == "utf-8") return unicode::utf8ToUtf16(bytes);
    if (encoding == "iso-8859-1" || encoding == "latin1") {
      std::u16string out;
      out.reserve(bytes.size());
      // In Latin-1 the byte value is the code point. The cast prevents sign extension, which could
      // turn byte 0xE9 into U+FFE9.
      for (const char c : bytes)
        out.push_back(static_cast<unsigned char>(c));
      return out;
    }
    return std::nullopt;
  }
};

}  // namespace

std::unique_ptr<TextServices> createFallbackTextServices() {
  return std::make_unique<FallbackTextServices>();
}

}  // namespace brisle::model
