// SVG pictures drawn as vectors by the real converter: the drawing's own
// space, bitmaps and text inside it, and the same vectors in PNG, PDF and
// SVG output of a cropped picture frame.

#include "brisle/editor/vector_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../../packages/export/tests/pdf/pdf_test_support.h"
#include "brisle/export/export_pdf.h"
#include "brisle/export/export_svg.h"
#include "brisle/model/json.h"
#include "brisle/render/png_export.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/layout/typeset_engine.h"

namespace brisle::editor {
namespace {

using render::SceneNode;
using render::SceneNodes;

model::Bytes bytesOf(const std::string& text) {
  return model::Bytes(text.begin(), text.end());
}

// A 80 × 40 pt canvas; a blue 20 pt square at (40, 10) and a red one at (20, 10).
const std::string TWO_SQUARES = R"(<svg xmlns="http://www.w3.org/2000/svg" width="80pt"
    height="40pt" viewBox="0 0 80 40"><rect x="40" y="10" width="20" height="20" fill="#0000ff"/>
    <rect x="20" y="10" width="20" height="20" fill="#ff0000"/></svg>)";

// Built once on the first call and shared, since loading the font files for every test would be
// slow; it lives until the program ends.
const typeset::HbFontRegistry& bundledFonts() {
  static const std::unique_ptr<typeset::HbFontRegistry> registry = [] {
    auto loaded = std::make_unique<typeset::HbFontRegistry>();
    typeset::loadBundledFonts(*loaded, typeset::directoryFontLoader(typeset::bundledFontsDir()));
    return loaded;
  }();
  return *registry;
}

// Bounds of the path points of a kind of node, in the picture's space.
model::Rect pathBounds(const SceneNodes& nodes) {
  // The limits start inverted so that the first point replaces all four. Without any path the
  // width comes out negative, at -2e9.
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  // The walk also enters nested nodes and passes the matrix that takes a node's own coordinates to
  // those of the picture.
  render::walkScene(nodes, [&](const SceneNode& node, const model::Matrix& m) {
    if (!node.path()) return;
    for (const model::PathCommand& command : node.path()->path) {
      // Close adds no point of its own. For the other commands only the first point is read, which
      // is enough for the straight-edged squares here.
      if (command.op == model::PathOp::Close) continue;
      const model::Point p = model::applyToPoint(m, command.points[0]);
      left = std::min(left, p.x), right = std::max(right, p.x);
      top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
  });
  return {left, top, right - left, bottom - top};
}

// Counts nodes at any depth, not only those at the top level.
int countKind(const SceneNodes& nodes, render::SceneNodeKind kind) {
  int count = 0;
  render::walkScene(nodes, [&](const SceneNode& node, const model::Matrix&) {
    if (node.kind() == kind) ++count;
  });
  return count;
}

// The viewBox has the same numbers as the size in points, so one SVG unit is one point and the
// square must come out with its coordinates unchanged.
TEST(SvgVectorPicture, TheCanvasInPointsIsThePictureSpace) {
  const std::string oneSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" width="80pt"
      height="40pt" viewBox="0 0 80 40"><rect x="40" y="10" width="20" height="20"/></svg>)";
  const auto picture = svgVectorPicture("asset_svg", bytesOf(oneSquare), nullptr);
  ASSERT_TRUE(picture);
  EXPECT_NEAR(picture->width, 80, 1e-9);
  EXPECT_NEAR(picture->height, 40, 1e-9);
  const model::Rect square = pathBounds(picture->nodes);
  EXPECT_NEAR(square.x, 40, 1e-3);
  EXPECT_NEAR(square.y, 10, 1e-3);
  EXPECT_NEAR(square.width, 20, 1e-3);
  EXPECT_NEAR(square.height, 20, 1e-3);

  // A drawing without size or content and bytes that are no SVG both give no picture, which
  // callers can test like a null.
  EXPECT_FALSE(svgVectorPicture("asset_svg", bytesOf("<svg/>"), nullptr));
  EXPECT_FALSE(svgVectorPicture("asset_svg", bytesOf("not svg at all"), nullptr));
}

// The same drawing is converted twice. Without an engine the text is left out but the picture
// still comes, with its bitmap; with an engine the text becomes glyphs.
TEST(SvgVectorPicture, InnerBitmapsCarryTheirBytesAndTextNeedsAnEngine) {
  const std::string drawing =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">
      <image x="0" y="0" width="20" height="20" href="data:image/png;base64,)"
      R"(iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAD0lEQVR4nGNg+M8AQhAKABvyA/1tVLjHAAAAAElFTkSuQmCC"/>
      <text x="30" y="30" font-family="sans-serif" font-size="12">Hi</text></svg>)";
  const auto withoutText = svgVectorPicture("asset_svg", bytesOf(drawing), nullptr);
  ASSERT_TRUE(withoutText);
  EXPECT_EQ(countKind(withoutText->nodes, render::SceneNodeKind::Glyphs), 0);
  const render::ImageNode* image = nullptr;
  render::walkScene(withoutText->nodes, [&](const SceneNode& node, const model::Matrix&) {
    if (node.image()) image = node.image();
  });
  ASSERT_TRUE(image);
  // The inner bitmap has no asset of its own, so its id is made from the picture's id and a
  // number.
  EXPECT_EQ(image->assetId, "asset_svg#1");
  EXPECT_EQ(image->mime, "image/png");
  // The node carries the bitmap still encoded, as the PNG type above says, so the size is that of
  // the embedded file and not of its pixels.
  ASSERT_TRUE(image->bytes);
  EXPECT_EQ(image->bytes->size(), 72u);

