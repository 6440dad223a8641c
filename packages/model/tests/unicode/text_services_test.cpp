// The platform's text services. Natively these are ICU's answers; the
// expectations are the ones every CLDR-based platform gives.

#include <gtest/gtest.h>

#include "brisle/model/text_services.h"

namespace brisle::model {
namespace {

// Keeps the starts of word-like segments only, so spaces and punctuation drop out: "Hello, world"
// gives 0 and 7.
std::vector<std::size_t> wordStarts(std::u16string_view text, std::string_view lang) {
  std::vector<std::size_t> starts;
  for (const WordSegment& s : textServices().wordSegments(text, lang)) {
    if (s.wordLike) starts.push_back(s.start);
  }
  return starts;
}

TEST(TextServices, WordSegmentsTileTheTextAndMarkWords) {
  const auto segments = textServices().wordSegments(u"Hello, world", "en");
  // Stops the test here when the list is empty, since front() and back() below need an element.
  ASSERT_FALSE(segments.empty());
  EXPECT_EQ(segments.front().start, 0u);
  EXPECT_EQ(segments.back().end, 12u);
  for (std::size_t i = 1; i < segments.size(); ++i) {
    // Each segment starts where the one before ends, so the list covers 0 to 12 with no gap or
    // overlap.
    EXPECT_EQ(segments[i].start, segments[i - 1].end);
  }
  EXPECT_EQ(wordStarts(u"Hello, world", "en"), (std::vector<std::size_t>{0, 7}));
  EXPECT_TRUE(textServices().wordSegments(u"", "en").empty());
}

#ifndef __EMSCRIPTEN__
// Emscripten builds leave out this test and the next three. The Thai text has no spaces, so only a
// dictionary can find the second word at unit 6.
TEST(TextServices, DictionaryScriptsAreSplitIntoWords) {
  // "สวัสดีครับ" (hello, polite) is two dictionary words.
  const auto thai =
      wordStarts(u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A", "th");
  EXPECT_EQ(thai, (std::vector<std::size_t>{0, 6}));
}

TEST(TextServices, LanguageSensitiveCaseMapping) {
  // Upper case can lengthen the text: the sharp s becomes "SS", so six letters turn into seven.
  EXPECT_EQ(textServices().toUpper(u"stra\u00DFe", "de"), u"STRASSE");
  // Turkish pairs dotted i with U+0130 and dotless U+0131 with I, so the language must reach the
  // mapping.
  EXPECT_EQ(textServices().toUpper(u"i", "tr"), u"\u0130");
  EXPECT_EQ(textServices().toUpper(u"i", "en"), u"I");
  EXPECT_EQ(textServices().toLower(u"I", "tr"), u"\u0131");
}

TEST(TextServices, LocaleNumbersAndDates) {
  EXPECT_EQ(textServices().decimalSeparator("en-US"), ".");
  EXPECT_EQ(textServices().decimalSeparator("de-DE"), ",");
  // A malformed language tag falls back to "." instead of failing.
  EXPECT_EQ(textServices().decimalSeparator("not a tag!"), ".");
  EXPECT_EQ(textServices().numericDate(2026, 3, 7, "en-US"), "3/7/2026");
  EXPECT_EQ(textServices().numericDate(2026, 3, 7, "de-DE"), "7.3.2026");
}

TEST(TextServices, CollationAndLegacyDecoding) {
  // Byte order would put "Banana" first, as capitals precede small letters there; collation
  // compares the letters before their case.
  EXPECT_LT(textServices().collate("apple", "Banana", "en"), 0);
  EXPECT_EQ(textServices().collate("same", "same", "en"), 0);
  EXPECT_EQ(textServices().decodeLegacy("\x80\x93", "windows-1252"), u"\u20AC\u201C");
  // Two bytes form one character in this encoding, so the length shrinks from 2 to 1.
  EXPECT_EQ(textServices().decodeLegacy("\x82\xA0", "shift_jis"), u"\u3042");
  EXPECT_EQ(textServices().decodeLegacy("x", "no-such-encoding"), std::nullopt);
}
#endif

class FixedServices final : public TextServices {
 public:
  std::vector<WordSegment> wordSegments(std::u16string_view t, std::string_view) override {
    return {{0, t.size(), true}};
  }
  std::u16string toUpper(std::u16string_view, std::string_view) override { return u"U"; }
  std::u16string toLower(std::u16string_view, std::string_view) override { return u"l"; }
  std::string decimalSeparator(std::string_view) override { return "#"; }
  std::string numericDate(int, int, int, std::string_view) override { return "d"; }
  int collate(std::string_view, std::string_view, std::string_view) override { return 0; }
  std::optional<std::u16string> decodeLegacy(std::string_view, std::string_view) override {
    return std::nullopt;
  }
};

TEST(TextServices, AnInstalledImplementationReplacesThePlatformsUntilReset) {
  FixedServices fixed;
  setTextServices(&fixed);
  EXPECT_EQ(textServices().decimalSeparator("de"), "#");
  // Null brings back the platform's services. It must happen before fixed leaves scope, or later
  // calls would go to a destroyed object.
  setTextServices(nullptr);
  EXPECT_NE(&textServices(), static_cast<TextServices*>(&fixed));
}

}  // namespace
}  // namespace brisle::model
