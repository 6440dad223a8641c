// Imposed booklets exported to PDF and read back by qpdf and poppler-utils:
// the printed sheets, folded or cut and stacked, read in page order, marks
// stay outside the trim and bleed, and creep moves inner pages.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "../pdf/pdf_test_support.h"
#include "../svg/svg_fixtures.h"
#include "brisle/export/export_pdf.h"
#include "brisle/export/impose_pdf.h"
#include "brisle/model/json.h"
#include "imposition_test_support.h"

namespace brisle::exporter {
namespace {

// One missing program is enough to skip the tests of the fixture below.
bool haveReaders() {
  for (const char* program : {"qpdf", "pdftotext", "pdftoppm"}) {
    if (!testing::haveProgram(program)) return false;
  }
  return true;
}

// Every page carries a text frame reading "pg" and its two-digit number.
struct NumberedBooklet {
  testing::SvgFonts fonts = testing::svgFonts();
  model::Value doc;
  typeset::DocumentLayout layout;
};

// Turns the zero-based index into a one-based label, so index 0 gives "pg01". numberIn looks for
// exactly two digits, which limits these booklets to 99 pages.
std::string pageLabel(std::size_t pageIndex) {
  char label[8];
  std::snprintf(label, sizeof label, "pg%02zu", pageIndex + 1);
  return label;
}

// Puts one text frame on each page and supplies its laid-out line by hand. Item and layout are
// tied together by the id: a frame whose id is missing from layout.frames would have no line to
// show, and its page would read as blank.
NumberedBooklet numberedBooklet(const testing::PublicationShape& shape) {
  NumberedBooklet booklet;
  booklet.doc = testing::publication(shape);
  model::Value pages = booklet.doc["pages"];
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string id = "text_" + std::to_string(i);
    const model::Value frame = model::parseJson(
        R"({"id":")" + id + R"(","type":"text","x":100,"y":100,"width":200,"height":100,
            "storyId":"story_s","fill":{"type":"none"},"stroke":{"color":null,"width":0}})");
    pages = pages.withElement(i, pages[i].with("items", model::Value::array({frame})));
    typeset::DocumentLayout one = testing::lineLayout(booklet.fonts, id, 40, {{pageLabel(i), 20}});
    booklet.layout.frames[id] = one.frames[id];
  }
  // The loop changed only the local page list, so it has to be put back into the document.
  booklet.doc = booklet.doc.with("pages", pages);
  return booklet;
}

// Hands imposeSheets to the exporter, which is what allows the layout option to produce sheets.
// The booklet has to outlive the call, since its layout goes in by pointer.
std::vector<std::uint8_t> exportBooklet(const NumberedBooklet& booklet,
                                        const PdfExportOptions& options) {
  return exportPdf(booklet.doc, &booklet.layout, *booklet.fonts.registry, {}, options,
                   imposeSheets);
}

struct SheetBoxes {
  double width = 0, height = 0;
};

int pageCountOf(const std::filesystem::path& pdf) {
  // Kept in a named variable because the match refers to positions inside info.output.
  const auto info = testing::run("pdfinfo " + pdf.string());
  std::smatch match;
  const std::regex pagesLine("Pages: +([0-9]+)");
  // Returning 0 lets the caller's size check fail with a readable message, where stoi on an empty
  // match would throw.
  if (!std::regex_search(info.output, match, pagesLine)) return 0;
  return std::stoi(match[1].str());
}

SheetBoxes mediaOf(const std::filesystem::path& pdf, int page) {
  const auto info = testing::run("pdfinfo -f " + std::to_string(page) + " -l " +
                                 std::to_string(page) + " " + pdf.string());
  std::smatch match;
  // The "x" and "pts" are required, so the line with the file size in bytes cannot match.
  const std::regex size("size: +([0-9.]+) x ([0-9.]+) pts");
  if (!std::regex_search(info.output, match, size)) return {};
  return {std::stod(match[1].str()), std::stod(match[2].str())};
}

// The page number shown in one half of a sheet side, 0 for a blank half.
int numberIn(const std::filesystem::path& pdf, int page, bool rightHalf) {
  const SheetBoxes media = mediaOf(pdf, page);
  // At the 72 dpi passed to pdftotext one pixel is one point, so the media size serves directly as
  // the crop box. The crop starts at the left edge or at the middle of the sheet.
  const int half = static_cast<int>(media.width / 2);
  const auto text = testing::run(
      "pdftotext -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -x " +
      std::to_string(rightHalf ? half : 0) + " -y 0 -W " + std::to_string(half) + " -H " +
      std::to_string(static_cast<int>(media.height)) + " " + pdf.string() + " -");
  std::smatch match;
  const std::regex label("pg([0-9]{2})");
  if (!std::regex_search(text.output, match, label)) return 0;
  return std::stoi(match[1].str());
}

