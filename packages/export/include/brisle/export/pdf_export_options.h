#pragma once

// What an export to PDF is asked for. The same record serves the plain page
// layout and the reader and printer spreads; the sheet options matter only
// to the latter.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::exporter {

enum class PdfPageLayout : std::uint8_t { Pages, ReaderSpreads, PrinterSpreads };

// "pages" and "readerSpreads" by name; any other text means printer spreads.
PdfPageLayout parsePdfPageLayout(std::string_view name);

// Printer marks on sheets; `crop` also asks for crop marks on single pages.
struct PdfMarks {
  std::optional<bool> crop;  // absent: the `cropMarks` option
  bool fold = false;
  bool registration = false;
};

// The printing condition a print-ready (PDF/X-4) file is made for: the
// output profile of the press or proofing device and its name in the ICC
// registry of characterized printing conditions.
struct PdfOutputIntent {
  std::vector<std::uint8_t> profile;  // ICC bytes
  int components = 4;                 // 4 for a CMYK press, 3 for an RGB device
  std::string identifier;             // "FOGRA39", "sRGB IEC61966-2.1"
  std::string condition;              // e.g. "Coated FOGRA39 (ISO 12647-2:2004)"
  std::string registry = "http://www.color.org";
  // With a CMYK intent, DeviceRGB content is declared to be in this RGB
  // profile (sRGB), so the press converts it; CMYK stays device CMYK.
  std::vector<std::uint8_t> rgbProfile;
};

struct PdfExportOptions {
  // Page indices in export order; a repeated index repeats the page and
  // indices out of range are dropped. Absent: every page.
  std::optional<std::vector<std::int64_t>> pages;
  PdfPageLayout layout = PdfPageLayout::Pages;
  bool includeBleed = false;
  bool cropMarks = false;
  std::optional<PdfMarks> marks;
  // Sheets of the spread layouts.
  std::optional<model::Size> sheet;
  bool scaleToFit = false;
  std::optional<double> creep;
  bool flipBackSides = false;
  std::optional<std::string> imposition;  // "saddle" or "side"
  bool noSubset = false;                  // embed whole fonts
  // The modification date comes from the publication, so that exporting an
  // unchanged publication twice gives the same bytes.
  bool deterministic = false;
  // PDF/X-4: the output intent, XMP metadata naming the standard, trapping
  // declared, a 1.6 file header. Absent: a plain PDF.
  std::optional<PdfOutputIntent> pdfx;
  // Called once per warning after the file is assembled.
  std::function<void(const std::string&)> onWarning;

  // Crop marks on single pages: `cropMarks` or `marks.crop`.
  bool wantsPageCropMarks() const { return cropMarks || (marks && marks->crop.value_or(false)); }
};

// The options of the editor's JSON form ({"pages": [0, 2], "includeBleed":
// true, "marks": {"fold": true}, "sheet": {"width": 842, "height": 595}, …}).
// Page entries that are not whole numbers are dropped; unknown keys are
// ignored. `onWarning` stays empty.
PdfExportOptions pdfExportOptionsFromValue(const model::Value& options);

}  // namespace brisle::exporter
