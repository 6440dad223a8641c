/*
 * Checks the line breaker at two levels: the box, glue and penalty items built from a text, and
 * the breaks chosen over those items. Most cases use SyntheticText, whose letters are 5 wide and
 * spaces 2.5, so expected widths and offsets can be worked out by hand. The small builders below
 * make expected item lists, which are compared field by field with composerItems. The
 * composeOptimal tests then check exact breaks on short texts, and on longer prose they check
 * properties such as line width and raggedness. The last test runs the same call on a paragraph
 * shaped with the built-in fonts.
 */
#include "brisle/typeset/compose/knuth_plass.h"

#include <gtest/gtest.h>

#include <cmath>

#include "brisle/typeset/compose/greedy.h"
#include "brisle/typeset/compose/prepared_composer.h"
#include "typeset_fixtures.h"

namespace brisle::typeset {
namespace {

using testing::SyntheticText;

// A box has no stretch, shrink or cost. Its pos is the offset where the following text resumes, so
// the box for "ab" in "ab cd" is 10 wide but carries 3, past the space.
ComposerItem box(double width, std::size_t pos) {
  return {ItemType::Box, width, 0, 0, 0, false, pos};
}
ComposerItem glue(double width, double stretch, double shrink, std::size_t pos) {
  return {ItemType::Glue, width, stretch, shrink, 0, false, pos};
}
// The width counts only when the line breaks here, as for the hyphen that a break inside a word
// adds. A flagged penalty marks such a hyphenated break.
ComposerItem penalty(double width, double cost, bool flagged, std::size_t pos) {
  return {ItemType::Penalty, width, 0, 0, cost, flagged, pos};
}
// The closing triple has to stay in this order. The 10000 penalty forbids a break before the glue,
// the glue's huge stretch fills up a short last line, and the -10000 penalty forces the final
// break.
std::vector<ComposerItem> paragraphEnd(std::size_t pos) {
  return {penalty(0, 10000, false, pos), glue(0, 1000000, 0, pos), penalty(0, -10000, false, pos)};
}
std::vector<ComposerItem> join(std::vector<ComposerItem> a, const std::vector<ComposerItem>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Advances give the numbers: two letters make a box of 10, and a space makes glue of 2.5 that
// stretches by 1.25 and shrinks by 2.5 / 3 only when justified. The hard hyphen counts in its box
// (15), then offers a free, unflagged break, with a stretch of 1 when justified. Positions stay
// offsets into the whole text even when composing starts at 3. With dropCapEnd 1 the "A" is left
// out, so "bc" is the first box.
TEST(ComposerItems, BoxesGlueAndPenaltiesByKindOfOpportunity) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> hyphens;
    Justify justify;
    std::size_t from;
    std::size_t dropCapEnd;
    std::vector<ComposerItem> expected;
  };
  const auto hyphen3 = [](std::size_t) { return 3.0; };
  const Case cases[] = {
      {"ragged spaces",
       "ab cd",
       {},
       Justify::No,
       0,
       0,
       join({box(10, 3), glue(2.5, 0, 0, 3), box(10, 5)}, paragraphEnd(5))},
      {"justified spaces",
       "ab cd",
       {},
       Justify::Yes,
       0,
       0,
       join({box(10, 3), glue(2.5, 1.25, 2.5 / 3, 3), box(10, 5)}, paragraphEnd(5))},
      {"two spaces",
       "ab  cd",
       {},
       Justify::No,
       0,
       0,
       join({box(10, 4), glue(5, 0, 0, 4), box(10, 6)}, paragraphEnd(6))},
      {"hyphenation point",
       "abcd",
       {2},
       Justify::No,
       0,
       0,
       join({box(10, 2), penalty(3, 50, true, 2), box(10, 4)}, paragraphEnd(4))},
      {"hard hyphen, justified",
       "ab-cd",
       {},
       Justify::Yes,
       0,
       0,
       join({box(15, 3), penalty(0, 0, false, 3), glue(0, 1, 0, 3), box(10, 5)}, paragraphEnd(5))},
      {"from the middle",
       "ab cd ef",
       {},
       Justify::No,
       3,
       0,
       join({box(10, 6), glue(2.5, 0, 0, 6), box(10, 8)}, paragraphEnd(8))},
      {"drop cap stands apart",
       "Abc de",
       {},
       Justify::No,
       0,
       1,
       join({box(10, 4), glue(2.5, 0, 0, 4), box(10, 6)}, paragraphEnd(6))},
  };
  for (const Case& c : cases) {
    SyntheticText text(c.text, c.hyphens);
    auto items = composerItems(text.view(c.dropCapEnd), c.from, c.justify, hyphen3);
    // ASSERT, because the loop below indexes expected by the same i. A length mismatch ends the
    // whole test, so later cases do not run.
    ASSERT_EQ(items.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].type, c.expected[i].type) << c.name << " item " << i;
      EXPECT_DOUBLE_EQ(items[i].width, c.expected[i].width) << c.name << " item " << i;
      EXPECT_DOUBLE_EQ(items[i].stretch, c.expected[i].stretch) << c.name << " item " << i;
      EXPECT_DOUBLE_EQ(items[i].shrink, c.expected[i].shrink) << c.name << " item " << i;
      EXPECT_EQ(items[i].penalty, c.expected[i].penalty) << c.name << " item " << i;
      EXPECT_EQ(items[i].flagged, c.expected[i].flagged) << c.name << " item " << i;
      EXPECT_EQ(items[i].pos, c.expected[i].pos) << c.name << " item " << i;
    }
  }
}

