// Indents, alignment, tab stops and list numbering.

#include <gtest/gtest.h>

#include "brisle/model/json.h"
#include "brisle/typeset/compose/indents.h"
#include "brisle/typeset/compose/lists.h"
#include "brisle/typeset/compose/prepared_composer.h"
#include "brisle/typeset/compose/tabs.h"
#include "typeset_fixtures.h"

namespace brisle::typeset {
namespace {

using model::TextAlign;
using model::Value;

// With indentStart 10, pen0 equals start less 10 in every row. A marker 5 wide fits in the indent
// of 14, so text starts at 10 + 14 = 24. One 20 wide plus a gap of 2.5 exceeds 18, so text moves
// to 10 + 20 + 2.5 = 32.5. A first-line indent of -20 would put the marker at -10, which is
// clamped to 0. A list without an indent gets 18. Beside a drop cap, start grows by 30 while
// dropStart stays at 10.
TEST(LineIndents, ListMarkersDropCapsAndFirstLineIndents) {
  struct Case {
    const char* name;
    std::string list;  // JSON or empty
    double firstLineIndent;
    // Absent when no marker was shaped. In that case a list's text keeps the plain list indent,
    // and the first-line indent of 8 has no effect on start.
    std::optional<double> markerWidth;
    int dropCapLines;
    std::size_t line;
    LineIndents expected;
  };
  const Case cases[] = {
      {"plain first line", "", 12, std::nullopt, 0, 0, {22, 5, 0, 22, 12}},
      {"plain later line", "", 12, std::nullopt, 0, 1, {10, 5, 0, 10, 0}},
      {"narrow marker hangs in the list indent",
       R"({"type":"bullet","indent":14})",
       0,
       5,
       0,
       0,
       {24, 5, 10, 24, 14}},
      {"wide marker pushes the text",
       R"({"type":"number","indent":18})",
       0,
       20,
       0,
       0,
       {32.5, 5, 10, 32.5, 22.5}},
      {"negative first-line indent clamps the marker",
       R"({"type":"bullet","indent":14})",
       -20,
       5,
       0,
       0,
       {24, 5, 0, 24, 14}},
      {"list without a shaped marker",
       R"({"type":"bullet","indent":14})",
       8,
       std::nullopt,
       0,
       0,
       {24, 5, 0, 24, 14}},
      {"later list line", R"({"type":"number"})", 0, 20, 0, 1, {28, 5, 0, 28, 18}},
      {"beside the drop cap", "", 0, std::nullopt, 3, 2, {40, 5, 0, 10, 30}},
      {"below the drop cap", "", 0, std::nullopt, 3, 3, {10, 5, 0, 10, 0}},
  };
  for (const Case& c : cases) {
    model::ParagraphProps props;
    props.indentStart = 10;
    props.indentEnd = 5;
    props.firstLineIndent = c.firstLineIndent;
    if (!c.list.empty()) props.list = model::parseJson(c.list);
    // The final 30 is the room the drop cap takes, and it matters only while line is below
    // dropCapLines.
    IndentMetrics metrics{10, c.markerWidth, c.dropCapLines, 30};
    LineIndents got = lineIndents(props, metrics, c.line);
    EXPECT_DOUBLE_EQ(got.start, c.expected.start) << c.name;
    EXPECT_DOUBLE_EQ(got.end, c.expected.end) << c.name;
    EXPECT_DOUBLE_EQ(got.markerOffset, c.expected.markerOffset) << c.name;
    EXPECT_DOUBLE_EQ(got.dropStart, c.expected.dropStart) << c.name;
    EXPECT_DOUBLE_EQ(got.pen0, c.expected.pen0) << c.name;
  }
}

TEST(LineIndents, PreparedListParagraphUsesItsShapedMarker) {
  model::ParagraphProps props;
  props.list = model::parseJson(R"({"type":"number","format":"decimal","suffix":".","indent":4})");
  // "10." is wider than the list indent of 4, so the first line takes the path where a wide marker
  // pushes the text.
  PreparedParagraph prepared = testing::preparedParagraph({{"Item"}}, props, "10.");
  // ASSERT, because the marker is dereferenced just below.
  ASSERT_TRUE(prepared.marker.has_value());
  LineIndents first = lineIndents(prepared, 0);
  EXPECT_DOUBLE_EQ(first.start, prepared.marker->width + 2.5);
  // Later lines carry no marker, so they fall back to the list indent alone.
  EXPECT_DOUBLE_EQ(lineIndents(prepared, 1).start, 4);
}

// Start and End swap sides with the direction, while Left, Right and Center ignore it. Only
// Justify changes on the last line, falling back to the side where text starts: left for Ltr and
// right for Rtl. JustifyAll stretches the last line too.
TEST(EffectiveAlign, ByAlignmentDirectionAndLastLine) {
  struct Case {
    TextAlign align;
    Direction direction;
    bool last;
    LineAlign expected;
  };
  const Case cases[] = {
      {TextAlign::Start, Direction::Ltr, false, LineAlign::Left},
      {TextAlign::Start, Direction::Rtl, false, LineAlign::Right},
      {TextAlign::End, Direction::Ltr, false, LineAlign::Right},
      {TextAlign::End, Direction::Rtl, false, LineAlign::Left},
      {TextAlign::Left, Direction::Rtl, false, LineAlign::Left},
      {TextAlign::Right, Direction::Ltr, true, LineAlign::Right},
      {TextAlign::Center, Direction::Rtl, true, LineAlign::Center},
      {TextAlign::Justify, Direction::Ltr, false, LineAlign::Justify},
      {TextAlign::Justify, Direction::Ltr, true, LineAlign::Left},
      {TextAlign::Justify, Direction::Rtl, true, LineAlign::Right},
      {TextAlign::JustifyAll, Direction::Ltr, true, LineAlign::Justify},
  };
  for (const Case& c : cases) {
    // The enums are cast because scoped enums have no stream output of their own.
    EXPECT_EQ(effectiveAlign(c.align, c.direction, c.last), c.expected)
        << static_cast<int>(c.align) << " " << static_cast<int>(c.direction) << " " << c.last;
  }
}

// The fixed u"." is the decimal separator that decimal stops look for.
TabSettings stopsOf(const std::string& json, double defaultWidth = 36) {
  return tabSettings(model::parseJson(json), defaultWidth, u".");
}

// The pen after a part is its start plus its width, and the next part goes to the first stop
// beyond it, or else to the next multiple of the default width. With pen0 30 and a width of 10 the
// pen is at 40, so the next start is 72. At a stop of 100, a part 30 wide starts at 70 for end, 85
// for center, and 88 for decimal when 12 of it precede the separator. An end stop that would start
// it at 70 with the pen at 90 leaves it at 90.
TEST(LayoutTabs, StopsAlignmentsAndDefaultSteps) {
  struct Case {
    const char* name;
    std::string stops;
    double defaultWidth;
    // One entry for each part of text between tabs, so three parts mean two tabs.
    std::vector<double> widths;
    // The width of each part up to its decimal separator, or its full width if it has none. Only
    // decimal stops make a difference between this and widths.
    std::vector<double> decimals;
    double pen0;
    std::vector<double> starts;
  };
  const Case cases[] = {
      {"no stops: next multiple of 36", "[]", 36, {20, 10}, {20, 10}, 0, {0, 36}},
      {"pen on a multiple advances a full step", "[]", 36, {36, 10}, {36, 10}, 0, {0, 72}},
      {"paragraph default width", "[]", 50, {20, 10}, {20, 10}, 0, {0, 50}},
      {"zero default width means 36", "[]", 0, {20, 10}, {20, 10}, 0, {0, 36}},
      {"pen0 counts", "[]", 36, {10, 10}, {10, 10}, 30, {30, 72}},
      {"start stop", R"([{"position":100,"align":"start"}])", 36, {20, 10}, {20, 10}, 0, {0, 100}},
      {"end stop", R"([{"position":100,"align":"end"}])", 36, {20, 30}, {20, 30}, 0, {0, 70}},
      {"center stop", R"([{"position":100,"align":"center"}])", 36, {20, 30}, {20, 30}, 0, {0, 85}},
      {"decimal stop",
       R"([{"position":100,"align":"decimal"}])",
       36,
       {20, 30},
       {12, 12},
       0,
       {0, 88}},
      {"never before the pen",
       R"([{"position":100,"align":"end"}])",
       36,
       {90, 30},
       {90, 30},
       0,
       {0, 90}},
      {"stops are sorted",
       R"([{"position":150},{"position":60}])",
       36,
       {20, 10, 10},
       {20, 10, 10},
       0,
       {0, 60, 150}},
      {"a stop within 0.01 of the pen is passed",
       R"([{"position":20.005}])",
       36,
       {20, 10},
       {20, 10},
       0,
       {0, 36}},
      {"past the last stop", R"([{"position":40}])", 36, {20, 30, 5}, {20, 30, 5}, 0, {0, 40, 72}},
  };
  for (const Case& c : cases) {
    TabLayout layout = layoutTabs(c.widths, c.decimals, c.pen0, stopsOf(c.stops, c.defaultWidth));
    ASSERT_EQ(layout.starts.size(), c.starts.size()) << c.name;
    for (std::size_t i = 0; i < c.starts.size(); ++i) {
      EXPECT_NEAR(layout.starts[i], c.starts[i], 1e-9) << c.name << " part " << i;
    }
    // Gaps lie between parts, so there is one fewer than there are starts, and the first begins
    // where the first part's text ends.
    ASSERT_EQ(layout.gaps.size(), c.starts.size() - 1) << c.name;
    EXPECT_NEAR(layout.gaps[0].from, c.starts[0] + c.widths[0], 1e-9) << c.name;
  }
}

TEST(LayoutTabs, GapsCarryTheStopLeader) {
  TabLayout layout =
      layoutTabs({20, 10, 10}, {20, 10, 10}, 0, stopsOf(R"([{"position":60,"leader":"."}])"));
  EXPECT_EQ(layout.gaps[0].leader, ".");
  // The second tab starts with the pen at 60 + 10 = 70, past the only stop, so it goes to the
  // default 72 and has no leader.
  EXPECT_EQ(layout.gaps[1].leader, "");
}

TEST(TabbedWidth, DecimalStopAlignsTheSeparator) {
  // "Total" 25, TAB, "12.50" with "12" 10 wide: "." at 100.
  testing::SyntheticText text("Total\t12.50");
  TabSettings tabs = stopsOf(R"([{"position":100,"align":"decimal"}])");
  // "12" must end at 100, so the part starts at 90 and its full width of 25 carries it to 115.
  EXPECT_DOUBLE_EQ(tabbedWidth(text.view(), 0, text.text.size(), 0, tabs), 90 + 25);
  // Without a separator the part's end sits at the stop.
  testing::SyntheticText whole("Total\t1250");
  EXPECT_DOUBLE_EQ(tabbedWidth(whole.view(), 0, whole.text.size(), 0, tabs), 100);
  // Trailing spaces of the last part do not count; those of others do.
  testing::SyntheticText spaced("ab  \tcd  ");
  // "ab" with its two spaces is 15 wide, so from pen 10 it ends at 25 and the tab goes to 36. "cd"
  // adds 10, and the starting pen is subtracted because the result is a width, not a position.
  EXPECT_DOUBLE_EQ(tabbedWidth(spaced.view(), 0, spaced.text.size(), 10, stopsOf("[]")),
                   36 + 10 - 10);
}

TEST(TabbedWidth, TheGrowingMeasureAgreesWithTheOneShotOne) {
  // Every start and end a line breaker may ask about, in the order it asks
  // (ends growing, then a new start), under each kind of stop.
  testing::SyntheticText text("Item\t12.5 kg  \tx\t\tend  . 3\t7");
  for (const char* stops :
       {"[]", R"([{"position":30},{"position":70,"align":"end"}])",
        R"([{"position":60,"align":"center"},{"position":40,"align":"decimal"}])",
        R"([{"position":90},{"position":20}])"}) {
    SCOPED_TRACE(stops);
    const TabSettings tabs = stopsOf(stops);
    // Made once for all the ranges below, so whatever it keeps from one query must not spoil the
    // next, above all when from moves on and to drops back.
    const WidthFunction measure = tabbedWidthFunction(text.view(), 4, tabs);
    for (std::size_t from = 0; from < text.text.size(); from += 3) {
      // Starting with to equal to from includes the empty range.
      for (std::size_t to = from; to <= text.text.size(); ++to)
        EXPECT_DOUBLE_EQ(measure(from, to), tabbedWidth(text.view(), from, to, 4, tabs))
            << from << ".." << to;
    }
  }
}

TEST(ListMarkers, NumberingContinuesOnlyAcrossTheSameKey) {
  auto list = [](const std::string& json) { return model::parseJson(json); };
  const Value number =
      list(R"({"type":"number","format":"decimal","suffix":".","start":1,"indent":18})");
  // The j delimiter is needed because the JSON contains a parenthesis followed by a quote, which
  // would end a plain raw string early.
  const Value paren =
      list(R"j({"type":"number","format":"decimal","suffix":")","start":1,"indent":18})j");
  const Value fromFive = list(
      R"j({"type":"number","format":"lower-roman","prefix":"(","suffix":")","start":5,"indent":18})j");
  const Value bullet = list(R"({"type":"bullet","char":"","indent":14})");
  const Value dash = list(R"({"type":"bullet","char":"–","indent":14})");
  // A count goes on only while neighbouring paragraphs share the same list settings. A plain
  // paragraph, a bullet or another suffix in between makes number begin again at "1.", and
  // fromFive counts "(v)", "(vi)" from its own start.
  auto markers = listMarkers(
      {number, number, Value(), number, paren, bullet, number, fromFive, fromFive, dash, number});
  std::vector<std::optional<std::string>> expected = {
      "1.", "2.", std::nullopt, "1.", "1)", "\xE2\x80\xA2", "1.", "(v)", "(vi)", "–", "1."};
  EXPECT_EQ(markers, expected);
}

// Letters count without a zero digit: 26 is Z, 27 is AA, 28 = 26 + 2 is ab, and 702 = 26 * 26 + 26
// is zz. Roman numerals keep repeating m above 3999, so 4000 is mmmm. Zero has no letter or Roman
// form and gives "0", as do negative Roman numbers, while decimal keeps the sign. An unknown
// format is written as decimal.
TEST(FormatListNumber, Formats) {
  struct Case {
    long long number;
    const char* format;
    const char* expected;
  };
  const Case cases[] = {
      {28, "lower-alpha", "ab"},
      {1, "lower-alpha", "a"},
      {26, "upper-alpha", "Z"},
      {27, "upper-alpha", "AA"},
      {702, "lower-alpha", "zz"},
      {0, "lower-alpha", "0"},
      {1994, "upper-roman", "MCMXCIV"},
      {4000, "lower-roman", "mmmm"},
      {0, "lower-roman", "0"},
      {-3, "upper-roman", "0"},
      {4, "lower-roman", "iv"},
      {12, "decimal", "12"},
      {-2, "decimal", "-2"},
      {7, "unknown", "7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatListNumber(c.number, c.format), c.expected) << c.number << " " << c.format;
  }
}

}  // namespace
}  // namespace brisle::typeset
