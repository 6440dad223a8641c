/*
 * Turns a publication in memory into the bytes of an output file. The output path's extension
 * picks the kind, PublicationTypesetter registers the fonts and produces the layout, and
 * publicationOutput hands document, layout and fonts to the matching writer. The same font
 * registry has to serve both layout and export, so the typesetter must outlive the export that
 * uses its fonts. The remaining functions check page numbers and search the arguments for an
 * output of a given kind.
 */
#include "publication_output.h"

#include <cerrno>
#include <cstdlib>

#include "brisle/export/export_pdf.h"
#include "brisle/export/export_svg.h"
#include "brisle/model/container.h"
#include "brisle/render/png_export.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"

namespace brisle::cli {

std::optional<OutputKind> outputKindOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "out.d/page" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension == model::CONTAINER_EXTENSION) return OutputKind::Publication;
  if (extension == "pdf") return OutputKind::Pdf;
  if (extension == "svg") return OutputKind::Svg;
  if (extension == "png") return OutputKind::Png;
  return std::nullopt;
}

void registerPublicationFonts(typeset::HbFontRegistry& fonts, const model::Value& doc,
                              const model::AssetStore& assets) {
  typeset::loadBundledFonts(fonts, typeset::directoryFontLoader(typeset::bundledFontsDir()));
  for (const model::Member& asset : doc["assets"].members()) {
    if (asset.value["kind"].asStringView() != "font") continue;
    const model::SharedBytes bytes = assets.get(asset.key);
    // An asset listed in the document may have no bytes in the store; it is passed over like a
    // damaged font.
    if (!bytes) continue;
    try {
      fonts.registerFont(*bytes);
    } catch (const typeset::FontError&) {
      // The substitutes set this font's text.
    }
  }
}

bool parsePageNumber(const std::string& text, long& value) {
  // The digit test comes first because strtol would also accept leading spaces and a sign.
  // Overflow shows only in errno, hence the reset before the call. "007" gives 7, while "0" is
  // refused.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  value = std::strtol(text.c_str(), nullptr, 10);
  return errno == 0 && value >= 1;
}

bool namesOutput(const std::vector<std::string>& args, OutputKind kind) {
  // Stops one short of the end, so a trailing -o without a value is not looked at.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if ((args[i] == "-o" || args[i] == "--output") && outputKindOf(args[i + 1]) == kind)
      return true;
  }
  return false;
}

PublicationTypesetter::PublicationTypesetter(const model::Value& doc,
                                             const model::AssetStore& assets)
    : engine_(fonts_), vectorPictures_(fonts_) {
  // The engine and the picture scope are already bound to fonts_ at this point, while it is still
  // empty; the fonts are filled in afterwards.
  registerPublicationFonts(fonts_, doc, assets);
}

typeset::DocumentLayout PublicationTypesetter::layOut(const model::Value& doc) {
  engine_.prepare(doc);
  return finalLayout(doc);
}

typeset::DocumentLayout PublicationTypesetter::finalLayout(const model::Value& doc) {
  return engine_.lastLayout(doc);
}

bool hasPage(std::ostream& err, std::string_view command, const model::Value& doc, long page) {
  const std::size_t pageCount = doc["pages"].size();
  // The lower bound is tested first, so a negative page is never cast to an unsigned number.
  if (page >= 1 && static_cast<std::size_t>(page) <= pageCount) return true;
  err << "brisle-cli " << command << ": the publication has " << pageCount
      << (pageCount == 1 ? " page" : " pages") << ", no page " << page << "\n";
  return false;
}

model::Bytes publicationOutput(OutputKind kind, const model::Value& doc,
                               const model::AssetStore& assets,
                               const typeset::DocumentLayout& layout,
                               const typeset::HbFontRegistry& fonts, const OutputOptions& options) {
  switch (kind) {
    case OutputKind::Publication:
      return model::writeContainer(doc, assets);
    case OutputKind::Pdf:
      return exporter::exportPdf(doc, &layout, fonts, assets, exporter::PdfExportOptions{});
    case OutputKind::Svg: {
      const std::string text = exporter::exportSvg(doc, &layout, fonts, assets, options.page);
      return model::Bytes(text.begin(), text.end());
    }
    case OutputKind::Png: {
      render::PagePngOptions png;
      png.dpi = options.dpi;
      return render::renderPagePng(doc, &layout, &fonts, &assets, options.page, png);
    }
  }
  return {};
}

}  // namespace brisle::cli
