// Numbers, colours, escapes, matrices and path data as SVG writes them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brisle/export/export_svg.h"

namespace brisle::exporter {
namespace {

TEST(SvgNumber, ThreeDecimalsShortestFormWithLeadingZero) {
  // Halves in the third decimal move away from zero, as 0.0125 and −1234.0005 show. Large values
  // are written out in full, without an exponent, and values SVG can't express, NaN and infinity,
  // become 0. A minus sign never stands before a plain zero.
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {-0.0004, "0"},  // rounds to negative zero
      {0.5, "0.5"},
      {-0.5, "-0.5"},
      {12, "12"},
      {1.23456, "1.235"},
      {0.1 + 0.2, "0.3"},
      {-1234.0005, "-1234.001"},
      {0.0125, "0.013"},
      {1e20, "100000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(svgNumber(value), text) << value;
}

// Sets the three channels and leaves the colour space and alpha at their defaults.
render::ResolvedColor rgb(double r, double g, double b) {
  render::ResolvedColor color;
  color.r = r;
  color.g = g;
  color.b = b;
  return color;
}

render::ResolvedColor cmyk(double c, double m, double y, double k) {
  render::ResolvedColor color;
  color.space = render::ColorSpace::Cmyk;
  color.c = c;
  color.m = m;
  color.y = y;
  color.k = k;
  return color;
}

TEST(SvgColor, LowercaseHexOfTheRgbColour) {
  // Channels are scaled by 255 and rounded: 0.2 gives 51, hex 33, and 0.5 gives 127.5, rounded up
  // to 128, hex 80. Half black in CMYK ends at the same grey.
  const std::pair<render::ResolvedColor, const char*> cases[] = {
      {rgb(1, 0, 0), "#ff0000"},      {rgb(0.2, 0.4, 0.6), "#336699"},
      {rgb(1.5, -1, 0.5), "#ff0080"},  // clamped, rounded
      {cmyk(0, 1, 1, 0), "#ff0000"},  {cmyk(0, 0, 0, 0.5), "#808080"},
      {cmyk(1, 0, 0, 0), "#00ffff"},
  };
  for (const auto& [color, text] : cases)
    EXPECT_EQ(svgColor(color), text);
}

TEST(EscapeSvgText, TheFourMarkupCharacters) {
  // The apostrophe and non-ASCII letters pass through unchanged.
  EXPECT_EQ(escapeSvgText(R"(Tom & "Jerry" <b>'s)"), "Tom &amp; &quot;Jerry&quot; &lt;b&gt;'s");
  EXPECT_EQ(escapeSvgText("Grüße"), "Grüße");
}

TEST(SvgMatrixAndPathData, NumbersSeparatedBySingleSpaces) {
  // Each entry is rounded like a single number, so 0.00255 becomes 0.003 and −0.0001 a plain 0.
  EXPECT_EQ(svgMatrix({0.012, 0, 0.00255, -0.012, 10.5, -0.0001}),
            "matrix(0.012 0 0.003 -0.012 10.5 0)");
  EXPECT_EQ(svgPathData({model::moveTo(0, -0.0), model::lineTo(12.5, 3.33333),
                         model::cubicTo(1, 2, 3, 4, 5, 6), model::quadTo(1, 1, 2, 0),
                         model::closePath()}),
            "M 0 0 L 12.5 3.333 C 1 2 3 4 5 6 Q 1 1 2 0 Z");
  EXPECT_EQ(svgPathData({}), "");
}

}  // namespace
}  // namespace brisle::exporter
