/*
 * Tests colour records: building them, resolving swatch references with tints, converting between
 * RGB and CMYK, and writing and parsing CSS and hex forms. Most tests walk a table of cases, and
 * those that involve references share the SWATCHES list. Records are compared through their JSON
 * text, which also fixes the key order, while computed channels are compared with a small
 * tolerance.
 */
#include <gtest/gtest.h>

#include "brisle/model/color.h"
#include "brisle/model/json.h"

namespace brisle::model {
namespace {

// The channels come from floating-point products such as 0.8 * 0.9, so exact equality would fail
// on rounding alone.
void expectRgbaNear(const Rgba& actual, const Rgba& expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-12);
  EXPECT_NEAR(actual.g, expected.g, 1e-12);
  EXPECT_NEAR(actual.b, expected.b, 1e-12);
  EXPECT_NEAR(actual.a, expected.a, 1e-12);
}

// The first swatch has an alpha and the second is CMYK. The third refers to itself, so resolving
// it must end instead of going round for ever.
const Value SWATCHES = parseJson(
    R"([{"id":"sw_rgb","name":"Sky","color":{"space":"rgb","r":0,"g":0.5,"b":1,"a":0.8}},)"
    R"({"id":"sw_cmyk","name":"Ink","color":{"space":"cmyk","c":0,"m":0.4,"y":1,"k":0.2}},)"
    R"({"id":"sw_loop","name":"Odd","color":{"space":"swatch","id":"sw_loop"}}])");

// An alpha that is not given must be left out of the record, not written as 1.
TEST(Color, ConstructorsBuildRecords) {
  EXPECT_EQ(toJson(rgb(1, 0.5, 0)), R"({"space":"rgb","r":1,"g":0.5,"b":0})");
  EXPECT_EQ(toJson(rgb(1, 0.5, 0, 0.25)), R"({"space":"rgb","r":1,"g":0.5,"b":0,"a":0.25})");
  EXPECT_EQ(toJson(cmyk(0, 0, 0, 1)), R"({"space":"cmyk","c":0,"m":0,"y":0,"k":1})");
}

// The tinted CMYK case gives red 1 * 0.9 = 0.9, green 0.8 * 0.9 = 0.72 and blue 0.5 * 0.9 = 0.45.
// A tint that is not a number counts as no tint, and a missing or circular swatch resolves to
// opaque black.
TEST(Color, SwatchReferencesResolveWithTint) {
  struct Case {
    const char* color;
    Rgba expected;
  };
  const Case cases[] = {
      {R"({"space":"swatch","id":"sw_rgb"})", {0, 0.5, 1, 0.8}},
      {R"({"space":"swatch","id":"sw_rgb","tint":1})", {0, 0.5, 1, 0.8}},
      // RGB tints blend towards white and keep the swatch's alpha.
      {R"({"space":"swatch","id":"sw_rgb","tint":0.5})", {0.5, 0.75, 1, 0.8}},
      // CMYK tints thin every ink: 0/0.2/0.5/0.1.
      {R"({"space":"swatch","id":"sw_cmyk","tint":0.5})", {0.9, 0.72, 0.45, 1}},
      {R"({"space":"swatch","id":"sw_cmyk","tint":"half"})", {0.8, 0.48, 0, 1}},
      {R"({"space":"swatch","id":"sw_gone"})", {0, 0, 0, 1}},
      {R"({"space":"swatch","id":"sw_loop"})", {0, 0, 0, 1}},
      {R"({"space":"rgb","r":0.2,"g":0.4,"b":0.6})", {0.2, 0.4, 0.6, 1}},
      {R"({"space":"cmyk","c":1,"m":0,"y":0,"k":0.5,"a":0.5})", {0, 0.5, 0.5, 0.5}},
  };
  // The lookup must work with the bare swatch list and with a publication object that holds it
  // under "swatches", so each case runs both ways.
  Value publication = Value::object({{"swatches", SWATCHES}});
  for (const Case& c : cases) {
    expectRgbaNear(toRgba(parseJson(c.color), SWATCHES), c.expected);
    expectRgbaNear(toRgba(parseJson(c.color), publication), c.expected);
  }
  // Tinting stays in the swatch's own colour space: the result is still CMYK and has not passed
  // through RGB.
  Value tinted =
      resolveColor(parseJson(R"({"space":"swatch","id":"sw_cmyk","tint":0.5})"), SWATCHES);
  EXPECT_EQ(toJson(tinted), R"({"space":"cmyk","c":0,"m":0.2,"y":0.5,"k":0.1})");
  // Without swatches every reference is black; plain colours come back as they are.
  EXPECT_EQ(toJson(resolveColor(parseJson(R"({"space":"swatch","id":"sw_rgb"})"))),
            R"({"space":"rgb","r":0,"g":0,"b":0})");
  Value plain = rgb(0.1, 0.2, 0.3);
  // A plain colour must come back as the same node, not as an equal copy.
  EXPECT_TRUE(resolveColor(plain, SWATCHES).sameNode(plain));
}

// For 0.5, 0.25, 0 black is 1 - 0.5 = 0.5, magenta is (0.5 - 0.25) / 0.5 = 0.5 and yellow is 1.
// Pure black is a case of its own, since its largest channel is 0 and cannot be a divisor.
TEST(Color, RgbToCmyk) {
  struct Case {
    double r, g, b;
    double c, m, y, k;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 1},
      {1, 1, 1, 0, 0, 0, 0},
      {1, 0, 0, 0, 1, 1, 0},
      {0.5, 0.25, 0, 0, 0.5, 1, 0.5},
  };
  for (const Case& c : cases) {
    Value color = rgbToCmyk(c.r, c.g, c.b);
    EXPECT_EQ(color["space"].asString(), "cmyk");
    EXPECT_NEAR(color["c"].asNumber(), c.c, 1e-12);
    EXPECT_NEAR(color["m"].asNumber(), c.m, 1e-12);
    EXPECT_NEAR(color["y"].asNumber(), c.y, 1e-12);
    EXPECT_NEAR(color["k"].asNumber(), c.k, 1e-12);
    // The conversion inverts the screen rule.
    expectRgbaNear(toRgba(color), {c.r, c.g, c.b, 1});
  }
}

