// SVG documents opened by real renderers (rsvg-convert and headless
// Chromium, where installed) and compared, pixel by pixel within a
// tolerance, with our own PNG of the same page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "../images/png_builder.h"
#include "brisle/export/export_svg.h"
#include "brisle/export/png_decode.h"
#include "brisle/model/json.h"
#include "brisle/render/png_export.h"
#include "svg_fixtures.h"

namespace brisle::exporter {
namespace {

// Pixels of a PNG composited over white, as 8-bit RGB.
struct Picture {
  int width = 0;
  int height = 0;
  // Three bytes per pixel, row after row without padding, so pixel i starts at 3 × i.
  std::vector<std::uint8_t> rgb;
};

// Flattens transparency so that pictures with and without an alpha channel can be compared.
Picture onWhite(const std::vector<std::uint8_t>& png) {
  const DecodedPng decoded = decodePng(png);
  Picture picture{decoded.width, decoded.height, {}};
  const std::size_t pixels = static_cast<std::size_t>(decoded.width) * decoded.height;
  picture.rgb.resize(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    const int alpha = decoded.alpha ? (*decoded.alpha)[i] : 255;
    for (std::size_t c = 0; c < 3; ++c) {
      // A picture with three channels supplies its own value for each; otherwise the first channel
      // is repeated for red, green and blue, which turns grey into RGB.
      const int value = decoded.pixels[i * decoded.channels + (decoded.channels == 3 ? c : 0)];
      // Blends with white in integers, adding 127 to round to the nearest value. Black at alpha
      // 128 gives (0 + 255 × 127 + 127) / 255 = 127, and alpha 0 gives 255, pure white.
      picture.rgb[i * 3 + c] =
          static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
    }
  }
  return picture;
}

// The share of pixels whose channels differ by more than `threshold`.
double differingShare(const Picture& a, const Picture& b, int threshold) {
  std::size_t differing = 0;
  // Both pictures must have the same size and at least one pixel: the second is indexed by the
  // first one's count, and the result is divided by it.
  const std::size_t pixels = a.rgb.size() / 3;
  for (std::size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      // The worst channel decides, so a pixel counts once however many of its channels differ.
      worst = std::max(worst, std::abs(int{a.rgb[i * 3 + c]} - int{b.rgb[i * 3 + c]}));
    }
    if (worst > threshold) ++differing;
  }
  return static_cast<double>(differing) / static_cast<double>(pixels);
}

// Reads in binary mode to keep the bytes unchanged. A file that can't be opened gives an empty
// vector.
std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the command through the shell with its output discarded; exit status 0 is taken as proof
// that the program exists.
bool installed(const std::string& command) {
  return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

// A page with most of what a scene holds: solid, translucent and gradient
// fills, a dashed stroke, a clipped picture, a rotated shape and text.
struct RendererFixture {
  // Kept beside the layout because the runs name their face by an id that has to be looked up in
  // this registry.
  testing::SvgFonts fonts = testing::svgFonts();
  model::Value doc;
  typeset::DocumentLayout layout;
  model::AssetStore assets;
};

RendererFixture rendererFixture() {
  RendererFixture fixture;
  // Equal to the default stroke, but it has to be passed explicitly because the extra members come
  // after it in the argument list.
  const std::string none = R"({"color":null,"width":0})";
  // The shapes overlap on purpose where the translucent one crosses its neighbours, so blending is
  // compared too. The picture's content runs from −10 to 70 across a frame 60 wide, which gives
  // the ellipse something to cut off.
  const std::string items =
      "[" +
      testing::rectShape("shape_red", 10, 10, 40, 30,
                         R"({"type":"solid","color":{"space":"rgb","r":1,"g":0,"b":0}})") +
      "," +
      testing::rectShape("shape_linear", 60, 10, 60, 30,
                         R"({"type":"linear","angle":0,"stops":[
              {"offset":0,"color":{"space":"rgb","r":0,"g":0,"b":1}},
              {"offset":1,"color":{"space":"cmyk","c":1,"m":0,"y":1,"k":0}}]})") +
      "," +
      testing::rectShape(
          "shape_radial", 10, 50, 40, 40,
          R"({"type":"radial","stops":[{"offset":0,"color":{"space":"rgb","r":1,"g":1,"b":0}},
              {"offset":1,"color":{"space":"rgb","r":0,"g":0.5,"b":0}}]})",
          R"({"color":{"space":"rgb","r":0,"g":0,"b":0},"width":3,"dash":[6,3]})") +
      "," +
      testing::rectShape("shape_translucent", 30, 30, 50, 30,
                         R"({"type":"solid","color":{"space":"rgb","r":0,"g":0,"b":1}})", none,
                         R"(,"opacity":0.5,"rotation":20)") +
      R"(,{"id":"image_i","type":"image","x":130,"y":10,"width":60,"height":40,
          "assetId":"asset_p","content":{"x":-10,"y":0,"width":80,"height":40},
          "clip":{"kind":"ellipse"},"fill":{"type":"none"},"stroke":{"color":null,"width":0}},)" +
      testing::textFrame("text_t") + "]";
  fixture.doc = testing::svgPublication({items});
  fixture.doc = fixture.doc.with(
      "assets", model::parseJson(R"({"asset_p":{"kind":"image","mime":"image/png"}})"));
  // Four colour blocks, two by two.
  testing::PngSpec png;
  png.width = 2;
  png.height = 2;
  png.scanlines = {0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 0};
  fixture.assets.set("asset_p", testing::buildPng(png));
  // The frame id has to match the text item above. The second run starts at its own x and brings
  // its own colour.
  fixture.layout = testing::lineLayout(
      fixture.fonts, "text_t", 85,
      {{"Brisle", 90}, {"SVG", 160, R"({"space":"rgb","r":0.8,"g":0,"b":0.4})"}});
  return fixture;
}

