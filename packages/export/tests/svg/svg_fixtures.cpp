/*
 * Assembles the inputs of an SVG export by hand: a document parsed from JSON text, a registry
 * holding one bundled font, and a layout with a single line of placed glyphs. The item builders
 * return JSON text, which a test joins into a page's item array and passes to the publication
 * builder. The layout builder needs the font set first, since it reads glyph numbers and advances
 * from that registry. The frame id given to it must be the one used for the text item, because
 * that id is what ties the line to the document.
 */
#include "svg_fixtures.h"

#include "brisle/model/json.h"
#include "brisle/typeset/fonts/bundled_font_files.h"

namespace brisle::exporter::testing {

model::Value svgPublication(const std::vector<std::string>& pageItems, const std::string& setupJson,
                            const std::string& title) {
  std::string pages;
  for (std::size_t i = 0; i < pageItems.size(); ++i) {
    if (i) pages += ",";
    pages += R"({"id":"page_)" + std::to_string(i) + R"(","masterId":null,"items":)" +
             pageItems[i] + "}";
  }
  model::Value doc = model::parseJson(R"({"format":"brisle-dtp","version":2,"id":"doc_svg",
    "meta":{"title":""},
    "setup":{"width":200,"height":100,"bleed":9,"facingPages":false,"binding":"none",
             "bindingEdge":"left","booklet":null},
    "masters":[],"pages":[)" + pages + R"(],"stories":{},"swatches":[],"assets":{}})");
  // The title is set on the parsed value rather than pasted into the JSON above, so a title with
  // quotes or backslashes needs no escaping.
  doc = doc.with("meta", doc["meta"].with("title", title));
  model::Value setup = doc["setup"];
  const model::Value changes = model::parseJson(setupJson);
  for (const model::Member& member : changes.members()) {
    // Members not named in the changes keep the values above, so a test can switch on facing pages
    // and still have a bleed of 9.
    setup = setup.with(member.key, member.value);
  }
  return doc.with("setup", setup);
}

std::string rectShape(const std::string& id, double x, double y, double width, double height,
                      const std::string& fill, const std::string& stroke,
                      const std::string& extra) {
  // Numbers are written with six decimals, 10 as 10.000000, and parse back to the same value;
  // finer fractions would be lost. The fill, stroke and extra texts go in unchecked, so they must
  // be valid JSON where they land.
  return R"({"id":")" + id + R"(","type":"shape","x":)" + std::to_string(x) + R"(,"y":)" +
         std::to_string(y) + R"(,"width":)" + std::to_string(width) + R"(,"height":)" +
         std::to_string(height) + R"(,"geometry":{"kind":"rect","cornerRadius":0},"fill":)" + fill +
         R"(,"stroke":)" + stroke + extra + "}";
}

std::string textFrame(const std::string& id) {
  return R"({"id":")" + id +
         R"(","type":"text","x":0,"y":0,"width":200,"height":100,"storyId":"story_s",
             "fill":{"type":"none"},"stroke":{"color":null,"width":0}})";
}

SvgFonts svgFonts() {
  SvgFonts fonts;
  fonts.registry = std::make_unique<typeset::HbFontRegistry>();
  // Registration returns a list of faces, and the first one's id is kept to name the font in runs.
  fonts.sans = fonts.registry
                   ->registerFont(typeset::readFontFile(typeset::bundledFontsDir() +
                                                        "/NotoSans-Regular.ttf"))[0]
                   .id;
  return fonts;
}

typeset::DocumentLayout lineLayout(const SvgFonts& fonts, const std::string& frameId,
                                   double baseline, const std::vector<RunSpec>& runs) {
  const typeset::FaceRecord& face = fonts.registry->record(fonts.sans);
  const double size = 24;
  const double scale = size / face.info.unitsPerEm;
  typeset::LineLayout line;
  line.baseline = baseline;
  // Fixed shares of the size, 19.2 and 4.8 pt, not the face's own metrics.
  line.ascent = size * 0.8;
  line.descent = size * 0.2;
  for (const RunSpec& runSpec : runs) {
    typeset::GlyphRun run;
    run.fontId = fonts.sans;
    run.fontSize = size;
    run.color = model::parseJson(runSpec.color);
    run.text = runSpec.text;
    double x = runSpec.x;
    // Takes one glyph per char with no shaping, so there are no ligatures or kerning, and the text
    // has to be ASCII: a multi-byte UTF-8 character would be split into separate bytes.
    for (const char c : runSpec.text) {
      const std::uint32_t glyph = fonts.registry->glyphFor(fonts.sans, static_cast<char32_t>(c));
      const double advance = hb_font_get_glyph_h_advance(face.hbFont.get(), glyph) * scale;
      run.glyphs.push_back({glyph, x, baseline, advance, -1});
      // Each advance is already in points, so x is the pen position of the next glyph. Every run
      // restarts at its own x, independent of where the previous one ended.
      x += advance;
    }
    line.runs.push_back(std::move(run));
  }
  typeset::FrameLayout frame;
  frame.frameId = frameId;
  frame.lines.push_back(std::move(line));
  typeset::DocumentLayout layout;
  layout.frames[frameId] = std::move(frame);
  return layout;
}

}  // namespace brisle::exporter::testing