  typeset::TypesetEngine engine(bundledFonts());
  const auto withText = svgVectorPicture("asset_svg", bytesOf(drawing), &engine);
  ASSERT_TRUE(withText);
  EXPECT_EQ(countKind(withText->nodes, render::SceneNodeKind::Glyphs), 1);
  // The text anchor (30, 30) in SVG pixels lies at (22.5, 22.5) pt on the canvas.
  render::walkScene(withText->nodes, [&](const SceneNode& node, const model::Matrix& m) {
    // The walk visits every node, so those without glyphs are passed over, and front() needs a run
    // that is not empty.
    if (!node.glyphs() || node.glyphs()->run.glyphs.empty()) return;
    const auto& glyph = node.glyphs()->run.glyphs.front();
    const model::Point pen = model::applyToPoint(m, {glyph.x, glyph.y});
    EXPECT_NEAR(pen.x, 22.5, 0.5);
    EXPECT_NEAR(pen.y, 22.5, 4.5);  // the importer estimates the frame from the font size
  });
}

// A 60 × 40 pt frame at (20, 20) whose content rectangle shifts the
// drawing 40 pt left, so the blue square shows and the red one is cut off.
struct CroppedFrame {
  // The blue square starts at x 40 in the drawing; the shift of -40 and the frame's x of 20 put it
  // at 20 to 40 on the page, and at 30 to 50 in height. The red one lands at 0 to 20, just left of
  // the frame.
  model::Value doc;
  model::AssetStore assets;
  CroppedFrame() {
    doc = model::parseJson(R"({"format":"brisle-dtp","version":2,"id":"doc_v",
      "meta":{"title":""},
      "setup":{"width":100,"height":80,"bleed":0,"facingPages":false,"binding":"none",
               "bindingEdge":"left"},
      "masters":[{"id":"master_a","name":"A","items":[],"guides":[],"left":null}],
      "pages":[{"id":"page_0","masterId":"master_a","guides":[],"items":[
        {"id":"image_v","type":"image","x":20,"y":20,"width":60,"height":40,
         "clip":{"kind":"rect","cornerRadius":0},"assetId":"asset_svg",
         "content":{"x":-40,"y":0,"width":80,"height":40}}]}],
      "stories":{},"swatches":[],
      "assets":{"asset_svg":{"kind":"image","mime":"image/svg+xml"}}})");
    // The key has to match the frame's assetId and the entry under "assets" in the document.
    assets.set("asset_svg", bytesOf(TWO_SQUARES));
  }
};

