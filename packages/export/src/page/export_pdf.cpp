/*
 * Turns a document into the bytes of a finished PDF. Object numbers for the catalog and the page
 * tree are reserved first, the renderer then adds the pages, and the reserved objects are filled
 * in once their contents are known. Pages are written one by one unless another layout is asked
 * for and an imposer is there to arrange them on sheets. Fonts are finished after the last page,
 * and the PDF/X parts are added while the catalog and information dictionaries can still change.
 */
#include "brisle/export/export_pdf.h"

#include <chrono>

#include "brisle/export/pdf_date.h"
#include "brisle/export/pdf_writer.h"
#include "print_ready.h"

namespace brisle::exporter {

// Keeps the order and the repeats of the requested list and drops indexes outside the document: 3,
// 0, 3, 9 in a document of five pages gives 3, 0, 3. No list means the whole document, while an
// empty list selects nothing.
std::vector<std::size_t> selectedPages(const model::Value& doc, const PdfExportOptions& options) {
  const std::size_t count = doc["pages"].size();
  std::vector<std::size_t> pages;
  if (!options.pages) {
    for (std::size_t i = 0; i < count; ++i)
      pages.push_back(i);
    return pages;
  }
  for (const std::int64_t index : *options.pages) {
    if (index >= 0 && static_cast<std::uint64_t>(index) < count)
      pages.push_back(static_cast<std::size_t>(index));
  }
  return pages;
}

namespace {

struct InformationDates {
  std::string creationDate;
  std::string modDate;
};

// The modification date is normally the time of the export. A deterministic export takes the
// document's own modified date, or the creation date if that is empty.
InformationDates informationDates(const model::Value& meta, bool deterministic) {
  const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  const std::string now = pdfDate(static_cast<long long>(nowMs));
  const std::string& created = meta["created"].asString();
  const std::string& modified = meta["modified"].asString();
  const std::string creationDate = created.empty() ? now : pdfDate(created);
  std::string modDate = now;
  if (deterministic) modDate = modified.empty() ? creationDate : pdfDate(modified);
  return {creationDate, modDate};
}

PdfDict informationDict(const model::Value& meta, const InformationDates& dates) {
  PdfDict info;
  if (!meta["title"].asString().empty()) info.set("Title", str(meta["title"].asString()));
  if (!meta["author"].asString().empty()) info.set("Author", str(meta["author"].asString()));
  info.set("Creator", str("Brisle DTP"));
  info.set("Producer", str("Brisle DTP"));
  info.set("CreationDate", str(dates.creationDate));
  info.set("ModDate", str(dates.modDate));
  return info;
}

}  // namespace

std::vector<std::uint8_t> exportPdf(const model::Value& doc, const typeset::DocumentLayout* layout,
                                    const typeset::HbFontRegistry& fonts,
                                    const model::AssetStore& assets,
                                    const PdfExportOptions& options, const SheetImposer& imposer) {
  PdfWriter writer;
  const PdfRef catalog = writer.alloc();
  // The renderer needs this reference before the tree can be written, because the list of pages is
  // complete only after drawing.
  const PdfRef pageTree = writer.alloc();
  PdfRenderer renderer(writer, pageTree, doc, layout, fonts, assets, options);

  const std::vector<std::size_t> pages = selectedPages(doc, options);
  // Without an imposer, a sheet layout falls back to single pages.
  if (options.layout != PdfPageLayout::Pages && imposer) {
    imposer(renderer, pages);
  } else {
    for (const std::size_t index : pages)
      renderer.writeSinglePage(index);
  }

  writer.set(pageTree, PdfDict{{"Type", name("Pages")},
                               {"Kids", renderer.pageRefs()},
                               {"Count", renderer.pageRefs().size()}});
  // Must follow all drawing, since drawGlyphs keeps registering the glyphs it uses with the
  // embedded fonts.
  renderer.finishFonts();
  const model::Value& meta = doc["meta"];
  const InformationDates dates = informationDates(meta, options.deterministic);
  PdfDict infoDict = informationDict(meta, dates);
  PdfDict catalogDict{{"Type", name("Catalog")}, {"Pages", pageTree}};
  if (!meta["lang"].asString().empty()) catalogDict.set("Lang", str(meta["lang"].asString()));
  // Asks the viewer to show the title instead of the file name, which makes sense only when there
  // is one.
  if (!meta["title"].asString().empty())
    catalogDict.set("ViewerPreferences", PdfDict{{"DisplayDocTitle", true}});
  if (options.pdfx) {
    // A PDF/X file must have a title; an untitled publication takes its id.
    const std::string& title = meta["title"].asString();
    const DocumentFacts facts{title.empty() ? doc["id"].asString() : title,
                              meta["author"].asString(), dates.creationDate, dates.modDate,
                              doc["id"].asString()};
    // Has to run before both dictionaries are moved into the writer below.
    addPrintReadyParts(writer, *options.pdfx, facts, catalogDict, infoDict);
  }
  const PdfRef info = writer.add(std::move(infoDict));
  writer.set(catalog, std::move(catalogDict));

  if (options.onWarning) {
    for (const std::string& warning : renderer.warnings())
      options.onWarning(warning);
  }
  PdfTrailer trailer{catalog, info};
  // Other exports keep the trailer's default version.
  if (options.pdfx) trailer.version = PDFX_FILE_VERSION;
  return writer.finish(trailer);
}

}  // namespace brisle::exporter
