/*
 * Tests the conversion of WMF and EMF bytes to SVG, and the reading of the device-independent
 * bitmaps they carry. Each conversion test assembles records with a builder, converts the bytes,
 * and then searches the SVG text or compares the size and the counters in the result. The searches
 * match exact attribute text, so a change in number formatting or attribute order breaks them even
 * when the picture is the same. The two EMF+ helpers build nested payloads that travel inside
 * ordinary EMF comment records.
 */
#include "brisle/import/metafile/metafile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "brisle/import/metafile/dib.h"
#include "metafile_fixtures.h"

namespace brisle::import {
namespace {

using testing::Bytes;
using testing::EmfBuilder;
using testing::WmfBuilder;

// WMF function numbers. The EMF tests below write their record types as plain numbers: 43 is a
// rectangle, 47 a pie, 57 the arc direction, 70 a comment and 81 a stretched bitmap.
constexpr std::uint16_t SETWINDOWEXT = 0x020C;
constexpr std::uint16_t RECTANGLE = 0x041B;
constexpr std::uint16_t CREATEPENINDIRECT = 0x02FA;
constexpr std::uint16_t SELECTOBJECT = 0x012D;
constexpr std::uint16_t SETROP2 = 0x0104;
constexpr std::uint16_t FLOODFILL = 0x0419;
constexpr std::uint16_t CREATEFONTINDIRECT = 0x02FB;
constexpr std::uint16_t TEXTOUT = 0x0521;
constexpr std::uint16_t LINETO = 0x0213;

// The search resumes one character after each hit, so overlapping matches are counted too.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(ConvertWmf, PlaceableBoundsGiveTheSize) {
  // WMF stores parameters last to first, so the rectangle reads bottom 700, right 1400, top 10,
  // left 10. The bounds are 1440 × 720 units at 1440 units per inch, which is 1 × 0.5 inch or 72 ×
  // 36 pt.
  const Bytes wmf =
      WmfBuilder().placeable(0, 0, 1440, 720, 1440).record(RECTANGLE, {700, 1400, 10, 10}).bytes();
  ASSERT_TRUE(isWmf(wmf));
  const MetafileConversion result = convertWmf(wmf);
  EXPECT_DOUBLE_EQ(result.widthPt, 72);
  EXPECT_DOUBLE_EQ(result.heightPt, 36);
  EXPECT_NE(result.svg.find("width=\"72pt\" height=\"36pt\" viewBox=\"0 0 1440 720\""),
            std::string::npos)
      << result.svg;
  EXPECT_NE(result.svg.find("d=\"M10 10L1400 10L1400 700L10 700Z\""), std::string::npos)
      << result.svg;
  EXPECT_EQ(result.elements, 1u);
}

TEST(ConvertWmf, HairlinesFollowTheRequestedSize) {
  // The window extent is also stored with y first: 2000 units wide and 1000 high.
  const Bytes wmf =
      WmfBuilder().record(SETWINDOWEXT, {1000, 2000}).record(LINETO, {500, 500}).bytes();
  WmfOptions options;
  options.widthPt = 100;
  options.heightPt = 50;
  const MetafileConversion result = convertWmf(wmf, options);
  // 2000 units over the requested 100 pt make 20 units per point. A hairline is one pixel at 96
  // dpi, 0.75 pt, hence 15 units.
  EXPECT_NE(result.svg.find("stroke-width=\"15\""), std::string::npos) << result.svg;
  EXPECT_NE(result.svg.find("viewBox=\"0 0 2000 1000\""), std::string::npos);
}

TEST(ConvertWmf, NullPensAndNoOperationRasterDrawNoOutline) {
  // Pen style 5 is the null pen. The new pen takes object slot 0, which is why the select record
  // names 0.
  const Bytes nullPen = WmfBuilder()
                            .record(CREATEPENINDIRECT, {5, 1, 0, 0, 0})
                            .record(SELECTOBJECT, {0})
                            .record(RECTANGLE, {10, 10, 0, 0})
                            .bytes();
  EXPECT_NE(convertWmf(nullPen).svg.find("stroke=\"none\""), std::string::npos);
  // Raster operation 11 leaves the destination untouched and 13 is the normal copy. The mode stays
  // in force until the next SETROP2, so only the first rectangle loses its outline.
  const Bytes noOperation = WmfBuilder()
                                .record(SETROP2, {11})
                                .record(RECTANGLE, {10, 10, 0, 0})
                                .record(SETROP2, {13})
                                .record(RECTANGLE, {20, 20, 0, 0})
                                .bytes();
  const std::string svg = convertWmf(noOperation).svg;
  EXPECT_EQ(occurrences(svg, "stroke=\"none\""), 1u) << svg;
  EXPECT_EQ(occurrences(svg, "stroke=\"#000000\""), 1u) << svg;
}

TEST(ConvertWmf, UnsupportedRecordsAreCountedByName) {
  const Bytes wmf = WmfBuilder()
                        .record(FLOODFILL, {0, 0, 1, 1, 1})
                        .record(FLOODFILL, {0, 0, 1, 1, 1})
                        .record(FLOODFILL, {0, 0, 1, 1, 1})
                        .record(0x0430, {})
                        .record(0x0107, {1})  // SETSTRETCHBLTMODE is ignored silently
                        .bytes();
  const MetafileConversion result = convertWmf(wmf);
  // Three flood fills and one unknown function make 4, but each type is listed once, the unknown
  // one by its hexadecimal number. The ignored mode record counts as a record and not as
  // unsupported.
  EXPECT_EQ(result.unsupported, 4u);
  EXPECT_EQ(result.unsupportedTypes, (std::vector<std::string>{"FloodFill", "0x0430"}));
  EXPECT_EQ(result.records, 5u);
}

// Text is packed two characters to a word with the first in the low byte. The escapement is in
// tenths of a degree counter-clockwise, while SVG turns clockwise, so 900 becomes rotate(-90).
// TEXTOUT holds the length, the characters, then y and x.
TEST(ConvertWmf, EscapementRotatesText) {
  // CREATEFONTINDIRECT: height -20, width 0, escapement 900, orientation,
  // weight 700, then italic/underline/strike-out/charset and the face.
  const Bytes wmf = WmfBuilder()
                        .record(CREATEFONTINDIRECT, {-20, 0, 900, 0, 700, 0, 0, 0, 0,
                                                     'T' | 'i' << 8, 'm' | 'e' << 8, 's', 0})
                        .record(SELECTOBJECT, {0})
                        .record(TEXTOUT, {2, 'H' | 'i' << 8, 30, 40})
                        .bytes();
  const std::string svg = convertWmf(wmf).svg;
  EXPECT_NE(svg.find("font-family=\"Times\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("font-weight=\"bold\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("transform=\"rotate(-90 "), std::string::npos) << svg;
  EXPECT_NE(svg.find(">Hi</text>"), std::string::npos) << svg;
}

TEST(ConvertWmf, StructuralRefusals) {
  const auto message = [](const Bytes& bytes) {
    try {
      convertWmf(bytes);
    } catch (const MetafileError& error) {
      return std::string(error.what());
    }
    return std::string("converted");
  };
  EXPECT_EQ(message(Bytes(20, 0)), "Not a Windows Metafile.");
  Bytes truncated = WmfBuilder().placeable(0, 0, 10, 10, 1440).bytes();
  // 22 bytes of placeable header and 18 of WMF header need 40 bytes; 30 leaves the second one
  // incomplete.
  truncated.resize(30);
  EXPECT_EQ(message(truncated), "WMF header is truncated.");
  Bytes invalid = WmfBuilder().placeable(0, 0, 10, 10, 1440).bytes();
  // Changes the header-size word, which follows the placeable header's key, bounds and checksum,
  // from 9 to 10.
  invalid[24] = 10;
  EXPECT_EQ(message(invalid), "WMF header is invalid.");
}

TEST(ConvertEmf, FrameGivesTheSize) {
  // The frame is in hundredths of a millimetre: 2540 is 25.4 mm, one inch, so 72 pt or 96 pixels
  // at 96 dpi.
  const Bytes emf = EmfBuilder(2540, 2540).record(43, {10, 10, 50, 50}).bytes();
  ASSERT_TRUE(isEmf(emf));
  const MetafileConversion result = convertEmf(emf);
  EXPECT_NEAR(result.widthPt, 72, 1e-9);
  EXPECT_NEAR(result.heightPt, 72, 1e-9);
  EXPECT_NE(result.svg.find("viewBox=\"0 0 96 96\""), std::string::npos) << result.svg;
  EXPECT_NE(result.svg.find("stroke-width=\"1\""), std::string::npos)
      << "zero-width pens are one pixel";
}

TEST(ConvertEmf, CommentsOnlyGiveNoElements) {
  // The first comment carries the EMF+ signature but only four bytes after it, too few for an EMF+
  // record header; the second is an ordinary comment. Neither may count as unsupported.
  const Bytes emf = EmfBuilder().record(70, {8, 0x2B464D45, 0}).record(70, {4, 0}).bytes();
  const MetafileConversion result = convertEmf(emf);
  EXPECT_EQ(result.elements, 0u);
  EXPECT_EQ(result.unsupported, 0u);
}

// EMF+ records in one comment record: a header at 96 dpi, then `records`.
Bytes emfPlusComment(const Bytes& records) {
  // Each record starts with its type and flags as one dword, its size and
  // its data size.
  Bytes plus;
  // The header record is 28 bytes: 12 of type, flags and sizes, then 16 of data holding the
  // version, the flags and the two resolutions.
  for (const std::uint32_t v : {0x00004001u, 28u, 16u, 0xDBC01002u, 0u, 96u, 96u})
    testing::putDword(plus, v);
  plus.insert(plus.end(), records.begin(), records.end());
  Bytes body;
  // The comment's length covers the 4-byte signature and the records, but not the length field
  // itself.
  testing::putDword(body, static_cast<std::uint32_t>(4 + plus.size()));
  testing::putDword(body, 0x2B464D45);
  body.insert(body.end(), plus.begin(), plus.end());
  return body;
}

// A FillRects record: one rectangle of floats in a solid ARGB colour.
Bytes emfPlusFillRect(std::uint32_t argb, float x, float y, float w, float h) {
  Bytes out;
  // Flag 0x8000 says that the brush field holds a colour directly and not the number of a stored
  // brush.
  testing::putDword(out, 0x400A | (0x8000u << 16));
  // 36 bytes in all: the 12-byte record header plus 24 of data, made up of colour, count and four
  // 4-byte floats.
  testing::putDword(out, 36);
  testing::putDword(out, 24);
  testing::putDword(out, argb);
  testing::putDword(out, 1);
  for (const float v : {x, y, w, h}) {
    std::uint32_t raw;
    std::memcpy(&raw, &v, sizeof raw);
    testing::putDword(out, raw);
  }
  return out;
}

TEST(ConvertEmf, DrawingsHeldOnlyInEmfPlusArePlayedFromThem) {
  // The rectangle is given as x, y, width and height, so its far corner is (10 + 20, 10 + 30) =
  // (30, 40).
  const Bytes rect = emfPlusFillRect(0xFF336699, 10, 10, 20, 30);
  const MetafileConversion plusOnly =
      convertEmf(EmfBuilder().record(70, emfPlusComment(rect)).bytes());
  EXPECT_EQ(plusOnly.elements, 1u);
  EXPECT_NE(plusOnly.svg.find(R"(d="M10 10L30 10L30 40L10 40Z" fill="#336699")"), std::string::npos)
      << plusOnly.svg;

  // A fully transparent colour draws nothing.
  EXPECT_EQ(
      convertEmf(
          EmfBuilder().record(70, emfPlusComment(emfPlusFillRect(0x00336699, 1, 1, 2, 2))).bytes())
          .elements,
      0u);

  // With a GDI fallback, the GDI records are what is drawn.
  const MetafileConversion dual =
      convertEmf(EmfBuilder().record(70, emfPlusComment(rect)).record(43, {0, 0, 5, 5}).bytes());
  // Playing both sets of records would draw the picture twice and give 2 elements.
  EXPECT_EQ(dual.elements, 1u);
  EXPECT_EQ(dual.svg.find("#336699"), std::string::npos) << dual.svg;
}

TEST(ConvertWmf, ASmallWindowIsWrittenLargerToKeepItsDetail) {
  // A window 4 × 2 units across; a rectangle from (1, 1) to (3, 2).
  const MetafileConversion result =
      convertWmf(WmfBuilder().record(SETWINDOWEXT, {2, 4}).record(RECTANGLE, {2, 3, 1, 1}).bytes());
  // Coordinates are multiplied by 50: the 4 × 2 window becomes 200 × 100, and the corner (3, 2)
  // becomes (150, 100).
  EXPECT_NE(result.svg.find(R"(viewBox="0 0 200 100")"), std::string::npos) << result.svg;
  EXPECT_NE(result.svg.find(R"(d="M50 50L150 50L150 100L50 100Z")"), std::string::npos)
      << result.svg;
  // The physical size ignores that enlargement: 4 units at 0.75 pt each are still 3 pt.
  EXPECT_DOUBLE_EQ(result.widthPt, 3);
  EXPECT_DOUBLE_EQ(result.heightPt, 1.5);
}

TEST(ConvertEmf, PieWedgesFollowTheArcDirection) {
  // A pie in the box 0..100 from the point at 0° to the point at 90° (down).
  const std::initializer_list<std::int32_t> pie = {0, 0, 100, 100, 100, 50, 50, 100};
  // Each quarter piece is one cubic curve, so counting the letter C counts pieces. This holds only
  // while the SVG has no other capital C.
  const std::string counterClockwise = convertEmf(EmfBuilder().record(47, pie).bytes()).svg;
  const std::string clockwise =
      convertEmf(EmfBuilder().record(57, {2}).record(47, pie).bytes()).svg;
  // Counter-clockwise on screen runs from 0° up through 270° to 90°: three
  // quarter pieces; clockwise takes the short way, one piece.
  EXPECT_EQ(occurrences(counterClockwise, "C"), 3u) << counterClockwise;
  EXPECT_EQ(occurrences(clockwise, "C"), 1u) << clockwise;
  EXPECT_NE(clockwise.find("M50 50L100 50C"), std::string::npos) << clockwise;
  EXPECT_NE(clockwise.find("Z\""), std::string::npos);
}

TEST(ConvertEmf, JpegDibsPassThrough) {
  // STRETCHDIBITS with a 40-byte header of compression 4 and two bytes of
  // "JPEG" data.
  Bytes body;
  const auto dword = [&body](std::uint32_t v) { testing::putDword(body, v); };
  for (int i = 0; i < 4; ++i)
    dword(0);  // bounds
  for (const std::uint32_t v : {0u, 0u, 0u, 0u, 2u, 2u})
    dword(v);  // dest x, y, src x, y, cx, cy
  // 8 bytes of record header and 18 dwords of fields put the bitmap header at 80; its 40 bytes put
  // the image data at 120.
  dword(80);   // bmi offset from the record start
  dword(40);
  dword(120);  // bits offset
  dword(2);
  dword(0);           // usage
  dword(0x00CC0020);  // SRCCOPY
  dword(10);
  dword(10);
  // BITMAPINFOHEADER
  for (const std::uint32_t v : {40u, 2u, 2u})
    dword(v);
  testing::putWord(body, 1);
  testing::putWord(body, 0);
  dword(4);
  for (int i = 0; i < 5; ++i)
    dword(0);
  // The size field above says 2 bytes, so only FF D8 is encoded, as /9g=. The two zeros pad the
  // record to a multiple of four.
  body.insert(body.end(), {0xFF, 0xD8, 0, 0});
  const std::string svg = convertEmf(EmfBuilder().record(81, body).bytes()).svg;
  EXPECT_NE(svg.find("href=\"data:image/jpeg;base64,/9g=\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<image x=\"0\" y=\"0\" width=\"10\" height=\"10\""), std::string::npos)
      << svg;
}

TEST(ConvertEmf, Refusal) {
  try {
    convertEmf(Bytes(100, 0));
    // Reached only when nothing was thrown; without it a conversion that succeeds would pass the
    // test.
    ADD_FAILURE();
  } catch (const MetafileError& error) {
    EXPECT_STREQ(error.what(), "Not an Enhanced Metafile.");
  }
}

TEST(PictureBudget, IsSharedAcrossConversions) {
  PictureBudget budget = pictureBudget();
  budget.elements = 1;
  // The options hold a pointer, so both conversions draw on this one budget, which has to outlive
  // them. The first uses up its single element and the second is refused.
  EmfOptions options{&budget};
  const Bytes emf = EmfBuilder().record(43, {0, 0, 5, 5}).bytes();
  EXPECT_NO_THROW(convertEmf(emf, options));
  try {
    convertEmf(emf, options);
    ADD_FAILURE();
  } catch (const MetafileError& error) {
    EXPECT_STREQ(error.what(), "The pictures in this file have too many drawing operations.");
  }
}

TEST(Dib, SplitAndDecode) {
  // A 2×1 24-bit DIB, bottom-up.
  Bytes dib;
  for (const std::uint32_t v : {40u, 2u, 1u})
    testing::putDword(dib, v);
  testing::putWord(dib, 1);
  testing::putWord(dib, 24);
  for (int i = 0; i < 6; ++i)
    testing::putDword(dib, 0);
  // One row of two pixels takes 6 bytes and is padded to 8. Pixels are stored blue, green, red, so
  // 1, 2, 3 decodes to 3, 2, 1 with an opaque alpha of 255.
  dib.insert(dib.end(), {1, 2, 3, 4, 5, 6, 0, 0});
  EXPECT_FALSE(splitDib(dib, 1)) << "palette-index colours";
  const auto split = splitDib(dib);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->bmi.size(), 40u);
  EXPECT_EQ(split->bits.size(), 8u);
  const auto decoded = decodeDib(split->bmi, split->bits);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->bottomUp);
  EXPECT_EQ(decoded->img.data, (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
  Bytes tooManyColors = dib;
  // The colour count is the dword at offset 32, so these two bytes make 1 + 65,536.
  tooManyColors[32] = 0x01, tooManyColors[34] = 0x01;  // 65,537 colours used
  EXPECT_FALSE(splitDib(tooManyColors));
}

}  // namespace
}  // namespace brisle::import
