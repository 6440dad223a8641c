/*
 * Defines the PDF, SVG and PNG exporters and adds them to an extension registry. Each record
 * carries its id, label, extension and MIME type plus a lambda that gets the engine's fonts, then
 * the layout, and returns the file's bytes. PDF takes the whole document, while SVG and PNG take
 * one page chosen by exportPage. PNG exists only outside Emscripten builds.
 */
#include <cmath>
#include <stdexcept>
#include <string>

#include "brisle/editor/editor.h"
#include "brisle/editor/extension_registry.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/export/export_pdf.h"
#include "brisle/export/export_svg.h"
#include "brisle/model/json.h"
#include "brisle/typeset/layout/typeset_engine.h"
#ifndef __EMSCRIPTEN__
#include "brisle/render/png_export.h"
#endif

namespace brisle::editor {

namespace {

// Exporting sets text, so it needs the engine's font registry.
const typeset::HbFontRegistry& exportFonts(const Editor& editor, const std::string& what) {
  const auto& engine = editor.services().engine;
  // Ends the export with a translated message naming the format, so the exporters can use the
  // returned reference without a test of their own.
  if (!engine) throw std::runtime_error(t("toast.exportUnavailable", {{"what", what}}));
  return engine->fonts();
}

// `pageIndex` of the options, else the active page.
std::size_t exportPage(const Editor& editor, const Value& options) {
  const Value& given = options["pageIndex"];
  // A missing or null index means the active page, not an error.
  if (given.isNull() || !options.has("pageIndex"))
    return static_cast<std::size_t>(editor.view()["activePage"].asNumber(0));
  // A value that is not a number reads as -1 and so fails the range test below.
  const double index = given.asNumber(-1);
  // Written as !(index >= 0) so that NaN is refused along with negatives. 2.5 fails because its
  // floor is 2, and with 4 pages the highest index accepted is 3.
  if (!(index >= 0) || index != std::floor(index) ||
      index >= static_cast<double>(editor.doc()["pages"].size()))
    throw std::out_of_range(
        t("toast.noPage", {{"n", model::formatJsonNumber(given.asNumber(-1))}}));
  return static_cast<std::size_t>(index);
}

ExporterRecord pdfExporter() {
  ExporterRecord record;
  record.id = "pdf";
  record.label = "PDF Document";
  record.extension = "pdf";
  record.mimeType = "application/pdf";
  // The options are ignored, so a pageIndex has no effect on a PDF.
  record.exportFile = [](Editor& editor, const Value&) {
    const typeset::HbFontRegistry& fonts = exportFonts(editor, "PDF");
    return exporter::exportPdf(editor.doc(), editor.layoutResult().get(), fonts, editor.assets());
  };
  return record;
}

ExporterRecord svgExporter() {
  ExporterRecord record;
  record.id = "svg";
  record.label = "SVG Image";
  record.extension = "svg";
  record.mimeType = "image/svg+xml";
  record.exportFile = [](Editor& editor, const Value& options) {
    const typeset::HbFontRegistry& fonts = exportFonts(editor, "SVG");
    const std::size_t page = exportPage(editor, options);
    // One page needs only what that page shows laid out.
    const std::string text = exporter::exportSvg(editor.doc(), editor.pageLayout(page).get(), fonts,
                                                 editor.assets(), page);
    // The SVG comes as a string and is copied byte by byte, since exporters return raw bytes.
    return model::Bytes(text.begin(), text.end());
  };
  return record;
}

#ifndef __EMSCRIPTEN__
// Under the same guard as the png_export.h include above and the registration below; the three
// must change together.
ExporterRecord pngExporter() {
  ExporterRecord record;
  record.id = "png";
  record.label = "PNG Image";
  record.extension = "png";
  record.mimeType = "image/png";
  record.exportFile = [](Editor& editor, const Value& options) {
    const typeset::HbFontRegistry& fonts = exportFonts(editor, "PNG");
    const std::size_t page = exportPage(editor, options);
    render::PagePngOptions png;
    const double dpi = options["dpi"].asNumber(render::DEFAULT_PNG_DPI);
    // Zero, negative or non-finite values are ignored, which leaves png.dpi at the value
    // PagePngOptions starts with.
    if (std::isfinite(dpi) && dpi > 0) png.dpi = dpi;
    return render::renderPagePng(editor.doc(), editor.pageLayout(page).get(), &fonts,
                                 &editor.assets(), page, png);
  };
  return record;
}
#endif

}  // namespace

// The caller gets one removal action per exporter, in the order registered, and needs them to take
// the exporters out again.
std::vector<Unregister> registerExporters(ExtensionRegistry& registry) {
  std::vector<Unregister> unregister;
  unregister.push_back(registry.registerExporter(pdfExporter()));
  unregister.push_back(registry.registerExporter(svgExporter()));
#ifndef __EMSCRIPTEN__
  unregister.push_back(registry.registerExporter(pngExporter()));
#endif
  return unregister;
}

}  // namespace brisle::editor
