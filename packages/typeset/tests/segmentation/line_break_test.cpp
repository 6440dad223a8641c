/*
 * Checks where breakOpportunities lets a line end, as UTF-16 offsets with a flag for a required
 * break and one for a hyphen. The breaks helper supplies "en" and no hyphenation points unless
 * told otherwise. Fixed strings are compared with their entire list, while generated strings are
 * checked only for properties that hold for any non-empty text. The character predicates are
 * tested directly at the end.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "brisle/typeset/segmentation/characters.h"
#include "brisle/typeset/segmentation/line_break.h"

namespace brisle::typeset {

// GoogleTest finds this printer by argument-dependent lookup, which does not look into the unnamed
// namespace below, so it has to stay outside it.
void PrintTo(const BreakOpportunity& b, std::ostream* os) {
  *os << "{" << b.pos << (b.required ? " required" : "") << (b.hyphen ? " hyphen" : "") << "}";
}

namespace {

using Breaks = std::vector<BreakOpportunity>;

Breaks breaks(std::u16string_view text, std::vector<std::size_t> hyphens = {},
              std::string_view lang = "en") {
  return breakOpportunities(text, lang, hyphens);
}

TEST(BreakOpportunities, Cases) {
  const struct {
    const char* name;
    std::u16string text;
    // Each entry reads pos, required, hyphen. A position lies after the spaces, so "Hello world"
    // breaks at 6. The end of the text is a required entry, except for empty text, whose single
    // entry at 0 is not required.
    Breaks expected;
  } cases[] = {
      {"empty text", u"", {{0, false, false}}},
      {"two words", u"Hello world", {{6, false, false}, {11, true, false}}},
      {"line break", u"ab\u2028cd", {{3, true, false}, {5, true, false}}},
      {"column break", u"ab\u000Bcd", {{3, true, false}, {5, true, false}}},
      {"frame break", u"ab\u000Ccd", {{3, true, false}, {5, true, false}}},
      {"lone CR", u"ab\rcd", {{3, false, false}, {5, true, false}}},
      {"CR LF", u"ab\r\ncd", {{4, true, false}, {6, true, false}}},
      {"NEL is mandatory but not required", u"ab\u0085cd", {{3, false, false}, {5, true, false}}},
      {"soft hyphen", u"co\u00ADoperate", {{3, false, true}, {10, true, false}}},
      {"field between letters", u"a\uFFFCb", {{3, true, false}}},
      {"one leading space", u" word", {{5, true, false}}},
      {"leading spaces", u"   word next", {{8, false, false}, {12, true, false}}},
      {"leading spaces after a line break", u"a\u2028  b", {{2, true, false}, {5, true, false}}},
      {"trailing spaces end with the text", u"a  ", {{3, true, false}}},
      {"hyphen after letters", u"well-known", {{5, false, false}, {10, true, false}}},
      {"ideographs",
       u"\u4E00\u4E8C\u4E09",
       {{1, false, false}, {2, false, false}, {3, true, false}}},
      {"small kana do not start a line", u"\u30AD\u30E3", {{2, true, false}}},
      {"lone surrogates break like letters",
       std::u16string{u'a', 0xD800, u' ', 0xDC00},
       {{3, false, false}, {4, true, false}}},
      {"price", u"$(12.50)", {{8, true, false}}},
      {"flags pair up",
       u"\U0001F1E6\U0001F1E8\U0001F1E6\U0001F1E8",
       {{4, false, false}, {8, true, false}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(breaks(c.text), c.expected) << c.name;
}

// Offset 3 is both the place after the soft hyphen and a given point, yet it appears once. A point
// past the end, such as 99, is dropped.
TEST(BreakOpportunities, HyphenationPointsAddOpportunitiesButKeepExistingFlags) {
  // co-op-er-ate with a soft hyphen after "co"
  EXPECT_EQ(breaks(u"co\u00ADoperate", {3, 5, 7}),
            (Breaks{{3, false, true}, {5, false, true}, {7, false, true}, {10, true, false}}));
  // A point where a space already allows a break leaves it non-hyphenated;
  // points at 0 and at the end are ignored.
  EXPECT_EQ(breaks(u"ab cd", {0, 3, 5, 99}), (Breaks{{3, false, false}, {5, true, false}}));
}

TEST(BreakOpportunities, ThaiWithoutSpacesBreaksBetweenDictionaryWords) {
  // "สวัสดีครับ" is two words; the rules alone find no opportunity inside.
  const std::u16string thai = u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A";
#ifndef __EMSCRIPTEN__
  // The first word has six units and the second four. The break at 6 appears although the language
  // is "en", so the script of the text, not the language, selects the dictionary.
  EXPECT_EQ(breaks(thai, {}, "en"), (Breaks{{6, false, false}, {10, true, false}}));
#else
  // Here only the closing entry is compared, so the test does not depend on a break at 6 being
  // found.
  EXPECT_EQ(breaks(thai, {}, "en").back(), (BreakOpportunity{10, true, false}));
#endif
}

TEST(BreakOpportunities, ListIsSortedUniqueAndEndsRequiredForAnyInput) {
  // A deterministic mix of every kind of unit, lone surrogates included.
  const char16_t alphabet[] = {
      u'a', u' ',      u'\u2028', u'\r',  u'\n',  u'\u00AD', u'\uFFFC', u'(',      u')',      u'1',
      u'.', u'\u0E01', u'\u0E31', 0xD83D, 0xDE00, u'\u200D', u'\u0301', u'\u4E00', u'\u200B', u'-'};
  // The fixed seed makes a failing round repeatable.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    // Lengths run from 1 to 40. Zero is left out because the entry for empty text is not required
    // and would fail the check on the last entry.
    const int length = 1 + round % 40;
    for (int k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      // The upper bits pick the unit because the low bits of this kind of generator repeat after
      // short periods.
      text.push_back(alphabet[(seed >> 16) % (sizeof alphabet / sizeof alphabet[0])]);
    }
    // In texts of one or two units some of these points fall at or past the end, so ignored points
    // are covered too.
    const Breaks result = breaks(text, {1, 2, 3});
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result.back(), (BreakOpportunity{text.size(), true, false}));
    for (std::size_t k = 0; k < result.size(); ++k) {
      EXPECT_GT(result[k].pos, 0u);
      if (k > 0) {
        // Strictly rising positions prove both the sorting and the absence of duplicates.
        EXPECT_LT(result[k - 1].pos, result[k].pos);
      }
    }
  }
}

// The predicates overlap without being nested: a tab is breaking whitespace but not a space, and
// PARA_SEP is a control break but not a forced line end.
TEST(CharacterClasses, SpacesBreaksAndDictionaryScripts) {
  EXPECT_TRUE(isSpace(NBSP));
  EXPECT_TRUE(isSpace(u'\u2009'));
  EXPECT_FALSE(isSpace(TAB));
  EXPECT_TRUE(isBreakingWhitespace(TAB));
  EXPECT_TRUE(isBreakingWhitespace(LINE_BREAK));
  EXPECT_FALSE(isBreakingWhitespace(COLUMN_BREAK));
  EXPECT_TRUE(isControlBreak(PARA_SEP));
  EXPECT_TRUE(isForcedLineEnd(FRAME_BREAK));
  EXPECT_FALSE(isForcedLineEnd(PARA_SEP));
  EXPECT_TRUE(isDictionaryScript(u'\u0E01'));
  EXPECT_TRUE(isDictionaryScript(u'\uAA60'));
  EXPECT_FALSE(isDictionaryScript(u'\u0E00' - 1));
  EXPECT_TRUE(isDictionaryContinuation(ZWSP));
}

}  // namespace
}  // namespace brisle::typeset
