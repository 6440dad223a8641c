// Fallback faces for characters the requested face cannot display.

#include <gtest/gtest.h>

#include "brisle/typeset/fonts/font_registry.h"
#include "registered_fonts.h"

namespace brisle::typeset {
namespace {

using testing::builtInFont;
using testing::builtInRegistry;

// Rows run from plain lookups to language-dependent ones. Each expected id ends in the style the
// face really has, so an italic request for Devanagari still names a normal face. Kana goes to the
// Japanese face even when the language is "zh"; the rows for U+6F22 are the ones where language
// alone changes the answer.
TEST(FontFallback, PicksTheScriptsFaceAtTheAskedWeightAndStyle) {
  const auto& registry = builtInRegistry();
  struct Case {
    char32_t codePoint;
    int weight;
    FontStyle style;
    std::string language;
    std::string faceId;
  };
  const std::vector<Case> cases = {
      {U'a', 700, FontStyle::Italic, "", "Noto Sans|700|italic"},
      {U'\u0627', 700, FontStyle::Normal, "ar", "Noto Sans Arabic|700|normal"},
      {U'\u05D0', 400, FontStyle::Normal, "", "Noto Sans Hebrew|400|normal"},
      {U'\u0915', 400, FontStyle::Italic, "", "Noto Sans Devanagari|400|normal"},
      {U'\u0E01', 700, FontStyle::Normal, "", "Noto Sans Thai|700|normal"},
      {U'\uD55C', 400, FontStyle::Normal, "", "Noto Sans KR|400|normal"},
      {U'\u3042', 400, FontStyle::Normal, "zh", "Noto Sans JP|400|normal"},
      // Han follows the language.
      {U'\u6F22', 400, FontStyle::Normal, "ja", "Noto Sans JP|400|normal"},
      {U'\u6F22', 400, FontStyle::Normal, "ja-JP", "Noto Sans JP|400|normal"},
      {U'\u6F22', 400, FontStyle::Normal, "ko_KR", "Noto Sans KR|400|normal"},
      {U'\u6F22', 400, FontStyle::Normal, "zh", "Noto Sans SC|400|normal"},
      {U'\u6F22', 400, FontStyle::Normal, "zh-TW", "Noto Sans SC|400|normal"},
      {U'\u6F22', 400, FontStyle::Normal, "", "Noto Sans SC|400|normal"},
      // Emoji presentation comes first; text symbols go through the common list.
      {U'\U0001F600', 400, FontStyle::Normal, "", "Noto Emoji|400|normal"},
      {U'\u263A', 400, FontStyle::Normal, "", "Noto Sans Symbols|400|normal"},
      {U'\u2713', 400, FontStyle::Normal, "", "Noto Sans Symbols2|400|normal"},
  };
  for (const auto& c : cases) {
    const FaceInfo* face = registry.fallbackFor(c.codePoint, c.weight, c.style, c.language);
    // ASSERT rather than EXPECT, because the next lines dereference the pointer. The code point is
    // streamed as an integer since C++20 deletes the stream operator for char32_t.
    ASSERT_NE(face, nullptr) << std::uint32_t(c.codePoint);
    EXPECT_EQ(face->id, c.faceId) << std::uint32_t(c.codePoint) << " " << c.language;
    EXPECT_TRUE(registry.hasGlyph(face->id, c.codePoint));
  }
}

TEST(FontFallback, TraditionalChinesePrefersATraditionalFace) {
  // No traditional Chinese face ships; stand one in that covers one ideograph.
  HbFontRegistry registry;
  // Two real faces that both cover U+6F22, so the synthetic one has to win on language and not
  // because it is the only candidate.
  registry.registerFont(builtInFont("NotoSansSC-Regular.ttf"));
  registry.registerFont(builtInFont("NotoSansJP-Regular.ttf"));
  testing::SyntheticFace traditional;
  traditional.names = {{1, "Noto Sans TC"}, {6, "NotoSansTC-Regular"}};
  // Glyph 1 rather than 0, since glyph 0 means a missing character and would not count as
  // coverage.
  traditional.cmap = {{U'\u6F22', 1}};
  registry.registerFont(testing::syntheticFont(traditional));
  struct Case {
    std::string language;
    std::string family;
  };
  // Regions match whatever their case, as "zh-hk" shows. A language with no Han preference of its
  // own, "de", gets the simplified face although the Japanese and traditional ones cover the
  // character too.
  const std::vector<Case> cases = {
      {"zh-Hant", "Noto Sans TC"}, {"zh-TW", "Noto Sans TC"}, {"zh-hk", "Noto Sans TC"},
      {"zh-MO", "Noto Sans TC"},   {"zh", "Noto Sans SC"},    {"zh-CN", "Noto Sans SC"},
      {"ja", "Noto Sans JP"},      {"de", "Noto Sans SC"},
  };
  for (const auto& c : cases) {
    const FaceInfo* face = registry.fallbackFor(U'\u6F22', 400, FontStyle::Normal, c.language);
    ASSERT_NE(face, nullptr) << c.language;
    EXPECT_EQ(face->family, c.family) << c.language;
  }
}

TEST(FontFallback, UncoveredCodePointsGiveNoneUntilAFontCoversThem) {
  HbFontRegistry registry;
  registry.registerFont(builtInFont("LiberationSans-Regular.ttf"));
  EXPECT_EQ(registry.fallbackFor(U'\u0915', 400, FontStyle::Normal, ""), nullptr);
  EXPECT_EQ(registry.fallbackFor(U'\u0915', 400, FontStyle::Normal, ""), nullptr);  // cached
  registry.registerFont(builtInFont("NotoSansDevanagari-Regular.ttf"));
  // The same query as before, now expected to succeed: registering a font must drop remembered
  // misses, or this would still be null.
  const FaceInfo* face = registry.fallbackFor(U'\u0915', 400, FontStyle::Normal, "");
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->family, "Noto Sans Devanagari");
  // U+10FFFD is the last private use code point, so even the full set of built-in faces has
  // nothing for it.
  EXPECT_EQ(builtInRegistry().fallbackFor(U'\U0010FFFD', 400, FontStyle::Normal, ""), nullptr);
}

}  // namespace
}  // namespace brisle::typeset
