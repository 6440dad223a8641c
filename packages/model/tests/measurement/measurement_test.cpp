/*
 * Checks the conversion between lengths in points and the text of a measurement field, in both
 * directions. Formatting rounds and adds a unit, parsing reads a single length, and evaluation
 * also accepts arithmetic and edits relative to a current value. The field variant adds the case
 * of a selection whose values differ. Results are in points, and text that cannot be understood
 * gives an empty optional, not zero. Most tests are tables in which a row pairs an input with its
 * expected result.
 */
#include <gtest/gtest.h>

#include <optional>

#include "brisle/model/measurement.h"

namespace brisle::model {
namespace {

// Points per millimetre: 72 points to the inch over 25.4 millimetres to the inch, about 2.8346.
constexpr double MM = 72 / 25.4;

TEST(Measurement, FormatLength) {
  struct Case {
    double points;
    const char* unit;
    // When empty, the unit decides: 10 pt shows as 3.53 mm, while 100 pt shows three decimals as
    // 3.528 cm.
    std::optional<int> decimals;
    UnitLabel label;
    const char* text;
  };
  // Trailing zeros are dropped, a tiny negative value shows as 0 without a sign, and an unknown
  // unit falls back to points.
  const Case cases[] = {
      {72, "in", {}, UnitLabel::Shown, "1 in"},
      {10, "mm", {}, UnitLabel::Shown, "3.53 mm"},
      {36 * MM, "mm", {}, UnitLabel::Shown, "36 mm"},
      {100, "cm", {}, UnitLabel::Shown, "3.528 cm"},
      {100, "pc", {}, UnitLabel::Shown, "8.333 pc"},
      {100, "px", {}, UnitLabel::Shown, "133.33 px"},
      {12.345, "pt", {}, UnitLabel::Shown, "12.35 pt"},
      {12.5, "pt", 0, UnitLabel::Hidden, "13"},
      {10, "mm", 4, UnitLabel::Hidden, "3.5278"},
      {-0.001, "pt", {}, UnitLabel::Shown, "0 pt"},
      {-18, "in", {}, UnitLabel::Shown, "-0.25 in"},
      {5, "furlong", {}, UnitLabel::Shown, "5 pt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatLength(c.points, c.unit, c.decimals, c.label), c.text);
  }
}

TEST(Measurement, FormattedLengthsParseBackInEveryUnit) {
  for (std::string_view unit : UNITS) {
    for (double points : {0.0, 1.0, 12.75, 595.2755905511812, -36.0}) {
      std::string shown = formatLength(points, unit);
      std::optional<double> parsed = parseLength(shown);
      ASSERT_TRUE(parsed) << shown;
      // Within the rounding of the unit's default decimals.
      double step = *pointsPerUnit(unit) * (defaultDecimals(unit) == 2 ? 0.005 : 0.0005);
      // The allowed error is half of the last shown decimal, converted to points: for mm it is
      // 0.005 × 2.8346, about 0.014 pt.
      EXPECT_NEAR(*parsed, points, step + 1e-9) << shown;
      // Without the unit the field's own unit applies.
      std::optional<double> bare =
          parseLength(formatLength(points, unit, {}, UnitLabel::Hidden), unit);
      ASSERT_TRUE(bare);
      // Both texts hold the same digits, so reading the bare one in the field's unit must give the
      // same length.
      EXPECT_DOUBLE_EQ(*bare, *parsed);
    }
  }
}

TEST(Measurement, ParseLength) {
  struct Case {
    const char* text;
    // The field's unit, used only when the text names none: "12p6" in an mm field is still 12 × 12
    // + 6 = 150 pt. In "-1p6" the sign covers both parts, giving -18.
    const char* unit;
    std::optional<double> points;
  };
  const Case cases[] = {
      {"12", "pt", 12},
      {"12", "mm", 12 * MM},
      {" 3,5 CM ", "pt", 3.5 * 72 / 2.54},
      {".5in", "pt", 36},
      {"-2 inches", "pt", -144},
      {"2\"", "pt", 144},
      {"2\u2033", "pt", 144},
      {"1 pica", "pt", 12},
      {"4px", "pt", 3},
      {"10 millimetres", "pt", 10 * MM},
      {"12p6", "mm", 150},
      {"12p", "pt", 144},
      {"0p6", "pt", 6},
      {"-1p6", "pt", -18},
      {"5.", "pt", 5},
      {"", "pt", std::nullopt},
      {"   ", "pt", std::nullopt},
      {"abc", "pt", std::nullopt},
      {"5 furlongs", "pt", std::nullopt},
      {"5mm 2", "pt", std::nullopt},
      {"1,5,5", "pt", std::nullopt},
      {"+5", "pt", std::nullopt},
      {"12p6p", "pt", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<double> parsed = parseLength(c.text, c.unit);
    // This must be fatal, because the next lines read both optionals once one of them is known to
    // hold a value.
    ASSERT_EQ(parsed.has_value(), c.points.has_value()) << c.text;
    if (parsed) {
      EXPECT_NEAR(*parsed, *c.points, 1e-9) << c.text;
    }
  }
}

TEST(Measurement, EvaluateLength) {
  struct Case {
    const char* text;
    // Used when the text starts with an operator such as "*" or "+=". A plain leading minus is a
    // sign, so "-12p6" gives -150 whatever the current value.
    double current;
    const char* unit;
    std::optional<double> points;
  };
  // Bare numbers take the field's unit when added to a length, but act as factors in a product: 2
  // * (1in + 6) is 2 × 78 = 156 pt. Dividing two lengths gives a plain number, so *(1in/1pc)
  // multiplies by 72 / 12 = 6. A length times a length, a division by zero and an overflow to
  // infinity are refused.
  const Case cases[] = {
      {"10mm + 2pt", 0, "pt", 10 * MM + 2},
      {"*2", 50, "pt", 100},
      {"*=2", 50, "pt", 100},
      {"/4", 50, "pt", 12.5},
      {"12p6", 0, "pt", 150},
      {"-12p6", 0, "pt", -150},
      {"+=5", 36, "mm", 36 + 5 * MM},
      {"-=1in", 100, "mm", 28},
      {"(210 - 2*18) / 3", 0, "mm", 58 * MM},
      {"2 * (1in + 6)", 0, "pt", 156},
      {"1in / 2", 0, "pt", 36},
      {"1in / 1pc", 0, "mm", 6 * MM},  // a bare ratio takes the field's unit
      {"*(1in/1pc)", 10, "pt", 60},
      {"3 \u00d7 4", 0, "pt", 12},
      {"9 \u00f7 3", 0, "pt", 3},
      {"\u22125 + 1", 0, "pt", -4},
      {"10 \u2013 4", 0, "pt", 6},
      {"1,5 cm", 0, "pt", 1.5 * 72 / 2.54},
      {"--3", 0, "pt", 3},
      {"+ 4\t", 0, "pt", 4},
      {"5mm*5mm", 0, "pt", std::nullopt},
      {"1mm/(2-2)", 0, "pt", std::nullopt},
      {"2/1mm", 0, "pt", std::nullopt},
      {"(1mm+1)/1mm", 0, "pt", std::nullopt},
      {"*1mm", 10, "pt", std::nullopt},
      {"/0", 10, "pt", std::nullopt},
      {"5 furlongs", 0, "pt", std::nullopt},
      {"12p", 0, "pt", std::nullopt},
      {"(1+2", 0, "pt", std::nullopt},
      {"1 2", 0, "pt", std::nullopt},
      {"", 0, "pt", std::nullopt},
      {"1e3", 0, "pt", std::nullopt},
      {"*10", 1.7e308, "pt", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<double> value = evaluateLength(c.text, c.current, c.unit);
    ASSERT_EQ(value.has_value(), c.points.has_value()) << c.text;
    if (value) {
      EXPECT_NEAR(*value, *c.points, 1e-9) << c.text;
    }
  }
  EXPECT_NEAR(*evaluateLength("10mm + 2pt", 0), 30.35, 0.005);
  EXPECT_NEAR(*evaluateLength("+=5", 36, "mm"), 50.17, 0.005);
  // The brackets balance and enclose a valid number, yet such deep nesting must be refused.
  EXPECT_FALSE(evaluateLength(std::string(10000, '(') + "1" + std::string(10000, ')'), 0));
}

// An empty current value stands for a mixed selection. Relative edits have no base then, but
// absolute entries still work, and "-3" counts as absolute.
TEST(Measurement, EvaluateFieldRefusesRelativeEditsOfMixedValues) {
  EXPECT_FALSE(evaluateField("*2", std::nullopt, "pt"));
  EXPECT_FALSE(evaluateField(" += 3", std::nullopt, "pt"));
  EXPECT_EQ(evaluateField("*2", 21.0, "pt"), 42.0);
  EXPECT_EQ(evaluateField("-3", std::nullopt, "pt"), -3.0);
  EXPECT_EQ(evaluateField("1in", std::nullopt, "mm"), 72.0);
  EXPECT_FALSE(evaluateField("", 5.0, "pt"));
}

}  // namespace
}  // namespace brisle::model