class SvgRenderers : public ::testing::Test {
 protected:
  // Prepares both sides of the comparison for each test: the SVG file that an outside renderer
  // opens, and our own rendering of the same document, layout and assets.
  void SetUp() override {
    base_ = ::testing::TempDir() + "brisle_svg_renderers";
    SvgExportOptions options;
    options.width = 400;  // two pixels per point, like the PNG below
    options.height = 200;
    {
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before a renderer reads it.
      std::ofstream(base_ + ".svg") << exportSvg(
          fixture_.doc, &fixture_.layout, *fixture_.fonts.registry, fixture_.assets, 0, options);
    }
    render::PagePngOptions png;
    // The 200 × 100 pt page becomes 400 × 200 pixels, matching the size requested for the SVG.
    png.scale = 2;
    ours_ = onWhite(render::renderPagePng(fixture_.doc, &fixture_.layout,
                                          fixture_.fonts.registry.get(), &fixture_.assets, 0, png));
  }

  void expectClose(const std::vector<std::uint8_t>& theirs) {
    const Picture picture = onWhite(theirs);
    // The sizes are asserted first, since the comparison walks both pictures by one pixel count; a
    // mismatch leaves this helper before that happens.
    ASSERT_EQ(picture.width, ours_.width);
    ASSERT_EQ(picture.height, ours_.height);
    // Edges are antialiased differently by every renderer; the areas must agree.
    EXPECT_LT(differingShare(picture, ours_, 48), 0.03);
    // Two limits work together. Of the 80,000 pixels fewer than 2,400 may be off by more than 48,
    // which leaves room for edges, and fewer than 800 by more than 128, which catches a missing or
    // misplaced area.
    EXPECT_LT(differingShare(picture, ours_, 128), 0.01);
  }

  RendererFixture fixture_ = rendererFixture();
  std::string base_;
  Picture ours_;
};

// The tolerance must still tell a page from an empty one.
TEST_F(SvgRenderers, TheComparisonSeesThePage) {
  Picture white = ours_;
  std::fill(white.rgb.begin(), white.rgb.end(), std::uint8_t{255});
  // A blank page must differ in over 20 percent of the pixels, far above the 3 percent that a
  // matching picture may reach.
  EXPECT_GT(differingShare(white, ours_, 48), 0.2);
}

TEST_F(SvgRenderers, RsvgConvertDrawsWhatWeDraw) {
  if (!installed("rsvg-convert --version")) GTEST_SKIP() << "rsvg-convert is not installed";
  // Once the program is known to be installed, a failed conversion counts as a failed test, not as
  // a reason to skip.
  ASSERT_EQ(std::system(("rsvg-convert -o '" + base_ + "-rsvg.png' '" + base_ + ".svg'").c_str()),
            0);
  expectClose(readFile(base_ + "-rsvg.png"));
}

TEST_F(SvgRenderers, ChromiumDrawsWhatWeDraw) {
  if (!installed("chromium --version")) GTEST_SKIP() << "chromium is not installed";
  // The window size and a device scale of 1 make the screenshot 400 × 200 pixels, as large as our
  // picture. Scrollbars are hidden because they would cover part of the page.
  const std::string command =
      "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
      "--force-device-scale-factor=1 --window-size=400,200 --screenshot='" +
      base_ + "-chromium.png' 'file://" + base_ + ".svg' > /dev/null 2>&1";
  // Unlike the converter, an installed browser may be unable to start in a restricted environment,
  // so a non-zero exit skips the test.
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "headless chromium did not start";
  expectClose(readFile(base_ + "-chromium.png"));
}

}  // namespace
}  // namespace brisle::exporter
