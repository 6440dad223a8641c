// The PNG decoder: every real test picture against libpng, interlaced
// pictures against their plain twins, the transparency forms, and damaged
// or hostile files.

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <filesystem>

#include "../pdf/pdf_test_support.h"
#include "brisle/export/png_decode.h"
#include "png_builder.h"

#ifdef BRISLE_TEST_LIBPNG
#include <png.h>
#endif

namespace brisle::exporter {
namespace {

namespace fs = std::filesystem;
using testing::buildPng;
using testing::PngSpec;

fs::path corpusImages() {
  return fs::path(BRISLE_CORPUS_DIR) / "images";
}

// Searches subfolders as well and sorts the result, since directory order is unspecified. A
// missing folder gives an empty list, which the tests treat as a reason to skip.
std::vector<fs::path> pngsIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".png")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

#ifdef BRISLE_TEST_LIBPNG
// libpng's reading of a file as 8-bit samples: grey or RGB plus alpha when
// the file has any transparency. False when libpng refuses the file.
struct Reference {
  int channels = 0;  // 1 to 4
  std::vector<std::uint8_t> samples;
};

bool readWithLibpng(const std::vector<std::uint8_t>& bytes, Reference& out) {
  struct Source {
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos;
  } source{&bytes, 0};
  // Without error handlers of its own, libpng reports an error by jumping back to the setjmp
  // below.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Declared before setjmp so that the jump back does not leave the scope of a vector that still
  // needs its destructor.
  std::vector<png_bytep> rows;
  // Zero on the first pass. After a libpng error, control returns here with a nonzero value, and
  // the read structures are freed before the refusal is reported.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    // png_error does not return, so the copy below runs only when enough bytes are left.
    if (s->bytes->size() - s->pos < length) png_error(p, "truncated");
    std::copy_n(s->bytes->data() + s->pos, length, data);
    s->pos += length;
  });
  png_read_info(png, info);
  png_set_strip_16(png);  // drops the low byte
  // Gives one sample per byte for depths below 8. The grey expansion that follows then scales
  // those samples to the full range, so a 1-bit white becomes 255.
  png_set_packing(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_palette_to_rgb(png);
  // Turns a palette alpha table or a colour key into a real alpha channel, which raises the
  // channel count by one.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_interlace_handling(png);
  // Has to follow the transform calls: the row size and channel count read below describe the
  // converted output and size the buffer.
  png_read_update_info(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  out.channels = png_get_channels(png, info);
  out.samples.assign(rowBytes * height, 0);
  // The row pointers lead into out.samples, so that vector must not be resized between here and
  // the end of the read.
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = out.samples.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

TEST(PngDecode, EveryTestPictureMatchesLibpng) {
  std::vector<fs::path> files;
  for (const char* folder : {"png/pngsuite-libpng", "png/libpng-testpngs"}) {
    const auto found = pngsIn(corpusImages() / folder);
    files.insert(files.end(), found.begin(), found.end());
  }
  for (const auto& file : pngsIn(corpusImages() / "png")) {
    // A prefix test: rfind with position 0 can only match at the start. The search covers the two
    // folders above as well, and the prefix is what picks out the additional files.
    if (file.filename().string().rfind("pillow-", 0) == 0) files.push_back(file);
  }
  if (files.empty()) GTEST_SKIP() << "no test pictures in " << corpusImages();
  int compared = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto bytes = testing::readFile(file);
    Reference reference;
    // Files that libpng refuses have no reference to compare with. The count at the end keeps the
    // test from passing when too many are skipped this way.
    if (!readWithLibpng(bytes, reference)) continue;
    const DecodedPng decoded = decodePng(bytes);
    if (file.filename() == "pillow-1_trns.png") {
      // Its tRNS grey 255 is out of range for one bit. libpng masks it to 1;
      // the key is compared as stored, so no pixel matches it.
      EXPECT_FALSE(decoded.alpha);
      continue;
    }
    const std::size_t pixels = std::size_t(decoded.width) * decoded.height;
    // Two channels are grey with alpha and four are RGB with alpha. The decoder keeps alpha in a
    // plane of its own, so a reference with 4 channels corresponds to 3 decoded ones.
    const bool referenceHasAlpha = reference.channels == 2 || reference.channels == 4;
    ASSERT_EQ(decoded.channels, referenceHasAlpha ? reference.channels - 1 : reference.channels);
    ASSERT_EQ(reference.samples.size(), pixels * reference.channels);
    // Mismatches are counted and checked once per picture, so a badly decoded file gives one
    // failure and not one per sample.
    std::size_t colourMismatches = 0, alphaMismatches = 0;
    for (std::size_t p = 0; p < pixels; ++p) {
      const std::uint8_t* ref = &reference.samples[p * reference.channels];
      for (int c = 0; c < decoded.channels; ++c) {
        // Fully transparent pixels may carry any colour.
        const bool hidden = decoded.alpha && (*decoded.alpha)[p] == 0;
        if (!hidden && decoded.pixels[p * decoded.channels + c] != ref[c]) ++colourMismatches;
      }
      // Missing alpha counts as 255 on both sides. A file with an opaque alpha channel therefore
      // still matches after the decoder has dropped that channel.
      const std::uint8_t expectedAlpha = referenceHasAlpha ? ref[reference.channels - 1] : 255;
      const std::uint8_t alpha = decoded.alpha ? (*decoded.alpha)[p] : 255;
      if (alpha != expectedAlpha) ++alphaMismatches;
    }
    EXPECT_EQ(colourMismatches, 0u);
    EXPECT_EQ(alphaMismatches, 0u);
    // An alpha plane may be present only if at least one pixel is not opaque.
    if (decoded.alpha) {
      EXPECT_TRUE(std::any_of(decoded.alpha->begin(), decoded.alpha->end(),
                              [](std::uint8_t a) { return a != 255; }));
    }
    ++compared;
  }
  EXPECT_GT(compared, 100);
}
#endif

TEST(PngDecode, InterlacedPicturesEqualTheirPlainTwins) {
  const fs::path suite = corpusImages() / "png/pngsuite-libpng";
  if (!fs::is_directory(suite)) GTEST_SKIP() << "no PngSuite in " << suite;
  int pairs = 0;
  for (const fs::path& interlaced : pngsIn(suite)) {
    const std::string leaf = interlaced.filename().string();
    if (leaf[0] != 'i') continue;
    // The twin has the same name without the leading i: ibasn0g08.png is compared with
    // basn0g08.png.
    const fs::path plain = suite / leaf.substr(1);
    if (!fs::exists(plain)) continue;
    SCOPED_TRACE(leaf);
    const DecodedPng a = decodePng(testing::readFile(interlaced));
    const DecodedPng b = decodePng(testing::readFile(plain));
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.channels, b.channels);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(a.alpha, b.alpha);
    ++pairs;
  }
  // Pictures without a twin are passed over, so a minimum number of pairs is required for the test
  // to mean anything.
  EXPECT_GE(pairs, 10);
}