struct SideNumbers {
  int left = 0, right = 0;
};

// One entry per PDF page. Fronts have even indices and backs odd ones, an order that both reading
// functions below rely on.
std::vector<SideNumbers> sheetNumbers(const std::filesystem::path& pdf) {
  std::vector<SideNumbers> sides;
  for (int page = 1; page <= pageCountOf(pdf); ++page) {
    sides.push_back({numberIn(pdf, page, false), numberIn(pdf, page, true)});
  }
  return sides;
}

// Nested sheets folded in the middle: the front's right half, then the
// back's left half of each sheet going inwards, then back out.
std::vector<int> readFolded(const std::vector<SideNumbers>& sides) {
  // For 8 pages the sides are 8|1, 2|7, 6|3 and 4|5. The first loop reads 1, 2, 3, 4 on the way in
  // and the second 5, 6, 7, 8 on the way out.
  std::vector<int> pages;
  const std::size_t sheets = sides.size() / 2;
  for (std::size_t s = 0; s < sheets; ++s) {
    pages.push_back(sides[2 * s].right);
    pages.push_back(sides[2 * s + 1].left);
  }
  // The test comes before the decrement, so the body runs from sheets - 1 down to 0 and the
  // unsigned index is never used after it wraps.
  for (std::size_t s = sheets; s-- > 0;) {
    pages.push_back(sides[2 * s + 1].right);
    pages.push_back(sides[2 * s].left);
  }
  return pages;
}

// Sheets cut in the middle, the left-half stack on the right-half stack.
std::vector<int> readCutAndStacked(const std::vector<SideNumbers>& sides) {
  // The back is seen from the other side, so its right half lies behind the front's left half. For
  // 8 pages the sides are 1|5, 6|2, 3|7 and 8|4: the left stack gives 1 to 4 and the right stack 5
  // to 8.
  std::vector<int> pages;
  for (std::size_t i = 0; i + 1 < sides.size(); i += 2) {
    pages.push_back(sides[i].left);
    pages.push_back(sides[i + 1].right);
  }
  for (std::size_t i = 0; i + 1 < sides.size(); i += 2) {
    pages.push_back(sides[i].right);
    pages.push_back(sides[i + 1].left);
  }
  return pages;
}

// Positions after the last page are 0, the value numberIn gives for a blank half: 6 pages in 8
// positions make 1 to 6, 0, 0.
std::vector<int> oneToN(int pages, int positions) {
  std::vector<int> expected;
  for (int i = 1; i <= positions; ++i)
    expected.push_back(i <= pages ? i : 0);
  return expected;
}

class ImposedBooklet : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (!haveReaders()) GTEST_SKIP() << "qpdf or poppler-utils are not installed";
  }

  std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto pdf = dir.write(name, bytes);
    const auto check = testing::run("qpdf --check " + pdf.string());
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a path.
    EXPECT_EQ(check.exitCode, 0) << check.output;
    return pdf;
  }

  testing::TempDir dir;
};

TEST_F(ImposedBooklet, FoldedSaddleStitchedSheetsReadInOrder) {
  struct Case {
    int pages;
    std::string edge;
  };
  // Six pages do not fill two sheets, so this case also covers the two blank positions at the end.
  for (const Case& c : {Case{8, "left"}, Case{12, "left"}, Case{6, "left"}}) {
    SCOPED_TRACE(c.pages);
    const NumberedBooklet booklet =
        numberedBooklet({.pages = c.pages, .binding = "saddle", .bindingEdge = c.edge});
    PdfExportOptions options;
    options.layout = PdfPageLayout::PrinterSpreads;
    options.marks = PdfMarks{true, true, true};
    const auto pdf =
        write("saddle" + std::to_string(c.pages) + ".pdf", exportBooklet(booklet, options));
    const std::vector<SideNumbers> sides = sheetNumbers(pdf);
    // Rounds up to whole sheets of four pages: (6 + 3) / 4 * 4 is 8 in integer arithmetic. Each
    // side takes two positions, so 8 of them make 4 sides.
    const int positions = (c.pages + 3) / 4 * 4;
    ASSERT_EQ(static_cast<int>(sides.size()), positions / 2);
    EXPECT_EQ(readFolded(sides), oneToN(c.pages, positions));
  }
}

