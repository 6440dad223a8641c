#pragma once

// Small publications and glyph runs for the SVG tests, written as JSON so
// that a test shows the records it exports.

#include <memory>
#include <string>
#include <vector>

#include "brisle/model/value.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::exporter::testing {

// A 200 × 100 pt publication with bleed 9 and one page per entry of
// `pageItems` (each a JSON array of items); `setupJson` replaces members of
// the setup.
model::Value svgPublication(const std::vector<std::string>& pageItems,
                            const std::string& setupJson = "{}", const std::string& title = "");

// A rectangle shape at (x, y) with the given fill and stroke records (JSON).
std::string rectShape(const std::string& id, double x, double y, double width, double height,
                      const std::string& fill,
                      const std::string& stroke = R"({"color":null,"width":0})",
                      const std::string& extra = "");

// A text frame filling the page, whose layout is given by the test.
std::string textFrame(const std::string& id);

struct SvgFonts {
  std::unique_ptr<typeset::HbFontRegistry> registry;
  std::string sans;  // Noto Sans Regular
};
SvgFonts svgFonts();

// One line with one run per entry: the text set in the sans face at 24 pt
// from x on the baseline, in the given colour record.
struct RunSpec {
  std::string text;
  double x = 0;
  std::string color = R"({"space":"rgb","r":0,"g":0,"b":0})";
};
typeset::DocumentLayout lineLayout(const SvgFonts& fonts, const std::string& frameId,
                                   double baseline, const std::vector<RunSpec>& runs);

}  // namespace brisle::exporter::testing
