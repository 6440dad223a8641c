#pragma once

// Exporting a publication as a PDF file. The plain page layout writes one
// PDF page per selected page; the reader and printer spread layouts place
// page forms on sheets, which the imposition module does through the
// SheetImposer seam below.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "brisle/export/pdf_export_options.h"
#include "brisle/export/pdf_page_content.h"
#include "brisle/model/asset_store.h"
#include "brisle/model/value.h"
#include "brisle/render/page_scene.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::exporter {

// Writes the sheet sides of a spread layout for the selected pages (in
// order, already within range) through the renderer's page forms and
// writePage; the layout and the sheet options are in renderer.options().
using SheetImposer =
    std::function<void(PdfRenderer& renderer, const std::vector<std::size_t>& pages)>;

// The selected page indices: every page by default, else the option's
// entries within range, in their order (repeats kept).
std::vector<std::size_t> selectedPages(const model::Value& doc, const PdfExportOptions& options);

// The whole file. Errors of the font registry (a font id it does not hold)
// propagate; warnings go to options.onWarning after the file is complete.
// Without an imposer the spread layouts are written as single pages.
std::vector<std::uint8_t> exportPdf(const model::Value& doc, const typeset::DocumentLayout* layout,
                                    const typeset::HbFontRegistry& fonts,
                                    const model::AssetStore& assets,
                                    const PdfExportOptions& options = {},
                                    const SheetImposer& imposer = {});

}  // namespace brisle::exporter