// Renders one page to pixels, PDF and SVG and looks for the blue square as a shape in each of
// them.
TEST(SvgVectorPicture, ACroppedFrameShowsTheSameVectorsInEveryOutput) {
  const CroppedFrame frame;
  // Held in a named variable so that it lasts through all three outputs; a temporary would end on
  // this line.
  const VectorPictureScope scope(bundledFonts());

  render::ThumbnailRequest request;
  request.doc = &frame.doc;
  // At scale 1 a point is a pixel, so the page coordinates can be used directly to read the image.
  request.scale = 1;
  request.assets = &frame.assets;
  std::unique_ptr<render::CairoSurface> page = render::renderThumbnail(request);
  cairo_surface_t* image = page->image();
  // Cairo may still hold drawing back, so it has to be flushed before the pixels are read from
  // memory.
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  auto rgb = [&](int x, int y) {
    // Rows are stride bytes apart, which can be more than four times the width. Each pixel is a
    // 32-bit value with the colour in its lower 24 bits, and the mask removes the top byte.
    const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    return pixel & 0xffffff;
  };
  EXPECT_EQ(rgb(30, 40), 0x0000ffu);  // the blue square, moved into the frame
  EXPECT_EQ(rgb(10, 40), 0xffffffu);  // the red square lies left of the frame's clip
  // Inside the frame, right of the blue square and, in the next check, above it: the page shows
  // through where the drawing is empty.
  EXPECT_EQ(rgb(50, 40), 0xffffffu);
  EXPECT_EQ(rgb(30, 25), 0xffffffu);

  const model::Bytes pdf = exporter::exportPdf(frame.doc, nullptr, bundledFonts(), frame.assets,
                                               exporter::PdfExportOptions{});
  const std::string file = exporter::testing::asText(pdf);
  std::string content;
  // Collects the text of the compressed streams, as drawing operators cannot be searched for in
  // packed form. The search also hits the tail of "endstream"; what follows there does not unpack
  // and is skipped by the catch.
  for (std::size_t at = file.find("stream\n"); at != std::string::npos;
       at = file.find("stream\n", at + 1)) {
    // Seven is the length of "stream\n", so start is the first byte of the data.
    const std::size_t start = at + 7;
    const std::size_t end = file.find("endstream", start);
    if (end == std::string::npos) break;
    try {
      const std::string_view data(file.data() + start, end - start);
      content += exporter::testing::asText(exporter::testing::inflateBytes(
          std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())));
    } catch (const std::exception&) {
      // Not a compressed stream.
    }
  }
  // In PDF "0 0 1 rg" sets a blue fill, "l" draws a line and "f" fills the path. Together with the
  // absence of an image name they show that the square was written as a vector.
  EXPECT_NE(content.find("0 0 1 rg"), std::string::npos) << content;
  EXPECT_NE(content.find(" l\n"), std::string::npos) << content;
  EXPECT_NE(content.find("\nf\n"), std::string::npos) << content;
  EXPECT_EQ(content.find("/Im"), std::string::npos) << content;

  const std::string svg = exporter::exportSvg(frame.doc, nullptr, bundledFonts(), frame.assets, 0);
  // The fill colour survives as an attribute, and the crop is expressed by a clip path around the
  // drawing.
  EXPECT_NE(svg.find("fill=\"#0000ff\""), std::string::npos);
  EXPECT_NE(svg.find("clip-path="), std::string::npos);
}

}  // namespace
}  // namespace brisle::editor
