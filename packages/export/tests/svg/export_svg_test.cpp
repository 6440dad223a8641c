// Whole SVG documents of one page: the root, definitions, nodes and options.

#include <gtest/gtest.h>

#include <string>

#include "brisle/export/export_svg.h"
#include "brisle/model/json.h"
#include "svg_fixtures.h"

namespace brisle::exporter {
namespace {

using testing::rectShape;
using testing::svgPublication;

constexpr const char* RED = R"~({"type":"solid","color":{"space":"rgb","r":1,"g":0,"b":0}})~";

// Counts occurrences, resuming one character after each match, so overlapping ones count too: "aa"
// is found twice in "aaa". The tag openings searched for here can't overlap themselves.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// Exports without a layout, which suits pages with no text; tests that need glyphs call exportSvg
// themselves with a layout. The font registry is still built because the exporter takes it by
// reference.
std::string svgOf(const model::Value& doc, const SvgExportOptions& options = {},
                  std::size_t page = 0, const model::AssetStore& assets = {}) {
  const testing::SvgFonts fonts = testing::svgFonts();
  return exportSvg(doc, nullptr, *fonts.registry, assets, page, options);
}

TEST(ExportSvg, APlainPageHasNoTitleAndNoDefinitions) {
  const std::string svg =
      svgOf(svgPublication({"[" + rectShape("shape_a", 10, 20, 30, 40, RED) + "]"}));
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: nothing may come before the root element.
  EXPECT_EQ(svg.rfind(R"~(<svg xmlns="http://www.w3.org/2000/svg" )~"
                      R"~(xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="100" )~"
                      R"~(viewBox="0 0 200 100">)~",
                      0),
            0u);
  EXPECT_EQ(svg.find("<title"), std::string::npos);
  EXPECT_EQ(svg.find("<defs"), std::string::npos);
  EXPECT_NE(svg.find(R"~(<rect x="0" y="0" width="200" height="100" fill="#ffffff"/>)~"),
            std::string::npos);
  // The outline stays in the shape's own coordinates, from 0 to 30 and 0 to 40, and the matrix
  // moves it to (10, 20). The raw strings use a tilde delimiter because SVG text such as this
  // matrix contains a parenthesis followed by a quote, which would end a plain raw string.
  EXPECT_NE(svg.find(R"~(<g transform="matrix(1 0 0 1 10 20)">)~"
                     R"~(<path d="M 0 0 L 30 0 L 30 40 L 0 40 Z" fill="#ff0000"/></g>)~"),
            std::string::npos);
}

TEST(ExportSvg, TitleEscapedAndSizeOverridden) {
  SvgExportOptions options;
  options.width = 400;
  options.height = 200.5;
  const std::string svg = svgOf(svgPublication({"[]"}, "{}", "Fish & <Chips>"), options);
  // Overriding the size changes the outer width and height but leaves the viewBox at the page's
  // 200 × 100, so the drawing is scaled rather than cropped or extended: by 2 across and 2.005
  // down.
  EXPECT_NE(svg.find(R"~(width="400" height="200.5" viewBox="0 0 200 100")~"), std::string::npos);
  EXPECT_NE(svg.find("<title>Fish &amp; &lt;Chips&gt;</title>"), std::string::npos);
}

TEST(ExportSvg, PaintsAndStrokes) {
  struct Case {
    const char* name;
    std::string fill;
    std::string stroke;
    // Further members of the item's JSON, pasted directly after the stroke record, so a non-empty
    // value has to begin with a comma.
    std::string extra;
    // Fragments that must each occur somewhere in the document; the rest of the output is left
    // unchecked.
    std::vector<std::string> expected;
  };
  // Every shape is 100 × 40 at the origin. At angle 0 the linear gradient therefore runs from x =
  // 0 to 100 at half height, y = 20. The radial one is centred at (50, 20) and reaches the
  // corners: the root of 50² + 20² is 53.852. A colour's alpha becomes an opacity on the fill,
  // stroke or stop it belongs to, while the item's opacity goes on the surrounding group.
  const Case cases[] = {
      {"half-opaque red",
       R"~({"type":"solid","color":{"space":"rgb","r":1,"g":0,"b":0,"a":0.5}})~",
       R"~({"color":null,"width":0})~",
       "",
       {R"~(fill="#ff0000" fill-opacity="0.5")~"}},
      {"item opacity",
       RED,
       R"~({"color":null,"width":0})~",
       R"~(,"opacity":0.25)~",
       {R"~(<g transform="matrix(1 0 0 1 0 0)" opacity="0.25">)~"}},
      {"linear gradient",
       R"~({"type":"linear","angle":0,"stops":[{"offset":0,"color":{"space":"rgb","r":1,"g":0,"b":0}},
            {"offset":1,"color":{"space":"cmyk","c":1,"m":0,"y":0,"k":0,"a":0.5}}]})~",
       R"~({"color":null,"width":0})~",
       "",
       {R"~(<defs><linearGradient id="grad1" x1="0" y1="20" x2="100" y2="20" )~"
        R"~(gradientUnits="userSpaceOnUse"><stop offset="0" stop-color="#ff0000"/>)~"
        R"~(<stop offset="1" stop-color="#00ffff" stop-opacity="0.5"/></linearGradient></defs>)~",
        R"~(fill="url(#grad1)")~"}},
      {"radial gradient",
       R"~({"type":"radial","stops":[{"offset":0,"color":{"space":"rgb","r":1,"g":1,"b":1}},
            {"offset":1,"color":{"space":"rgb","r":0,"g":0,"b":0}}]})~",
       R"~({"color":null,"width":0})~",
       "",
       {R"~(<radialGradient id="grad1" cx="50" cy="20" r="53.852" gradientUnits="userSpaceOnUse">)~"}},
      {"plain stroke",
       R"~({"type":"none"})~",
       R"~({"color":{"space":"rgb","r":0,"g":0,"b":1},"width":2})~",
       "",
       {R"~(fill="none" stroke="#0000ff" stroke-width="2"/>)~"}},
      {"styled stroke",
       R"~({"type":"none"})~",
       R"~({"color":{"space":"rgb","r":0,"g":0,"b":1,"a":0.75},"width":1.5,"dash":[4,2],
           "cap":"round","join":"bevel"})~",
       "",
       {R"~(stroke="#0000ff" stroke-width="1.5" stroke-opacity="0.75" stroke-linecap="round" )~"
        R"~(stroke-linejoin="bevel" stroke-dasharray="4 2"/>)~"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svg = svgOf(svgPublication(
        {"[" + rectShape("shape_a", 0, 0, 100, 40, c.fill, c.stroke, c.extra) + "]"}));
    for (const std::string& part : c.expected)
      EXPECT_NE(svg.find(part), std::string::npos) << svg;
  }
}

TEST(ExportSvg, TheSameGlyphInTwoColoursIsDefinedOnce) {
  const testing::SvgFonts fonts = testing::svgFonts();
  const model::Value doc = svgPublication({"[" + testing::textFrame("text_t") + "]"});
  const typeset::DocumentLayout layout =
      testing::lineLayout(fonts, "text_t", 50,
                          {{"H", 10, R"~({"space":"rgb","r":1,"g":0,"b":0})~"},
                           {"H", 40, R"~({"space":"rgb","r":0,"g":0,"b":1,"a":0.5})~"}});
  const std::string svg = exportSvg(doc, &layout, *fonts.registry, {}, 0);
  EXPECT_EQ(count(svg, "<path id=\"g"), 1u);
  EXPECT_EQ(count(svg, "<use xlink:href=\"#g1\""), 2u);
  // Font units become points through 24 / 1000 = 0.024. The vertical factor is negative because
  // font outlines point up while SVG's y axis points down; the last two numbers are the pen
  // position on the baseline.
  EXPECT_NE(svg.find(R"~(<g fill="#ff0000"><use xlink:href="#g1" )~"
                     R"~(transform="matrix(0.024 0 0 -0.024 10 50)"/></g>)~"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find(R"~(<g fill="#0000ff" fill-opacity="0.5"><use )~"), std::string::npos);
  // The outline is the registry's, in font units.
  const std::string outline = fonts.registry->glyphPath(
      fonts.sans, layout.frames.at("text_t").lines[0].runs[0].glyphs[0].glyphId);
  // The definition must hold the registry's path text unchanged. Scaling belongs to each use,
  // which is what lets one outline serve runs of different sizes.
  EXPECT_NE(svg.find("<path id=\"g1\" d=\"" + outline + "\"/>"), std::string::npos);
}

TEST(ExportSvg, SyntheticStylesSlantAndStrokeTheGlyphs) {
  const testing::SvgFonts fonts = testing::svgFonts();
  const model::Value doc = svgPublication({"[" + testing::textFrame("text_t") + "]"});
  typeset::DocumentLayout layout = testing::lineLayout(fonts, "text_t", 50, {{"Hi", 10}});
  // A reference into the layout, so the styles set below reach the exporter; they have to be set
  // before the export call.
  typeset::GlyphRun& run = layout.frames["text_t"].lines[0].runs[0];
  run.syntheticBold = true;
  run.syntheticItalic = true;
  run.scaleX = 0.5;
  const std::string svg = exportSvg(doc, &layout, *fonts.registry, {}, 0);
  // 24 pt over 1000 units: s = 0.024; the stroke is 0.025 × 24 pt in glyph units.
  EXPECT_NE(svg.find(R"~(<g fill="#000000" stroke="#000000" stroke-width="25" )~"
                     R"~(stroke-linejoin="round">)~"),
            std::string::npos)
      << svg;
  // The horizontal scale of 0.5 halves the first number, 0.024 to 0.012, and leaves the vertical
  // −0.024 alone. The non-zero third number is the slant. The stroke width above follows from the
  // same scale: 0.025 × 24 = 0.6 pt, and 0.6 / 0.024 = 25 units.
  EXPECT_NE(svg.find(R"~(transform="matrix(0.012 0 0.005 -0.024 10 50)")~"), std::string::npos);
}

TEST(ExportSvg, AFaceTheRegistryDoesNotHoldIsAnError) {
  const testing::SvgFonts fonts = testing::svgFonts();
  const model::Value doc = svgPublication({"[" + testing::textFrame("text_t") + "]"});
  typeset::DocumentLayout layout = testing::lineLayout(fonts, "text_t", 50, {{"H", 10}});
  layout.frames["text_t"].lines[0].runs[0].fontId = "Missing|400|normal";
  // A run whose face can't be found stops the export instead of leaving its text out. Just the
  // standard base class is required, so the exact exception type is not fixed here.
  EXPECT_THROW(exportSvg(doc, &layout, *fonts.registry, {}, 0), std::exception);
}

TEST(ExportSvg, PicturesLinksAndPlaceholders) {
  const std::string image = R"~({"id":"image_i","type":"image","x":10,"y":10,"width":40,
      "height":20,"assetId":"asset_p","content":{"x":0,"y":0,"width":40,"height":20},
      "fill":{"type":"none"},"stroke":{"color":null,"width":0}})~";
  const std::string empty = R"~({"id":"image_e","type":"image","x":60,"y":10,"width":40,
      "height":20,"assetId":null,"fill":{"type":"none"},"stroke":{"color":null,"width":0}})~";
  model::Value doc = svgPublication({"[" + image + "," + empty + "]"});
  // The fixture starts with an empty asset table. The call to with returns the changed document,
  // so its result has to be assigned back.
  doc =
      doc.with("assets", model::parseJson(R"~({"asset_p":{"kind":"image","mime":"image/png"}})~"));
  model::AssetStore assets;
  // These four bytes are no decodable picture, which shows that the exporter embeds them as they
  // are. In base64 the first three become UE5H and the single byte left over becomes /w==.
  assets.set("asset_p", model::Bytes{'P', 'N', 'G', 0xff});

  const std::string withBytes = svgOf(doc, {}, 0, assets);
  EXPECT_NE(withBytes.find(
                R"~(<image x="0" y="0" width="40" height="20" )~"
                R"~(preserveAspectRatio="none" xlink:href="data:image/png;base64,UE5H/w=="/>)~"),
            std::string::npos);
  // The picture is clipped to its frame.
  EXPECT_NE(withBytes.find(R"~(<clipPath id="clip1"><path d="M 0 0 L 40 0 L 40 20 L 0 20 Z" )~"
                           R"~(clip-rule="nonzero"/></clipPath>)~"),
            std::string::npos);
  // The placeholder cross is the path that begins this way, without spaces, unlike the outlines of
  // shapes. It must be absent although the second picture has no asset, because placeholders are
  // off by default.
  EXPECT_EQ(withBytes.find("M0 0L"), std::string::npos);

  // The same document with an empty asset store: the asset record exists but its bytes don't, so
  // no image element may be written.
  const std::string withoutBytes = svgOf(doc);
  EXPECT_EQ(withoutBytes.find("<image"), std::string::npos);

  SvgExportOptions placeholders;
  placeholders.placeholders = true;
  // The cross follows both diagonals of a 40 × 20 frame, in the frame's own coordinates.
  EXPECT_NE(svgOf(doc, placeholders, 0, assets)
                .find(R"~(<path d="M0 0L40 20M40 0L0 20" stroke="#b0b0b0" stroke-width="0.5" )~"
                      R"~(fill="none"/>)~"),
            std::string::npos);

  const testing::SvgFonts fonts = testing::svgFonts();
  const model::Value linked = svgPublication({"[" + testing::textFrame("text_t") + "]"});
  typeset::DocumentLayout layout = testing::lineLayout(fonts, "text_t", 50, {{"Hi", 10}});
  // The address contains an ampersand and double quotes, both of which would break the attribute
  // if they were written unescaped.
  layout.frames["text_t"].lines[0].runs[0].link = "https://example.org/?a=1&b=\"2\"";
  const std::string svg = exportSvg(linked, &layout, *fonts.registry, {}, 0);
  EXPECT_NE(
      svg.find(R"~(<a xlink:href="https://example.org/?a=1&amp;b=&quot;2&quot;"><rect x="10" )~"),
      std::string::npos)
      << svg;
  // The link's area is a rectangle filled with transparent, not none: a transparent fill still
  // receives clicks, so the gaps between and inside the letters work as well.
  EXPECT_NE(svg.find(R"~(fill="transparent"/></a>)~"), std::string::npos);
}

TEST(ExportSvg, BleedIsShownExceptOnTheSpineSide) {
  struct Case {
    const char* name;
    std::string setup;
    std::size_t page;
    const char* clip;  // null: no page clip
  };
  // With facing pages, page 0 is a right-hand page with its spine on the left, so its clip starts
  // at x = 0 and is 200 + 9 = 209 wide. Page 1 mirrors this: it starts at −9 and ends at the
  // spine, x = 200. Top and bottom keep their bleed in both, 100 + 2 × 9 = 118.
  const Case cases[] = {
      {"single-sided", "{}", 0, nullptr},
      {"right-hand page", R"~({"facingPages":true})~", 0,
       R"~(<clipPath id="page1"><rect x="0" y="-9" width="209" height="118"/></clipPath>)~"},
      {"left-hand page", R"~({"facingPages":true})~", 1,
       R"~(<clipPath id="page1"><rect x="-9" y="-9" width="209" height="118"/></clipPath>)~"},
  };
  SvgExportOptions options;
  options.includeBleed = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svg = svgOf(svgPublication({"[]", "[]"}, c.setup), options, c.page);
    // The canvas includes the bleed on all four sides whichever side the spine is on, 200 + 2 × 9
    // = 218 wide, so left and right pages come out the same size. Only the clip differs.
    EXPECT_NE(svg.find(R"~(width="218" height="118" viewBox="-9 -9 218 118">)~"),
              std::string::npos);
    EXPECT_NE(svg.find(R"~(<rect x="-9" y="-9" width="218" height="118" fill="#ffffff"/>)~"),
              std::string::npos);
    if (c.clip) {
      EXPECT_NE(svg.find(c.clip), std::string::npos) << svg;
      EXPECT_NE(svg.find(R"~(<g clip-path="url(#page1)">)~"), std::string::npos);
    } else {
      EXPECT_EQ(svg.find("clip-path"), std::string::npos);
    }
  }
}

TEST(ExportSvg, WithoutBackgroundThePageIsTransparent) {
  SvgExportOptions options;
  options.background = false;
  // The page is empty, so white could come only from the background rectangle, and searching for
  // the colour is enough.
  EXPECT_EQ(svgOf(svgPublication({"[]"}), options).find("#ffffff"), std::string::npos);
}

TEST(SvgExportOptionsFromValue, OnlyAnExplicitFalseDropsTheBackground) {
  const SvgExportOptions defaults = svgExportOptionsFromValue(model::parseJson("{}"));
  EXPECT_FALSE(defaults.includeBleed);
  EXPECT_TRUE(defaults.background);
  EXPECT_FALSE(defaults.placeholders);
  // Unset, not zero: the size then follows from the page.
  EXPECT_FALSE(defaults.width);
  const SvgExportOptions set = svgExportOptionsFromValue(model::parseJson(
      R"~({"includeBleed":true,"width":300,"height":"x","background":false,"placeholders":true})~"));
  EXPECT_TRUE(set.includeBleed);
  EXPECT_EQ(set.width, 300);
  // A height that isn't a number is ignored and stays unset, without failing the remaining
  // options.
  EXPECT_FALSE(set.height);
  EXPECT_FALSE(set.background);
  EXPECT_TRUE(set.placeholders);
  // Zero is not the boolean false, so the default stays in force.
  EXPECT_TRUE(svgExportOptionsFromValue(model::parseJson(R"~({"background":0})~")).background);
}

}  // namespace
}  // namespace brisle::exporter
