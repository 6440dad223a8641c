/*
 * Checks what sniffImage reports about a picture's bytes: MIME type, pixel size and, where the
 * file states them, resolution and orientation. JPEG files are assembled in memory from the
 * big-endian helpers, so that JFIF and EXIF data can be combined freely, while corpus files cover
 * the other formats. An empty result means that the bytes were refused, so tests assert the result
 * before they read its fields.
 */
#include "brisle/import/images/image_sniff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus_files.h"

namespace brisle::import {
namespace {

using Bytes = std::vector<std::uint8_t>;

// High byte first, as JPEG and PNG require, unlike the little-endian helpers in the fixtures: 3000
// is 0x0BB8 and is written as 0x0B, 0xB8.
void putBe16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}
void putBe32(Bytes& out, std::uint32_t value) {
  putBe16(out, value >> 16);
  putBe16(out, value & 0xFFFF);
}
void putText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// A JPEG with optional JFIF and EXIF segments and a baseline frame header.
Bytes jpeg(int jfifUnits, unsigned jfifDensity, int exifDpi, int orientation) {
  Bytes out = {0xFF, 0xD8};
  // A negative value leaves the segment out; 0 writes it with a density that has no unit.
  if (jfifUnits >= 0) {
    out.insert(out.end(), {0xFF, 0xE0});
    // The length counts itself: 2 bytes, then 4 for the name, 4 for its terminator, version and
    // unit, 4 for the two densities and 2 for the thumbnail size make 16.
    putBe16(out, 16);
    putText(out, "JFIF");
    out.insert(out.end(), {0, 1, 2, static_cast<std::uint8_t>(jfifUnits)});
    putBe16(out, jfifDensity);
    putBe16(out, jfifDensity);
    out.insert(out.end(), {0, 0});
  }
  if (exifDpi > 0 || orientation > 0) {
    // Built in its own buffer because EXIF offsets count from the "MM" mark, not from the start of
    // the JPEG, and because the segment length must be known before the data is written.
    Bytes tiff;
    putText(tiff, "MM");
    putBe16(tiff, 42);
    putBe32(tiff, 8);
    putBe16(tiff, 3);
    // Each entry is 12 bytes. A 16-bit value (type 3) sits in the first half of the 4-byte value
    // field, so zeros must follow it; written as one 32-bit number it would read as 0.
    const auto entry = [&](unsigned tag, unsigned type, std::uint32_t value) {
      putBe16(tiff, tag);
      putBe16(tiff, type);
      putBe32(tiff, 1);
      if (type == 3) {
        putBe16(tiff, value);
        putBe16(tiff, 0);
      } else {
        putBe32(tiff, value);
      }
    };
    // With no orientation asked for, 1 is still written, so cases with only a resolution also show
    // that the normal orientation is not reported.
    entry(274, 3, orientation > 0 ? orientation : 1);
    // 8 bytes of header, 2 of count, 3 * 12 of entries and 4 for the next directory give offset
    // 50. Adding an entry means changing both this 3 and the count written above.
    entry(282, 5, 8 + 2 + 3 * 12 + 4);  // the rational follows the directory
    entry(296, 3, 2);
    putBe32(tiff, 0);
    putBe32(tiff, static_cast<std::uint32_t>(exifDpi));
    putBe32(tiff, 1);
    out.insert(out.end(), {0xFF, 0xE1});
    // Covers the length field itself, "Exif" with two zeros, and the 58 bytes of TIFF data: 66.
    putBe16(out, static_cast<unsigned>(2 + 6 + tiff.size()));
    putText(out, "Exif");
    out.insert(out.end(), {0, 0});
    out.insert(out.end(), tiff.begin(), tiff.end());
  }
  out.insert(out.end(), {0xFF, 0xC0});
  putBe16(out, 11);
  out.push_back(8);
  putBe16(out, 2000);  // height
  putBe16(out, 3000);  // width
  out.insert(out.end(), {1, 1, 0x11, 0});
  // The file ends without any scan data, so sniffing has to manage with the frame header alone.
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

TEST(SniffImage, RefusesWhatIsNotAPicture) {
  EXPECT_FALSE(sniffImage(Bytes(11, 0x89)));
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  putBe32(png, 13);
  putText(png, "tEXt");
  putBe32(png, 1);
  putBe32(png, 1);
  EXPECT_FALSE(sniffImage(png)) << "the first chunk must be IHDR";
  EXPECT_FALSE(sniffImage(Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 1, 0, 0, 0})) << "zero width";
  EXPECT_FALSE(sniffImage(Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0, 0, 0, 0, 0, 0}))
      << "scan data before any frame header";
}

TEST(SniffImage, JpegResolutionAndOrientation) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<double> dpi;
    std::optional<int> orientation;
  };
  // The centimetre case converts 100 * 2.54 = 254 dpi. An empty optional as the expected value
  // means that the field must be absent, not zero.
  const std::vector<Case> cases = {
      {"JFIF wins over EXIF", jpeg(1, 72, 300, 0), 72.0, {}},
      {"EXIF only", jpeg(-1, 0, 300, 0), 300.0, {}},
      {"JFIF per centimetre", jpeg(2, 100, 0, 0), 254.0, {}},
      {"JFIF without units defers to EXIF", jpeg(0, 1, 150, 0), 150.0, {}},
      {"orientation 6", jpeg(-1, 0, 300, 6), 300.0, 6},
      {"orientation 1 is not reported", jpeg(-1, 0, 300, 1), 300.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = sniffImage(c.bytes);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->mime, "image/jpeg");
    // The frame header stores height before width, and the two differ here so that swapping them
    // would show.
    EXPECT_EQ(result->pixelWidth, 3000u);
    EXPECT_EQ(result->pixelHeight, 2000u);
    EXPECT_EQ(result->dpi, c.dpi);
    EXPECT_EQ(result->orientation, c.orientation);
  }
}

TEST(SniffImage, RealFilesOfEveryFormat) {
  struct Case {
    const char* file;
    const char* mime;
    std::uint32_t width, height;
  };
  const std::vector<Case> cases = {
      {"images/png/pngsuite-libpng/basn2c08.png", "image/png", 32, 32},
      {"images/jpeg/ljt-testorig.jpg", "image/jpeg", 227, 149},
      {"images/gif/giflib-porsche.gif", "image/gif", 320, 200},
      {"images/webp/pillow-hopper.webp", "image/webp", 128, 128},
      {"images/bmp/bmpsuite-pillow/g/pal8.bmp", "image/bmp", 127, 64},
      {"images/bmp/bmpsuite-pillow/g/pal8os2.bmp", "image/bmp", 127, 64},
      {"images/tiff/libtiff-rgb-3c-8b.tiff", "image/tiff", 157, 151},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto result = sniffImage(testing::readCorpus(c.file));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->mime, c.mime);
    EXPECT_EQ(result->pixelWidth, c.width);
    EXPECT_EQ(result->pixelHeight, c.height);
  }
  const auto exif = sniffImage(testing::readCorpus("images/jpeg/pillow-hopper_orientation_3.jpg"));
  ASSERT_TRUE(exif);
  EXPECT_EQ(exif->orientation, 3);
}

}  // namespace
}  // namespace brisle::import
