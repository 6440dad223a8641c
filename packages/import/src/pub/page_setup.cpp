/*
 * Derives one document-wide page setup from the parsed contents. The first ordinary page selects
 * the layout that supplies margins, columns, rows and baselines, while the page size has its own
 * fallback chain. Lengths are worked out in EMU and converted to points; the side margins are kept
 * as left and right until the page origins show which one is inside and which outside.
 */
#include "brisle/import/pub/page_setup.h"

#include <set>

namespace brisle::import {

namespace {

double points(double emu) {
  return emu / EMU_PER_POINT;
}

const PubPage* firstOrdinaryPage(const PubContents& contents) {
  for (const auto& page : contents.pages) {
    if (page.kind == PubPageKind::Ordinary) return &page;
  }
  return nullptr;
}

// The layout of the first ordinary page's master, else the first layout.
const PubLayout* governingLayout(const PubContents& contents, const PubPage* firstOrdinary) {
  if (firstOrdinary != nullptr && firstOrdinary->masterSequence) {
    const PubPage* master = contents.page(*firstOrdinary->masterSequence);
    if (master != nullptr && master->layoutSequence) {
      if (const PubLayout* layout = contents.layout(*master->layoutSequence)) return layout;
    }
  }
  return contents.layouts.empty() ? nullptr : &contents.layouts.front();
}

}  // namespace

PubPageSetup pubPageSetup(const PubContents& contents, ImportReportBuilder& report) {
  PubPageSetup setup;
  const PubPage* firstOrdinary = firstOrdinaryPage(contents);
  const PubLayout* layout = governingLayout(contents, firstOrdinary);

  double widthEmu = A4_WIDTH_EMU;
  double heightEmu = A4_HEIGHT_EMU;
  const PubLayout* firstLayout = contents.layouts.empty() ? nullptr : &contents.layouts.front();
  // Width and height are taken as a pair from one source, never mixed. The fallback is the first
  // layout, which may differ from the governing one.
  if (contents.pageWidthEmu && contents.pageHeightEmu) {
    widthEmu = *contents.pageWidthEmu;
    heightEmu = *contents.pageHeightEmu;
  } else if (firstLayout != nullptr && firstLayout->pageWidthEmu && firstLayout->pageHeightEmu) {
    widthEmu = *firstLayout->pageWidthEmu;
    heightEmu = *firstLayout->pageHeightEmu;
  } else {
    report.add(ReportSeverity::Approx, "page.size.missing",
               "The page size was not found; A4 was assumed.");
  }
  setup.widthPt = points(widthEmu);
  setup.heightPt = points(heightEmu);

  double left = 0;
  double right = 0;
  // The guides include both outer edges, so 4 guides bound 3 columns. With fewer than two on
  // either axis, the side margins stay 0 and the columns and rows keep their defaults.
  if (layout != nullptr && layout->xs.size() >= 2 && layout->ys.size() >= 2) {
    left = points(layout->xs.front());
    right = points(widthEmu - layout->xs.back());
    setup.margins.top = points(layout->ys.front());
    setup.margins.bottom = points(heightEmu - layout->ys.back());
    setup.columns = {static_cast<std::uint32_t>(layout->xs.size() - 1),
                     points(static_cast<double>(layout->columnGutterEmu))};
    setup.rows = {static_cast<std::uint32_t>(layout->ys.size() - 1),
                  points(static_cast<double>(layout->rowGutterEmu))};
    if (layout->baselineValues.size() >= 2) {
      setup.baseline = PubBaselineGrid{false, points(layout->baselineValues[1]),
                                       points(layout->baselineValues[0])};
    }
  }

  // Ordinary pages at two or more distinct x origins are taken as facing pages. With origins of 0
  // and 7,000,000, the page at 0 counts as the left-hand one.
  std::set<std::int32_t> originsX;
  std::optional<std::int32_t> smallestX;
  for (const auto& page : contents.pages) {
    if (page.kind != PubPageKind::Ordinary || !page.originX) continue;
    originsX.insert(*page.originX);
    if (!smallestX || *page.originX < *smallestX) smallestX = page.originX;
  }
  setup.facingPages = originsX.size() >= 2;
  const bool firstIsLeftHand =
      firstOrdinary != nullptr && firstOrdinary->originX && firstOrdinary->originX == smallestX;
  // On a left-hand page the inside edge is on the right, so the sides swap.
  if (setup.facingPages && firstIsLeftHand) {
    setup.margins.inside = right;
    setup.margins.outside = left;
  } else {
    setup.margins.inside = left;
    setup.margins.outside = right;
  }

  if (!contents.printSetups.empty()) {
    const PubPrintSetup& print = contents.printSetups.front();
    setup.printPaper = PubPrintPaper{points(print.paperWidthEmu), points(print.paperHeightEmu),
                                     print.printer, print.paperCode};
  }
  return setup;
}

}  // namespace brisle::import