TEST_F(ImposedBooklet, RightBoundBookletsReadInOrderFromTheRight) {
  const NumberedBooklet booklet =
      numberedBooklet({.pages = 8, .binding = "saddle", .bindingEdge = "right"});
  PdfExportOptions options;
  options.layout = PdfPageLayout::PrinterSpreads;
  const std::vector<SideNumbers> sides =
      sheetNumbers(write("right.pdf", exportBooklet(booklet, options)));
  ASSERT_EQ(sides.size(), 4u);
  // Mirrored: the front of the outer sheet shows page 1 on the left.
  EXPECT_EQ(sides[0].left, 1);
  EXPECT_EQ(sides[0].right, 8);
  // Swapping the halves of each side turns a right-bound booklet into the left-bound arrangement
  // that readFolded expects.
  std::vector<SideNumbers> mirrored;
  for (const SideNumbers& side : sides)
    mirrored.push_back({side.right, side.left});
  EXPECT_EQ(readFolded(mirrored), oneToN(8, 8));
}

TEST_F(ImposedBooklet, CutAndStackedSideStitchedSheetsReadInOrder) {
  // Both counts are multiples of four, so there are no blank halves and the expected list needs no
  // padding.
  for (const int pages : {8, 12}) {
    SCOPED_TRACE(pages);
    const NumberedBooklet booklet = numberedBooklet({.pages = pages, .binding = "side"});
    PdfExportOptions options;
    options.layout = PdfPageLayout::PrinterSpreads;
    options.marks = PdfMarks{true, false, false};
    const auto pdf =
        write("side" + std::to_string(pages) + ".pdf", exportBooklet(booklet, options));
    EXPECT_EQ(readCutAndStacked(sheetNumbers(pdf)), oneToN(pages, pages));
  }
}

TEST_F(ImposedBooklet, FlippedBackSidesAreTurnedAndFrontsAreNot) {
  const NumberedBooklet booklet = numberedBooklet({.pages = 8, .binding = "saddle"});
  PdfExportOptions options;
  options.layout = PdfPageLayout::PrinterSpreads;
  // Just wider than two 420-point pages side by side. Both exports share this sheet, so their
  // halves can be compared directly.
  options.sheet = model::Size{842, 595};
  const std::vector<SideNumbers> upright =
      sheetNumbers(write("upright.pdf", exportBooklet(booklet, options)));
  options.flipBackSides = true;
  const std::vector<SideNumbers> flipped =
      sheetNumbers(write("flipped.pdf", exportBooklet(booklet, options)));
  ASSERT_EQ(flipped.size(), upright.size());
  for (std::size_t i = 0; i < upright.size(); ++i) {
    SCOPED_TRACE(i);
    // A half turn exchanges the two halves of a back: 2|7 is read as 7|2. Fronts have to stay as
    // they were.
    const bool back = i % 2 == 1;
    EXPECT_EQ(flipped[i].left, back ? upright[i].right : upright[i].left);
    EXPECT_EQ(flipped[i].right, back ? upright[i].left : upright[i].right);
  }
}

TEST_F(ImposedBooklet, ReaderSpreadsFollowTheSelection) {
  const NumberedBooklet booklet = numberedBooklet({.pages = 5, .facing = true});
  PdfExportOptions options;
  options.layout = PdfPageLayout::ReaderSpreads;
  // The selection is zero-based, so these are pages 1, 2 and 3. With facing pages the first stands
  // alone, 420 points wide, and the other two share a spread of 840.
  options.pages = std::vector<std::int64_t>{0, 1, 2};
  const auto pdf = write("reader.pdf", exportBooklet(booklet, options));
  ASSERT_EQ(pageCountOf(pdf), 2);
  EXPECT_NEAR(mediaOf(pdf, 1).width, 420, 0.01);
  EXPECT_NEAR(mediaOf(pdf, 2).width, 840, 0.01);
  EXPECT_EQ(numberIn(pdf, 2, false), 2);
  EXPECT_EQ(numberIn(pdf, 2, true), 3);
}

// Ink of a sheet side rendered at 144 dpi, as rows of booleans.
struct Ink {
  int width = 0, height = 0;
  std::vector<bool> dark;
  // Rows are stored one after the other. There is no range check, so x and y must lie within the
  // picture.
  bool at(int x, int y) const { return dark[static_cast<std::size_t>(y) * width + x]; }
};

