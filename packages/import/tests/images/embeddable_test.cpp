// Conversion for embedding, and every picture of the corpus through the
// sniffer and the conversion: nothing crashes, and each file ends as a
// picture that can be placed or as a clean refusal.

#include "brisle/import/images/embeddable.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>

#include "brisle/import/images/image_sniff.h"
#include "brisle/import/images/picture_decoding.h"
#include "corpus_files.h"
#include "image_fixtures.h"

namespace brisle::import {
namespace {

using testing::Bytes;

// A platform that cannot decode anything.
class NoDecoder final : public PictureDecoder {
 public:
  // An empty optional is how a PictureDecoder reports failure, so callers take the same path as
  // for a picture that the platform cannot read.
  std::optional<DecodedImage> decode(std::span<const std::uint8_t>, std::string_view) override {
    return std::nullopt;
  }
};

// Installs a decoder for one scope. The destructor sets null so that no pointer to a local decoder
// stays behind. The decoder is not owned and must be declared before this object, since locals are
// destroyed in reverse order.
struct InstalledDecoder {
  explicit InstalledDecoder(PictureDecoder* decoder) { setPictureDecoder(decoder); }
  ~InstalledDecoder() { setPictureDecoder(nullptr); }
};

TEST(ToEmbeddable, PngAndJpegStayAsTheyAre) {
  const Bytes png = testing::readCorpus("images/png/pngsuite-libpng/basn2c08.png");
  const EmbeddablePicture picture = toEmbeddable(png, "image/png", 72);
  // The bytes must be identical, so the 72 dpi passed in is not written into a picture that needs
  // no conversion.
  EXPECT_EQ(picture.bytes, png);
  EXPECT_EQ(picture.mime, "image/png");
  EXPECT_FALSE(picture.warning);
}

TEST(ToEmbeddable, TransparentGifBecomesRgbaPng) {
  const testing::GifFrame frame{0, 0, 2, 1, false, {0, 3}};
  const EmbeddablePicture picture =
      toEmbeddable(testing::gifFile(2, 1, {frame}, 3), "image/gif", 150);
  EXPECT_EQ(picture.mime, "image/png");
  EXPECT_FALSE(picture.warning);
  // Guards the read of byte 25 below. That byte follows the 8-byte signature, the chunk's length
  // and type, the width and height and the bit depth, and it holds the colour type; 6 is RGB with
  // alpha.
  ASSERT_GT(picture.bytes.size(), 26u);
  EXPECT_EQ(picture.bytes[25], 6);
  // The resolution passed in has to reach the new PNG, and sniffImage reads it back from there.
  // PNG counts whole pixels per metre, so 150 dpi cannot return exactly.
  EXPECT_NEAR(*sniffImage(picture.bytes)->dpi, 150, 0.01);
}

TEST(ToEmbeddable, FailuresKeepTheBytesWithAWarning) {
  const Bytes jpegTiff = testing::readCorpus("images/tiff/pillow-tiff_strip_cmyk_jpeg.tif");
  const EmbeddablePicture tiff = toEmbeddable(jpegTiff, "image/tiff", std::nullopt);
  EXPECT_EQ(tiff.bytes, jpegTiff);
  EXPECT_EQ(tiff.mime, "image/tiff");
  // The text of the TiffError becomes the first sentence of the warning, so changing a decoder
  // message changes what is shown here.
  EXPECT_EQ(
      tiff.warning,
      "JPEG-compressed TIFF is not supported. PDF export may not be able to embed this image.");

  const Bytes rle = testing::readCorpus("images/bmp/lo-BMP_8bit_RLE.bmp");
  const EmbeddablePicture bmp = toEmbeddable(rle, "image/bmp", std::nullopt);
  EXPECT_EQ(bmp.mime, "image/bmp");
  // decodeBmp gives no reason for a refusal, so the warning can only name the MIME type.
  EXPECT_EQ(bmp.warning,
            "image/bmp images could not be converted to PNG here; PDF export may not "
            "be able to embed this image.");
}

TEST(ToEmbeddable, WebpGoesThroughThePlatform) {
  const Bytes webp = testing::readCorpus("images/webp/pillow-hopper.webp");
  // Conversion is checked only where a canvas exists. The part below runs everywhere, because the
  // decoder it installs refuses all input.
  if (canvasAvailable()) {
    const EmbeddablePicture converted = toEmbeddable(webp, "image/webp", std::nullopt);
    EXPECT_EQ(converted.mime, "image/png");
    EXPECT_FALSE(converted.warning);
  }
  NoDecoder none;
  // From here to the end of the test the platform counts as unable to decode, even if the block
  // above has just converted the same file.
  InstalledDecoder installed(&none);
  const EmbeddablePicture kept = toEmbeddable(webp, "image/webp", std::nullopt);
  EXPECT_EQ(kept.mime, "image/webp");
  EXPECT_EQ(kept.warning,
            "image/webp images could not be converted to PNG here; PDF export may "
            "not be able to embed this image.");
}

TEST(PictureCorpus, EveryFileIsPlacedOrRefused) {
  struct Tally {
    int converted = 0, kept = 0, withWarning = 0, refused = 0;
  };
  std::map<std::string, Tally> tallies;
  for (const std::string& file : testing::corpusFiles("images")) {
    // Notes and pages that accompany the pictures are not test input.
    if (file.ends_with(".txt") || file.ends_with(".html") || file.ends_with("README")) continue;
    SCOPED_TRACE(file);
    const Bytes bytes = testing::readCorpus(file);
    // The search starts at 7, just past "images/", and so finds the second slash:
    // "images/bmp/bmpsuite-pillow/g/pal8.bmp" is counted under "images/bmp".
    const std::string folder = file.substr(0, file.find('/', 7));
    Tally& tally = tallies[folder];
    const auto sniffed = sniffImage(bytes);
    // A refusal is a valid outcome for a corpus that also holds broken files, so it is counted and
    // not treated as a failure.
    if (!sniffed) {
      ++tally.refused;
      continue;
    }
    EXPECT_GT(sniffed->pixelWidth, 0u);
    const EmbeddablePicture picture = toEmbeddable(bytes, sniffed->mime, sniffed->dpi);
    // The warning is tested first because a picture kept with a warning also keeps its MIME type
    // and would otherwise be counted as simply kept. Whenever there is a warning, the original
    // bytes must come back unchanged.
    if (picture.warning) {
      ++tally.withWarning;
      EXPECT_TRUE(picture.warning->ends_with("PDF export may not be able to embed this image."));
      EXPECT_EQ(picture.bytes, bytes);
    } else if (picture.mime == sniffed->mime) {
      ++tally.kept;
    } else {
      ++tally.converted;
      EXPECT_EQ(picture.mime, "image/png");
    }
  }
  for (const auto& [folder, tally] : tallies) {
    // The tallies are only printed; no count is asserted, so adding corpus files does not break
    // the test.
    std::cout << "[corpus] " << folder << ": " << tally.converted << " converted to PNG, "
              << tally.kept << " kept, " << tally.withWarning << " kept with a warning, "
              << tally.refused << " refused as not a picture\n";
  }
  // Every good bmpsuite picture without run-length compression converts.
  for (const std::string& file : testing::corpusFiles("images/bmp/bmpsuite-pillow/g")) {
    // The search covers the whole relative path, not only the file name, so a folder with "rle" in
    // its name would be skipped as well.
    if (file.find("rle") != std::string::npos) continue;
    SCOPED_TRACE(file);
    const Bytes bytes = testing::readCorpus(file);
    EXPECT_EQ(toEmbeddable(bytes, "image/bmp", std::nullopt).mime, "image/png");
  }
  // Every GIF and every supported libtiff sample converts.
  for (const char* file :
       {"images/gif/giflib-fire.gif", "images/gif/giflib-solid2.gif",
        "images/gif/pillow-transparent.gif", "images/tiff/libtiff-palette-1c-8b.tiff",
        "images/tiff/libtiff-miniswhite-1c-1b.tiff",
        "images/tiff/libtiff-minisblack-2c-8b-alpha.tiff",
        "images/tiff/libtiff-lzw-single-strip.tiff", "images/tiff/pillow-12in16bit.tif"}) {
    SCOPED_TRACE(file);
    const Bytes bytes = testing::readCorpus(file);
    const auto sniffed = sniffImage(bytes);
    // Has to be an ASSERT, since the next line dereferences the result.
    ASSERT_TRUE(sniffed);
    EXPECT_EQ(toEmbeddable(bytes, sniffed->mime, std::nullopt).mime, "image/png");
  }
}

}  // namespace
}  // namespace brisle::import
