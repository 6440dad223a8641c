// Symbol-font characters to Unicode: known glyphs of each font, the space
// every font shares, codes without an equivalent and font name matching.

#include <gtest/gtest.h>

#include "pub_text/symbol_fonts.h"

namespace brisle::import::quill {
namespace {

TEST(SymbolFonts, KnownCharactersOfEachFont) {
  struct Case {
    SymbolFont font;
    char32_t code;
    char32_t unicode;
  };
  const Case cases[] = {
      {SymbolFont::Wingdings, 0x4A, 0x263A},    // smiling face
      {SymbolFont::Symbol, 0x61, 0x03B1},       // alpha
      {SymbolFont::Symbol, 0x22, 0x2200},       // for all
      {SymbolFont::Wingdings2, 0x50, 0x1F5F8},  // light check mark
      {SymbolFont::Wingdings2, 0x52, 0x2611},   // ballot box with check
      {SymbolFont::Wingdings2, 0x54, 0x2612},   // ballot box with X
      {SymbolFont::Wingdings2, 0x6A, 0x2460},   // circled digit one
      {SymbolFont::Wingdings2, 0xF9, 0x2042},   // asterism, the last glyph
      {SymbolFont::Wingdings3, 0x21, 0x2B60},   // leftwards triangle-headed arrow
      {SymbolFont::Wingdings3, 0x70, 0x25B2},   // black up-pointing triangle
      {SymbolFont::Wingdings3, 0x75, 0x25B6},   // black right-pointing triangle
      {SymbolFont::Wingdings3, 0xF0, 0x1F897},  // the last glyph
      {SymbolFont::Webdings, 0x61, 0x2714},     // heavy check mark
      {SymbolFont::Webdings, 0x48, 0x1F3E0},    // house
      {SymbolFont::Webdings, 0x7A, 0x1F6AD},    // no smoking
      {SymbolFont::Webdings, 0xFF, 0x1F54A},    // dove, the last code
  };
  for (const Case& c : cases) {
    EXPECT_EQ(symbolToUnicode(c.font, c.code), c.unicode)
        << static_cast<int>(c.font) << " " << static_cast<unsigned>(c.code);
  }
}

TEST(SymbolFonts, SpaceEverywhereAndZeroWhereTheFontHasNoGlyph) {
  for (SymbolFont font : {SymbolFont::Wingdings, SymbolFont::Wingdings2, SymbolFont::Wingdings3,
                          SymbolFont::Webdings, SymbolFont::Symbol}) {
    EXPECT_EQ(symbolToUnicode(font, 0x20), U' ') << static_cast<int>(font);
    EXPECT_EQ(symbolToUnicode(font, 0x1F), 0u) << static_cast<int>(font);
    EXPECT_EQ(symbolToUnicode(font, 0x100), 0u) << static_cast<int>(font);
    EXPECT_EQ(symbolToUnicode(font, 0xF061), 0u) << static_cast<int>(font);
  }
  EXPECT_EQ(symbolToUnicode(SymbolFont::Wingdings2, 0xFF), 0u);
  EXPECT_EQ(symbolToUnicode(SymbolFont::Wingdings3, 0xF1), 0u);
  EXPECT_EQ(symbolToUnicode(SymbolFont::Webdings, 0x7F), 0u);
}

TEST(SymbolFonts, FontNamesIgnoreCaseAndSpacing) {
  EXPECT_EQ(symbolFontOf("Wingdings 2"), SymbolFont::Wingdings2);
  EXPECT_EQ(symbolFontOf(" WINGDINGS\t\t3 "), SymbolFont::Wingdings3);
  EXPECT_EQ(symbolFontOf("webdings"), SymbolFont::Webdings);
  EXPECT_EQ(symbolFontOf("Wingdings 1"), SymbolFont::Wingdings);
  EXPECT_FALSE(symbolFontOf("Wingdings2"));
  EXPECT_FALSE(symbolFontOf("Webdings Bold"));
}

}  // namespace
}  // namespace brisle::import::quill