TEST(PngDecode, SixteenBitKeepsTheHighByte) {
  PngSpec pngSpec;
  pngSpec.width = 2;
  pngSpec.bitDepth = 16;
  pngSpec.colorType = 0;
  // Filter byte 0, then the samples 1234 and FEFF in hexadecimal, high byte first. The second
  // tells cutting from rounding: adding half a step before dropping the low byte would give FF and
  // not FE.
  pngSpec.scanlines = {0, 0x12, 0x34, 0xFE, 0xFF};
  const DecodedPng png = decodePng(buildPng(pngSpec));
  EXPECT_EQ(png.channels, 1);
  EXPECT_EQ(png.pixels, (std::vector<std::uint8_t>{0x12, 0xFE}));
  EXPECT_FALSE(png.alpha);
}

TEST(PngDecode, SmallDepthsScaleToTheFullRange) {
  struct Case {
    int depth;
    std::uint8_t packed;
    std::vector<std::uint8_t> pixels;
  };
  // Samples are scaled by 255 / (2^depth - 1), which is 255, 85 and 17. At depth 2 the bits 00 01
  // 10 11 become 0, 85, 170 and 255; at depth 4 the byte 0F holds the samples 0 and 15, giving 0
  // and 255.
  const Case cases[] = {
      {1, 0b10100000, {255, 0, 255, 0}},
      {2, 0b00011011, {0, 85, 170, 255}},
      {4, 0x0F, {0, 255, 0, 0}},
  };
  for (const Case& c : cases) {
    PngSpec pngSpec;
    pngSpec.width = 4;
    pngSpec.bitDepth = c.depth;
    pngSpec.colorType = 0;
    // Four pixels at depth 4 fill two bytes, so the last zero belongs to the row. At depths 1 and
    // 2 the row needs one byte and the zero is surplus data that must not disturb the result.
    pngSpec.scanlines = {0, c.packed, 0};
    EXPECT_EQ(decodePng(buildPng(pngSpec)).pixels, c.pixels) << c.depth;
  }
}