Ink inkOf(const testing::TempDir& dir, const std::filesystem::path& pdf, int page) {
  const std::string prefix = (dir.path() / ("ink" + std::to_string(page))).string();
  const auto result =
      testing::run("pdftoppm -r 144 -gray -f " + std::to_string(page) + " -l " +
                   std::to_string(page) + " -singlefile " + pdf.string() + " " + prefix);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  std::ifstream in(prefix + ".pgm", std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Ink ink;
  in >> magic >> ink.width >> ink.height >> maxValue;
  // Takes the single whitespace byte that ends the header. Left in place, it would count as the
  // first pixel and shift the picture by one.
  in.get();
  std::vector<unsigned char> pixels(static_cast<std::size_t>(ink.width) * ink.height);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  // Grey values from 200 up count as paper, so the faint edges of smoothed lines are not taken for
  // ink.
  for (const unsigned char pixel : pixels)
    ink.dark.push_back(pixel < 200);
  return ink;
}

TEST_F(ImposedBooklet, MarksStayOutsideTheTrimAndTheBleed) {
  // Blank pages: every bit of ink on the sheet is a mark.
  model::Value doc = testing::publication({.pages = 8, .binding = "saddle"});
  const testing::SvgFonts fonts = testing::svgFonts();
  for (const bool side : {false, true}) {
    SCOPED_TRACE(side ? "side" : "saddle");
    PdfExportOptions options;
    options.layout = PdfPageLayout::PrinterSpreads;
    // The publication itself says "saddle" in both rounds, so the second round also shows that the
    // export option overrides the binding of the document.
    options.imposition = side ? "side" : "saddle";
    options.marks = PdfMarks{true, true, true};
    // The pages have no text frames, so no layout is passed.
    const auto pdf = write(std::string("marks-") + (side ? "side" : "saddle") + ".pdf",
                           exportPdf(doc, nullptr, *fonts.registry, {}, options, imposeSheets));
    const Ink ink = inkOf(dir, pdf, 1);
    // 420 × 595 pages with 9 pt of bleed and 36 pt of margin, at 2 px/pt.
    ASSERT_EQ(ink.width, (840 + 72) * 2);
    // The margin is added on both sides: (595 + 72) * 2 is 1334 pixels.
    ASSERT_EQ(ink.height, (595 + 72) * 2);
    int inside = 0, outside = 0, atMiddle = 0;
    for (int y = 0; y < ink.height; ++y) {
      for (int x = 0; x < ink.width; ++x) {
        if (!ink.at(x, y)) continue;
        // The bleed begins 36 - 9 = 27 points from the sheet edge, which is pixel 54. Across, it
        // ends before pixel 2 * 885 = 1770, and down before 2 * 640 = 1280.
        const bool inBleed =
            x >= 2 * 27 && x < 2 * (36 + 840 + 9) && y >= 2 * 27 && y < 2 * (36 + 595 + 9);
        (inBleed ? inside : outside) += 1;
        // The fold lies at 36 + 420 = 456 points, or pixel 912. One pixel either way is allowed
        // for, and only the strip above the bleed is counted.
        if (std::abs(x - 2 * (36 + 420)) <= 1 && y < 2 * 27) ++atMiddle;
      }
    }
    EXPECT_EQ(inside, 0);
    // Without this, a sheet on which no marks were drawn would pass the check before it.
    EXPECT_GT(outside, 100);
    // Fold marks on the saddle sheet, cut marks on the side-stitched one.
    EXPECT_GT(atMiddle, 10);
  }
}

TEST_F(ImposedBooklet, CreepMovesTheInnerSheetsPagesTowardsTheFold) {
  const NumberedBooklet booklet = numberedBooklet({.pages = 12, .binding = "saddle"});
  PdfExportOptions options;
  options.layout = PdfPageLayout::PrinterSpreads;
  // The full amount goes to the innermost sheet. With three sheets the shifts are 0, 1 and 2
  // points from the outside in.
  options.creep = 2;
  const auto pdf = write("creep.pdf", exportBooklet(booklet, options));
  // The left word of each front: pages 12, 10 and 8, all left-hand pages.
  std::vector<double> xs;
  // The odd PDF pages are the fronts of the three sheets, from the outermost to the innermost.
  for (const int page : {1, 3, 5}) {
    const auto text = testing::run("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                   std::to_string(page) + " " + pdf.string() + " -");
    std::smatch match;
    const std::regex word("<word xMin=\"([0-9.]+)\"");
    // The search stops at the first word in the output, so the measurement relies on the left
    // page's label being listed before the right one's.
    ASSERT_TRUE(std::regex_search(text.output, match, word)) << text.output;
    xs.push_back(std::stod(match[1].str()));
  }
  // A left-hand page moves to the right to get closer to the fold, so its x position grows.
  EXPECT_NEAR(xs[1] - xs[0], 1, 0.01);
  EXPECT_NEAR(xs[2] - xs[0], 2, 0.01);
}

}  // namespace
}  // namespace brisle::exporter
