// Paints and gradients as the items' fills and strokes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "brisle/import/svg/svg_import.h"
#include "svg_test_support.h"

namespace brisle::import {
namespace {

using model::Value;
using testing::hasWarning;
using testing::svgDocument;

// What the tests read from the one painted rect; fill and stroke stay null values when the import
// produced no item.
struct Painted {
  Value fill;
  Value stroke;
  std::vector<std::string> warnings;
};

// Converts a 200 × 100 rect that uses the given definitions and attributes. It is the only
// drawable, so the first item is the shape itself and not a group. The rect starts at x = 100,
// which makes a gradient measured over the object differ from one measured in user space.
Painted paint(std::string_view defs, std::string_view attributes) {
  const SvgConversion result = importSvg(svgDocument(
      "<defs>" + std::string(defs) + "</defs><rect x='100' y='0' width='200' height='100' " +
      std::string(attributes) + "/>"));
  // A rect with neither fill nor stroke is dropped by the importer, so reading its paints would
  // fail. A test that wants to see a fill of "none" must therefore give the rect a stroke.
  if (result.items.empty()) return {Value(), Value(), result.warnings};
  return {result.items.front()["fill"], result.items.front()["stroke"], result.warnings};
}

// Collects the offsets in stop order, so that comparing them checks count, order and position at
// once.
std::vector<double> offsets(const Value& fill) {
  std::vector<double> out;
  for (const Value& stop : fill["stops"].elements())
    out.push_back(stop["offset"].asNumber());
  return out;
}

constexpr std::string_view TWO_STOPS =
    "<stop offset='0' stop-color='#000'/><stop offset='1' stop-color='#fff'/>";

// The fill has an angle and stops that span the object from 0 to 1, so a gradient vector that
// starts or ends elsewhere has to be turned into other stops.
TEST(SvgGradients, LinearAcrossTheObject) {
  const Painted across = paint(
      "<linearGradient id='g'>" + std::string(TWO_STOPS) + "</linearGradient>", "fill='url(#g)'");
  EXPECT_EQ(across.fill["type"].asStringView(), "linear");
  EXPECT_EQ(across.fill["angle"], 0);
  EXPECT_EQ(offsets(across.fill), (std::vector<double>{0, 1}));
  EXPECT_EQ(across.fill["stops"][1]["color"],
            Value::object({{"space", "rgb"}, {"r", 1}, {"g", 1}, {"b", 1}}));

  const Painted inner = paint(
      "<linearGradient id='g' x1='25%' x2='75%'>" + std::string(TWO_STOPS) + "</linearGradient>",
      "fill='url(#g)'");
  // The vector covers only 25% to 75% of the width. The outer colours are repeated at 0 and 1,
  // which keeps the flat areas that SVG's pad rule paints on both sides.
  EXPECT_EQ(offsets(inner.fill), (std::vector<double>{0, 0.25, 0.75, 1}));
  EXPECT_EQ(inner.fill["stops"][0]["color"]["r"], 0);
  EXPECT_EQ(inner.fill["stops"][3]["color"]["r"], 1);

  const Painted down =
      paint("<linearGradient id='g' x2='0' y2='1'>" + std::string(TWO_STOPS) + "</linearGradient>",
            "fill='url(#g)'");
  // The vector runs from the top edge to the bottom one, so 90 degrees points down the page.
  EXPECT_EQ(down.fill["angle"], 90);
  EXPECT_EQ(offsets(down.fill), (std::vector<double>{0, 1}));

  // In user space the gradient runs over the viewport (300 wide): the
  // object covers 100..300, so its colours start a third of the way in.
  const Painted user = paint("<linearGradient id='g' gradientUnits='userSpaceOnUse'>" +
                                 std::string(TWO_STOPS) + "</linearGradient>",
                             "fill='url(#g)'");
  EXPECT_EQ(offsets(user.fill), (std::vector<double>{0, 1}));
  // The left edge lies at 100 / 300 of the way from black to white, so the first stop is a grey of
  // 0.3333 instead of black. The gradient is cut to the object and its offsets still run from 0 to
  // 1.
  EXPECT_NEAR(user.fill["stops"][0]["color"]["r"].asNumber(), 0.3333, 1e-4);
}

// Checks how stops are put in order and how opacities combine, then what remains of a gradient
// with one stop, no stops or no length.
TEST(SvgGradients, StopsAlphaAndDegenerateGradients) {
  const Painted faded = paint(
      "<linearGradient id='g'><stop offset='50%' stop-color='red' stop-opacity='0.5'/>"
      "<stop offset='0.2' style='stop-color: blue'/></linearGradient>",
      "fill='url(#g)' fill-opacity='0.5'");
  // The second offset is raised to the first; the ends repeat the outer colours.
  EXPECT_EQ(offsets(faded.fill), (std::vector<double>{0, 0.5, 0.5, 1}));
  // The stop's opacity and the fill's are multiplied: 0.5 × 0.5 = 0.25.
  EXPECT_EQ(faded.fill["stops"][0]["color"]["a"], 0.25);
  EXPECT_EQ(faded.fill["stops"][3]["color"]["b"], 1);

  const Painted single =
      paint("<linearGradient id='g'><stop stop-color='lime'/></linearGradient>", "fill='url(#g)'");
  // One stop has nothing to blend with, so the fill becomes its plain colour.
  EXPECT_EQ(single.fill["type"].asStringView(), "solid");
  EXPECT_EQ(single.fill["color"]["g"], 1);

  // Without stops there is nothing to paint. The stroke keeps the rect in the result, where its
  // fill can be read.
  const Painted empty = paint("<linearGradient id='g'/>", "fill='url(#g)' stroke='red'");
  EXPECT_EQ(empty.fill["type"].asStringView(), "none");

  const Painted point =
      paint("<linearGradient id='g' x2='0'>" + std::string(TWO_STOPS) + "</linearGradient>",
            "fill='url(#g)'");
  EXPECT_EQ(point.fill["type"].asStringView(), "solid");
  // With x2 = 0 both ends of the vector coincide, and the colour of the last stop, white, fills
  // the object.
  EXPECT_EQ(point.fill["color"]["r"], 1);
}

// A gradient takes over what it lacks from the one it refers to: g has neither a vector nor stops,
// so the angle of 90 and both stops come from base, while spreadMethod is its own.
TEST(SvgGradients, HrefChainsInheritAndCyclesStop) {
  const Painted chained =
      paint("<linearGradient id='base' x2='0' y2='1'>" + std::string(TWO_STOPS) +
                "</linearGradient>"
                "<linearGradient id='g' href='#base' spreadMethod='reflect'/>",
            "fill='url(#g)'");
  EXPECT_EQ(chained.fill["angle"], 90);
  EXPECT_EQ(offsets(chained.fill), (std::vector<double>{0, 1}));
  EXPECT_TRUE(std::find(chained.warnings.begin(), chained.warnings.end(),
                        "Gradient spreadMethod reflect/repeat approximated as pad.") !=
              chained.warnings.end());

  // Neither gradient has stops, so following the references finds none and must still come to an
  // end. The result is the same as for an empty gradient.
  const Painted cycle =
      paint("<linearGradient id='a' xlink:href='#b'/><linearGradient id='b' xlink:href='#a'/>",
            "fill='url(#a)' stroke='black'");
  EXPECT_EQ(cycle.fill["type"].asStringView(), "none");
}

TEST(SvgGradients, RadialAndItsApproximations) {
  const Painted centred = paint(
      "<radialGradient id='g'>" + std::string(TWO_STOPS) + "</radialGradient>", "fill='url(#g)'");
  EXPECT_EQ(centred.fill["type"].asStringView(), "radial");
  // r = 0.5 of a 200 × 100 box scales by √(200·100); the half diagonal is √(100² + 50²).
  const double end = 0.5 * std::sqrt(200.0 * 100.0) / std::hypot(100.0, 50.0);
  ASSERT_EQ(offsets(centred.fill).size(), 3u);
  EXPECT_NEAR(offsets(centred.fill)[1], std::round(end * 10000) / 10000, 1e-9);
  EXPECT_TRUE(centred.warnings.empty());

  const Painted focal =
      paint("<radialGradient id='g' fx='0.2'>" + std::string(TWO_STOPS) + "</radialGradient>",
            "fill='url(#g)'");
  const Painted offCentre =
      paint("<radialGradient id='g' cx='0.1'>" + std::string(TWO_STOPS) + "</radialGradient>",
            "fill='url(#g)'");
  // Moving the focus and moving the centre are both reported with the same single warning, since
  // the fill holds only centred gradients.
  for (const Painted* p : {&focal, &offCentre})
    EXPECT_EQ(p->warnings, std::vector<std::string>{
                               "Off-centre radial gradients were approximated as centred."});
}

// A reference that cannot be painted ends in one of three ways: a grey for a pattern, the colour
// written after the url when there is one, or no fill when the target does not exist.
TEST(SvgPaints, ReferencesThatAreNotGradients) {
  const Painted pattern = paint("<pattern id='p'/>", "fill='url(#p)'");
  EXPECT_EQ(pattern.fill["color"],
            Value::object({{"space", "rgb"}, {"r", 0.5}, {"g", 0.5}, {"b", 0.5}}));
  EXPECT_EQ(pattern.warnings,
            std::vector<std::string>{"Pattern fills are not supported; using a fallback colour."});

  // The quotes inside url() are not part of the id, and the blue after it takes precedence over
  // the grey.
  const Painted withFallback = paint("<pattern id='p'/>", "fill='url(\"#p\") blue'");
  EXPECT_EQ(withFallback.fill["color"]["b"], 1);

  const Painted missing = paint("", "fill='url(#nowhere)' stroke='black'");
  EXPECT_EQ(missing.fill["type"].asStringView(), "none");
  EXPECT_EQ(missing.warnings, std::vector<std::string>{"Paint server #nowhere not found."});

  const Painted gradientStroke =
      paint("<linearGradient id='g'>" + std::string(TWO_STOPS) + "</linearGradient>",
            "fill='none' stroke='url(#g)'");
  // A stroke holds one colour only, so black to white is reduced to the grey halfway between, 0.5.
  EXPECT_NEAR(gradientStroke.stroke["color"]["r"].asNumber(), 0.5, 1e-4);
  EXPECT_EQ(gradientStroke.warnings,
            std::vector<std::string>{"Gradient strokes were converted to a solid colour."});
}

// The keyword currentColor is matched in any case and takes its value from the color property; a
// percentage opacity of 50% becomes an alpha of 0.5.
TEST(SvgPaints, CurrentColorAndOpacity) {
  const Painted current = paint("",
                                "color='rgb(0, 0, 255)' fill='currentColor' fill-opacity='50%' "
                                "stroke='currentcolor' stroke-opacity='2' stroke-width='0'");
  EXPECT_EQ(current.fill["color"],
            Value::object({{"space", "rgb"}, {"r", 0}, {"g", 0}, {"b", 1}, {"a", 0.5}}));
  // A zero width removes the stroke.
  EXPECT_TRUE(current.stroke["color"].isNull());
  const Painted unreadable = paint("", "fill='no-such-colour' stroke='red' fill-opacity='x'");
  // A colour that cannot be read gives no fill, and the bad opacity beside it does not disturb the
  // stroke.
  EXPECT_EQ(unreadable.fill["type"].asStringView(), "none");
  EXPECT_EQ(unreadable.stroke["color"]["r"], 1);
}

}  // namespace
}  // namespace brisle::import
