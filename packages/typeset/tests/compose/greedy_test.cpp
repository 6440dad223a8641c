/*
 * Tests where breakGreedy ends a line and what naturalWidth counts. Most tests use synthetic text
 * in which a letter is 5 pt wide and a space 2.5 pt, so the expected breaks can be worked out by
 * hand. The last one breaks a real paragraph line by line, each break giving the start of the next
 * line.
 */
#include "brisle/typeset/compose/greedy.h"

#include <gtest/gtest.h>

#include "brisle/typeset/compose/prepared_composer.h"
#include "brisle/typeset/shaping/shaping.h"
#include "typeset_fixtures.h"

namespace brisle::typeset {
namespace {

using testing::SyntheticText;

TEST(BreakGreedy, TakesAsMuchAsFits) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> hyphens;
    std::size_t from;
    double available;
    LineBreak expected;
  };
  // The text "ab cd ef" is 6 * 5 + 2 * 2.5 = 35 wide, and 34.99 must already be too narrow. In
  // "abcdef" the part before the hyphen needs 15 + 3 = 18; at 17 the line still ends at 3, but as
  // a plain cut without a hyphen.
  const Case cases[] = {
      // "ab cd ef": ab 0-1, cd 3-4, ef 6-7; trailing spaces do not count.
      {"two words", "ab cd ef", {}, 0, 22.5, {6, false}},
      {"exactly full", "ab cd ef", {}, 0, 35, {8, false}},
      {"just short", "ab cd ef", {}, 0, 34.99, {6, false}},
      {"from the middle", "ab cd ef", {}, 3, 25, {8, false}},
      {"required break stops", "ab\u2028cd ef", {}, 0, 100, {3, false}},
      {"hyphen width counts", "abcdef", {3}, 0, 17, {3, false}},
      {"hyphen fits", "abcdef", {3}, 0, 18, {3, true}},
      {"empty paragraph", "", {}, 0, 100, {0, false}},
      {"at the end", "ab", {}, 2, 100, {2, false}},
  };
  for (const Case& c : cases) {
    SyntheticText text(c.text, c.hyphens);
    LineBreak got = breakGreedy(text.view(), c.from, c.available, naturalWidth(text.view()),
                                [](std::size_t) { return 3.0; });
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(BreakGreedy, CutsAnOverlongWordBetweenGraphemeClusters) {
  // Each "e" + combining acute is one 10 pt cluster of two units.
  SyntheticText text("e\u0301e\u0301e\u0301e\u0301 ab");
  WidthFunction width = naturalWidth(text.view());
  // Two clusters take 20 of the 25 pt, and a third would need 30, so the line ends after four
  // units.
  EXPECT_EQ(breakGreedy(text.view(), 0, 25, width, {}), (LineBreak{4, false}));
  EXPECT_EQ(breakGreedy(text.view(), 4, 15, width, {}), (LineBreak{6, false}));
  // Not even one cluster fits: the line still takes one.
  EXPECT_EQ(breakGreedy(text.view(), 0, 3, width, {}), (LineBreak{2, false}));
  // The cut never runs past the word's own break opportunity.
  SyntheticText word("abcdefgh");
  EXPECT_EQ(breakGreedy(word.view(), 0, 12, naturalWidth(word.view()), {}), (LineBreak{2, false}));
}

TEST(BreakGreedy, FirstLineIsMeasuredAfterTheDropCap) {
  SyntheticText text("Abc de fg");
  // Without the drop cap "Abc de" is 27.5 wide; after it 22.5.
  EXPECT_EQ(breakGreedy(text.view(1), 0, 25, naturalWidth(text.view(1)), {}),
            (LineBreak{7, false}));
  // Only "bc de" counts towards the 22.5, yet the offsets still include the "A".
  EXPECT_EQ(breakGreedy(text.view(), 0, 25, naturalWidth(text.view()), {}), (LineBreak{4, false}));
}

TEST(NaturalWidth, LeavesOutTrailingSpacesOfEveryKind) {
  SyntheticText text("ab \u00a0\u3000\u2005");
  WidthFunction width = naturalWidth(text.view());
  EXPECT_DOUBLE_EQ(width(0, 6), 10);
  // A range of nothing but spaces has no width.
  EXPECT_DOUBLE_EQ(width(2, 6), 0);
  EXPECT_DOUBLE_EQ(width(0, 1), 5);
}

TEST(BreakGreedy, RealParagraphLinesFitTheirMeasure) {
  PreparedParagraph prepared = testing::preparedParagraph(
      "Greedy lines take every word that fits and leave the rest for the next line.");
  const double measure = 90;
  WidthFunction width = naturalWidth(prepared);
  std::size_t from = 0;
  int lines = 0;
  while (from < prepared.len) {
    LineBreak b = breakGreedy(prepared, from, measure, width,
                              hyphenWidthFunction(testing::builtInFonts(), prepared));
    // A break that does not advance would keep this loop running forever.
    ASSERT_GT(b.end, from);
    // The width function leaves out the hyphen, so it is added for a hyphenated line.
    double used = width(from, b.end) +
                  (b.hyphenated ? hyphenWidth(testing::builtInFonts(), prepared, b.end) : 0);
    EXPECT_LE(used, measure + GREEDY_EPSILON);
    from = b.end;
    ++lines;
  }
  // Ensures that the text really wrapped, so the checks above ran on several lines.
  EXPECT_GE(lines, 3);
}

}  // namespace
}  // namespace brisle::typeset
