// Whole publications, built with the model's operations and laid out by
// hand, exported and read back by the real readers: qpdf checks the file,
// pdffonts the fonts, pdftotext that the text comes out in reading order,
// and pdftoppm what the pages show.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "../images/png_builder.h"
#include "../pdf/pdf_test_support.h"
#include "brisle/export/export_pdf.h"
#include "brisle/model/defaults.h"
#include "brisle/model/factories.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/picture_ops.h"
#include "brisle/model/schema.h"
#include "brisle/model/transaction.h"
#include "page_fixtures.h"

namespace brisle::exporter {
namespace {

using model::Value;

// Sizes in points. The expected boxes, pixels and link positions further down are worked out from
// these.
constexpr double PAGE_WIDTH = 300, PAGE_HEIGHT = 400, BLEED = 9;
constexpr const char* LINK_URL = "https://example.com/brisle";

// One missing program is enough to report false, as the fixture skips or runs its tests as a
// whole.
bool haveReaders() {
  for (const char* program : {"qpdf", "pdffonts", "pdftotext", "pdftoppm"}) {
    if (!testing::haveProgram(program)) return false;
  }
  return true;
}

// The "a" key is added only when an alpha is given, so an opaque colour stays a plain RGB value.
Value color(double r, double g, double b, std::optional<double> a = std::nullopt) {
  Value value = model::rgbColor(r, g, b);
  return a ? value.with("a", *a) : value;
}

// At angle 0 the first stop is at the left edge and the second at the right; the pixel checks rely
// on this direction.
Value gradient(const Value& from, const Value& to) {
  return Value::object({{"type", "linear"},
                        {"angle", 0},
                        {"stops", Value::array({Value::object({{"offset", 0}, {"color", from}}),
                                                Value::object({{"offset", 1}, {"color", to}})})}});
}

// Runs set one after another on a baseline, from x.
std::vector<typeset::GlyphRun> runsInARow(std::vector<testing::RunSpec> specs, double x,
                                          double baseline) {
  // Shaping must go run by run, because the start of each one is known only after the run before
  // it has been shaped. The specs are taken by value since their positions are overwritten here.
  std::vector<typeset::GlyphRun> runs;
  std::size_t offset = 0;
  for (testing::RunSpec& runSpec : specs) {
    runSpec.x = x;
    runSpec.baseline = baseline;
    runSpec.paragraphStart = offset;
    runs.push_back(testing::shapedRun(runSpec));
    // Every pass overwrites x, so what remains is the right edge of the last glyph, where the next
    // run begins. A run without glyphs leaves x unchanged.
    for (const auto& glyph : runs.back().glyphs)
      x = glyph.x + glyph.advance;
    // The text offset continues across the line, so each run's paragraphStart is the end of the
    // one before.
    offset = runs.back().end;
  }
  return runs;
}

// The three parts are tied by ids: the layout is keyed by the id of the frame item, and the
// picture bytes are stored under the asset id that the document names. Change an id in one part
// and it must change in the others too.
struct TestPublication {
  Value doc;
  model::AssetStore assets;
  typeset::DocumentLayout layout;
};

// Three pages: a text frame in three faces with a link, a translucent
// gradient shape with a stroke and a picture on the first; a CMYK shape on
// the second; a line of text on the third.
TestPublication testPublication() {
  const testing::TestFonts& fonts = testing::testFonts();
  model::DocumentOptions options;
  options.width = PAGE_WIDTH;
  options.height = PAGE_HEIGHT;
  options.pageCount = 3;
  options.title = "Export test";
  TestPublication publication;
  Value doc = model::createDocument(options);
  doc = setIn(doc, {std::string("setup"), std::string("bleed")}, BLEED);
  // Fixed timestamps, because the file's dates are taken from them and the deterministic export
  // test looks for the modified one.
  doc = setIn(doc, {std::string("meta"), std::string("created")}, "2024-03-05T14:07:09Z");
  doc = setIn(doc, {std::string("meta"), std::string("modified")}, "2024-03-06T10:00:00Z");

  // The story ids given here must match those of the stories created below, which is how a frame
  // finds its text.
  const Value frame = model::createTextFrame({20, 20, 260, 80}, "story_main");
  const Value lastFrame = model::createTextFrame({20, 20, 260, 80}, "story_last");
  // The fill's first stop has alpha 0.5 and the item opacity 0.5, so red ends up at a quarter
  // strength. Fill and stroke share the item's opacity, which calls for a transparency group, and
  // the varying alpha calls for a soft mask.
  const Value gradientShape = model::createShape({20, 150, 200, 60})
                                  .with("fill", gradient(color(1, 0, 0, 0.5), color(0, 0, 1)))
                                  .with("stroke", model::plainStroke(color(0, 0.5, 0), 4))
                                  .with("opacity", 0.5);
  const Value cmykShape =
      model::createShape({0, 0, 100, 100})
          .with("fill", model::solidFill(Value::object(
                            {{"space", "cmyk"}, {"c", 0}, {"m", 1}, {"y", 1}, {"k", 0}})))
          .with("stroke", model::plainStroke(nullptr, 0));
  // The content box has the size of the frame, so the 2 × 2 pixel picture is stretched over the
  // full 100 × 100 area and any point inside samples it.
  const Value picture =
      model::createPictureFrame({20, 250, 100, 100}, "asset_pic")
          .with("content", Value::object({{"x", 0}, {"y", 0}, {"width", 100}, {"height", 100}}));
  // Edits go through the draft, and the result becomes publication.doc. The outer doc stays as it
  // was, so page ids can be read from it during the procedure.
  publication.doc = model::runProcedure(doc, [&](model::Draft& draft) {
    const std::string first = doc["pages"][0]["id"].asString();
    model::addTextFrameWithStory(
        draft, first, frame,
        model::createStory("Hello fine world\nSecond line", nullptr, "story_main"));
    model::addItem(draft, first, gradientShape);
    model::addItem(draft, first, picture);
    // The document holds just the description of the asset; the bytes are set in the asset store
    // below under the same id, with the same pixel size.
    model::addAsset(draft, Value::object({{"id", "asset_pic"},
                                          {"kind", "image"},
                                          {"mime", "image/png"},
                                          {"pixelWidth", 2},
                                          {"pixelHeight", 2}}));
    model::addItem(draft, doc["pages"][1]["id"].asString(), cmykShape);
    model::addTextFrameWithStory(draft, doc["pages"][2]["id"].asString(), lastFrame,
                                 model::createStory("Third page", nullptr, "story_last"));
  });

  // A green picture.
  testing::PngSpec png;
  png.width = 2;
  png.height = 2;
  png.scanlines = {0, 0, 200, 0, 0, 200, 0, 0, 0, 200, 0, 0, 200, 0};
  publication.assets.set("asset_pic", testing::buildPng(png));

  // Stands in for the typesetter: it stores ready-made lines under the frame's id. The key is read
  // before the move assignment empties the layout.
  auto frameLayout = [&](const Value& item, std::vector<typeset::LineLayout> lines) {
    typeset::FrameLayout laid;
    laid.frameId = item["id"].asString();
    laid.lines = std::move(lines);
    publication.layout.frames[laid.frameId] = std::move(laid);
  };
  // Positions are relative to the frame. With the frame at y = 20, the baseline of 24 lies 44
  // below the top of the page, the number used in the link test.
  auto firstLine = runsInARow(
      {{fonts.sans, "Hello ", 16}, {fonts.pagella, "fine", 16}, {fonts.serif, " world", 16}}, 4,
      24);
  // The link goes on the third run, " world", alone, and has to be set before the runs are moved
  // into the line.
  firstLine[2].link = LINK_URL;
  frameLayout(frame, {testing::lineOf(std::move(firstLine)),
                      testing::lineOf(runsInARow({{fonts.sans, "Second line", 16}}, 4, 48))});
  // The line sits in a frame of its own on the third page. The second page has no text frame and
  // so no layout entry.
  frameLayout(lastFrame, {testing::lineOf(runsInARow({{fonts.serif, "Third page", 16}}, 4, 24))});
  return publication;
}

// Every export in these tests runs through here. Deterministic output is forced whatever options
// the caller passes, so that files can be compared byte for byte.
std::vector<std::uint8_t> exportTest(const TestPublication& publication,
                                     PdfExportOptions options = {}) {
  options.deterministic = true;
  return exportPdf(publication.doc, &publication.layout, *testing::testFonts().registry,
                   publication.assets, options);
}

// Returns the first capture group of each match, in file order, so a pattern has to contain a
// group. The iterator refers to the text and the expression, and both outlive the loop.
std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
       it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  return found;
}

struct Rgb {
  int r, g, b;
};

// The pixel at (x, y) points from the top-left of page `page` rendered at
// 72 dpi.
Rgb pixelAt(const testing::TempDir& dir, const std::filesystem::path& pdf, int page, int x, int y) {
  // With -singlefile pdftoppm writes prefix.ppm without adding a page number, so the name can be
  // built up front. At 72 dpi one pixel is one point, which lets callers pass page coordinates.
  const std::string prefix = (dir.path() / ("page" + std::to_string(page))).string();
  const auto result =
      testing::run("pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                   " -singlefile " + pdf.string() + " " + prefix);
  // A non-fatal check, because gtest's ASSERT macros return without a value and cannot be used in
  // a function that returns a colour.
  EXPECT_EQ(result.exitCode, 0) << result.output;
  std::ifstream in(prefix + ".ppm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // Exactly one whitespace byte separates the header of a binary PPM from its pixels; left unread,
  // it would shift every colour channel by one.
  in.get();
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  // Rows run from the top with three bytes per pixel. On the 300 wide page, (70, 300) is at (300 ×
  // 300 + 70) × 3 = 270210.
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

// Base for the tests that need the external readers. Tests which only search the bytes of the file
// do not use it, so they run on machines without those programs as well.
class ExportedPublication : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveReaders()) GTEST_SKIP() << "qpdf or poppler-utils are not installed";
  }
  // gtest builds a new fixture for each test, so the files of one test do not meet those of
  // another.
  testing::TempDir dir;
};

TEST_F(ExportedPublication, PassesQpdfAndEmbedsSubsetFontsWithUnicodeMaps) {
  const auto pdf = dir.write("plain.pdf", exportTest(testPublication()));
  // qpdf exits with a non-zero status for warnings as well as errors, so 0 means that it found
  // neither.
  const auto check = testing::run("qpdf --check " + pdf.string());
  EXPECT_EQ(check.exitCode, 0) << check.output;

  const auto fonts = testing::run("pdffonts " + pdf.string());
  ASSERT_EQ(fonts.exitCode, 0) << fonts.output;
  // Three faces, each a CID font, embedded, subset and with a ToUnicode map.
  const auto rows = matches(fonts.output, "(CID [A-Za-z0-9 ()]+ +Identity-H +yes yes yes)");
  EXPECT_EQ(rows.size(), 3u) << fonts.output;
}

TEST_F(ExportedPublication, TextIsExtractedInReadingOrder) {
  const auto pdf = dir.write("text.pdf", exportTest(testPublication()));
  const auto text = testing::run("pdftotext " + pdf.string() + " -");
  ASSERT_EQ(text.exitCode, 0) << text.output;
  // pdftotext ends each page with a form feed. The second page has no text, so two of them stand
  // next to each other before "Third page".
  EXPECT_EQ(text.output, "Hello fine world\nSecond line\n\n\f\fThird page\n\n\f") << text.output;
}

TEST_F(ExportedPublication, PagesAreSelectedInTheirOrderAndOutOfRangeIndicesDropped) {
  PdfExportOptions options;
  // Indices count from zero. 7 and -1 are dropped, while the second 2 is kept, so three pages come
  // out in the order given.
  options.pages = std::vector<std::int64_t>{2, 0, 7, -1, 2};
  const auto pdf = dir.write("selection.pdf", exportTest(testPublication(), options));
  const auto text = testing::run("pdftotext " + pdf.string() + " -");
  EXPECT_EQ(text.output, "Third page\n\n\fHello fine world\nSecond line\n\n\fThird page\n\n\f");
}

TEST_F(ExportedPublication, PagesShowGradientsPicturesAndCmykFills) {
  const auto pdf = dir.write("render.pdf", exportTest(testPublication()));
  // The picture is opaque green.
  const Rgb picture = pixelAt(dir, pdf, 1, 70, 300);
  EXPECT_LT(picture.r, 40);
  EXPECT_GT(picture.g, 160);
  EXPECT_LT(picture.b, 40);
  // The gradient at half opacity: red at half alpha on the left (a quarter
  // over white), blue near the right, both seen through the group.
  const Rgb left = pixelAt(dir, pdf, 1, 30, 180);
  EXPECT_GT(left.r, 230);
  // Over white a quarter of red leaves green at 255 × 0.75 = 191. The sample lies 10 of 200 points
  // into the gradient, hence the tolerance.
  EXPECT_NEAR(left.g, 191, 20);
  const Rgb right = pixelAt(dir, pdf, 1, 210, 180);
  EXPECT_GT(right.b, 230);
  // The blue stop is opaque, so only the item's opacity counts: half over white leaves red at
  // about 255 × 0.5 = 128.
  EXPECT_NEAR(right.r, 128, 25);
  // Magenta and yellow ink.
  const Rgb cmyk = pixelAt(dir, pdf, 2, 50, 50);
  EXPECT_GT(cmyk.r, 200);
  EXPECT_LT(cmyk.g, 80);
  EXPECT_LT(cmyk.b, 80);
}

TEST_F(ExportedPublication, ATranslucentShapeWithStrokeIsATransparencyGroup) {
  const std::string file = testing::asText(exportTest(testPublication()));
  EXPECT_NE(file.find("/Group <</Type /Group/S /Transparency>>"), std::string::npos);
  // The gradient's changing alpha is carried by a luminosity soft mask, in which brightness acts
  // as opacity.
  EXPECT_NE(file.find("/S /Luminosity"), std::string::npos);
}

// One combination of options with the boxes expected for it. A PDF box is written as two corners,
// "x0 y0 x1 y1", and not as an origin and a size.
struct BoxCase {
  const char* name;
  bool includeBleed;
  bool cropMarks;
  const char* media;
  const char* trim;
  const char* bleed;
};

class PageBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(PageBoxes, FollowTheBleedAndTheMarks) {
  const BoxCase& c = GetParam();
  PdfExportOptions options;
  options.includeBleed = c.includeBleed;
  options.cropMarks = c.cropMarks;
  // A single page, so that each pattern below finds exactly one box and the whole vector can be
  // compared.
  options.pages = std::vector<std::int64_t>{0};
  const std::string file = testing::asText(exportTest(testPublication(), options));
  EXPECT_EQ(matches(file, "/MediaBox \\[([^\\]]*)\\]"), std::vector<std::string>{c.media});
  EXPECT_EQ(matches(file, "/TrimBox \\[([^\\]]*)\\]"), std::vector<std::string>{c.trim});
  EXPECT_EQ(matches(file, "/BleedBox \\[([^\\]]*)\\]"), std::vector<std::string>{c.bleed});
  // The registration colour, a separation named All, belongs in the file exactly when marks are
  // drawn.
  EXPECT_EQ(file.find("/Separation /All") != std::string::npos, c.cropMarks);
}

// Bleed alone adds 9 per side: 300 + 18 = 318. Marks take 36 per side, 300 + 72 = 372, whether or
// not the bleed is included; including it only moves the bleed box out from 36 to 27. The case
// name becomes part of the test name, so it must be unique and limited to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, PageBoxes,
    ::testing::Values(
        BoxCase{"trimOnly", false, false, "0 0 300 400", "0 0 300 400", "0 0 300 400"},
        BoxCase{"bleed", true, false, "0 0 318 418", "9 9 309 409", "0 0 318 418"},
        BoxCase{"cropMarks", false, true, "0 0 372 472", "36 36 336 436", "36 36 336 436"},
        BoxCase{"bleedAndCropMarks", true, true, "0 0 372 472", "36 36 336 436", "27 27 345 445"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportedPublication, CropMarksPrintOutsideTheBleed) {
  PdfExportOptions options;
  options.cropMarks = true;
  // Index 1 is the second page of the publication, yet it is page 1 of the exported file, which is
  // the number pixelAt takes.
  options.pages = std::vector<std::int64_t>{1};
  const auto pdf = dir.write("marks.pdf", exportTest(testPublication(), options));
  EXPECT_EQ(testing::run("qpdf --check " + pdf.string()).exitCode, 0);
  // The top-left horizontal mark runs from x = 36 − 12 − 18 to 36 − 12 on
  // the trim line (y = 36); the bleed area stays white.
  const Rgb mark = pixelAt(dir, pdf, 1, 15, 36);
  // The hairline is thinner than a pixel at this resolution and need not come out black; the sum
  // only has to be clearly below the 765 of white.
  EXPECT_LT(mark.r + mark.g + mark.b, 600);
  // (30, 30) lies between the bleed edge at 27 and the trim at 36.
  const Rgb bleedArea = pixelAt(dir, pdf, 1, 30, 30);
  EXPECT_EQ(bleedArea.r + bleedArea.g + bleedArea.b, 765);
}

TEST_F(ExportedPublication, LinksBecomeUriAnnotationsOverTheirText) {
  const std::string file = testing::asText(exportTest(testPublication()));
  // The pattern depends on the writer's key order and spacing, with /Rect directly after /Subtype
  // /Link.
  const auto rects = matches(file, "/Subtype /Link/Rect \\[([^\\]]*)\\]");
  ASSERT_EQ(rects.size(), 1u);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(std::sscanf(rects[0].c_str(), "%lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
  // " world" on the first line of the frame at (20, 20), baseline 24.
  EXPECT_GT(x0, 60);
  // 280 is the right edge of the frame, 20 + 260.
  EXPECT_LT(x1, 280);
  // The baseline is 44 below the top, so at 400 − 44 = 356 in PDF space, which counts from the
  // bottom. The rectangle must reach both below and above it.
  EXPECT_LT(y0, PAGE_HEIGHT - 44);
  EXPECT_GT(y1, PAGE_HEIGHT - 44);
  EXPECT_NE(file.find(std::string("/URI (") + LINK_URL + ")"), std::string::npos);
  EXPECT_NE(file.find("/Border [0 0 0]"), std::string::npos);
}

TEST(ExportPdf, DeterministicExportsAreIdentical) {
  const TestPublication publication = testPublication();
  EXPECT_EQ(exportTest(publication), exportTest(publication));
  const std::string file = testing::asText(exportTest(publication));
  // Comes from the document's modified entry and not from the clock; otherwise two exports could
  // differ.
  EXPECT_NE(file.find("/ModDate (D:20240306100000Z)"), std::string::npos);
  EXPECT_NE(file.find("/Title (Export test)"), std::string::npos);
  EXPECT_NE(file.find("/DisplayDocTitle true"), std::string::npos);
}

TEST(ExportPdf, BrokenPicturesAreLeftOutWithAWarningAfterTheFile) {
  TestPublication publication = testPublication();
  // The PNG signature followed by two bytes, too few for a header chunk, so the picture is
  // recognised but cannot be decoded.
  const std::vector<std::uint8_t> broken = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
  // Replaces the good picture under the same id, while the document goes on referring to it.
  publication.assets.set("asset_pic", broken);
  std::vector<std::string> warnings;
  PdfExportOptions options;
  // Captures the list by reference, so warnings has to outlive the export.
  options.onWarning = [&](const std::string& warning) { warnings.push_back(warning); };
  const std::string file = testing::asText(exportTest(publication, options));
  ASSERT_EQ(warnings.size(), 1u);
  // rfind with position 0 matches at the start only, so this is a prefix check; the wording of the
  // reason stays free.
  EXPECT_EQ(warnings[0].rfind("Image asset_pic: ", 0), 0u) << warnings[0];
  // The export still returns a file, but no image object may be left in it.
  EXPECT_EQ(file.find("/Subtype /Image"), std::string::npos);
}

TEST(ExportPdf, OptionsFromTheEditorsJson) {
  // JSON input is filtered and not rejected: from the pages list 2.5 and "3" are dropped as they
  // are not whole numbers, and 1 and 0 keep their order.
  const PdfExportOptions options = pdfExportOptionsFromValue(
      Value::object({{"pages", Value::array({1, 2.5, "3", 0})},
                     {"layout", "booklet"},
                     {"includeBleed", true},
                     {"marks", Value::object({{"crop", true}, {"fold", true}})},
                     {"sheet", Value::object({{"width", 842}, {"height", 595}})},
                     {"creep", 2}}));
  EXPECT_EQ(options.pages, (std::vector<std::int64_t>{1, 0}));
  // The editor's "booklet" is another name for printer spreads.
  EXPECT_EQ(options.layout, PdfPageLayout::PrinterSpreads);
  EXPECT_TRUE(options.includeBleed);
  // The crop entry inside marks is enough; the separate cropMarks option is not given here.
  EXPECT_TRUE(options.wantsPageCropMarks());
  EXPECT_TRUE(options.marks->fold);
  EXPECT_EQ(options.sheet->width, 842);
  EXPECT_EQ(options.creep, 2);
  EXPECT_EQ(parsePdfPageLayout("readerSpreads"), PdfPageLayout::ReaderSpreads);
  EXPECT_EQ(parsePdfPageLayout("pages"), PdfPageLayout::Pages);
}

}  // namespace
}  // namespace brisle::exporter