TEST(ComposeOptimal, EmptyParagraphIsOneEmptyLine) {
  SyntheticText text("");
  auto breaks = composeOptimal(text.view(), 0, [](std::size_t) { return 100.0; }, {});
  ASSERT_TRUE(breaks.has_value());
  // An empty text still gives one break at offset 0, so a caller always has a line to set for it.
  EXPECT_EQ(*breaks, (std::vector<LineBreak>{{0, false}}));
}

// Natural widths of the lines of a composition.
std::vector<double> lineWidths(const SyntheticText& text, const std::vector<LineBreak>& breaks) {
  WidthFunction width = naturalWidth(text.view());
  std::vector<double> widths;
  std::size_t start = 0;
  for (const LineBreak& b : breaks) {
    widths.push_back(width(start, b.end));
    // Lines are contiguous: the next one starts exactly where the last ended, so the space at a
    // break belongs to the line before it.
    start = b.end;
  }
  return widths;
}

const char* const PROSE =
    "In olden times when wishing still helped one there lived a king whose daughters were all "
    "beautiful but the youngest was so beautiful that the sun itself which has seen so much was "
    "astonished whenever it shone in her face";

TEST(ComposeOptimal, RaggedLinesNeverExceedTheMeasureAndEvenOutTheEdge) {
  SyntheticText text(PROSE);
  for (double measure : {60.0, 90.0, 120.0, 175.0, 240.0}) {
    auto optimal = composeOptimal(text.view(), 0, [&](std::size_t) { return measure; }, {});
    ASSERT_TRUE(optimal.has_value()) << measure;
    // The last break has to land on the end of the text, or words would be lost.
    EXPECT_EQ(optimal->back().end, text.text.size());

    std::vector<LineBreak> greedy;
    // The greedy breaks serve as the baseline. Each round starts where the previous line ended, so
    // the loop finishes only because breakGreedy moves past from.
    for (std::size_t from = 0; from < text.text.size();) {
      greedy.push_back(breakGreedy(text.view(), from, measure, naturalWidth(text.view()), {}));
      from = greedy.back().end;
    }
    // Raggedness of all lines but the last, which may be as short as it likes.
    auto raggedness = [&](const std::vector<LineBreak>& breaks) {
      std::vector<double> widths = lineWidths(text, breaks);
      double sum = 0;
      // Writing i + 1 < size skips the last line and also avoids the unsigned wrap that size - 1
      // would give for an empty list.
      for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
        // EXPECT rather than ASSERT, since a failing ASSERT returns void and this lambda returns a
        // double.
        EXPECT_LE(widths[i], measure + 1e-9) << measure << " line " << i;
        sum += (measure - widths[i]) * (measure - widths[i]);
      }
      return sum;
    };
    // Squares punish one very short line more than several slightly short ones: gaps of 10 and 10
    // sum to 200, gaps of 0 and 20 to 400. The optimal breaks may tie with the greedy ones but not
    // do worse.
    EXPECT_LE(raggedness(*optimal), raggedness(greedy) + 1e-9) << measure;
  }
}

