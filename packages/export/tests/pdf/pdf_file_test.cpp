// Whole files checked by real PDF readers: a page that draws text in
// embedded subset fonts (TrueType, CFF and a face of a collection) through a
// hand-written content stream, and every kind of picture the embedder
// handles. qpdf checks the syntax, pdffonts the fonts, pdftotext that the
// text comes out, pdfimages the pictures and pdftoppm what the page shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "../fonts/font_files.h"
#include "../images/png_builder.h"
#include "brisle/export/content_stream.h"
#include "brisle/export/font_embedding.h"
#include "brisle/export/image_embedding.h"
#include "brisle/export/pdf_date.h"
#include "brisle/export/pdf_writer.h"
#include "brisle/export/png_decode.h"
#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "pdf_test_support.h"

namespace brisle::exporter {
namespace {

namespace fs = std::filesystem;

// US Letter in points. Rendered at 72 dpi, one point becomes one pixel, which the pixel checks
// below depend on.
constexpr double PAGE_WIDTH = 612, PAGE_HEIGHT = 792;

// The reader tests need all five programs, so a single missing one is enough to skip them.
bool haveReaders() {
  for (const char* program : {"qpdf", "pdffonts", "pdftotext", "pdfimages", "pdftoppm"}) {
    if (!testing::haveProgram(program)) return false;
  }
  return true;
}

// Registry ids of the three faces, filled in by testRegistry and used to ask the embedder for
// fonts.
struct FontIds {
  std::string trueType, cff, collectionFace;
};

// Registers one font of each kind. registerFont returns a list of faces: index 0 is the sole face
// of a plain file, while index 1 of the collection is its second member, the bold serif. The
// options go straight to the registry so that a test can switch subsetting off.
std::unique_ptr<typeset::HbFontRegistry> testRegistry(FontIds& ids,
                                                      typeset::FontRegistryOptions options = {}) {
  auto registry = std::make_unique<typeset::HbFontRegistry>(options);
  ids.trueType = registry->registerFont(testing::builtInFont("NotoSans-Regular.ttf"))[0].id;
  ids.cff = registry->registerFont(testing::builtInFont("texgyrepagella-regular.otf"))[0].id;
  const auto collection = testing::collectionFile({*testing::builtInFont("NotoSerif-Regular.ttf"),
                                                   *testing::builtInFont("NotoSerif-Bold.ttf")});
  ids.collectionFace = registry->registerFont(collection)[1].id;
  return registry;
}

// One line of text at a baseline, in glyph codes with the font's own widths.
void drawText(ContentStream& out, const typeset::HbFontRegistry& registry, EmbeddedFont& font,
              const std::string& resource, std::string_view text, double x, double y) {
  std::string codes;
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = model::unicode::decodeUtf8(text, at);
    const std::uint32_t glyph = registry.glyphFor(font.fontId(), decoded.cp);
    // Passes the glyph together with the UTF-8 bytes it came from, which is two bytes for é.
    // Leaving this out would draw codes the embedder was never told about.
    font.use(glyph, text.substr(at, decoded.length));
    char hex[8];
    // Identity-H reads two bytes per glyph, so each code is padded to four hex digits: 0x2A
    // becomes 002A. Without the padding the codes would run into each other.
    std::snprintf(hex, sizeof hex, "%04X", font.code(glyph));
    codes += hex;
    at += decoded.length;
  }
  out.op("BT").op("/" + resource + " 20 Tf");
  // Tm sets the position absolutely, so no line depends on where the previous one ended.
  out.op("1 0 0 1 " + num(x) + " " + num(y) + " Tm").op("[<" + codes + ">] TJ").op("ET");
}

// A 2 × 2 picture: opaque red, half-transparent red, opaque blue, clear.
std::vector<std::uint8_t> quadrantPng() {
  testing::PngSpec pngSpec;
  pngSpec.width = 2;
  pngSpec.height = 2;
  pngSpec.colorType = 6;
  // Each row is a filter byte of 0 (no filter) followed by two RGBA pixels, nine bytes in all.
  pngSpec.scanlines = {0, 255, 0, 0,   255, 255, 0, 0, 128,  // row 0
                       0, 0,   0, 255, 255, 0,   0, 0, 0};   // row 1
  return testing::buildPng(pngSpec);
}

std::vector<fs::path> suitePngs() {
  std::vector<fs::path> files;
  const fs::path suite = fs::path(BRISLE_CORPUS_DIR) / "images/png/pngsuite-libpng";
  // Without the corpus folder the list is empty, and the document is still written with fewer
  // pictures.
  if (!fs::is_directory(suite)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(suite)) {
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  }
  // Directory iteration has no fixed order. Sorting keeps the picture numbers, and with them the
  // bytes of the file, the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// The ref must point to a filled slot whose value has a dictionary, because neither dereference is
// checked. The returned reference belongs to the writer.
const PdfDict& dictOf(const PdfWriter& writer, PdfRef ref) {
  return *writer.slot(ref).value->as<PdfDict>();
}

// The finished file together with what went into it, so that the tests can compare the readers'
// listings with counts taken while drawing. Distinct pictures and placements are counted apart
// because one picture may be drawn several times.
struct TestDocument {
  std::vector<std::uint8_t> bytes;
  std::size_t images = 0;      // distinct pictures
  std::size_t softMasks = 0;   // of which with alpha
  std::size_t placements = 0;  // pictures drawn
  std::size_t maskedPlacements = 0;
  std::vector<std::string> fontWarnings, imageWarnings;
};

// Builds the whole one-page file: three lines of text, then the pictures, all into one content
// stream, then the page objects around it. The fonts are finished only after the drawing, and the
// writer last of all. Everything written is fixed, including the creation date, so that equal
// input can give equal bytes.
TestDocument writeTestDocument(const typeset::HbFontRegistry& registry, const FontIds& ids,
                               FontEmbedderOptions fontOptions = {}) {
  TestDocument document;
  PdfWriter writer;
  // Both numbers are reserved before either object exists, since the page names its parent and the
  // parent lists the page. Their contents are set further down.
  const PdfRef catalog = writer.alloc();
  const PdfRef pages = writer.alloc();
  FontEmbedder fonts(writer, registry, fontOptions);
  ImageEmbedder images(writer);

  ContentStream out;
  PdfDict fontResources, imageResources;
  const std::pair<const std::string*, const char*> lines[] = {
      {&ids.trueType, "Hello Brisle, caf\xC3\xA9 & na\xC3\xAFve"},
      {&ids.cff, "Pagella speaks CFF"},
      {&ids.collectionFace, "Bold face from a collection"},
  };
  // PDF measures y upwards from the bottom edge, so the baselines are 732, 702 and 672.
  double y = PAGE_HEIGHT - 60;
  int fontNumber = 0;
  for (const auto& [id, text] : lines) {
    EmbeddedFont& font = fonts.get(*id);
    const std::string resource = "F" + std::to_string(++fontNumber);
    // The resource holds only a reference, so it can be stored now although the font is finished
    // after the drawing.
    fontResources.set(resource, font.ref());
    drawText(out, registry, font, resource, text, 50, y);
    y -= 30;
  }

  int imageNumber = 0;
  auto place = [&](const std::string& asset, std::span<const std::uint8_t> bytes, double x,
                   double top, double w, double h) {
    // A picture the embedder does not return is skipped and counted nowhere; the tests look at the
    // embedder's warnings separately.
    const auto image = images.get(asset, bytes);
    if (!image) return;
    std::string resource;
    // Pictures are matched by reference, not by asset id. Both quadrant ids yield the same
    // reference, so the second placement reuses Im1 and the picture number stays a count of
    // distinct pictures.
    for (const auto& [key, value] : imageResources.entries()) {
      if (*value.as<PdfRef>() == image->ref) resource = key;
    }
    if (resource.empty()) {
      resource = "Im" + std::to_string(++imageNumber);
      imageResources.set(resource, image->ref);
    }
    // An image fills the unit square, so the matrix scales it to w by h and moves its lower left
    // corner into place. For the large quadrant picture the bottom edge is at 792 - 200 - 100 =
    // 492.
    out.save().cm({w, 0, 0, h, x, PAGE_HEIGHT - top - h}).op("/" + resource + " Do").restore();
    ++document.placements;
    // Counted for each placement, because pdfimages lists a mask again whenever its picture is
    // drawn again.
    if (dictOf(writer, image->ref).contains("SMask")) ++document.maskedPlacements;
  };
  // The quadrant picture, large, at a known place for pdftoppm; twice, under
  // two asset ids, to show it is embedded once.
  const auto quadrant = quadrantPng();
  place("quadrant", quadrant, 50, 200, 100, 100);
  place("quadrant-copy", quadrant, 160, 200, 20, 20);
  const fs::path jpegs = fs::path(BRISLE_CORPUS_DIR) / "images/jpeg";
  double x = 200;
  for (const char* jpeg : {"ljt-testorig.jpg", "pillow-pil_sample_cmyk.jpg"}) {
    // x advances even when the file is absent, which leaves a gap but keeps the other picture in
    // its place.
    if (fs::exists(jpegs / jpeg)) place(jpeg, testing::readFile(jpegs / jpeg), x, 200, 100, 66);
    x += 110;
  }
  int column = 0;
  double top = 320;
  for (const fs::path& file : suitePngs()) {
    place(file.filename().string(), testing::readFile(file), 50 + column * 36, top, 32, 32);
    // Fourteen cells of 36 points make a row. The last starts at 50 + 13 × 36 = 518 and ends at
    // 550, inside the page width of 612.
    if (++column == 14) column = 0, top += 36;
  }

  const PdfRef contents = writer.addStream({}, out.toString());
  const PdfRef page = writer.add(PdfDict{
      {"Type", name("Page")},
      {"Parent", pages},
      {"MediaBox", PdfArray{0, 0, PAGE_WIDTH, PAGE_HEIGHT}},
      {"Resources", PdfDict{{"Font", fontResources}, {"XObject", imageResources}}},
      {"Contents", contents},
  });
  writer.set(pages, PdfDict{{"Type", name("Pages")}, {"Kids", PdfArray{page}}, {"Count", 1}});
  // Must come after the last drawText, when the glyphs in use are all known, and before the writer
  // is finished.
  fonts.finish();
  const PdfRef info = writer.add(PdfDict{{"Title", str("Caf\xC3\xA9 (test)")},
                                         {"Creator", str("Brisle DTP")},
                                         {"Producer", str("Brisle DTP")},
                                         {"CreationDate", str(pdfDate("2024-03-05T14:07:09Z"))}});
  writer.set(catalog, PdfDict{{"Type", name("Catalog")}, {"Pages", pages}});
  document.bytes = writer.finish({catalog, info});
  document.images = std::size_t(imageNumber);
  // Goes over the resources rather than the placements, so each distinct picture counts once.
  for (const auto& [key, value] : imageResources.entries()) {
    if (dictOf(writer, *value.as<PdfRef>()).contains("SMask")) ++document.softMasks;
  }
  document.fontWarnings = fonts.warnings();
  document.imageWarnings = images.warnings();
  return document;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline yields no extra empty line after a final line end, so the sizes compared below are
  // true line counts.
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Base of the tests that call the external readers. Skipping in SetUp keeps the test body from
// running at all. Each test gets its own folder, which is removed when the test ends.
class PdfFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveReaders()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  }
  testing::TempDir dir_;
};

TEST_F(PdfFile, PassesQpdfAndShowsSubsetFontsTextAndPictures) {
  FontIds ids;
  const auto registry = testRegistry(ids);
  const TestDocument document = writeTestDocument(*registry, ids);
  EXPECT_TRUE(document.fontWarnings.empty());
  // The message is only evaluated when the check fails, so the index is used only when there is a
  // warning to show.
  EXPECT_TRUE(document.imageWarnings.empty()) << document.imageWarnings[0];
  const std::string path = dir_.write("page.pdf", document.bytes).string();

  const auto check = testing::run("qpdf --check '" + path + "'");
  // qpdf also exits with a nonzero code for mere warnings, so this demands more than a readable
  // file.
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos)
      << check.output;

