// Scene nodes drawn as content-stream operators: opacity inline or as
// transparency groups, shared graphics states, gradients as shadings with
// soft masks, strokes, pictures and glyph runs.

#include <gtest/gtest.h>

#include "../images/png_builder.h"
#include "brisle/export/pdf_page_content.h"
#include "page_fixtures.h"

namespace brisle::exporter {
namespace {

using testing::group;
using testing::RendererFixture;

// The part may start anywhere, but its line breaks are matched too, so a part of several lines
// also proves that those operators follow each other directly.
bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// The key must exist and hold a double, since both lookups are dereferenced unchecked.
double number(const PdfDict& dict, std::string_view key) {
  return *dict.get(key)->as<double>();
}

// As with number, the key must exist, here with a name as its value.
std::string nameOf(const PdfDict& dict, std::string_view key) {
  return dict.get(key)->as<PdfName>()->value;
}

render::StrokeStyle stroke(const render::ResolvedColor& color, double width) {
  render::StrokeStyle style;
  style.color = color;
  style.width = width;
  return style;
}

// A lone fill overlaps nothing, so the group's 0.5 can go straight into the fill alpha without a
// form. The stroke alpha CA stays 1 because nothing is stroked.
TEST(GroupOpacity, OnePaintingOperationIsDrawnInlineWithTheCombinedAlpha) {
  RendererFixture fixture;
  const std::string content = fixture.draw(
      {group({testing::rectNode(0, 0, 10, 10, testing::solid(testing::rgb(1, 0, 0)))}, 0.5)});
  EXPECT_TRUE(contains(content, "/GS1 gs\n1 0 0 rg\n"));
  EXPECT_FALSE(contains(content, "Do"));
  const PdfDict& state = fixture.resource("ExtGState", "GS1");
  EXPECT_EQ(number(state, "ca"), 0.5);
  EXPECT_EQ(number(state, "CA"), 1);
}

// Half of the stroke lies over the fill. Painted one by one at half alpha, the red would show
// through the blue there, so both are drawn into a form that is composited once at 0.5.
TEST(GroupOpacity, SeveralPaintingOperationsBecomeATransparencyGroup) {
  RendererFixture fixture;
  const std::string content =
      fixture.draw({group({testing::rectNode(0, 0, 10, 10, testing::solid(testing::rgb(1, 0, 0)),
                                             stroke(testing::rgb(0, 0, 1), 2))},
                          0.5)});
  EXPECT_TRUE(contains(content, "/GS1 gs\n/Fm1 Do\n")) << content;
  const PdfDict& state = fixture.resource("ExtGState", "GS1");
  EXPECT_EQ(number(state, "ca"), 0.5);
  EXPECT_EQ(number(state, "CA"), 0.5);
  const PdfDict& form = fixture.resource("XObject", "Fm1");
  EXPECT_EQ(nameOf(*form.get("Group")->as<PdfDict>(), "S"), "Transparency");
  // The box reaches far beyond the 10 by 10 rectangle, so the form does not cut off the stroke's
  // outer half.
  EXPECT_EQ(serialize(*form.get("BBox")), "[-100000 -100000 100000 100000]");
}

TEST(GroupOpacity, NestedOpacityMultipliesAndZeroDrawsNothing) {
  RendererFixture fixture;
  const auto red = testing::solid(testing::rgb(1, 0, 0, 0.5));
  EXPECT_EQ(fixture.draw({group({testing::rectNode(0, 0, 1, 1, red)}, 0)}), "\n");
  // The colour's own alpha joins the two groups: 0.5 × 0.5 × 0.5 = 0.125, written as one state.
  fixture.draw({group({group({testing::rectNode(0, 0, 1, 1, red)}, 0.5)}, 0.5)});
  EXPECT_EQ(number(fixture.resource("ExtGState", "GS1"), "ca"), 0.125);
}

TEST(GroupOpacity, EqualAlphasShareOneGraphicsState) {
  RendererFixture fixture;
  const auto half = testing::solid(testing::rgb(0, 0, 0, 0.5));
  fixture.draw({testing::rectNode(0, 0, 1, 1, half)});
  // The reference is copied out here because the next draw replaces lastResources.
  const PdfRef first =
      *fixture.lastResources.toDict().get("ExtGState")->as<PdfDict>()->get("GS1")->as<PdfRef>();
  // This draw starts with empty resources, so getting the same reference again shows that the
  // renderer keeps its states from one draw to the next.
  const std::string content = fixture.draw({testing::rectNode(5, 5, 1, 1, half)});
  EXPECT_TRUE(contains(content, "/GS1 gs"));
  EXPECT_EQ(
      *fixture.lastResources.toDict().get("ExtGState")->as<PdfDict>()->get("GS1")->as<PdfRef>(),
      first);
}

// The matrix has to come before the clip path, since the clip is given in the group's own
// coordinates. W* intersects the clip by the even-odd rule, and n then ends the path without
// painting it.
TEST(GroupClip, EvenOddClipsWithWStar) {
  RendererFixture fixture;
  render::GroupNode clipped;
  clipped.clip = render::SceneClip{
      {model::moveTo(0, 0), model::lineTo(5, 0), model::lineTo(0, 5), model::closePath()},
      render::FillRule::EvenOdd};
  clipped.transform = model::translation(10, 20);
  clipped.children = {testing::rectNode(0, 0, 1, 1, testing::solid(testing::rgb(0, 0, 0)))};
  const std::string content = fixture.draw({{clipped}});
  EXPECT_TRUE(contains(content, "q\n1 0 0 1 10 20 cm\n0 0 m\n5 0 l\n0 5 l\nh\nW* n\n")) << content;
}

// The numbers are PDF's codes: cap 1 is round and join 2 is bevel. With no fill the path ends in
// S, which strokes only, and the colour uses the stroking operator K.
TEST(Strokes, WidthCapJoinAndDashAreWritten) {
  RendererFixture fixture;
  render::StrokeStyle style = stroke(testing::cmyk(0, 0, 0, 1), 2.5);
  style.cap = render::LineCap::Round;
  style.join = render::LineJoin::Bevel;
  style.dash = {3, 2};
  const std::string content = fixture.draw({testing::rectNode(0, 0, 1, 1, std::nullopt, style)});
  EXPECT_TRUE(contains(content, "0 0 0 1 K\n2.5 w\n1 J 2 j\n[3 2] 0 d\n")) << content;
  EXPECT_TRUE(contains(content, "h\nS\nQ"));
}

struct ShadingCase {
  const char* name;
  std::vector<render::GradientStop> stops;
  const char* colorSpace;
  // Compared as text, so key order and number format count: a half must read ".5", not "0.5".
  const char* function;  // the serialised Function entry
};

class Shadings : public ::testing::TestWithParam<ShadingCase> {};

// The sh operator paints the whole clip area, so the rectangle is first made a clip with W n.
// Extend keeps the end colours going beyond both ends of the axis.
TEST_P(Shadings, StopsBecomeOneFunctionInOneColourSpace) {
  RendererFixture fixture;
  const std::string content =
      fixture.draw({testing::rectNode(0, 0, 100, 10, testing::linear(GetParam().stops))});
  EXPECT_TRUE(contains(content, "W n\n/Sh1 sh\n")) << content;
  const PdfDict& shading = fixture.resource("Shading", "Sh1");
  EXPECT_EQ(number(shading, "ShadingType"), 2);
  EXPECT_EQ(nameOf(shading, "ColorSpace"), GetParam().colorSpace);
  EXPECT_EQ(serialize(*shading.get("Function")), GetParam().function);
  EXPECT_EQ(serialize(*shading.get("Extend")), "[true true]");
}

// One CMYK stop beside an RGB one turns the whole gradient to RGB: full magenta with half black
// becomes .5 0 .5. Two stops at 0.25 give three pieces: constant white up to .25, white to black
// up to .25001, then constant black up to 1. The second bound is nudged by .00001 because the
// bounds of a stitching function must increase. Encode holds one 0 1 pair for each piece.
INSTANTIATE_TEST_SUITE_P(
    Gradients, Shadings,
    ::testing::Values(
        ShadingCase{"rgb",
                    {{0, testing::rgb(1, 0, 0)}, {1, testing::rgb(0, 0, 1)}},
                    "DeviceRGB",
                    "<</FunctionType 2/Domain [0 1]/C0 [1 0 0]/C1 [0 0 1]/N 1>>"},
        ShadingCase{"cmyk",
                    {{0, testing::cmyk(1, 0, 0, 0)}, {1, testing::cmyk(0, 0, 0, 1)}},
                    "DeviceCMYK",
                    "<</FunctionType 2/Domain [0 1]/C0 [1 0 0 0]/C1 [0 0 0 1]/N 1>>"},
        ShadingCase{"mixedBecomesRgb",
                    {{0, testing::cmyk(0, 1, 0, 0.5)}, {1, testing::rgb(0, 1, 0)}},
                    "DeviceRGB",
                    "<</FunctionType 2/Domain [0 1]/C0 [.5 0 .5]/C1 [0 1 0]/N 1>>"},
        ShadingCase{"innerStopsAreCompletedAndStitched",
                    {{0.25, testing::rgb(1, 1, 1)}, {0.25, testing::rgb(0, 0, 0)}},
                    "DeviceRGB",
                    "<</FunctionType 3/Domain [0 1]/Functions [<</FunctionType 2/Domain [0 1]/C0 "
                    "[1 1 1]/C1 [1 1 1]/N 1>> <</FunctionType 2/Domain [0 1]/C0 [1 1 1]/C1 [0 0 "
                    "0]/N 1>> <</FunctionType 2/Domain [0 1]/C0 [0 0 0]/C1 [0 0 0]/N 1>>]/Bounds "
                    "[.25 .25001]/Encode [0 1 0 1 0 1]>>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A shading has no alpha of its own, so the stops' alphas are drawn as a gray shading in a form,
// and its luminosity becomes the mask. The group's 0.8 stays outside the mask as ca; at the left
// end the two combine to 0.5 × 0.8 = 0.4.
TEST(GradientAlpha, TranslucentStopsPaintThroughALuminositySoftMask) {
  RendererFixture fixture;
  const std::string content = fixture.draw(
      {group({testing::rectNode(
                 0, 0, 100, 10,
                 testing::linear({{0, testing::rgb(1, 0, 0, 0.5)}, {1, testing::rgb(1, 0, 0)}}))},
             0.8)});
  EXPECT_TRUE(contains(content, "/GSm1 gs\n")) << content;
  EXPECT_TRUE(contains(content, "/Sh2 sh\n"));
  const PdfDict& mask = fixture.resource("ExtGState", "GSm1");
  EXPECT_EQ(number(mask, "ca"), 0.8);
  const PdfDict& smask = *mask.get("SMask")->as<PdfDict>();
  EXPECT_EQ(nameOf(smask, "S"), "Luminosity");
  const PdfDict& form = fixture.dict(*smask.get("G")->as<PdfRef>());
  EXPECT_EQ(nameOf(*form.get("Group")->as<PdfDict>(), "CS"), "DeviceGray");
  // The mask form has its own resources, so its Sh1 has to be looked up there and not through the
  // fixture's resource method.
  const PdfDict& maskResources = *form.get("Resources")->as<PdfDict>();
  const PdfDict& alphaShading =
      fixture.dict(*maskResources.get("Shading")->as<PdfDict>()->get("Sh1")->as<PdfRef>());
  EXPECT_EQ(nameOf(alphaShading, "ColorSpace"), "DeviceGray");
  EXPECT_EQ(serialize(*alphaShading.get("Function")),
            "<</FunctionType 2/Domain [0 1]/C0 [.5]/C1 [1]/N 1>>");
  // The colour shading is Sh2 because the mask's gray shading already took the name Sh1.
  EXPECT_EQ(nameOf(fixture.resource("Shading", "Sh2"), "ColorSpace"), "DeviceRGB");
}

// Opaque stops need no mask, so the opacity goes into an ordinary state, set before the path
// begins.
TEST(GradientAlpha, OpaqueStopsUnderOpacityUseAPlainGraphicsState) {
  RendererFixture fixture;
  // The linear helper only supplies the stops here. Its axis values remain set, but the
  // coordinates must come from the centre and radius: a circle of radius 0 at 5 6, growing to
  // radius 7.
  render::Paint radial = testing::linear({{0, testing::rgb(1, 0, 0)}, {1, testing::rgb(0, 0, 1)}});
  radial.type = render::PaintType::Radial;
  radial.cx = 5;
  radial.cy = 6;
  radial.r = 7;
  const std::string content = fixture.draw({group({testing::rectNode(0, 0, 10, 10, radial)}, 0.5)});
  EXPECT_TRUE(contains(content, "/GS1 gs\n0 0 m")) << content;
  EXPECT_EQ(serialize(*fixture.resource("Shading", "Sh1").get("Coords")), "[5 6 0 5 6 7]");
}

TEST(Pictures, ArePlacedUpsideUpAndOnlyWithBytes) {
  RendererFixture fixture;
  render::ImageNode image;
  image.assetId = "asset_pic";
  image.mime = "image/png";
  image.x = 10;
  image.y = 20;
  image.width = 30;
  image.height = 40;
  // With no bytes stored under the asset id, the picture leaves no operators at all.
  EXPECT_EQ(fixture.draw({{image}}), "\n");
  testing::PngSpec runSpec;
  runSpec.scanlines = {0, 255, 0, 0};
  fixture.assets.set("asset_pic", testing::buildPng(runSpec));
  const std::string content = fixture.draw({group({{image}}, 0.5)});
  // PDF images fill a unit square with their top at 1, while y grows downwards here. The height is
  // therefore negated and the origin set at 20 + 40 = 60, which puts the top at 60 - 40 = 20.
  EXPECT_TRUE(contains(content, "/GS1 gs\n30 0 0 -40 10 60 cm\n/Im1 Do\n")) << content;
}

struct TextCase {
  const char* name;
  bool bold, italic;
  double scaleX;
  // Each fragment must occur somewhere in the stream; their order among each other is not checked.
  std::vector<const char*> expected;
};

class GlyphRunText : public ::testing::TestWithParam<TextCase> {};

TEST_P(GlyphRunText, StyleOperatorsAreWritten) {
  RendererFixture fixture;
  typeset::GlyphRun run = testing::shapedRun({testing::testFonts().sans, "Type", 20, 10, 30});
  run.syntheticBold = GetParam().bold;
  run.syntheticItalic = GetParam().italic;
  run.scaleX = GetParam().scaleX;
  const std::string content = fixture.draw({{render::GlyphsNode{run, testing::rgb(0, 0, 0)}}});
  for (const char* part : GetParam().expected)
    EXPECT_TRUE(contains(content, part)) << part << " in\n" << content;
}

// Bold strokes the outlines in the text colour as well as filling them (2 Tr), with a .5 line at
// size 20. Italic puts the slant in the matrix's third entry, which shifts points right in
// proportion to their height. Tz takes a percentage, so 0.8 becomes 80. The -1 turns glyphs
// upright on a page whose y grows downwards.
INSTANTIATE_TEST_SUITE_P(
    Styles, GlyphRunText,
    ::testing::Values(TextCase{"plain", false, false, 1, {"BT\n/F1 20 Tf\n1 0 0 -1 10 30 Tm\n"}},
                      TextCase{"bold", true, false, 1, {"0 0 0 RG\n.5 w 1 j 2 Tr\nBT"}},
                      TextCase{"italic", false, true, 1, {"1 0 .21256 -1 10 30 Tm"}},
                      TextCase{"condensed", false, false, 0.8, {"/F1 20 Tf\n80 Tz\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers in a TJ array are subtracted from the pen position, so a move to the right is negative.
TEST(GlyphRunText, AdjustmentsMoveThePenToEveryGlyph) {
  RendererFixture fixture;
  typeset::GlyphRun run = testing::shapedRun({testing::testFonts().sans, "AB", 10, 0, 0});
  // The second glyph 1 pt further right than its advance: 100 thousandths
  // of an em at 10 pt, and 125 in a text space condensed to 80 %.
  run.glyphs[1].x += 1;
  const std::string plain = fixture.draw({{render::GlyphsNode{run, testing::rgb(0, 0, 0)}}});
  EXPECT_TRUE(contains(plain, "> -100 <")) << plain;
  run.scaleX = 0.8;
  // Glyph positions already include the condensing, while advances do not. The positions are
  // therefore scaled by hand, and the second glyph is set 1 pt past the scaled advance: 1 / (10 ×
  // 0.8) × 1000 = 125.
  for (auto& glyph : run.glyphs)
    glyph.x *= 0.8;
  run.glyphs[1].x = run.glyphs[0].advance * 0.8 + 1;
  const std::string condensed = fixture.draw({{render::GlyphsNode{run, testing::rgb(0, 0, 0)}}});
  EXPECT_TRUE(contains(condensed, "> -125 <")) << condensed;
}

// TJ adjustments move only along the baseline, so a change of y needs a new Tm. The second check
// leaves out x, which depends on the font's advance for the first glyph.
TEST(GlyphRunText, GlyphsOnAnotherBaselineStartANewTextMatrix) {
  RendererFixture fixture;
  typeset::GlyphRun run = testing::shapedRun({testing::testFonts().sans, "x2", 10, 0, 50});
  run.glyphs[1].y = 46;  // raised
  const std::string content = fixture.draw({{render::GlyphsNode{run, testing::rgb(0, 0, 0)}}});
  EXPECT_TRUE(contains(content, "1 0 0 -1 0 50 Tm\n[<")) << content;
  EXPECT_TRUE(contains(content, " 46 Tm\n[<")) << content;
}

// Text can be stroked as well as filled when bold is synthetic, so its alpha also goes into CA,
// unlike a plain rectangle fill, which leaves CA at 1.
TEST(GlyphRunText, TranslucentTextSetsBothAlphas) {
  RendererFixture fixture;
  typeset::GlyphRun run = testing::shapedRun({testing::testFonts().sans, "a", 10, 0, 0});
  const std::string content =
      fixture.draw({{render::GlyphsNode{run, testing::rgb(0, 0, 0, 0.25)}}});
  EXPECT_TRUE(contains(content, "q\n/GS1 gs\n0 0 0 rg\n"));
  EXPECT_EQ(number(fixture.resource("ExtGState", "GS1"), "CA"), 0.25);
}

TEST(Links, FromTheFacingPageOnlyWhereTheyReachThisPage) {
  RendererFixture fixture;
  // The facing page lies to the left; its items are shifted by −300.
  const model::Matrix partner = model::translation(-300, 0);
  // The x values are in the facing page's coordinates. After the shift, 250 with width 60 spans
  // -50 to 10, 200 with width 100 ends exactly at 0, and 200 with width 90 ends at -10.
  auto request = [&](double x, double width) {
    render::LinkNode node;
    node.url = "https://example.com";
    node.x = x;
    node.y = 10;
    node.width = width;
    node.height = 20;
    return LinkRequest{partner, node, true};
  };
  const model::Matrix toPdf{1, 0, 0, -1, 0, 400};
  PdfArray annots;
  // The area starts at x = 0, the spine, and has a margin of 9 on the other three sides of a 300
  // by 400 page. Merely touching the spine does not count as reaching it.
  fixture.renderer.writeLinks({request(250, 60), request(200, 100), request(200, 90)}, toPdf,
                              model::Rect{0, -9, 309, 418}, annots);
  // Crossing the spine, touching it, short of it.
  ASSERT_EQ(annots.size(), 1u);
  const PdfDict& link = fixture.dict(*annots[0].as<PdfRef>());
  // The link keeps its full width and is not cut at the spine. The flip turns y 10 to 30 into 390
  // to 370, and the lower value comes first.
  EXPECT_EQ(serialize(*link.get("Rect")), "[-50 370 10 390]");
  EXPECT_EQ(serialize(*link.get("QuadPoints")), "[-50 370 10 370 10 390 -50 390]");
}

}  // namespace
}  // namespace brisle::exporter
