/*
 * Builds the paragraphs that composer tests work on, by two separate routes. SyntheticText assigns
 * widths to UTF-16 units directly and needs no font, while preparedParagraph packs runs into a
 * ParagraphInput and shapes them through the shared registry. Both end in a form that the composer
 * functions accept.
 */
#include "typeset_fixtures.h"

#include <memory>

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/segmentation/characters.h"
#include "brisle/typeset/segmentation/grapheme.h"

namespace brisle::typeset::testing {

SyntheticText::SyntheticText(const std::string& utf8, std::vector<std::size_t> hyphenPoints,
                             std::map<char16_t, double> widths)
    : text(utf16(utf8)) {
  // The leading 0 gives prefix one entry more than text, so the units from a to b measure
  // prefix[b] - prefix[a]. For "ab " it holds 0, 5, 10, 12.5.
  prefix.push_back(0);
  for (char16_t unit : text) {
    auto it = widths.find(unit);
    double advance = it != widths.end() ? it->second : isSpace(unit) ? 2.5 : 5;
    prefix.push_back(prefix.back() + advance);
  }
  breaks = breakOpportunities(text, "en", hyphenPoints);
  graphemes = graphemeBoundaries(text);
}

ComposerText SyntheticText::view(std::size_t dropCapEnd, double baseSize) const {
  ComposerText view;
  view.text = text;
  view.prefix = prefix;
  view.breaks = breaks;
  view.graphemes = graphemes;
  view.dropCapEnd = dropCapEnd;
  view.baseSize = baseSize;
  return view;
}

const HbFontRegistry& builtInFonts() {
  // A function-local static is initialised once, even with concurrent callers. If the loader
  // throws, it stays uninitialised and the next call tries again.
  static const std::unique_ptr<HbFontRegistry> registry = [] {
    auto fonts = std::make_unique<HbFontRegistry>();
    const BundledFontsLoad load = loadBundledFonts(*fonts, directoryFontLoader(bundledFontsDir()));
    if (!load.failed.empty()) throw FontError("built-in font failed: " + load.failed[0].file);
    return fonts;
  }();
  return *registry;
}

model::CharProps textProps(std::string family, double size) {
  model::CharProps props;
  props.fontFamily = std::move(family);
  props.fontSize = size;
  props.lang = "en-US";
  return props;
}

PreparedParagraph preparedParagraph(const std::vector<RunText>& runs, model::ParagraphProps props,
                                    std::optional<std::string> marker) {
  ParagraphInput input;
  std::vector<model::Value> runValues;
  for (const RunText& run : runs) {
    runValues.push_back(model::Value::object({{"text", run.text}}));
    input.runProps.push_back(run.props);
  }
  input.para = model::Value::object({{"runs", model::Value::array(std::move(runValues))}});
  input.props = std::move(props);
  // Without runs there is no first run to read, so the default properties stand in.
  input.baseChar = runs.empty() ? textProps() : runs.front().props;
  input.marker = std::move(marker);
  input.key = "test";
  return prepareParagraph(builtInFonts(), input);
}

PreparedParagraph preparedParagraph(const std::string& text, model::ParagraphProps props) {
  return preparedParagraph(std::vector<RunText>{{text}}, std::move(props));
}

std::u16string utf16(const std::string& utf8) {
  return model::unicode::utf8ToUtf16(utf8);
}

}  // namespace brisle::typeset::testing