  const auto fonts = testing::run("pdffonts '" + path + "'");
  ASSERT_EQ(fonts.exitCode, 0) << fonts.output;
  const auto fontLines = linesOf(fonts.output);
  // pdffonts prints two header lines and then a row per font, hence five lines and the offset of 2
  // below.
  ASSERT_EQ(fontLines.size(), 5u) << fonts.output;
  const char* types[] = {"CID TrueType", "CID Type 0C (OT)", "CID TrueType"};
  const char* names[] = {"+NotoSans-Regular-Identity-H", "+TeXGyrePagella-Regular-Identity-H",
                         "+NotoSerif-Bold-Identity-H"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& line = fontLines[2 + i];
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find('+'), 6u);  // a six-letter subset tag
    EXPECT_NE(line.find(names[i]), std::string::npos);
    EXPECT_NE(line.find(types[i]), std::string::npos);
    // The three answers are pdffonts' columns for embedded, subset and has a ToUnicode map. The
    // spaces follow its column layout.
    EXPECT_NE(line.find("Identity-H       yes yes yes"), std::string::npos);
  }

  const auto text = testing::run("pdftotext '" + path + "' -");
  ASSERT_EQ(text.exitCode, 0) << text.output;
  for (const char* expected : {"Hello Brisle, caf\xC3\xA9 & na\xC3\xAFve", "Pagella speaks CFF",
                               "Bold face from a collection"}) {
    EXPECT_NE(text.output.find(expected), std::string::npos) << text.output;
  }

  const auto list = testing::run("pdfimages -list '" + path + "'");
  ASSERT_EQ(list.exitCode, 0) << list.output;
  std::size_t imageRows = 0, maskRows = 0;
  for (const std::string& line : linesOf(list.output)) {
    std::istringstream columns(line);
    std::string page, number, type;
    // The third column tells pictures from soft masks. The header rows pass through here too but
    // match neither word.
    columns >> page >> number >> type;
    if (type == "image") ++imageRows;
    if (type == "smask") ++maskRows;
  }
  // pdfimages lists every placement.
  EXPECT_EQ(imageRows, document.placements);
  EXPECT_EQ(maskRows, document.maskedPlacements);
  // The quadrant picture shown under two asset ids is stored once (and so
  // is a PngSuite file that duplicates another).
  EXPECT_LE(document.images + 1, document.placements);
  // Needs the PngSuite files: the quadrant and the two JPEGs alone would make at most three.
  EXPECT_GT(document.images, 30u);
  EXPECT_GT(document.softMasks, 5u);
}

