// The text each glyph stands for, and when a run needs ActualText.

#include <gtest/gtest.h>

#include "brisle/export/pdf_page_content.h"
#include "page_fixtures.h"

namespace brisle::exporter {
namespace {

// Terse form of a shaped glyph. A cluster of -1 marks a glyph with no source character, and the
// default advance lets a case spell out widths only where they decide the result.
struct GlyphSpec {
  std::uint32_t glyphId;
  std::int32_t cluster;
  double advance = 5;
};

struct GlyphTextCase {
  const char* name;
  std::string text;
  // Both offsets count UTF-16 units within the paragraph, while the text is UTF-8. In
  // "surrogatePairCluster" the text has five bytes, but the pair and the x make three units, so
  // the end is 3.
  std::size_t start;
  std::size_t end;
  // Bidi level: an odd one is right to left, so its clusters are expected to fall from glyph to
  // glyph.
  std::uint8_t level;
  std::vector<GlyphSpec> glyphs;
  std::vector<std::string> texts;
  bool marked;
};

class GlyphTextMapping : public ::testing::TestWithParam<GlyphTextCase> {};

TEST_P(GlyphTextMapping, GivesEachGlyphItsText) {
  const GlyphTextCase& c = GetParam();
  typeset::GlyphRun run;
  run.text = c.text;
  run.start = c.start;
  run.end = c.end;
  run.level = c.level;
  // Positions stay 0 for every glyph, so only ids, advances and clusters can tell the cases apart.
  for (const GlyphSpec& glyph : c.glyphs)
    run.glyphs.push_back({glyph.glyphId, 0, 0, glyph.advance, glyph.cluster});
  // The face's own map: glyph g stands for the letter 'a' + g.
  const GlyphTexts texts = mapGlyphTexts(
      run, [](std::uint32_t glyph) { return std::string(1, static_cast<char>('a' + glyph)); });
  EXPECT_EQ(texts.texts, c.texts);
  EXPECT_EQ(texts.marked, c.marked);
}

// Clusters win over the face's map: glyph 7 would be "h" there, yet as a ligature at cluster 0
// before cluster 2 it gets "fi". Where two glyphs share a cluster, the one with advance 5 takes
// the text and the one with advance 0 stays empty. Without clusters, one glyph takes the whole
// text and two glyphs for "xy" take a character each, but two glyphs for "xyz" fall back to the
// face and give "d" and "e".
INSTANTIATE_TEST_SUITE_P(
    Runs, GlyphTextMapping,
    ::testing::Values(
        GlyphTextCase{"oneGlyphPerCharacter",
                      "abc",
                      10,
                      13,
                      0,
                      {{1, 10}, {2, 11}, {3, 12}},
                      {"a", "b", "c"},
                      false},
        GlyphTextCase{
            "ligatureTakesBothCharacters", "fit", 0, 3, 0, {{7, 0}, {8, 2}}, {"fi", "t"}, false},
        GlyphTextCase{"decomposedCharacterIsMarked",
                      "\xC3\xA9",
                      0,
                      1,
                      0,
                      {{4, 0, 5}, {20, 0, 0}},
                      {"\xC3\xA9", ""},
                      true},
        GlyphTextCase{"widerLaterGlyphRepresentsTheCluster",
                      "\xC3\xA9",
                      0,
                      1,
                      1,
                      {{20, 0, 0}, {4, 0, 5}},
                      {"", "\xC3\xA9"},
                      false},
        GlyphTextCase{"leftToRightRunningBackwardsIsMarked",
                      "ab",
                      0,
                      2,
                      0,
                      {{2, 1}, {1, 0}},
                      {"b", "a"},
                      true},
        GlyphTextCase{
            "rightToLeftInVisualOrder", "ab", 0, 2, 1, {{2, 1}, {1, 0}}, {"b", "a"}, false},
        GlyphTextCase{"rightToLeftRunningForwardsIsMarked",
                      "ab",
                      0,
                      2,
                      1,
                      {{1, 0}, {2, 1}},
                      {"a", "b"},
                      true},
        GlyphTextCase{"glyphWithoutClusterUsesTheFace",
                      "ab",
                      0,
                      2,
                      0,
                      {{1, 0}, {7, -1}, {2, 1}},
                      {"a", "h", "b"},
                      false},
        GlyphTextCase{"surrogatePairCluster",
                      "\xF0\x9D\x90\x80x",
                      0,
                      3,
                      0,
                      {{1, 0}, {2, 2}},
                      {"\xF0\x9D\x90\x80", "x"},
                      false},
        GlyphTextCase{"withoutClustersOneGlyphTakesAll", "1/2", 0, 0, 0, {{9, -1}}, {"1/2"}, false},
        GlyphTextCase{"withoutClustersOneCodePointEach",
                      "xy",
                      0,
                      0,
                      0,
                      {{9, -1}, {9, -1}},
                      {"x", "y"},
                      false},
        GlyphTextCase{"withoutClustersOtherwiseTheFace",
                      "xyz",
                      0,
                      0,
                      0,
                      {{3, -1}, {4, -1}},
                      {"d", "e"},
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

// The string opens with the byte order mark FEFF, even for empty text. U+1D400 lies beyond four
// hex digits, so it is written as the surrogates D835 and DC00.
TEST(ActualText, IsUtf16InUppercaseHex) {
  EXPECT_EQ(actualTextString("A\xC3\xA9\xF0\x9D\x90\x80"), "<FEFF004100E9D835DC00>");
  EXPECT_EQ(actualTextString(""), "<FEFF>");
}

}  // namespace
}  // namespace brisle::exporter
