/*
 * Checks how CSS colour text becomes the colour record of the model. The parser returns one of
 * three outcomes: no colour, the current colour, or red, green, blue and alpha. A helper turns
 * each into a string, so that one table of cases covers them all, and a separate test covers the
 * extra opacity factor.
 */
#include <gtest/gtest.h>

#include "brisle/import/markup.h"
#include "brisle/model/json.h"

namespace brisle::import {
namespace {

struct ColorCase {
  const char* input;
  const char* expected;  // the colour record as JSON, "null" or "currentColor"
};

std::string describe(const CssColor& color) {
  if (std::holds_alternative<std::monostate>(color)) return "null";
  if (std::holds_alternative<CurrentColor>(color)) return "currentColor";
  // The comparison is on JSON text, so the order of the keys and the rounding to four decimals are
  // part of what is tested.
  return model::toJson(cssColorToValue(std::get<CssRgba>(color)));
}

class ParseCssColorTest : public testing::TestWithParam<ColorCase> {};

TEST_P(ParseCssColorTest, Reads) {
  EXPECT_EQ(describe(parseCssColor(GetParam().input)), GetParam().expected) << GetParam().input;
}

// Short hex digits are doubled: the 8 in #f008 is 88 hex, 136 / 255 = 0.5333, while 80 hex gives
// 128 / 255 = 0.502. Values out of range are clamped, so 300 becomes 1, -5 becomes 0 and an alpha
// of 2 becomes opaque, which drops the "a" key. Half a turn is 180 degrees. Saturation and
// lightness need their percent signs, or there is no colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCssColorTest,
    testing::Values(
        ColorCase{"", "null"}, ColorCase{" none ", "null"}, ColorCase{"transparent", "null"},
        ColorCase{"inherit", "null"}, ColorCase{"AUTO", "null"},
        ColorCase{"currentColor", "currentColor"},
        ColorCase{"#F00", R"({"space":"rgb","r":1,"g":0,"b":0})"},
        ColorCase{"#f008", R"({"space":"rgb","r":1,"g":0,"b":0,"a":0.5333})"},
        ColorCase{"#336699", R"({"space":"rgb","r":0.2,"g":0.4,"b":0.6})"},
        ColorCase{"#33669980", R"({"space":"rgb","r":0.2,"g":0.4,"b":0.6,"a":0.502})"},
        ColorCase{"336699", R"({"space":"rgb","r":0.2,"g":0.4,"b":0.6})"},
        ColorCase{"#12345", "null"}, ColorCase{"#ggg", "null"},
        ColorCase{"RebeccaPurple", R"({"space":"rgb","r":0.4,"g":0.2,"b":0.6})"},
        ColorCase{"darkYellow", R"({"space":"rgb","r":0.502,"g":0.502,"b":0})"},
        ColorCase{"rgb(255, 0, 0)", R"({"space":"rgb","r":1,"g":0,"b":0})"},
        ColorCase{"rgb(255 128 0 / 50%)", R"({"space":"rgb","r":1,"g":0.502,"b":0,"a":0.5})"},
        ColorCase{"rgba(100%,0%,0%,2)", R"({"space":"rgb","r":1,"g":0,"b":0})"},
        ColorCase{"rgb(300,-5,0)", R"({"space":"rgb","r":1,"g":0,"b":0})"},
        ColorCase{"rgb(1,2)", "null"}, ColorCase{"rgb(a,b,c)", "null"},
        ColorCase{"hsl(120, 100%, 50%)", R"({"space":"rgb","r":0,"g":1,"b":0})"},
        ColorCase{"hsl(0.5turn 100% 25%)", R"({"space":"rgb","r":0,"g":0.5,"b":0.5})"},
        ColorCase{"hsla(240deg,100%,50%,0.25)", R"({"space":"rgb","r":0,"g":0,"b":1,"a":0.25})"},
        ColorCase{"hsl(120, 100, 50)", "null"}, ColorCase{"blurple", "null"}));

// Alpha and opacity multiply, 0.5 * 0.5 = 0.25. A product of 1 leaves the key out.
TEST(CssColorToValue, MultipliesAlphaByOpacity) {
  EXPECT_EQ(model::toJson(cssColorToValue(CssRgba{0, 0, 0, 0.5}, 0.5)),
            R"({"space":"rgb","r":0,"g":0,"b":0,"a":0.25})");
  EXPECT_EQ(model::toJson(cssColorToValue(CssRgba{0, 0, 0, 1}, 1)),
            R"({"space":"rgb","r":0,"g":0,"b":0})");
}

}  // namespace
}  // namespace brisle::import
