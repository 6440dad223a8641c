#pragma once

// Fixtures of the page-content tests: glyph runs shaped with HarfBuzz
// straight from text, for layouts made by hand; a renderer over a fresh
// writer; and scene nodes built in a line.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "brisle/export/pdf_page_content.h"
#include "brisle/export/pdf_writer.h"
#include "brisle/model/asset_store.h"
#include "brisle/render/page_scene.h"
#include "brisle/render/scene_nodes.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::exporter::testing {

// Noto Sans, Noto Serif and TeX Gyre Pagella (a CFF face), registered once.
struct TestFonts {
  std::unique_ptr<typeset::HbFontRegistry> registry;
  std::string sans, serif, pagella;
};
const TestFonts& testFonts();

struct RunSpec {
  std::string fontId;
  std::string text;  // UTF-8
  double size = 12;
  double x = 0;
  double baseline = 0;
  std::size_t paragraphStart = 0;  // UTF-16 offset of the text in its paragraph
};
// The text shaped left to right with the face's default features.
typeset::GlyphRun shapedRun(const RunSpec& runSpec);

// One line holding the runs, placed from their glyphs.
typeset::LineLayout lineOf(std::vector<typeset::GlyphRun> runs);

render::ResolvedColor rgb(double r, double g, double b, std::optional<double> a = std::nullopt);
render::ResolvedColor cmyk(double c, double m, double y, double k);
render::SceneNode rectNode(double x, double y, double w, double h,
                           std::optional<render::Paint> fill,
                           std::optional<render::StrokeStyle> stroke = std::nullopt);
render::Paint solid(const render::ResolvedColor& color);
render::Paint linear(std::vector<render::GradientStop> stops);
render::SceneNode group(std::vector<render::SceneNode> children, double opacity = 1);

// A renderer over its own writer and an empty one-page publication.
struct RendererFixture {
  RendererFixture();
  // The operators drawing the nodes make, one per line.
  std::string draw(const render::SceneNodes& nodes);
  const PdfDict& dict(PdfRef ref) const;
  // The object named `name` in the resources of the last drawing.
  const PdfDict& resource(std::string_view kind, std::string_view name) const;

  PdfWriter writer;
  model::Value doc;
  model::AssetStore assets;
  PdfExportOptions options;
  PdfRenderer renderer;
  PdfResources lastResources;
};

}  // namespace brisle::exporter::testing