TEST_F(PdfFile, RendersPicturesUprightWithTheirSoftMasks) {
  FontIds ids;
  const auto registry = testRegistry(ids);
  const std::string path = dir_.write("page.pdf", writeTestDocument(*registry, ids).bytes).string();
  const std::string prefix = (dir_.path() / "render").string();
  // With -singlefile the output is named prefix.png, without a page number.
  const auto render =
      testing::run("pdftoppm -png -r 72 -singlefile '" + path + "' '" + prefix + "'");
  ASSERT_EQ(render.exitCode, 0) << render.output;
  const DecodedPng page = decodePng(testing::readFile(prefix + ".png"));
  ASSERT_EQ(page.width, 612);
  ASSERT_EQ(page.channels, 3);
  // Takes pixel coordinates from the top left and assumes three bytes per pixel, which the check
  // on the channels has just established.
  auto pixel = [&](int x, int y) {
    const std::uint8_t* p = &page.pixels[(std::size_t(y) * page.width + x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The quadrant picture covers x 50–150, y 200–300 from the top.
  auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
    for (int c = 0; c < 3; ++c) {
      // Allows a difference of up to 8 per channel, room for the renderer's rounding.
      if (std::abs(got[c] - want[c]) > 8) return false;
    }
    return true;
  };
  // The four samples lie at the centres of the 50-point quadrants, well away from edges where
  // colours may blend. A picture drawn upside down would swap the red and blue rows.
  EXPECT_TRUE(near(pixel(75, 225), {255, 0, 0}));       // opaque red, top left
  // An alpha of 128 leaves 127/255 of the white page showing, so green and blue come out as 127.
  EXPECT_TRUE(near(pixel(125, 225), {255, 127, 127}));  // half-transparent red over white
  EXPECT_TRUE(near(pixel(75, 275), {0, 0, 255}));       // blue, bottom left
  EXPECT_TRUE(near(pixel(125, 275), {255, 255, 255}));  // clear
}

TEST_F(PdfFile, WholeFontsCarryPlainNames) {
  FontIds ids;
  const auto registry = testRegistry(ids);
  const std::string path =
      dir_.write("whole.pdf", writeTestDocument(*registry, ids, {.noSubset = true}).bytes).string();
  const auto fonts = testing::run("pdffonts '" + path + "'");
  const auto fontLines = linesOf(fonts.output);
  ASSERT_EQ(fontLines.size(), 5u) << fonts.output;
  // rfind with position 0 only tests the start of the line, so a subset tag before the name would
  // fail here.
  EXPECT_EQ(fontLines[2].rfind("NotoSans-Regular-Identity-H ", 0), 0u) << fontLines[2];
  // Embedded, not subset, and still with a ToUnicode map, which keeps the text extractable.
  EXPECT_NE(fontLines[2].find("yes no  yes"), std::string::npos) << fontLines[2];
  const auto text = testing::run("pdftotext '" + path + "' -");
  EXPECT_NE(text.output.find("Pagella speaks CFF"), std::string::npos) << text.output;
}

TEST_F(PdfFile, CollectionEmbeddedWholeWhenTheRegistryCannotSubset) {
  FontIds ids;
  const auto registry = testRegistry(ids, {.subsetting = false});
  const TestDocument document = writeTestDocument(*registry, ids);
  // Only the collection warns; the two single-face fonts are embedded whole without a message. The
  // file must still pass qpdf, since the warning concerns how the text renders and not the
  // structure.
  EXPECT_EQ(
      document.fontWarnings,
      std::vector<std::string>{"Font " + ids.collectionFace +
                               " is a collection and could not be subset; text may not render"});
  const std::string path = dir_.write("collection.pdf", document.bytes).string();
  EXPECT_EQ(testing::run("qpdf --check '" + path + "'").exitCode, 0);
  const auto fonts = testing::run("pdffonts '" + path + "'");
  EXPECT_EQ(fonts.output.find('+'), std::string::npos) << fonts.output;  // nothing counts as subset
}

// Stands outside the fixture because it needs none of the external programs.
TEST(PdfFileBytes, TheSameDocumentGivesTheSameBytes) {
  FontIds ids;
  const auto registry = testRegistry(ids);
  EXPECT_EQ(writeTestDocument(*registry, ids).bytes, writeTestDocument(*registry, ids).bytes);
}

}  // namespace
}  // namespace brisle::exporter