// Channels are clamped and rounded to bytes, so 0.5 gives 127.5 and then 128, while 1.5 gives 255
// and -1 gives 0. The CSS form rounds alpha to three decimals and omits it at 1; the hex form
// drops it.
TEST(Color, CssAndHexForms) {
  struct Case {
    Value color;
    const char* css;
    const char* hex;
  };
  const Case cases[] = {
      {rgb(1, 0, 0), "rgb(255 0 0)", "#ff0000"},
      {rgb(1, 0, 0, 0.5), "rgb(255 0 0 / 0.5)", "#ff0000"},
      {rgb(0.5, 1.5, -1, 0.12345), "rgb(128 255 0 / 0.123)", "#80ff00"},
      {rgb(0, 0, 0, 1), "rgb(0 0 0)", "#000000"},
      {cmyk(0, 0, 0, 1), "rgb(0 0 0)", "#000000"},
      {cmyk(0.1, 0.3, 0.5, 0), "rgb(230 179 128)", "#e6b380"},
      {parseJson(R"({"space":"swatch","id":"sw_rgb","tint":0.5})"), "rgb(128 191 255 / 0.8)",
       "#80bfff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cssColor(c.color, SWATCHES), c.css);
    EXPECT_EQ(hexColor(c.color, SWATCHES), c.hex);
  }
}

// Three, six or eight digits are accepted, with surrounding spaces and at most one hash sign. A
// short digit is doubled, so A becomes AA, or 170/255, and the last pair of eight is alpha: 80 is
// 128/255.
TEST(Color, ParseHexColor) {
  struct Case {
    const char* text;
    const char* color;  // nullptr: refused
  };
  const Case cases[] = {
      {"#fff", R"({"space":"rgb","r":1,"g":1,"b":1})"},
      {"FFFFFF", R"({"space":"rgb","r":1,"g":1,"b":1})"},
      {"  #ffffff80 ", R"({"space":"rgb","r":1,"g":1,"b":1,"a":0.5019607843137255})"},
      {"#0A0", R"({"space":"rgb","r":0,"g":0.6666666666666666,"b":0})"},
      {"#ffff", nullptr},
      {"##fff", nullptr},
      {"#ggg", nullptr},
      {"", nullptr},
      {"#fffffff", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<Value> parsed = parseHexColor(c.text);
    if (!c.color) {
      EXPECT_FALSE(parsed) << c.text;
    } else {
      ASSERT_TRUE(parsed) << c.text;
      EXPECT_EQ(toJson(*parsed), c.color);
    }
  }
}

}  // namespace
}  // namespace brisle::model