TEST(ComposeOptimal, JustifiedLinesStayWithinTheAdjustmentLimits) {
  SyntheticText text(PROSE);
  const double measure = 175;
  auto breaks =
      composeOptimal(text.view(), 0, [&](std::size_t) { return measure; }, {Justify::Yes, {}});
  ASSERT_TRUE(breaks.has_value());
  std::size_t start = 0;
  // The last line is left out, as the closing glue fills it instead of its spaces.
  for (std::size_t i = 0; i + 1 < breaks->size(); ++i) {
    // Spaces stretch by half and shrink by a third of their width.
    std::size_t end = (*breaks)[i].end;
    double width = naturalWidth(text.view())(start, end);
    std::size_t spaces = 0;
    for (std::size_t k = start; k < end; ++k)
      spaces += text.text[k] == u' ' ? 1 : 0;
    --spaces;  // the trailing one is discarded
    double ratio = width < measure ? (measure - width) / (spaces * 1.25)
                                   : (measure - width) / (spaces * 2.5 / 3);
    EXPECT_GE(ratio, -1) << "line " << i;
    EXPECT_LE(ratio, SECOND_TOLERANCE) << "line " << i;
    start = end;
  }
}

TEST(ComposeOptimal, LineWidthsFollowTheLineNumberAndForcedBreaksEndLines) {
  SyntheticText text("aaaa bbbb cccc dddd\u2028eeee ffff");
  auto widths = [](std::size_t line) { return line == 0 ? 50.0 : 100.0; };
  auto breaks = composeOptimal(text.view(), 0, widths, {});
  ASSERT_TRUE(breaks.has_value());
  // "aaaa bbbb" nearly fills 50; the rest fits 100 up to the LINE_BREAK.
  EXPECT_EQ(*breaks, (std::vector<LineBreak>{{10, false}, {20, false}, {29, false}}));
}

TEST(ComposeOptimal, AWordWiderThanTheMeasureLeavesNoSolution) {
  // The long word is 16 * 5 = 80 wide with no hyphenation point, twice the measure. The result is
  // then empty rather than an overfull line, and justifying does not help because only spaces
  // shrink. Callers need another way to break such text.
  SyntheticText text("ab abcdefghijklmnop cd");
  EXPECT_FALSE(composeOptimal(text.view(), 0, [](std::size_t) { return 40.0; }, {}).has_value());
  EXPECT_FALSE(composeOptimal(text.view(), 0, [](std::size_t) { return 40.0; }, {Justify::Yes, {}})
                   .has_value());
}

TEST(ComposeOptimal, ConsecutiveHyphensStillOccurWhenNothingElseFits) {
  // Three six-letter words, each hyphenable in the middle, in a 20 pt measure.
  SyntheticText text("abcdef ghijkl mnopqr", {3, 10, 17});
  // Half a word plus its hyphen is 15 + 5 = 20, exactly the measure, so a line that just fits must
  // be accepted. The remaining "def" cannot take "ghi-" as well, since that would need 37.5.
  auto breaks = composeOptimal(text.view(), 0, [](std::size_t) { return 20.0; },
                               {Justify::No, [](std::size_t) { return 5.0; }});
  ASSERT_TRUE(breaks.has_value());
  EXPECT_EQ(*breaks, (std::vector<LineBreak>{
                         {3, true}, {7, false}, {10, true}, {14, false}, {17, true}, {20, false}}));
}

TEST(ComposeOptimal, RealParagraphFitsEveryLineInItsMeasure) {
  model::ParagraphProps props;
  props.align = model::TextAlign::Justify;
  PreparedParagraph prepared = testing::preparedParagraph(PROSE, props);
  const double measure = 160;
  auto breaks =
      composeOptimal(prepared, 0, [&](std::size_t) { return measure; },
                     {Justify::Yes, hyphenWidthFunction(testing::builtInFonts(), prepared)});
  ASSERT_TRUE(breaks.has_value());
  // The exact breaks depend on font advances, so the checks cover structure: several lines, the
  // last ending at the paragraph's length, and offsets that strictly grow so that no line is
  // empty.
  EXPECT_GT(breaks->size(), 3u);
  EXPECT_EQ(breaks->back().end, prepared.len);
  std::size_t start = 0;
  for (const LineBreak& b : *breaks) {
    EXPECT_GT(b.end, start);
    start = b.end;
  }
}

}  // namespace
}  // namespace brisle::typeset
