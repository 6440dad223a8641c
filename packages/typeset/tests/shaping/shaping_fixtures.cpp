/*
 * Turns short run descriptions into paragraph inputs and prepares them against one shared font
 * registry. Text goes through paragraphOf into a ParagraphInput, then through prepare into a
 * PreparedParagraph, whose glyph advances totalAdvance can sum. The registry is a function-local
 * static: the fonts load on the first call, and later calls get the same object.
 */
#include "shaping_fixtures.h"

#include <memory>

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"

namespace brisle::typeset::testing {

const HbFontRegistry& builtInFonts() {
  static const std::unique_ptr<HbFontRegistry> registry = [] {
    auto fonts = std::make_unique<HbFontRegistry>();
    const BundledFontsLoad load = loadBundledFonts(*fonts, directoryFontLoader(bundledFontsDir()));
    // The throw leaves the static uninitialised, so the next call loads everything again and no
    // caller gets a partly filled registry.
    if (!load.failed.empty()) throw FontError("built-in font failed: " + load.failed[0].file);
    return fonts;
  }();
  return *registry;
}

model::CharProps charProps(std::string family, double size) {
  model::CharProps props;
  props.fontFamily = std::move(family);
  props.fontSize = size;
  props.lang = "en-US";
  return props;
}

ParagraphInput paragraphOf(const std::vector<RunSpec>& runs, model::ParagraphProps props) {
  ParagraphInput input;
  std::vector<model::Value> runValues;
  for (const RunSpec& run : runs) {
    std::vector<model::Member> members = {{"text", run.text}};
    // An empty field or link adds no member, so a plain run carries its text alone.
    if (!run.field.empty()) members.push_back({"field", run.field});
    if (!run.link.empty()) members.push_back({"link", run.link});
    runValues.push_back(model::Value::object(std::move(members)));
    // Stays parallel to the runs array: entry i belongs to run i.
    input.runProps.push_back(run.props);
  }
  input.para = model::Value::object({{"runs", model::Value::array(std::move(runValues))}});
  input.props = std::move(props);
  // front() on an empty vector is undefined, hence the default properties.
  input.baseChar = runs.empty() ? charProps() : runs.front().props;
  input.key = "test";
  return input;
}

ParagraphInput paragraphOf(const std::string& text, model::ParagraphProps props) {
  return paragraphOf(std::vector<RunSpec>{{text}}, std::move(props));
}

PreparedParagraph prepare(const ParagraphInput& input) {
  return prepareParagraph(builtInFonts(), input);
}

std::u16string utf16(const std::string& utf8) {
  return model::unicode::utf8ToUtf16(utf8);
}

double totalAdvance(const std::vector<ShapedGlyph>& glyphs) {
  double sum = 0;
  for (const ShapedGlyph& glyph : glyphs)
    sum += glyph.ax;
  return sum;
}

}  // namespace brisle::typeset::testing