TEST(PngDecode, PaletteAlphaShorterThanThePaletteIsOpaqueBeyondItsEnd) {
  PngSpec pngSpec;
  pngSpec.width = 3;
  pngSpec.colorType = 3;
  pngSpec.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  pngSpec.writeTransparency = true;
  pngSpec.transparency = {0};  // only index 0 is transparent
  pngSpec.scanlines = {0, 0, 1, 2};
  const DecodedPng png = decodePng(buildPng(pngSpec));
  EXPECT_EQ(png.channels, 3);
  EXPECT_EQ(png.pixels, (std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
  ASSERT_TRUE(png.alpha);
  // Indices 1 and 2 have no entry in the one-byte tRNS and so get 255.
  EXPECT_EQ(*png.alpha, (std::vector<std::uint8_t>{0, 255, 255}));
}

TEST(PngDecode, PaletteIndicesPastThePaletteAreBlack) {
  PngSpec pngSpec;
  pngSpec.width = 2;
  pngSpec.colorType = 3;
  pngSpec.palette = {1, 2, 3};
  // The palette has a single entry. Index 0 finds it, while index 200 has to give black and not a
  // read beyond the table.
  pngSpec.scanlines = {0, 0, 200};
  EXPECT_EQ(decodePng(buildPng(pngSpec)).pixels, (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0}));
}

TEST(PngDecode, ColourKeyMakesExactlyTheMatchingPixelsTransparent) {
  PngSpec pngSpec;
  pngSpec.width = 3;
  pngSpec.colorType = 2;
  pngSpec.writeTransparency = true;
  // The key is stored as three 16-bit samples, here the colour (1,2,3).
  pngSpec.transparency = {0, 1, 0, 2, 0, 3};
  // The middle pixel (1,2,4) differs from the key in blue alone and has to stay opaque, so all
  // three samples take part in the comparison.
  pngSpec.scanlines = {0, 1, 2, 3, 1, 2, 4, 1, 2, 3};
  const DecodedPng png = decodePng(buildPng(pngSpec));
  ASSERT_TRUE(png.alpha);
  EXPECT_EQ(*png.alpha, (std::vector<std::uint8_t>{0, 255, 0}));
}

TEST(PngDecode, OpaqueAlphaIsDropped) {
  PngSpec pngSpec;
  pngSpec.width = 2;
  pngSpec.colorType = 6;
  // Both pixels have alpha 255. The result keeps the six colour bytes and has no alpha plane at
  // all.
  pngSpec.scanlines = {0, 1, 2, 3, 255, 4, 5, 6, 255};
  const DecodedPng png = decodePng(buildPng(pngSpec));
  EXPECT_EQ(png.pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(png.alpha);
}

TEST(PngDecode, FiltersReconstructTheirRows) {
  // Two RGB pixels per row; every row after the first uses another filter.
  PngSpec pngSpec;
  pngSpec.width = 2;
  pngSpec.height = 5;
  pngSpec.colorType = 2;
  pngSpec.scanlines = {
      1, 10,  20, 30, 5, 5, 5,    // Sub: the second pixel adds the first
      2, 1,   1,  1,  1, 1, 1,    // Up
      3, 2,   2,  2,  2, 2, 2,    // Average of left and above
      4, 0,   0,  0,  0, 0, 0,    // Paeth
      0, 255, 0,  0,  0, 0, 255,  // None
  };
  const DecodedPng png = decodePng(buildPng(pngSpec));
  // The left neighbour of a byte is three bytes back, the size of an RGB pixel, and counts as 0
  // for the first pixel. The average rounds down: (0+11)/2 is 5, plus 2 gives 7.
  const std::vector<std::uint8_t> expected = {
      10,  20, 30, 15, 25, 35,  // row 0
      11,  21, 31, 16, 26, 36,  // row 1
      7,   12, 17, 13, 21, 28,  // row 2: (0+11)/2+2=7 …, (7+16)/2+2=13 …
      7,   12, 17, 13, 21, 28,  // row 3: Paeth of zeros repeats the row above
      255, 0,  0,  0,  0,  255,
  };
  EXPECT_EQ(png.pixels, expected);
}

TEST(PngDecode, TruncatedImageDataLeavesTheMissingRowsBlack) {
  PngSpec pngSpec;
  pngSpec.width = 64;
  pngSpec.height = 64;
  pngSpec.colorType = 0;
  std::uint32_t noise = 12345;  // incompressible, so the cut falls early in the picture
  for (int row = 0; row < 64; ++row) {
    pngSpec.scanlines.push_back(0);
    for (int x = 0; x < 64; ++x) {
      // Unsigned arithmetic wraps around by definition, so the same picture is made on every run.
      noise = noise * 1103515245u + 12345u;
      // The shift binds before the |, so the lowest bit of each sample is set and no sample is 0.
      // A zero in the decoded picture can then only stand for missing data.
      pngSpec.scanlines.push_back(std::uint8_t(noise >> 24 | 1));
    }
  }
  const DecodedPng whole = decodePng(buildPng(pngSpec));
  // The unpacked rows take 64 × 65 = 4160 bytes, and noise hardly shrinks, so 1000 bytes end well
  // before the last row.
  pngSpec.truncateImageDataTo = 1000;
  const DecodedPng cut = decodePng(buildPng(pngSpec));
  ASSERT_EQ(cut.pixels.size(), whole.pixels.size());
  // The last pixel is lost and the first one survives: a cut stream gives a full-sized picture
  // with what could be read, not an error.
  EXPECT_EQ(cut.pixels.back(), 0);
  EXPECT_EQ(cut.pixels.front(), whole.pixels.front());
}

// Success gives an empty string. Exceptions of another type are not caught here and fail the
// calling test.
std::string decodeError(const std::vector<std::uint8_t>& bytes) {
  try {
    decodePng(bytes);
  } catch (const ImageFormatError& error) {
    return error.what();
  }
  return "";
}

TEST(PngDecode, RefusesWithTheExactMessages) {
  // Starts from a valid picture of one RGB pixel, a filter byte and three samples, and lets the
  // caller spoil one property. The message can then be put down to that change.
  auto pngSpec = [](auto change) {
    PngSpec s;
    s.scanlines = {0, 0, 0, 0};
    change(s);
    return buildPng(s);
  };
  EXPECT_EQ(decodeError({1, 2, 3}), "Not a PNG file");
  EXPECT_EQ(decodeError({137, 80, 78, 71, 13, 10, 26, 10}), "PNG: missing IHDR");
  // A width of zero is reported in the same way as an absent header.
  EXPECT_EQ(decodeError(pngSpec([](PngSpec& s) { s.width = 0; })), "PNG: missing IHDR");
  EXPECT_EQ(decodeError(pngSpec([](PngSpec& s) { s.width = 20000, s.height = 10000; })),
            "PNG: image too large (20000\u00D710000)");
  EXPECT_EQ(decodeError(pngSpec([](PngSpec& s) { s.colorType = 5; })),
            "PNG: unsupported colour type 5");
  EXPECT_EQ(decodeError(pngSpec([](PngSpec& s) { s.bitDepth = 3; })),
            "PNG: unsupported bit depth 3");
  // Replaces the filter byte of the row; the filters of PNG are numbered 0 to 4.
  EXPECT_EQ(decodeError(pngSpec([](PngSpec& s) { s.scanlines[0] = 7; })), "PNG: bad filter type 7");
  // The palette is empty, so buildPng leaves out the PLTE chunk.
  EXPECT_EQ(decodeError(pngSpec([](PngSpec& s) { s.colorType = 3; })),
            "PNG: palette image without PLTE");
}

TEST(PngDecode, DamagedTestPicturesAreRefusedOrDecodedWithinBounds) {
  std::vector<fs::path> files = pngsIn(corpusImages() / "malformed");
  for (const auto& file : pngsIn(corpusImages() / "png"))
    files.push_back(file);
  if (files.empty()) GTEST_SKIP() << "no test pictures in " << corpusImages();
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto bytes = testing::readFile(file);
    try {
      const DecodedPng png = decodePng(bytes);
      // Whatever the damage, an accepted picture must have a buffer that fits its stated size,
      // since users of the result index by width, height and channels.
      EXPECT_EQ(png.pixels.size(), std::size_t(png.width) * png.height * png.channels);
    } catch (const ImageFormatError&) {
    }
  }
}

}  // namespace
}  // namespace brisle::exporter
