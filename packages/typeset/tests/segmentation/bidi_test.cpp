/*
 * Checks the bidirectional levels given to each UTF-16 unit and what is derived from them.
 * bidiLevels resolves a whole paragraph, lineLevels then adjusts a range of that result and needs
 * the same text with it, and visualOrder is fed hand-written levels. The language and grapheme
 * checks stand apart and share no data with these.
 */
#include <gtest/gtest.h>

#include <vector>

#include "brisle/typeset/segmentation/bidi.h"
#include "brisle/typeset/segmentation/grapheme.h"

namespace brisle::typeset {
namespace {

using Levels = std::vector<std::uint8_t>;
using Order = std::vector<std::size_t>;

// An explicit direction wins over everything. With "auto" the first paragraph's strong letters
// decide, and the language counts only when there are none: "123" gives 1 under "he" but 0 under
// "en".
TEST(BidiLevels, ParagraphLevelFromDirectionTextAndLanguage) {
  const struct {
    const char* name;
    std::u16string text;
    const char* direction;
    const char* lang;
    std::uint8_t baseLevel;
  } cases[] = {
      {"Arabic with auto", u"\u0645\u0631\u062D\u0628\u0627", "auto", "en", 1},
      {"digits with auto in Hebrew", u"123", "auto", "he", 1},
      {"digits with auto in English", u"123", "auto", "en", 0},
      {"digits with auto, region subtag", u"123", "auto", "ar_EG", 1},
      {"Latin forced right to left", u"abc", "rtl", "en", 1},
      {"Hebrew forced left to right", u"\u05D0", "ltr", "he", 0},
      {"empty right to left", u"", "rtl", "en", 1},
      {"empty auto in Arabic", u"", "auto", "ar", 1},
      {"empty auto in English", u"", "auto", "en", 0},
      {"first paragraph decides", u"abc\u2029\u05D0", "auto", "he", 0},
  };
  for (const auto& c : cases) {
    const BidiInfo info = bidiLevels(c.text, c.direction, c.lang);
    EXPECT_EQ(info.baseLevel, c.baseLevel) << c.name;
    EXPECT_EQ(info.levels.size(), c.text.size()) << c.name;
  }
}

TEST(BidiLevels, LevelsCoverBothUnitsOfSurrogatePairsAndLoneSurrogates) {
  // U+10900 PHOENICIAN LETTER ALF is right to left and outside the BMP.
  const std::u16string text = {u'a', 0xD802, 0xDD00, 0xDC00};
  const BidiInfo info = bidiLevels(text, "ltr", "");
  // Both halves of the pair share level 1, while the unpaired 0xDC00 resolves to the base level 0.
  // Levels stay indexed by unit, not by code point.
  EXPECT_EQ(info.levels, (Levels{0, 1, 1, 0}));
}

TEST(LineLevels, TrailingWhitespaceAndForcedEndsTakeTheBaseLevel) {
  // Right to left: "אב  " then LINE_BREAK; trailing spaces stay at the
  // logical end, visually left.
  const std::u16string text = u"\u05D0 \u05D1  \u2028";
  const BidiInfo info = bidiLevels(text, "rtl", "");
  const LineLevels line = lineLevels(text, info, 0, text.size());
  EXPECT_EQ(line.levels, (Levels{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(line.hangingStart, 3u);

  const std::u16string latin = u"ab \u05D0\u05D1  ";
  const BidiInfo ltr = bidiLevels(latin, "rtl", "");
  const LineLevels rtlLine = lineLevels(latin, ltr, 0, latin.size());
  // Latin inside a right-to-left paragraph rises to level 2; the space between the two scripts
  // takes the base level 1.
  EXPECT_EQ(rtlLine.levels, (Levels{2, 2, 1, 1, 1, 1, 1}));
  EXPECT_EQ(rtlLine.hangingStart, 5u);
}

TEST(LineLevels, TabsAndTheSpacesBeforeThemTakeTheBaseLevel) {
  const std::u16string text = u"\u05D0 \t\u05D1";
  const BidiInfo info = bidiLevels(text, "ltr", "");
  const LineLevels line = lineLevels(text, info, 0, text.size());
  EXPECT_EQ(line.levels, (Levels{1, 0, 0, 1}));
  EXPECT_EQ(line.hangingStart, 4u);
  // A part of the paragraph, and a range past its end.
  EXPECT_EQ(lineLevels(text, info, 3, 99).levels, (Levels{1}));
}

TEST(VisualOrder, Cases) {
  const struct {
    Levels levels;
    Order expected;
  } cases[] = {
      {{}, {}},
      {{1}, {0}},
      {{0, 0, 0}, {0, 1, 2}},
      {{1, 1, 1}, {2, 1, 0}},
      {{0, 1, 1, 0}, {0, 2, 1, 3}},
      {{1, 2, 2, 1}, {3, 1, 2, 0}},
      {{0, 2, 2, 0}, {0, 1, 2, 3}},
  };
  // Higher levels are reversed first. For {1, 2, 2, 1} the inner pair gives 0 2 1 3, then
  // reversing the whole line gives 3 1 2 0.
  for (const auto& c : cases)
    EXPECT_EQ(visualOrder(c.levels), c.expected);
}

TEST(IsRtlLanguage, PrimarySubtag) {
  const struct {
    const char* tag;
    bool rtl;
  } cases[] = {
      {"ar", true},  {"AR-eg", true}, {"he_IL", true}, {"ckb", true},   {"syr", true},
      {"en", false}, {"", false},     {"arab", false}, {"fa-IR", true}, {"de-AT", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isRtlLanguage(c.tag), c.rtl) << c.tag;
}

TEST(GraphemeBoundaries, CombiningMarksAndEmojiStayInOneCluster) {
  // The result has one entry more than the text has units; the last 1 marks the end of the text.
  EXPECT_EQ(graphemeBoundaries(u"e\u0301x"), (std::vector<std::uint8_t>{1, 0, 1, 1}));
  // Woman, ZWJ, laptop: one cluster of five units.
  EXPECT_EQ(graphemeBoundaries(u"\U0001F469\u200D\U0001F4BB"),
            (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 1}));
}

}  // namespace
}  // namespace brisle::typeset
