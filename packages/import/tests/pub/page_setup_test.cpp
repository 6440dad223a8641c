/*
 * Checks how pubPageSetup turns the parsed contents of a publication into page size, margins,
 * columns, rows, baseline grid and paper. Each test fills a PubContents by hand, starting from
 * contents() where the page size is known, and passes it on with a report that collects warnings.
 * Lengths go in as EMU and come out as points, so most inputs are written as points times 12700.
 */
#include "brisle/import/pub/page_setup.h"

#include <gtest/gtest.h>

#include <vector>

namespace brisle::import {
namespace {

PubLayout layout(std::uint32_t sequence, std::vector<std::int32_t> xs,
                 std::vector<std::int32_t> ys) {
  PubLayout result;
  result.sequence = sequence;
  result.xs = std::move(xs);
  result.ys = std::move(ys);
  return result;
}

PubPage page(std::uint32_t sequence, PubPageKind kind, std::optional<std::int32_t> originX,
             std::optional<std::uint32_t> master = std::nullopt,
             std::optional<std::uint32_t> layoutSequence = std::nullopt) {
  PubPage result;
  result.sequence = sequence;
  result.kind = kind;
  result.originX = originX;
  result.masterSequence = master;
  result.layoutSequence = layoutSequence;
  return result;
}

// One point is 12,700 EMU; the page is 600 × 800 pt.
PubContents contents() {
  PubContents c;
  c.pageWidthEmu = 600 * 12700;
  c.pageHeightEmu = 800 * 12700;
  return c;
}

TEST(PageSetup, MarginsColumnsAndRowsFromTheMastersGuides) {
  PubContents c = contents();
  // Layout 9 is there to be passed over: page 2 names master 1, and master 1 names layout 10.
  // Taking the first layout instead would give a left margin of 1 pt.
  c.layouts = {layout(9, {12700, 25400}, {12700, 25400}),
               layout(10, {36 * 12700, 300 * 12700, 564 * 12700}, {72 * 12700, 700 * 12700})};
  c.layouts[1].columnGutterEmu = 18 * 12700;
  c.layouts[1].baselineValues = {12 * 12700, 6 * 12700, 1};
  c.pages = {page(1, PubPageKind::Master, std::nullopt, std::nullopt, 10),
             page(2, PubPageKind::Ordinary, 0, 1)};
  ImportReportBuilder report;
  const PubPageSetup setup = pubPageSetup(c, report);
  EXPECT_DOUBLE_EQ(setup.widthPt, 600);
  EXPECT_DOUBLE_EQ(setup.heightPt, 800);
  // The outer guides set the margins and those between them split the page. Across, 36 and 600 -
  // 564 = 36 remain at the sides, and the guide at 300 makes two columns. Down, 72 remains at the
  // top and 800 - 700 = 100 at the bottom, with one row.
  EXPECT_DOUBLE_EQ(setup.margins.inside, 36);
  EXPECT_DOUBLE_EQ(setup.margins.outside, 36);
  EXPECT_DOUBLE_EQ(setup.margins.top, 72);
  EXPECT_DOUBLE_EQ(setup.margins.bottom, 100);
  EXPECT_EQ(setup.columns.count, 2u);
  EXPECT_DOUBLE_EQ(setup.columns.gutterPt, 18);
  EXPECT_EQ(setup.rows.count, 1u);
  ASSERT_TRUE(setup.baseline);
  EXPECT_FALSE(setup.baseline->enabled);
  EXPECT_DOUBLE_EQ(setup.baseline->incrementPt, 12);
  EXPECT_DOUBLE_EQ(setup.baseline->startPt, 6);
  EXPECT_FALSE(setup.facingPages);
  EXPECT_TRUE(report.build().entries.empty());
}

TEST(PageSetup, TooFewGuidesMeanNoMargins) {
  PubContents c = contents();
  // Only the horizontal axis is short of guides, yet the top margin is 0 too: one axis with a
  // single guide drops the margins of both.
  c.layouts = {layout(1, {100}, {100, 200})};
  ImportReportBuilder report;
  const PubPageSetup setup = pubPageSetup(c, report);
  EXPECT_DOUBLE_EQ(setup.margins.top, 0);
  EXPECT_DOUBLE_EQ(setup.margins.inside, 0);
  EXPECT_EQ(setup.columns.count, 1u);
  EXPECT_EQ(setup.rows.count, 1u);
  EXPECT_FALSE(setup.baseline);
}

TEST(PageSetup, FacingPagesSwapInsideAndOutside) {
  PubContents c = contents();
  // The left margin is 10 pt and the right one 600 - 580 = 20 pt. The two values differ so that a
  // swap shows.
  c.layouts = {layout(1, {10 * 12700, 580 * 12700}, {0, 800 * 12700})};
  // The ordinary pages lie one page width apart, which makes them a spread. The scratch page's
  // origin must not disturb this.
  c.pages = {page(2, PubPageKind::Ordinary, 0), page(3, PubPageKind::Ordinary, 600 * 12700),
             page(4, PubPageKind::Scratch, -5000)};
  ImportReportBuilder report;
  PubPageSetup setup = pubPageSetup(c, report);
  EXPECT_TRUE(setup.facingPages);
  // The first page is the left-hand one: its right margin is the inside.
  EXPECT_DOUBLE_EQ(setup.margins.inside, 20);
  EXPECT_DOUBLE_EQ(setup.margins.outside, 10);

  // The first page now lies to the right of the second, at 1200 against 600, so its left margin
  // becomes the inside one.
  c.pages[0].originX = 1200 * 12700;
  setup = pubPageSetup(c, report);
  EXPECT_TRUE(setup.facingPages);
  EXPECT_DOUBLE_EQ(setup.margins.inside, 10);
  EXPECT_DOUBLE_EQ(setup.margins.outside, 20);
}

TEST(PageSetup, PageSizeFallsBackToTheLayoutThenA4) {
  // The contents carry no page size of their own, so the layout's 127000 EMU, or 10 pt, is used
  // without a warning.
  PubContents c;
  c.layouts = {layout(1, {}, {})};
  c.layouts[0].pageWidthEmu = 127000;
  c.layouts[0].pageHeightEmu = 254000;
  ImportReportBuilder report;
  EXPECT_DOUBLE_EQ(pubPageSetup(c, report).widthPt, 10);
  EXPECT_FALSE(report.has("page.size.missing"));

  c.layouts.clear();
  const PubPageSetup a4 = pubPageSetup(c, report);
  // A4 is 210 × 297 mm; 210 / 25.4 × 72 gives 595.28 pt.
  EXPECT_NEAR(a4.widthPt, 595.28, 0.01);
  EXPECT_NEAR(a4.heightPt, 841.89, 0.01);
  ASSERT_TRUE(report.has("page.size.missing"));
  EXPECT_EQ(report.build().entries.at(0).message, "The page size was not found; A4 was assumed.");
}

TEST(PageSetup, PrintPaperFromTheFirstPrintSetup) {
  PubContents c = contents();
  // 7772400 / 12700 is 612 and 10058400 / 12700 is 792, which is US Letter. The second setup has
  // other values throughout, so reading it by mistake would fail the checks.
  c.printSetups = {{7772400, 10058400, "Printer", 1, 2}, {1, 1, "Other", std::nullopt, {}}};
  ImportReportBuilder report;
  const auto paper = pubPageSetup(c, report).printPaper;
  ASSERT_TRUE(paper);
  EXPECT_DOUBLE_EQ(paper->widthPt, 612);
  EXPECT_DOUBLE_EQ(paper->heightPt, 792);
  EXPECT_EQ(paper->printer, "Printer");
  EXPECT_EQ(paper->paperCode, 1u);
}

}  // namespace
}  // namespace brisle::import
