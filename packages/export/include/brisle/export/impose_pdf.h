#pragma once

// The sheets of the reader and printer spread layouts as PDF pages. Each
// page is drawn once as a form (PdfRenderer::pageForm) and placed on every
// sheet side that shows it, scaled, shifted by creep and clipped at the
// fold, with the printer marks around the content.
//
// Pass imposeSheets to exportPdf as its SheetImposer.

#include <cstddef>
#include <vector>

#include "brisle/export/imposition.h"
#include "brisle/export/pdf_page_content.h"

namespace brisle::exporter {

// The sheet sides of renderer.options().layout for the selected pages (in
// order, already within range; printer spreads impose every page).
void imposeSheets(PdfRenderer& renderer, const std::vector<std::size_t>& pages);

// What the export options ask of the sheets.
SheetPlanOptions sheetPlanOptions(const PdfExportOptions& options);
SheetMarks sheetMarks(const PdfExportOptions& options);

}  // namespace brisle::exporter
