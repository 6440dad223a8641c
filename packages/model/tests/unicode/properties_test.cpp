/*
 * Spot-checks the lookups that map one code point to its Unicode properties, bracket data and
 * simple case mappings. The samples favour the edges: unassigned code points, lone surrogates and
 * characters for which two related properties differ. Larger sets are tables of code point and
 * expected answer, and a failing row prints its code point in hex.
 */
#include <gtest/gtest.h>

#include "brisle/model/unicode/properties.h"

namespace brisle::model::unicode {
namespace {

TEST(Properties, LineBreakClassesIncludingDefaultsOfUnassignedRanges) {
  // U+3FFFD is unassigned but defaults to ID, as its plane is set aside for ideographs. 0x110000
  // lies past the last code point, and the lookup must still answer XX.
  const struct {
    char32_t cp;
    LineBreakClass expected;
  } cases[] = {
      {U'a', LineBreakClass::AL},     {U' ', LineBreakClass::SP},     {U'(', LineBreakClass::OP},
      {U')', LineBreakClass::CP},     {0x05D0, LineBreakClass::HL},   {0x0E01, LineBreakClass::SA},
      {0x3041, LineBreakClass::CJ},   {0x4E00, LineBreakClass::ID},   {0x200B, LineBreakClass::ZW},
      {0x200D, LineBreakClass::ZWJ},  {0x2028, LineBreakClass::BK},   {0xFFFC, LineBreakClass::CB},
      {0xD800, LineBreakClass::SG},   {0x1F1E6, LineBreakClass::RI},  {0x1F466, LineBreakClass::EB},
      {0x1F3FB, LineBreakClass::EM},  {0x3FFFD, LineBreakClass::ID},  {0xE0001, LineBreakClass::CM},
      {0x10FFFF, LineBreakClass::XX}, {0x110000, LineBreakClass::XX},
  };
  for (const auto& c : cases) {
    // The cast makes the stream print a number; C++20 deletes the output of char32_t to narrow
    // streams.
    EXPECT_EQ(lineBreakClass(c.cp), c.expected) << std::hex << static_cast<unsigned>(c.cp);
  }
}

TEST(Properties, BidiClassesIncludingDefaultsOfRightToLeftBlocks) {
  // U+05FF, U+07BF and U+20CF are unassigned and take the default of their block: R for Hebrew, AL
  // for Thaana and ET for currency signs. A plain default of L would lay out such text in the
  // wrong direction.
  const struct {
    char32_t cp;
    BidiClass expected;
  } cases[] = {
      {U'a', BidiClass::L},    {0x05D0, BidiClass::R},   {0x0627, BidiClass::AL},
      {U'1', BidiClass::EN},   {0x0661, BidiClass::AN},  {U' ', BidiClass::WS},
      {0x2029, BidiClass::B},  {U'\t', BidiClass::S},    {0x2067, BidiClass::RLI},
      {0x05FF, BidiClass::R},  {0x08FF, BidiClass::NSM}, {0x07BF, BidiClass::AL},
      {0x20CF, BidiClass::ET}, {0xFEFF, BidiClass::BN},  {0xD800, BidiClass::L},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bidiClass(c.cp), c.expected) << std::hex << static_cast<unsigned>(c.cp);
  }
}

TEST(Properties, GraphemeAndEmojiProperties) {
  EXPECT_EQ(graphemeBreak(0x0301), GraphemeBreak::Extend);
  EXPECT_EQ(graphemeBreak(0x1F1E6), GraphemeBreak::Regional_Indicator);
  // U+AC00 is a Hangul syllable without a final consonant, hence LV and not LVT.
  EXPECT_EQ(graphemeBreak(0xAC00), GraphemeBreak::LV);
  EXPECT_EQ(graphemeBreak(0x000D), GraphemeBreak::CR);
  EXPECT_TRUE(isExtendedPictographic(0x1F600));
  EXPECT_TRUE(isExtendedPictographic(0x00A9));
  EXPECT_FALSE(isExtendedPictographic(U'a'));
  EXPECT_TRUE(isEmojiPresentation(0x1F600));
  EXPECT_FALSE(isEmojiPresentation(0x00A9));
}

TEST(Properties, GeneralCategoryScriptAndWidth) {
  EXPECT_EQ(generalCategory(U'A'), GeneralCategory::Lu);
  EXPECT_EQ(generalCategory(0x0301), GeneralCategory::Mn);
  EXPECT_EQ(generalCategory(0xD800), GeneralCategory::Cs);
  EXPECT_EQ(generalCategory(0x0378), GeneralCategory::Cn);
  EXPECT_EQ(scriptCode(U'a'), "Latn");
  EXPECT_EQ(scriptCode(0x0627), "Arab");
  // The space is shared by many scripts and the accent takes the script of its base, so each has a
  // special code; the unassigned U+0378 gets "Zzzz".
  EXPECT_EQ(scriptCode(U' '), "Zyyy");
  EXPECT_EQ(scriptCode(0x0301), "Zinh");
  EXPECT_EQ(scriptCode(0x0378), "Zzzz");
  EXPECT_EQ(eastAsianWidth(0xFF08), EastAsianWidth::F);
  EXPECT_EQ(eastAsianWidth(0x4E00), EastAsianWidth::W);
  EXPECT_EQ(eastAsianWidth(U'a'), EastAsianWidth::Na);
}

TEST(Properties, MirroringAndBrackets) {
  EXPECT_EQ(mirroringGlyph(U'('), U')');
  EXPECT_EQ(mirroringGlyph(U'<'), U'>');
  // A character without a mirror image gives nullopt, not itself.
  EXPECT_EQ(mirroringGlyph(U'a'), std::nullopt);
  EXPECT_EQ(bracketPair(U'[').pair, U']');
  EXPECT_EQ(bracketPair(U'[').type, BracketType::Open);
  EXPECT_EQ(bracketPair(U'}').type, BracketType::Close);
  // "<" has a mirror image but is no paired bracket for the bidi algorithm, so the two lookups
  // must stay separate.
  EXPECT_EQ(bracketPair(U'<').type, BracketType::None);
  EXPECT_EQ(bracketPair(0x2329).pair, 0x232A);
}

TEST(Properties, SimpleCaseMappings) {
  // Simple mappings give exactly one code point. U+00DF would need two letters in upper case, so
  // it maps to itself, as do digits and surrogates.
  const struct {
    char32_t cp, lower, upper;
  } cases[] = {
      {U'A', U'a', U'A'},          {U'z', U'z', U'Z'},     {0x00C4, 0x00E4, 0x00C4},
      {0x00DF, 0x00DF, 0x00DF},    {0x0130, U'i', 0x0130}, {0x03A3, 0x03C3, 0x03A3},
      {0x10400, 0x10428, 0x10400}, {U'1', U'1', U'1'},     {0xD800, 0xD800, 0xD800},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(simpleLowercase(c.cp), c.lower) << std::hex << static_cast<unsigned>(c.cp);
    EXPECT_EQ(simpleUppercase(c.cp), c.upper) << std::hex << static_cast<unsigned>(c.cp);
  }
}

}  // namespace
}  // namespace brisle::model::unicode
