/*
 * Checks where caret steps and backspace land in UTF-16 text, with offsets counted in code units,
 * so an astral character takes two. Backspace follows a rule of its own that can stop inside a
 * grapheme cluster, while the grapheme steps cross whole clusters.
 */
#include "brisle/model/text_boundaries.h"

#include <gtest/gtest.h>

namespace brisle::model {
namespace {

TEST(DeleteBackwardBoundary, RemovesAccentsAloneButEmojiWhole) {
  struct Case {
    const char* name;
    std::u16string text;
    std::size_t offset;
    std::size_t expected;
  };
  // Backspace after "e" plus U+0301 goes from 2 to 1 and leaves the letter, but the family after
  // "x" is 2+1+2 units and goes whole, from 6 to 1.
  const Case cases[] = {
      {"combining accent", u"e\u0301", 2, 1},
      {"flag", u"\U0001F1E9\U0001F1EA", 4, 0},
      {"astral letter", u"a\U0001D400", 3, 1},
      {"family emoji", u"x\U0001F468\u200D\U0001F469", 6, 1},
      {"plain letter", u"ab", 2, 1},
      {"start", u"ab", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(deleteBackwardBoundary(c.text, c.offset), c.expected) << c.name;
}

TEST(GraphemeBoundaries, StepOverWholeClusters) {
  std::u16string text = u"e\u0301\U0001F1E9\U0001F1EAz";
  EXPECT_EQ(nextGraphemeBoundary(text, 0), 2u);
  EXPECT_EQ(nextGraphemeBoundary(text, 2), 6u);
  EXPECT_EQ(nextGraphemeBoundary(text, 7), 7u);
  EXPECT_EQ(previousGraphemeBoundary(text, 6), 2u);
  EXPECT_EQ(previousGraphemeBoundary(text, 0), 0u);
}

TEST(WordBoundaries, FindWordsAroundTheCaret) {
  std::u16string text = u"Hello, big world";
  EXPECT_EQ(wordAt(text, 1, "en"), (TextRange{0, 5}));
  EXPECT_EQ(wordAt(text, 12, "en"), (TextRange{11, 16}));
  // At the end of the text the range is empty; the word before the caret is not taken.
  EXPECT_EQ(wordAt(text, 16, "en"), (TextRange{16, 16}));
  EXPECT_EQ(nextWordEnd(text, 0, "en"), 5u);
  // From 5 the comma and space are passed over and "big" ends at 10.
  EXPECT_EQ(nextWordEnd(text, 5, "en"), 10u);
  EXPECT_EQ(nextWordEnd(text, 16, "en"), 16u);
  EXPECT_EQ(previousWordStart(text, 16, "en"), 11u);
  EXPECT_EQ(previousWordStart(text, 11, "en"), 7u);
  EXPECT_EQ(previousWordStart(text, 3, "en"), 0u);
}

}  // namespace
}  // namespace brisle::model
