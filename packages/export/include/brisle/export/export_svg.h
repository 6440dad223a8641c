#pragma once

// One page as a self-contained SVG document.
//
// The writer walks the same page scene as the PDF writer and the painter,
// so the three agree on every item. An SVG file travels without its fonts,
// so text is written as glyph outlines: each outline once, as a definition,
// and every occurrence as a `use` of it scaled to the run's size, which
// keeps text-heavy pages small and shows the same glyphs in any viewer.
// Pictures are inlined as Base64 data URLs and links become anchors.
//
// Numbers are rounded to 3 decimals (a thousandth of a point is far below
// anything a viewer shows) and written in their shortest form, so exporting
// the same page twice gives the same text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/asset_store.h"
#include "brisle/model/geometry.h"
#include "brisle/model/value.h"
#include "brisle/render/page_scene.h"
#include "brisle/render/scene_nodes.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::exporter {

struct SvgExportOptions {
  bool includeBleed = false;
  // The outer `width` and `height` attributes; absent: the page's size.
  std::optional<double> width;
  std::optional<double> height;
  bool background = true;     // a white rectangle under the page
  bool placeholders = false;  // crosses for picture frames without a picture
};

// The editor's JSON form: {"includeBleed": true, "width": 300, …}; only an
// explicit false turns the background off.
SvgExportOptions svgExportOptionsFromValue(const model::Value& options);

// Errors of the font registry (a face it does not hold) and of scene
// building (a page that does not exist) propagate.
std::string exportSvg(const model::Value& doc, const typeset::DocumentLayout* layout,
                      const typeset::HbFontRegistry& fonts, const model::AssetStore& assets,
                      std::size_t pageIndex, const SvgExportOptions& options = {});

// --- The text forms the writer uses ---------------------------------------

// Rounded to 3 decimals, shortest form with a leading zero; "0" for zero of
// either sign and for numbers that are not finite.
std::string svgNumber(double value);
// "#" and six lowercase hexadecimal digits; CMYK as (1 − c)(1 − k) and so on.
std::string svgColor(const render::ResolvedColor& color);
// &, <, > and " as entities.
std::string escapeSvgText(std::string_view text);
// "matrix(a b c d e f)".
std::string svgMatrix(const model::Matrix& matrix);
// "M 0 0 L 12.5 3.333 Z": each command's letter and coordinates, single spaces.
std::string svgPathData(const model::PathCommands& path);

}  // namespace brisle::exporter
