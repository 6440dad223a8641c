// The built-in BMP, GIF and TIFF decoders: pixel-exact checks against the
// reference renderings that come with bmpsuite (decoded by libpng), between
// the 8- and 16-bit variants of the libtiff test images, and on small files
// built here for the cases the corpus lacks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "brisle/import/images/bmp_decoder.h"
#include "brisle/import/images/gif_decoder.h"
#include "brisle/import/images/picture_decoding.h"
#include "brisle/import/images/tiff_decoder.h"
#include "corpus_files.h"
#include "image_fixtures.h"

namespace brisle::import {
namespace {

using testing::Bytes;

// Pixels are packed four bytes each in row order with no padding between rows, so in an image 2
// wide, pixel (1, 1) is index 1 * 2 + 1 = 3 and starts at byte 12. Nothing is range-checked: x and
// y must lie inside the image, so callers assert that decoding succeeded first.
std::vector<std::uint8_t> pixel(const DecodedImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.data.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The largest difference of any channel; the colour of pixels that are
// fully transparent in both pictures does not count.
int largestDifference(const DecodedImage& a, const DecodedImage& b) {
  int largest = 0;
  // The loop stops at the end of the shorter buffer and does not report a size mismatch, so
  // callers compare width and height before they trust the result. Writing i + 3 < size rather
  // than subtracting from the size also keeps an empty buffer from wrapping around.
  for (std::size_t i = 0; i + 3 < a.data.size() && i + 3 < b.data.size(); i += 4) {
    const bool invisible = a.data[i + 3] == 0 && b.data[i + 3] == 0;
    // Starting at channel 3 leaves only alpha to compare, which is 0 on both sides here, so the
    // pixel adds nothing.
    for (std::size_t c = invisible ? 3 : 0; c < 4; ++c)
      largest = std::max(largest, std::abs(int{a.data[i + c]} - int{b.data[i + c]}));
  }
  return largest;
}

// Decodes through the platform's decoder instead of the code under test, which keeps the reference
// independent. A missing decoder or a failed decode gives a default image, so the caller's size
// checks have to come before any pixel comparison.
DecodedImage referencePng(const std::string& file) {
  PictureDecoder* decoder = pictureDecoder();
  if (!decoder) return {};
  const auto image = decoder->decode(testing::readCorpus(file), "image/png");
  return image ? *image : DecodedImage{};
}

TEST(DecodeBmp, MatchesTheBmpsuiteReferences) {
  // The references are PNG files, so without a platform decoder there is nothing to compare with
  // and the test is skipped, not failed.
  if (!pictureDecoder()) GTEST_SKIP() << "no PNG decoder on this platform";
  // Several files share pal8.png because they hold the same picture under different headers or row
  // orders; they must all decode to the same pixels.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"g/pal1.bmp", "pal1.png"},
      {"g/pal1bg.bmp", "pal1bg.png"},
      {"g/pal4.bmp", "pal4.png"},
      {"g/pal8.bmp", "pal8.png"},
      {"g/pal8os2.bmp", "pal8.png"},
      {"g/pal8topdown.bmp", "pal8.png"},
      {"g/pal8v4.bmp", "pal8.png"},
      {"g/pal8v5.bmp", "pal8.png"},
      {"g/pal8w124.bmp", "pal8w124.png"},
      {"g/pal8w125.bmp", "pal8w125.png"},
      {"g/pal8w126.bmp", "pal8w126.png"},
      {"g/rgb16.bmp", "rgb16.png"},
      {"g/rgb16-565pal.bmp", "rgb16-565.png"},
      {"q/rgba32.bmp", "rgba32.png"},
      {"q/pal8os2v2.bmp", "pal8.png"},
  };
  for (const auto& [bmp, png] : cases) {
    SCOPED_TRACE(bmp);
    const auto decoded = decodeBmp(testing::readCorpus("images/bmp/bmpsuite-pillow/" + bmp));
    const DecodedImage reference = referencePng("images/bmp/bmpsuite-pillow/html/" + png);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, reference.width);
    ASSERT_EQ(decoded->height, reference.height);
    // One step of difference per channel is allowed because widening 5- or 6-bit channels to 8
    // bits can round two ways: a 5-bit 3 becomes 25 by 3 * 255 / 31, but 24 by repeating its top
    // bits.
    EXPECT_LE(largestDifference(*decoded, reference), 1);
  }
}

TEST(DecodeBmp, TwentyFourAndThirtyTwoBitsAgree) {
  const auto rgb24 = decodeBmp(testing::readCorpus("images/bmp/bmpsuite-pillow/g/rgb24.bmp"));
  const auto rgb32 = decodeBmp(testing::readCorpus("images/bmp/bmpsuite-pillow/g/rgb32bf.bmp"));
  ASSERT_TRUE(rgb24 && rgb32);
  // No tolerance here: both files carry full 8-bit channels, so nothing is rescaled. The
  // comparison includes alpha, which the 24-bit file does not store, so both decodes must fill it
  // in alike.
  EXPECT_EQ(rgb24->data, rgb32->data);
}

TEST(DecodeBmp, LayoutsAndRefusals) {
  // Each entry is blue, green, red and a reserved byte, which makes 0, 0, 255, 0 red. Index 0 is
  // red and index 1 is blue.
  const Bytes palette = {0, 0, 255, 0, 255, 0, 0, 0};  // red, blue
  // Two rows of two 1-bit pixels, padded to four bytes: 10 and 01.
  const Bytes rows = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
  // A positive height means the first stored row is the bottom one. 0x80 starts with bits 1 and 0,
  // so row y = 1 is blue, red; 0x40 starts with 0 and 1, so row y = 0 is red, blue.
  const auto bottomUp = decodeBmp(testing::bmpFile(2, 2, 1, 0, palette, rows));
  ASSERT_TRUE(bottomUp);
  EXPECT_EQ(pixel(*bottomUp, 0, 1), (std::vector<std::uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(*bottomUp, 1, 0), (std::vector<std::uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(*bottomUp, 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  // The same bytes with height -2: the 0x80 row is now y = 0, so the top left pixel turns from red
  // to blue.
  const auto topDown = decodeBmp(testing::bmpFile(2, -2, 1, 0, palette, rows));
  ASSERT_TRUE(topDown);
  EXPECT_EQ(pixel(*topDown, 0, 0), (std::vector<std::uint8_t>{0, 0, 255, 255}))
      << "a negative height stores rows top to bottom";

  // 32 bits with an alpha mask whose alpha is zero everywhere: opaque.
  const Bytes bgra = {10, 20, 30, 0, 40, 50, 60, 0};
  // Passing masks makes bmpFile write the 108-byte header. The bytes 10, 20, 30, 0 read as the
  // little-endian number 0x001E140A, from which the masks take red 30, green 20 and blue 10.
  // Taking the zero alpha literally would make the whole picture invisible.
  const auto fakeAlpha =
      decodeBmp(testing::bmpFile(2, 1, 32, 3, {}, bgra, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}));
  ASSERT_TRUE(fakeAlpha);
  EXPECT_EQ(pixel(*fakeAlpha, 0, 0), (std::vector<std::uint8_t>{30, 20, 10, 255}));
  EXPECT_EQ(pixel(*fakeAlpha, 1, 0), (std::vector<std::uint8_t>{60, 50, 40, 255}));

  EXPECT_FALSE(decodeBmp(testing::bmpFile(2, 2, 8, 1, palette, rows))) << "run-length";
  // Each row of two 1-bit pixels takes four bytes after padding, so eight are needed and only one
  // is there.
  EXPECT_FALSE(decodeBmp(testing::bmpFile(2, 2, 1, 0, palette, {0x80}))) << "rows beyond the file";
  EXPECT_FALSE(decodeBmp(testing::bmpFile(20000, 20000, 1, 0, palette, rows))) << "too many pixels";
  EXPECT_FALSE(decodeBmp(testing::bmpFile(2, 2, 3, 0, palette, rows))) << "3 bits per pixel";
  EXPECT_FALSE(decodeBmp(Bytes{'B', 'M', 0, 0})) << "truncated header";
}

TEST(DecodeGif, FirstFrameTransparencyAndInterlace) {
  // Frame 1 covers the left half of a 2×2 screen; frame 2 would paint it all.
  const testing::GifFrame left{0, 0, 1, 2, false, {0, 3}};
  // If the second frame were drawn as well, all four pixels would be green, so the transparent
  // pixels checked below also prove that decoding stops after the first frame.
  const testing::GifFrame all{0, 0, 2, 2, false, {1, 1, 1, 1}};
  // The last argument makes colour 3, white in the fixture's table, transparent. The left frame
  // stores 0 then 3, so its top pixel is red and its bottom one is clear.
  const auto image = decodeGif(testing::gifFile(2, 2, {left, all}, 3));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(pixel(*image, 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(*image, 0, 1), (std::vector<std::uint8_t>{0, 0, 0, 0})) << "transparent index";
  EXPECT_EQ(pixel(*image, 1, 0), (std::vector<std::uint8_t>{0, 0, 0, 0})) << "outside the frame";

  // Interlaced rows are stored 0, 4, 2, 1, 3, 5 for six rows.
  const testing::GifFrame interlaced{0, 0, 1, 6, true, {0, 1, 2, 3, 0, 1}};
  // The stored indexes 0, 1, 2, 3, 0, 1 go to rows 0, 4, 2, 1, 3, 5. Read from top to bottom that
  // is 0, 3, 2, 0, 1, 1: red, white, blue, red, green, green.
  const auto rows = decodeGif(testing::gifFile(1, 6, {interlaced}));
  ASSERT_TRUE(rows);
  const std::vector<std::vector<std::uint8_t>> expected = {{255, 0, 0, 255}, {255, 255, 255, 255},
                                                           {0, 0, 255, 255}, {255, 0, 0, 255},
                                                           {0, 255, 0, 255}, {0, 255, 0, 255}};
  for (std::uint32_t y = 0; y < 6; ++y)
    EXPECT_EQ(pixel(*rows, 0, y), expected[y]) << "row " << y;

  // A frame far taller than the screen: only its first row is visible.
  const testing::GifFrame tall{0, 0, 1, 60000, false, {2, 1}};
  // The frame claims 60000 rows but stores only two pixels. Decoding must still succeed, because
  // the one row that falls on the screen is present; its index 2 is blue.
  const auto clipped = decodeGif(testing::gifFile(1, 1, {tall}));
  ASSERT_TRUE(clipped);
  EXPECT_EQ(pixel(*clipped, 0, 0), (std::vector<std::uint8_t>{0, 0, 255, 255}));

  EXPECT_FALSE(decodeGif(testing::gifFile(0, 2, {left})));
  EXPECT_FALSE(decodeGif(testing::gifFile(65535, 65535, {left}))) << "screen over the pixel limit";
  Bytes noTable = testing::gifFile(2, 2, {left});
  // Byte 10 follows the 6-byte signature and two 2-byte sizes and holds the flags. Clearing it
  // drops the top bit of 0x81, which announced the table, so the twelve colour bytes stand where
  // the first block should start.
  noTable[10] = 0;  // no global table; the colours are read as blocks
  EXPECT_FALSE(decodeGif(noTable));
}

TEST(DecodeGif, RealAnimationsGiveTheirFirstFrame) {
  for (const char* file : {"images/gif/giflib-porsche.gif", "images/gif/giflib-fire.gif",
                           "images/gif/pillow-dispose_bgnd.gif", "images/gif/pillow-iss634.gif"}) {
    SCOPED_TRACE(file);
    const auto image = decodeGif(testing::readCorpus(file));
    ASSERT_TRUE(image);
    // There is no reference picture here, only the rule that the buffer holds exactly four bytes
    // per pixel. The std::size_t cast comes first so that the product is not computed in 32 bits.
    EXPECT_EQ(image->data.size(), std::size_t{image->width} * image->height * 4);
  }
}

TEST(DecodeTiff, DepthsAndCompressionsAgree) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"libtiff-rgb-3c-8b.tiff", "libtiff-rgb-3c-16b.tiff"},
      {"libtiff-minisblack-1c-8b.tiff", "libtiff-minisblack-1c-16b.tiff"},
  };
  for (const auto& [first, second] : pairs) {
    SCOPED_TRACE(first + " / " + second);
    // Unlike decodeBmp and decodeGif, which return an empty result, decodeTiff returns the image
    // itself and throws TiffError on failure. A throw here escapes the test body, and GoogleTest
    // reports it as a failure.
    const DecodedImage a = decodeTiff(testing::readCorpus("images/tiff/" + first));
    const DecodedImage b = decodeTiff(testing::readCorpus("images/tiff/" + second));
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // The 16-bit samples are reduced to 8 bits, where rounding and truncation can differ by one.
    EXPECT_LE(largestDifference(a, b), 1);
  }
}

TEST(DecodeTiff, PhotometricInterpretations) {
  struct Case {
    const char* name;
    // Tags laid over the 1×1 defaults set in the loop below.
    std::map<std::uint16_t, std::vector<std::uint32_t>> entries;
    Bytes pixels;
    std::vector<std::uint8_t> first;  // RGBA of the first pixel
  };
  // Some expected values worked out: white is zero inverts, 255 - 200 = 55. The 2-bit sample in
  // 0x40 is 1, scaled to 1 * 255 / 3 = 85. Signed 0 is shifted to 128. The colour map lists all
  // reds, then greens, then blues, so index 1 takes 0x1200, 0x3400, 0x5600 and keeps the high
  // bytes. For YCbCr, red is 128 + 1.402 * 100, clamped to 255, and green is 128 - 71.4, about 57.
  // Associated alpha is divided out: 50 * 255 / 100 = 127.5, rounded to 128.
  const std::vector<Case> cases = {
      {"white is zero", {{258, {8}}, {262, {0}}}, {200}, {55, 55, 55, 255}},
      {"black is zero", {{258, {8}}, {262, {1}}}, {200}, {200, 200, 200, 255}},
      {"4-bit grey", {{258, {4}}, {262, {1}}}, {0xF0}, {255, 255, 255, 255}},
      {"2-bit grey", {{258, {2}}, {262, {1}}}, {0x40}, {85, 85, 85, 255}},
      {"16-bit grey (little-endian)",
       {{258, {16}}, {262, {1}}},
       {0xFF, 0x7F},
       {127, 127, 127, 255}},
      {"signed 8-bit", {{258, {8}}, {262, {1}}, {339, {2}}}, {0x00}, {128, 128, 128, 255}},
      {"palette",
       {{258, {1}}, {262, {3}}, {320, {0xFFFF, 0x1200, 0x0000, 0x3400, 0x0000, 0x5600}}},
       {0x80},
       {0x12, 0x34, 0x56, 255}},
      {"CMYK", {{258, {8, 8, 8, 8}}, {262, {5}}, {277, {4}}}, {255, 0, 0, 0}, {0, 255, 255, 255}},
      {"YCbCr",
       {{258, {8, 8, 8}}, {262, {6}}, {277, {3}}, {530, {1, 1}}},
       {128, 128, 228},
       {255, 57, 128, 255}},
      {"unassociated alpha",
       {{258, {8, 8}}, {262, {1}}, {277, {2}}, {338, {2}}},
       {100, 50},
       {100, 100, 100, 50}},
      {"associated alpha",
       {{258, {8, 8}}, {262, {1}}, {277, {2}}, {338, {1}}},
       {50, 100},
       {128, 128, 128, 100}},
      {"other extra sample",
       {{258, {8, 8}}, {262, {1}}, {277, {2}}, {338, {0}}},
       {50, 100},
       {50, 50, 50, 255}},
      {"PackBits", {{258, {8}}, {262, {1}}, {259, {32773}}}, {0xFF, 7}, {7, 7, 7, 255}},
      {"fill order 2", {{258, {1}}, {262, {1}}, {266, {2}}}, {0x01}, {255, 255, 255, 255}},
      {"predictor 2", {{256, {2}}, {258, {8}}, {262, {1}}, {317, {2}}}, {10, 5}, {10, 10, 10, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TiffFile file;
    file.entries = {{256, {1}}, {257, {1}}};
    // Values from the case replace the defaults, which is how the predictor case becomes two
    // pixels wide. Tags that a case leaves out stay out of the file, so the decoder's defaults are
    // tested too.
    for (const auto& [tag, values] : c.entries)
      file.entries[tag] = values;
    file.pixels = c.pixels;
    const DecodedImage image = decodeTiff(file.bytes());
    // Only the first pixel is compared. PackBits 0xFF means two copies of the next byte, of which
    // a 1×1 picture uses one.
    EXPECT_EQ(pixel(image, 0, 0), c.first);
  }
}

TEST(DecodeTiff, RefusalMessages) {
  // Builds a 2×2 RGB picture, 2 * 2 * 3 = 12 bytes, and applies the changes: an empty list removes
  // the tag, any other list replaces or adds it. Keeping the rest intact ties each message to the
  // change made.
  const auto rgb = [](std::map<std::uint16_t, std::vector<std::uint32_t>> changes) {
    testing::TiffFile file = testing::rgbTiff(2, 2, Bytes(12, 0));
    for (auto& [tag, values] : changes) {
      if (values.empty()) {
        file.entries.erase(tag);
      } else {
        file.entries[tag] = values;
      }
    }
    return file;
  };
  struct Case {
    Bytes file;
    const char* message;
  };
  testing::TiffFile bigTiff = rgb({});
  // 43 is the version number that marks BigTIFF and gets its own message; 41 below is no TIFF
  // version at all.
  bigTiff.magic = 43;
  testing::TiffFile notTiff = rgb({});
  notTiff.magic = 41;
  testing::TiffFile oldLzw = rgb({{259, {5}}});
  // Old-style LZW packs codes from the lowest bit up, so the opening clear code 256 appears as
  // 0x00, 0x01. The newer order would start with 0x80. The decoder has to tell the two apart by
  // these first bytes.
  oldLzw.pixels = {0x00, 0x01, 0x02, 0x03};
  Bytes truncated = rgb({}).bytes();
  // The directory starts at byte 8 with a 2-byte count and 12-byte entries, so 30 bytes end inside
  // the second entry, which covers bytes 22 to 33.
  truncated.resize(30);
  // The YCbCr case sets no subsampling tag. The TIFF default is 2 by 2, so it counts as
  // subsampled, whereas the YCbCr case in the test above says 1, 1 and decodes.
  const std::vector<Case> cases = {
      {bigTiff.bytes(), "BigTIFF files are not supported."},
      {notTiff.bytes(), "Not a TIFF file."},
      {rgb({{256, {}}}).bytes(), "TIFF has no image size."},
      {rgb({{256, {20000}}, {257, {20000}}}).bytes(), "TIFF is too large (20000\u00D720000)."},
      {rgb({{277, {17}}}).bytes(), "TIFF has 17 samples per pixel."},
      {rgb({{258, {8, 8, 16}}}).bytes(), "TIFF with differing bits per sample is not supported."},
      {rgb({{258, {12, 12, 12}}}).bytes(), "TIFF with 12 bits per sample is not supported."},
      {rgb({{339, {3}}}).bytes(), "Floating-point TIFF is not supported."},
      {rgb({{317, {3}}}).bytes(), "TIFF floating-point predictor is not supported."},
      {truncated, "TIFF data is truncated."},
      {rgb({{324, {0}}, {322, {64}}, {323, {16}}}).bytes(), "TIFF tile size is invalid."},
      {rgb({{259, {7}}}).bytes(), "JPEG-compressed TIFF is not supported."},
      {rgb({{259, {4}}}).bytes(), "CCITT fax-compressed TIFF is not supported."},
      {rgb({{259, {99}}}).bytes(), "TIFF compression 99 is not supported."},
      {oldLzw.bytes(), "Old-style (pre-6.0) LZW compression is not supported."},
      {rgb({{258, {4, 4, 4}}, {317, {2}}}).bytes(),
       "TIFF predictor with 4 bits per sample is not supported."},
      {rgb({{262, {3}}, {277, {1}}, {258, {8}}}).bytes(), "Palette TIFF has no colour map."},
      {rgb({{262, {6}}}).bytes(), "Subsampled YCbCr TIFF is not supported."},
      {rgb({{262, {5}}, {332, {2}}}).bytes(),
       "Separated TIFF with non-CMYK inks is not supported."},
      {rgb({{262, {5}}}).bytes(), "TIFF has too few samples for its colour space."},
      {rgb({{262, {9}}}).bytes(), "TIFF photometric interpretation 9 is not supported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      decodeTiff(c.file);
      // Reached only when nothing was thrown. Without it, a file that wrongly decodes would pass
      // unnoticed.
      ADD_FAILURE() << "decoded";
    } catch (const TiffError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(DecodeTiff, OldStyleLzwIsRefused) {
  try {
    // The same refusal as in the table above, this time on a real file instead of four handmade
    // bytes.
    decodeTiff(testing::readCorpus("images/tiff/libtiff-quad-lzw-compat.tiff"));
    ADD_FAILURE() << "decoded";
  } catch (const TiffError& error) {
    EXPECT_STREQ(error.what(), "Old-style (pre-6.0) LZW compression is not supported.");
  }
}

TEST(DecodeTiff, HostileDirectoriesFailCleanly) {
  const std::vector<std::string> files = {
      "images/tiff/libtiff-test_ifd_loop_to_first.tif",
      "images/tiff/libtiff-test_ifd_loop_to_self.tif", "images/malformed/lo-CVE-2005-1544-1.tiff",
      "images/malformed/lo-CVE-2012-0276-2.tiff", "images/malformed/lo-CVE-2012-2027-1.tiff"};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    try {
      // Two endings are accepted: a picture whose buffer fits its size, or a TiffError with a
      // message. Any other exception fails the test, and a directory chain that loops must not
      // keep the decoder running for ever.
      const DecodedImage image = decodeTiff(testing::readCorpus(file));
      EXPECT_EQ(image.data.size(), std::size_t{image.width} * image.height * 4);
    } catch (const TiffError& error) {
      EXPECT_NE(std::string(error.what()), "");
    }
  }
}

}  // namespace
}  // namespace brisle::import
