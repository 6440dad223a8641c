// Image XObjects: JPEG pass-through, decoded PNG with soft masks, failures
// as warnings and de-duplication.

#include <gtest/gtest.h>

#include <filesystem>

#include "../pdf/pdf_test_support.h"
#include "brisle/export/image_embedding.h"
#include "png_builder.h"

namespace brisle::exporter {
namespace {

namespace fs = std::filesystem;

// A missing file comes back as an empty vector, which the callers turn into a skip, so a checkout
// without the pictures does not fail.
std::vector<std::uint8_t> corpusFile(const std::string& path) {
  const fs::path file = fs::path(BRISLE_CORPUS_DIR) / "images" / path;
  return fs::exists(file) ? testing::readFile(file) : std::vector<std::uint8_t>{};
}

// Both pointers are followed unchecked, so ref has to name a slot that holds a dictionary. The
// tests assert that an image was returned before they come here.
const PdfDict& dictOf(const PdfWriter& writer, PdfRef ref) {
  return *writer.slot(ref).value->as<PdfDict>();
}

std::vector<std::uint8_t> rgbaPng() {
  testing::PngSpec pngSpec;
  pngSpec.width = 2;
  pngSpec.colorType = 6;
  // One row: filter byte 0, then the RGBA pixels (255,0,0,128) and (0,0,255,255). An alpha below
  // 255 is needed, because the decoder drops an alpha plane that is opaque throughout and no mask
  // would result.
  pngSpec.scanlines = {0, 255, 0, 0, 128, 0, 0, 255, 255};
  return testing::buildPng(pngSpec);
}

TEST(ImageEmbedder, PassesJpegThroughUnchanged) {
  const auto bytes = corpusFile("jpeg/ljt-testorig.jpg");
  if (bytes.empty()) GTEST_SKIP() << "no test pictures";
  PdfWriter writer;
  ImageEmbedder images(writer);
  const auto image = images.get("photo", bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 227);
  EXPECT_EQ(image->height, 149);
  // The stored stream has to be the file byte for byte, which rules out decoding and encoding it
  // again.
  EXPECT_EQ(*writer.slot(image->ref).stream, bytes);
  EXPECT_EQ(serialize(dictOf(writer, image->ref)),
            "<</Type /XObject/Subtype /Image/Width 227/Height 149/ColorSpace /DeviceRGB"
            "/BitsPerComponent 8/Filter /DCTDecode/Length " +
                std::to_string(bytes.size()) + ">>");
}

TEST(ImageEmbedder, AdobeCmykJpegGetsTheInvertingDecodeArray) {
  const auto bytes = corpusFile("jpeg/pillow-pil_sample_cmyk.jpg");
  if (bytes.empty()) GTEST_SKIP() << "no test pictures";
  PdfWriter writer;
  ImageEmbedder images(writer);
  const auto image = images.get("cmyk", bytes);
  ASSERT_TRUE(image);
  const PdfDict& dict = dictOf(writer, image->ref);
  EXPECT_EQ(*dict.get("ColorSpace"), PdfValue(name("DeviceCMYK")));
  // One "1 0" pair for each of the four inks maps sample 0 to full ink and 255 to none, undoing
  // the inverted values of Adobe CMYK files.
  EXPECT_EQ(serialize(*dict.get("Decode")), "[1 0 1 0 1 0 1 0]");
}

TEST(ImageEmbedder, PngWithAlphaGetsASoftMaskWrittenFirst) {
  PdfWriter writer;
  ImageEmbedder images(writer);
  const auto image = images.get("logo", rgbaPng());
  ASSERT_TRUE(image);
  const PdfDict& dict = dictOf(writer, image->ref);
  ASSERT_TRUE(dict.get("SMask"));
  const PdfRef mask = *dict.get("SMask")->as<PdfRef>();
  // A lower object number shows that the mask was added to the writer before the picture that
  // refers to it.
  EXPECT_LT(mask.num, image->ref.num);
  EXPECT_EQ(serialize(dictOf(writer, mask)),
            "<</Type /XObject/Subtype /Image/Width 2/Height 1/ColorSpace /DeviceGray"
            "/BitsPerComponent 8/Length 2>>");
  // The two alpha bytes of the row, one per pixel. The dictionary above has no Filter entry, so a
  // stream this small is stored raw.
  EXPECT_EQ(*writer.slot(mask).stream, (std::vector<std::uint8_t>{128, 255}));
  // The colour of the half-transparent pixel stays 255,0,0: it is not multiplied by its alpha.
  EXPECT_EQ(*writer.slot(image->ref).stream, (std::vector<std::uint8_t>{255, 0, 0, 0, 0, 255}));
  EXPECT_EQ(*dict.get("ColorSpace"), PdfValue(name("DeviceRGB")));
}

TEST(ImageEmbedder, LargePngSamplesAreDeflated) {
  const auto bytes = corpusFile("png/pngsuite-libpng/basn0g08.png");
  if (bytes.empty()) GTEST_SKIP() << "no test pictures";
  PdfWriter writer;
  ImageEmbedder images(writer);
  const auto image = images.get("grey", bytes);
  ASSERT_TRUE(image);
  const PdfDict& dict = dictOf(writer, image->ref);
  EXPECT_EQ(*dict.get("ColorSpace"), PdfValue(name("DeviceGray")));
  // Unlike the two-pixel picture above, this one has enough samples to be compressed.
  EXPECT_EQ(*dict.get("Filter"), PdfValue(name("FlateDecode")));
  EXPECT_FALSE(dict.contains("SMask"));
}

TEST(ImageEmbedder, IdenticalBytesAreEmbeddedOnce) {
  PdfWriter writer;
  ImageEmbedder images(writer);
  const auto first = images.get("asset_a", rgbaPng());
  // A new name with known bytes has to give the same reference, so the match is made on content
  // and not on the name.
  const auto second = images.get("asset_b", rgbaPng());
  const auto again = images.get("asset_a", rgbaPng());
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, again);
  EXPECT_EQ(writer.objectCount(), 2u);  // one picture and its mask
}

TEST(ImageEmbedder, FailuresWarnOnceAndOtherFormatsAreSilentlySkipped) {
  PdfWriter writer;
  ImageEmbedder images(writer);
  // The bare PNG signature: enough to be recognised as PNG, but no chunk follows, so decoding
  // fails at IHDR.
  const std::vector<std::uint8_t> headerless = {137, 80, 78, 71, 13, 10, 26, 10};
  EXPECT_FALSE(images.get("broken", headerless));
  // Valid bytes under a name that has failed still give nothing, and the list below holds a single
  // warning for that name.
  EXPECT_FALSE(images.get("broken", rgbaPng()));  // the first answer stands
  EXPECT_FALSE(images.get("gif", std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a'}));
  // A JPEG start and an APP0 marker without its length, so the bytes pass as JPEG and fail in the
  // marker scan.
  EXPECT_FALSE(images.get("cut", std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0}));
  EXPECT_EQ(images.warnings(), (std::vector<std::string>{"Image broken: PNG: missing IHDR",
                                                         "Image cut: JPEG: no SOF marker found"}));
  // A failed picture must leave no object behind in the writer.
  EXPECT_EQ(writer.objectCount(), 0u);
}

TEST(ImageEmbedder, ContentKeyIsHashAndLength) {
  // The part after the colon is the byte count, 3 for "abc".
  EXPECT_EQ(imageContentKey(std::vector<std::uint8_t>{'a', 'b', 'c'}),
            "4664cddfca213a4917163fce9b53c858:3");
}

}  // namespace
}  // namespace brisle::exporter
