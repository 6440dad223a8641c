/*
 * Tests how scene nodes become calls on a drawing surface, and the helpers for glyphs and colours
 * that this relies on. Most painting tests build a few nodes, paint them onto a recording surface
 * and compare its list of text calls, so the order of calls is checked as well as their content.
 * What gets drawn depends on the paint context: pictures, placeholders, overrides and skipped
 * items are all set there. The glyph tests read a bundled font through a registry and a cache.
 */
#include <gtest/gtest.h>

#include "brisle/render/painter.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "recording_surface.h"

namespace brisle::render {
namespace {

using testing::RecordingSurface;

// The path has four commands, which is the 4 in the expected "fill 4" and "stroke 4".
SceneNode filledRect(bool stroked = false) {
  PathNode path;
  path.path = {model::moveTo(0, 0), model::lineTo(10, 0), model::lineTo(10, 10),
               model::closePath()};
  path.fill = Paint{};
  if (stroked) path.stroke = StrokeStyle{};
  return SceneNode{std::move(path)};
}

// The fixed shift by 5 makes the item's own transform recognisable in the calls as [1 0 0 1 5 0].
SceneNode itemGroup(const std::string& id, double opacity, SceneNodes children) {
  GroupNode group;
  group.itemId = id;
  group.opacity = opacity;
  group.transform = model::translation(5, 0);
  group.children = std::move(children);
  return SceneNode{std::move(group)};
}

// Each call paints onto a new surface, so the returned list holds the calls of these nodes alone.
std::vector<std::string> paint(const SceneNodes& nodes, const PaintContext& context = {}) {
  RecordingSurface surface;
  paintNodes(surface, nodes, context);
  return surface.calls;
}

using Calls = std::vector<std::string>;

// A single fill can take the opacity directly as alpha. With fill and stroke, that would let the
// fill show through the stroke where they overlap, so both go into a layer that is faded once. At
// opacity 1 no layer is needed, and at 0 not even a save is recorded.
TEST(PaintNodes, TranslucentGroupsLayerOnlyWhenTheyPaintMoreThanOnce) {
  EXPECT_EQ(
      paint({itemGroup("shape_a", 0.5, {filledRect()})}),
      (Calls{"save", "transform [1 0 0 1 5 0]", "alpha 0.5", "fill 4 solid 0,0,0,1", "restore"}));
  EXPECT_EQ(paint({itemGroup("shape_a", 0.5, {filledRect(true)})}),
            (Calls{"save", "transform [1 0 0 1 5 0]", "beginGroup", "fill 4 solid 0,0,0,1",
                   "stroke 4 1 0", "endGroup 0.5", "restore"}));
  EXPECT_EQ(paint({itemGroup("shape_a", 1, {filledRect(true)})}),
            (Calls{"save", "transform [1 0 0 1 5 0]", "fill 4 solid 0,0,0,1", "stroke 4 1 0",
                   "restore"}));
  EXPECT_EQ(paint({itemGroup("shape_a", 0, {filledRect()})}), Calls{});
}

TEST(PaintNodes, OverridesApplyOutsideTheItemTransformAndSkippedItemsVanish) {
  std::map<std::string, model::Matrix, std::less<>> overrides{{"shape_a", model::scaling(2)}};
  std::set<std::string, std::less<>> skip{"shape_b"};
  PaintContext context;
  context.itemOverrides = &overrides;
  context.skipItems = &skip;
  // The override comes before the item's own shift, so it scales that shift too: the item's origin
  // lands at x = 2 * 5 = 10, not at 5.
  EXPECT_EQ(
      paint({itemGroup("shape_a", 1, {filledRect()}), itemGroup("shape_b", 1, {filledRect()})},
            context),
      (Calls{"save", "transform [2 0 0 2 0 0]", "transform [1 0 0 1 5 0]", "fill 4 solid 0,0,0,1",
             "restore"}));
}

TEST(PaintNodes, ClipsPicturesAndPlaceholders) {
  GroupNode clipped;
  clipped.clip = SceneClip{{model::moveTo(0, 0), model::lineTo(1, 1)}, FillRule::EvenOdd};
  clipped.children.push_back(SceneNode{ImageNode{"asset_a", "image/png", 1, 2, 3, 4}});
  SceneNodes nodes;
  nodes.push_back(SceneNode{clipped});
  nodes.push_back(SceneNode{PlaceholderNode{PlaceholderReason::Missing, 100, 50}});
  nodes.push_back(SceneNode{LinkNode{"https://example.org", 0, 0, 5, 5}});

  testing::RecordingPicture picture;
  PaintContext withPicture;
  // Returning null tells the painter that the picture is not available; it then draws a
  // placeholder if the context asks for them.
  withPicture.image = [&](std::string_view id, std::string_view) -> const SurfacePicture* {
    return id == "asset_a" ? &picture : nullptr;
  };
  // Placeholders are off by default in the context, so the missing picture leaves no calls here,
  // and neither does the link.
  EXPECT_EQ(paint(nodes, withPicture),
            (Calls{"save", "clip 2 evenodd", "picture 1 2 3 4", "restore"}));

  // No image function is set, so the picture is drawn as a placeholder too. Its fill sits between
  // the save and clip and the restore, at index 2; the five calls from index 4 on belong to the
  // placeholder node. At a pixel scale of 2, one device pixel is 1 / 2 = 0.5 wide.
  PaintContext pending;
  pending.placeholders = true;
  pending.pixelScale = 2;
  Calls calls = paint(nodes, pending);
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[2], "fill 5 solid 0.470588,0.509804,0.588235,0.12");  // not decoded yet
  EXPECT_EQ(calls[4], "fill 5 solid 0.784314,0.235294,0.235294,0.1");   // the frame
  EXPECT_EQ(calls[5], "stroke 4 0.5 0");          // both diagonals, one device pixel
  EXPECT_EQ(calls[6], "fill 5 solid 1,1,1,0.9");  // the picture icon
}

// The icon takes three calls on top of the two for frame and diagonals. The height is 50 both
// times, so the narrow side decides, and the limit lies between 8 and 9.
TEST(PaintNodes, SmallPlaceholdersHaveNoIcon) {
  PaintContext context;
  context.placeholders = true;
  EXPECT_EQ(paint({SceneNode{PlaceholderNode{PlaceholderReason::Empty, 8, 50}}}, context).size(),
            2u);
  EXPECT_EQ(paint({SceneNode{PlaceholderNode{PlaceholderReason::Empty, 9, 50}}}, context).size(),
            5u);
}

TEST(GlyphMatrix, ScalesSkewsAndFlipsGlyphUnits) {
  struct Case {
    double fontSize, scaleX;
    bool italic;
    model::Matrix expected;
  };
  // Size 20 over 2000 units per em gives 0.01 per unit, negative in y because glyph outlines point
  // upwards while the page runs down. A scaleX of 0 counts as 1, and the slant is 0.01 * 0.21256.
  const Case cases[] = {
      {20, 1, false, {0.01, 0, 0, -0.01, 3, 4}},
      {20, 0.5, false, {0.005, 0, 0, -0.01, 3, 4}},
      {20, 0, false, {0.01, 0, 0, -0.01, 3, 4}},
      {20, 1, true, {0.01, 0, 0.0021256, -0.01, 3, 4}},
  };
  for (const Case& c : cases) {
    typeset::GlyphRun run;
    run.fontSize = c.fontSize;
    run.scaleX = c.scaleX;
    run.syntheticItalic = c.italic;
    model::Matrix m = glyphMatrix(run, 2000, 3, 4);
    EXPECT_DOUBLE_EQ(m.a, c.expected.a);
    EXPECT_DOUBLE_EQ(m.c, c.expected.c);
    EXPECT_DOUBLE_EQ(m.d, c.expected.d);
    EXPECT_EQ(m.e, 3);
    EXPECT_EQ(m.f, 4);
  }
}

TEST(CssColor, WritesRgbWithOptionalAlpha) {
  struct Case {
    ResolvedColor color;
    const char* css;
  };
  ResolvedColor half{ColorSpace::Rgb, 1, 0, 0};
  half.a = 0.5;
  ResolvedColor third{ColorSpace::Rgb, 0, 0, 1};
  third.a = 1.0 / 3;
  // Channels are rounded to whole numbers, 0.5 * 255 = 127.5 to 128, and alpha to three decimals.
  // In the CMYK case cyan 1, yellow 0.5 and black 0.5 give red 0, green 0.5 and blue 0.5 * 0.5 =
  // 0.25, which is 64.
  const Case cases[] = {
      {{ColorSpace::Rgb, 1, 0.5, 0}, "rgb(255 128 0)"},
      {half, "rgb(255 0 0 / 0.5)"},
      {third, "rgb(0 0 255 / 0.333)"},
      {{ColorSpace::Cmyk, 0, 0, 0, 1, 0, 0.5, 0.5}, "rgb(0 128 64)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cssColor(c.color), c.css);
}

TEST(ParseGlyphOutline, ReadsTheRegistryForm) {
  EXPECT_EQ(parseGlyphOutline("M10,-20L30.5,40Q1,2 3,4C1,2 3,4 5,6Z"),
            (model::PathCommands{model::moveTo(10, -20), model::lineTo(30.5, 40),
                                 model::quadTo(1, 2, 3, 4), model::cubicTo(1, 2, 3, 4, 5, 6),
                                 model::closePath()}));
  EXPECT_EQ(parseGlyphOutline("M1,2L3").size(), 1u);  // a cut-off command is dropped
  EXPECT_TRUE(parseGlyphOutline("").empty());
}

TEST(GlyphRuns, DrawGlyphsWithOutlinesAndBoldStroke) {
  typeset::HbFontRegistry fonts;
  std::vector<typeset::FaceInfo> faces = fonts.registerFont(
      typeset::readFontFile(typeset::bundledFontsDir() + "/NotoSans-Regular.ttf"));
  ASSERT_EQ(faces.size(), 1u);
  const std::string& face = faces[0].id;
  GlyphCache cache(fonts);
  EXPECT_EQ(cache.unitsPerEm(face), 1000);
  // An unknown face falls back to 1000 units per em and has no outlines, instead of failing.
  EXPECT_EQ(cache.unitsPerEm("Nobody|400|normal"), 1000);
  EXPECT_EQ(cache.path("Nobody|400|normal", 5), nullptr);
  std::uint32_t h = fonts.glyphFor(face, U'H');
  std::uint32_t space = fonts.glyphFor(face, U' ');
  ASSERT_NE(cache.path(face, h), nullptr);
  EXPECT_EQ(cache.path(face, space), nullptr);  // empty outline
  // Both a missing outline and an empty one come back as null, so callers cannot tell them apart.
  // Three glyphs have been asked for by now and two are counted, so at least one null result is
  // kept.
  EXPECT_EQ(cache.size(), 2u);

  typeset::GlyphRun run;
  run.fontId = face;
  run.fontSize = 10;
  run.syntheticBold = true;
  run.glyphs = {{h, 1, 2, 7, 0}, {space, 8, 2, 3, 1}};
  RecordingSurface surface;
  drawGlyphRun(surface, run, ResolvedColor{}, cache);
  // The space has no outline and is left out of the call, while H gets the scale 10 / 1000 = 0.01
  // and its own position 1, 2.
  EXPECT_EQ(surface.calls,
            (Calls{"glyphs " + face + " bold 25 " + std::to_string(h) + "@[0.01 0 0 -0.01 1 2]"}));

  // Without a glyph source in the context, text nodes draw nothing at all.
  PaintContext noText;
  GlyphsNode node{run, ResolvedColor{}};
  EXPECT_TRUE(paint({SceneNode{node}}, noText).empty());
}

}  // namespace
}  // namespace brisle::render
