/*
 * Turns a loosely typed options value into PdfExportOptions. Fields are read one at a time, and a
 * wrongly typed entry is mostly skipped or read as false rather than reported. Plain switches go
 * through isTrue, while pages, layout, marks, sheet, creep and imposition are assigned only when a
 * usable value is present, so otherwise the struct's own defaults stand.
 */
#include <cmath>

#include "brisle/export/pdf_export_options.h"

namespace brisle::exporter {

PdfPageLayout parsePdfPageLayout(std::string_view name) {
  if (name == "pages") return PdfPageLayout::Pages;
  if (name == "readerSpreads") return PdfPageLayout::ReaderSpreads;
  return PdfPageLayout::PrinterSpreads;
}

namespace {

// Infinity equals its own floor, so the finite check is what keeps it out.
bool isWholeNumber(const model::Value& value) {
  if (!value.isNumber()) return false;
  const double number = value.asNumber();
  return std::isfinite(number) && std::floor(number) == number;
}

}  // namespace

PdfExportOptions pdfExportOptionsFromValue(const model::Value& options) {
  PdfExportOptions result;
  // Order and duplicates are kept: [0, 2.5, "3", 2] gives [0, 2]. An array with nothing usable
  // still assigns an empty list.
  if (const model::Value* pages = options.find("pages"); pages && pages->isArray()) {
    std::vector<std::int64_t> indices;
    for (const model::Value& entry : pages->elements()) {
      if (isWholeNumber(entry)) indices.push_back(static_cast<std::int64_t>(entry.asNumber()));
    }
    result.pages = std::move(indices);
  }
  // A null layout keeps the default instead of falling through to PrinterSpreads.
  if (const model::Value* layout = options.find("layout"); layout && !layout->isNull())
    result.layout = parsePdfPageLayout(layout->asStringView());
  result.includeBleed = options["includeBleed"].isTrue();
  result.cropMarks = options["cropMarks"].isTrue();
  if (const model::Value* marks = options.find("marks"); marks && marks->isObject()) {
    PdfMarks parsed;
    // crop is overwritten only by a real boolean, so leaving it out keeps the PdfMarks default,
    // whereas a missing fold or registration becomes false.
    if ((*marks)["crop"].isBool()) parsed.crop = (*marks)["crop"].isTrue();
    parsed.fold = (*marks)["fold"].isTrue();
    parsed.registration = (*marks)["registration"].isTrue();
    result.marks = parsed;
  }
  if (const model::Value* sheet = options.find("sheet"); sheet && sheet->isObject())
    result.sheet = model::Size{(*sheet)["width"].asNumber(), (*sheet)["height"].asNumber()};
  result.scaleToFit = options["scaleToFit"].isTrue();
  if (options["creep"].isNumber()) result.creep = options["creep"].asNumber();
  result.flipBackSides = options["flipBackSides"].isTrue();
  if (options["imposition"].isString()) result.imposition = options["imposition"].asString();
  result.noSubset = options["noSubset"].isTrue();
  result.deterministic = options["deterministic"].isTrue();
  return result;
}

}  // namespace brisle::exporter
