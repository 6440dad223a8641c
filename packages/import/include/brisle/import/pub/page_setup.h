#pragma once

// The page setup of a Publisher publication, in points: the page size, the
// margins, columns and rows of the layout guides that govern the first
// ordinary page, the baseline grid, facing pages and the print paper.

#include <cstdint>
#include <optional>
#include <string>

#include "brisle/import/pub/contents.h"
#include "brisle/import/report.h"

namespace brisle::import {

// A4, assumed when the file names no page size.
inline constexpr std::uint32_t A4_WIDTH_EMU = 7560000;
inline constexpr std::uint32_t A4_HEIGHT_EMU = 10692000;

struct PubMargins {
  double top = 0;
  double bottom = 0;
  double inside = 0;
  double outside = 0;
};

struct PubGrid {
  std::uint32_t count = 1;
  double gutterPt = 0;
};

struct PubBaselineGrid {
  bool enabled = false;  // Publisher's grid is imported switched off
  double startPt = 0;
  double incrementPt = 0;
};

struct PubPrintPaper {
  double widthPt = 0;
  double heightPt = 0;
  std::string printer;
  std::optional<std::uint32_t> paperCode;
};

struct PubPageSetup {
  double widthPt = 0;
  double heightPt = 0;
  PubMargins margins;
  PubGrid columns;
  PubGrid rows;
  std::optional<PubBaselineGrid> baseline;
  bool facingPages = false;
  std::optional<PubPrintPaper> printPaper;
};

// Reports "page.size.missing" when A4 had to be assumed.
PubPageSetup pubPageSetup(const PubContents& contents, ImportReportBuilder& report);

}  // namespace brisle::import
