/*
 * Builds the inputs that the page tests share and runs them through a real renderer. Small helpers
 * make colours, paints, nodes and shaped runs; draw turns nodes into operator text, and the
 * lookups then follow the resource names in that text to the objects in the writer. The resources
 * belong to the latest draw, while the writer and renderer last as long as the fixture, so objects
 * can be shared between draws. Shaping and rendering use the same font registry, which keeps a
 * run's font id valid in both.
 */
#include "page_fixtures.h"

#include "../fonts/font_files.h"
#include "brisle/model/defaults.h"
#include "brisle/model/geometry.h"
#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/shaping/shaping.h"

namespace brisle::exporter::testing {

const TestFonts& testFonts() {
  // Built on first use and then kept, so the font files are registered once per process and the
  // ids stay the same for all tests.
  static const TestFonts fonts = [] {
    TestFonts made;
    made.registry = std::make_unique<typeset::HbFontRegistry>();
    made.sans = made.registry->registerFont(builtInFont("NotoSans-Regular.ttf"))[0].id;
    made.serif = made.registry->registerFont(builtInFont("NotoSerif-Regular.ttf"))[0].id;
    made.pagella = made.registry->registerFont(builtInFont("texgyrepagella-regular.otf"))[0].id;
    return made;
  }();
  return fonts;
}

typeset::GlyphRun shapedRun(const RunSpec& runSpec) {
  const std::u16string units = model::unicode::utf8ToUtf16(runSpec.text);
  typeset::ShapedSegment segment;
  segment.fontId = runSpec.fontId;
  segment.size = runSpec.size;
  segment.script = "Latn";
  segment.lang = "en";
  segment.start = static_cast<std::uint32_t>(runSpec.paragraphStart);
  segment.end = static_cast<std::uint32_t>(runSpec.paragraphStart + units.size());
  // Steps by code point but records UTF-16 offsets. A surrogate pair advances by 2: with a
  // paragraph start of 10, a pair followed by x gives clusters 10 and 12 and the end 13.
  for (std::size_t at = 0; at < units.size();) {
    const auto decoded = model::unicode::codePointAt(units, at);
    segment.cps.push_back(decoded.cp);
    segment.clusters.push_back(static_cast<std::uint32_t>(runSpec.paragraphStart + at));
    at += decoded.length;
  }
  const auto glyphs =
      typeset::shapeSegment(*testFonts().registry, segment, segment.cps, segment.clusters,
                            typeset::AtParagraphStart::Yes, typeset::AtParagraphEnd::Yes);
  typeset::GlyphRun run;
  run.fontId = runSpec.fontId;
  run.fontSize = runSpec.size;
  run.text = runSpec.text;
  run.start = segment.start;
  run.end = segment.end;
  double pen = runSpec.x;
  for (const auto& glyph : glyphs) {
    // The shaper's dy points up while page y grows down, hence the subtraction. Offsets move only
    // their own glyph; the pen advances by ax alone.
    run.glyphs.push_back(
        {glyph.gid, pen + glyph.dx, runSpec.baseline - glyph.dy, glyph.ax, glyph.cluster});
    pen += glyph.ax;
  }
  return run;
}

typeset::LineLayout lineOf(std::vector<typeset::GlyphRun> runs) {
  typeset::LineLayout line;
  // Without a first glyph there is no baseline to take, so the line keeps its default measures.
  if (!runs.empty() && !runs.front().glyphs.empty()) {
    const auto& first = runs.front();
    line.baseline = first.glyphs.front().y;
    // A fixed split of the font size stands in for the font's metrics. Size 10 on baseline 50
    // gives ascent 8, descent 2, top 42 and height 10.
    line.ascent = first.fontSize * 0.8;
    line.descent = first.fontSize * 0.2;
    line.x = first.glyphs.front().x;
    line.top = line.baseline - line.ascent;
    line.height = line.ascent + line.descent;
  }
  // The move comes last because first refers into runs.
  line.runs = std::move(runs);
  return line;
}

render::ResolvedColor rgb(double r, double g, double b, std::optional<double> a) {
  render::ResolvedColor color;
  color.r = r;
  color.g = g;
  color.b = b;
  color.a = a;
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

render::SceneNode rectNode(double x, double y, double w, double h,
                           std::optional<render::Paint> fill,
                           std::optional<render::StrokeStyle> stroke) {
  render::PathNode path;
  path.path = {model::moveTo(x, y), model::lineTo(x + w, y), model::lineTo(x + w, y + h),
               model::lineTo(x, y + h), model::closePath()};
  path.fill = std::move(fill);
  path.stroke = std::move(stroke);
  return {path};
}

render::Paint solid(const render::ResolvedColor& color) {
  render::Paint paint;
  paint.color = color;
  return paint;
}

// The axis runs along x from 0 to 100, so a rectangle 100 wide at the origin spans the gradient
// exactly.
render::Paint linear(std::vector<render::GradientStop> stops) {
  render::Paint paint;
  paint.type = render::PaintType::Linear;
  paint.x0 = 0;
  paint.y0 = 0;
  paint.x1 = 100;
  paint.y1 = 0;
  paint.stops = std::move(stops);
  return paint;
}

render::SceneNode group(std::vector<render::SceneNode> children, double opacity) {
  render::GroupNode node;
  node.children = std::move(children);
  node.opacity = opacity;
  return {node};
}

RendererFixture::RendererFixture()
    : doc(model::createDocument()),
      renderer(writer, writer.alloc(), doc, nullptr, *testFonts().registry, assets, options) {}

std::string RendererFixture::draw(const render::SceneNodes& nodes) {
  ContentStream out;
  // Cleared so that lookups see only what this draw names; the state below points at the same
  // object.
  lastResources = PdfResources();
  DrawState state{&out, &lastResources, {}, 1, false};
  renderer.drawNodes(nodes, state);
  return out.toString();
}

const PdfDict& RendererFixture::dict(PdfRef ref) const {
  // The slot must already hold a dictionary. The result refers to the writer's own object, not to
  // a copy.
  return *writer.slot(ref).value->as<PdfDict>();
}

const PdfDict& RendererFixture::resource(std::string_view kind, std::string_view name) const {
  // This local copy only serves to find the reference. The returned dictionary lives in the
  // writer, so it outlasts the copy.
  const PdfDict resources = lastResources.toDict();
  const PdfDict* names = resources.get(kind)->as<PdfDict>();
  return dict(*names->get(name)->as<PdfRef>());
}

}  // namespace brisle::exporter::testing
