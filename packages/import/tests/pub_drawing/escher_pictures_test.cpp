// The picture store on streams built here: entries inside the drawing
// stream and in the delay stream, metafiles stored plain and deflated,
// bitmaps, and the failures each must report.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "brisle/import/images/png_encoder.h"
#include "brisle/import/pub_drawing/escher_pictures.h"
#include "escher_builder.h"

namespace brisle::import {
namespace {

using namespace test;

// A WMF with one rectangle.
Bytes wmf() {
  // WMF counts sizes in 16-bit words: a 9-word header, the 7-word rectangle record and a 3-word
  // end record make the 19 in the header, and the 7 after it is the largest record. A change to
  // the records needs these numbers changed too.
  Bytes out;
  for (std::uint32_t v : {1u, 9u, 0x300u})
    put16(out, v);
  put32(out, 19);
  put16(out, 0);
  put32(out, 7);
  put16(out, 0);
  put32(out, 7);
  put16(out, 0x041B);
  for (std::uint32_t v : {100u, 200u, 0u, 0u})
    put16(out, v);
  put32(out, 3);
  put16(out, 0);
  return out;
}

Bytes deflate(const Bytes& data) {
  // compressBound gives the worst-case size for the buffer; compress then overwrites size with the
  // real length, and the resize cuts the rest.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  compress(out.data(), &size, data.data(), static_cast<uLong>(data.size()));
  out.resize(size);
  return out;
}

// A metafile picture record: identifier, header, data.
Bytes metafileRecord(std::uint16_t type, const Bytes& data, std::uint32_t uncompressed,
                     std::uint8_t compression) {
  // The header takes 50 bytes before the data: 16 of identifier, the uncompressed length, a
  // rectangle of four numbers, the size in EMU, the stored length and two single bytes. The
  // uncompressed length comes from the caller so that a case can claim one the data does not have.
  Bytes body(16, 0xAB);
  put32(body, uncompressed);
  for (std::uint32_t v : {0u, 0u, 200u, 100u})
    put32(body, v);
  // 200 × 100 pt at 12,700 EMU a point. At 96 pixels an inch this gives the 267 × 133 pixels the
  // SVG test expects (200 × 96 / 72 = 266.7).
  put32(body, 200 * 12700);
  put32(body, 100 * 12700);
  put32(body, static_cast<std::uint32_t>(data.size()));
  body.push_back(compression);
  body.push_back(0xFE);
  append(body, data);
  return record(type, 0, 0x216, body);
}

Bytes bitmapRecord(std::uint16_t type, const Bytes& data) {
  Bytes body(16, 0xCD);
  body.push_back(0xFF);
  append(body, data);
  return record(type, 0, 0x6E0, body);
}

// An FBSE pointing into the delay stream, or holding `embedded`.
Bytes bse(std::uint8_t type, std::uint32_t size, std::uint32_t delayOffset,
          const Bytes& embedded = {}) {
  // The 36-byte entry is followed by the name, whose byte length 4 sits at offset 33, and then by
  // any embedded record. Size and delay offset get only their two low bytes, lowest first, so
  // values above 65,535 would be cut.
  Bytes body(36, 0);
  body[0] = type;
  body[20] = static_cast<std::uint8_t>(size);
  body[21] = static_cast<std::uint8_t>(size >> 8);
  body[28] = static_cast<std::uint8_t>(delayOffset);
  body[29] = static_cast<std::uint8_t>(delayOffset >> 8);
  body[33] = 4;
  append(body, Bytes{'p', 0, '1', 0});
  append(body, embedded);
  return record(0xF007, 2, type, body);
}

Bytes smallPng() {
  DecodedImage image;
  image.width = 3;
  image.height = 2;
  image.data.assign(3 * 2 * 4, 0x80);
  return encodePng(image);
}

struct Decoded {
  ImportReportBuilder report;
  PictureStoreBudget budget;
  std::map<std::uint32_t, DecodedPicture> pictures;

  // Ids in used are one-based positions in store.
  void run(const std::vector<Bytes>& store, const Bytes& delay, std::set<std::uint32_t> used) {
    const Bytes stream = drawingStream({}, store);
    pictures = decodePictures(stream, delay, report, used, budget);
  }
  const ReportEntry* entry(const std::string& code) const {
    // The returned pointer leads into this static report, which the next call on any Decoded
    // replaces. Use one entry before asking for another.
    static ImportReport built;
    built = report.build();
    for (const ReportEntry& e : built.entries) {
      if (e.code == code) return &e;
    }
    return nullptr;
  }
};

TEST(EscherPictures, MetafilesBecomeSvgAndAreReportedOnce) {
  const Bytes plain = wmf();
  Decoded d;
  // The same 38 bytes go in plain (254) and deflated (0); both records give 38 as the uncompressed
  // length.
  d.run({bse(3, 1, 0, metafileRecord(0xF01B, plain, static_cast<std::uint32_t>(plain.size()), 254)),
         bse(3, 1, 0,
             metafileRecord(0xF01B, deflate(plain), static_cast<std::uint32_t>(plain.size()), 0))},
        {}, {1, 2});
  ASSERT_EQ(d.pictures.size(), 2u);
  for (const auto& [id, picture] : d.pictures) {
    EXPECT_EQ(picture.sourceType, "wmf");
    EXPECT_EQ(picture.mime, "image/svg+xml");
    EXPECT_EQ(picture.id, std::to_string(id));
    EXPECT_EQ(picture.name, "p1");
    EXPECT_NE(std::string(picture.bytes.begin(), picture.bytes.end()).find("<svg"),
              std::string::npos);
    EXPECT_EQ(picture.pixelWidth, 267u);
    EXPECT_EQ(picture.pixelHeight, 133u);
  }
  const ReportEntry* converted = d.entry("image.wmf.converted");
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->message, "WMF pictures were converted to SVG.");
  // Two conversions share one entry, so a file full of metafiles does not flood the report.
  EXPECT_EQ(d.report.build().entries.size(), 1u);
}

TEST(EscherPictures, StoreEntriesAndTheirFailures) {
  const Bytes png = bitmapRecord(0xF01E, smallPng());
  Bytes delay(5, 0);  // the picture sits after some other bytes
  append(delay, png);
  struct Case {
    std::string name;
    std::vector<Bytes> store;
    Bytes delay;
    std::string code;  // empty when the picture decodes
    std::string message;
  };
  const Bytes plain = wmf();
  // Offset 5 reaches the record behind the padding; offset 1 lands in the zeros, where the type
  // field reads 0. The entry's size 10 is not the record's real size, and the picture decodes all
  // the same. A code with an empty message means that only the code is checked. The 65 MiB case
  // holds just 38 bytes, so the refusal rests on the claimed length.
  const std::vector<Case> cases = {
      {"png in the delay stream", {bse(6, 10, 5)}, delay, "", ""},
      {"png record straight in the store", {png}, {}, "", ""},
      {"delay offset without a picture record",
       {bse(6, 10, 1)},
       delay,
       "image.missing",
       "A picture\u2019s data is missing from the file."},
      {"empty slot", {bse(0, 0, 0)}, {}, "image.missing", ""},
      {"short store entry",
       {record(0xF007, 2, 6, Bytes(20, 0))},
       {},
       "image.store.corrupt",
       "The picture store is damaged; pictures could not be read."},
      {"unknown compression",
       {metafileRecord(0xF01B, plain, 100, 7)},
       {},
       "image.wmf.decode",
       "A WMF picture could not be decoded (unknown compression 7)."},
      {"corrupt deflate data",
       {metafileRecord(0xF01A, Bytes(64, 0xEE), 1000, 0)},
       {},
       "image.emf.decode",
       "A EMF picture could not be decoded (compressed data is corrupt)."},
      {"metafile too large",
       {metafileRecord(0xF01B, plain, 65u << 20, 254)},
       {},
       "image.wmf.decode",
       "A WMF picture could not be decoded (metafile is too large)."},
      {"truncated metafile header",
       {record(0xF01B, 0, 0x216, Bytes(30, 0))},
       {},
       "image.wmf.decode",
       "A WMF picture could not be decoded (metafile header is truncated)."},
      {"pict",
       {metafileRecord(0xF01C, plain, 100, 254)},
       {},
       "image.pict.unsupported",
       "Macintosh PICT pictures are not supported."},
      {"unrecognised bitmap",
       {bitmapRecord(0xF01D, Bytes(40, 1))},
       {},
       "image.jpeg.decode",
       "A JPEG picture could not be decoded (unrecognised image data)."},
  };
  for (const Case& c : cases) {
    // A fresh report and budget for each case, so an earlier failure cannot satisfy a later check.
    Decoded d;
    d.run(c.store, c.delay, {1});
    if (c.code.empty()) {
      ASSERT_EQ(d.pictures.size(), 1u) << c.name;
      EXPECT_EQ(d.pictures[1].mime, "image/png") << c.name;
      EXPECT_EQ(d.pictures[1].pixelWidth, 3u) << c.name;
      EXPECT_TRUE(d.report.build().entries.empty()) << c.name;
      continue;
    }
    EXPECT_TRUE(d.pictures.empty()) << c.name;
    const ReportEntry* e = d.entry(c.code);
    ASSERT_NE(e, nullptr) << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(e->message, c.message) << c.name;
    }
  }
}

TEST(EscherPictures, InflationStopsAtThePictureBudget) {
  // 16 MiB of zeros deflate to a few kilobytes.
  const Bytes bomb = deflate(Bytes(16u << 20, 0));
  Decoded d;
  d.budget.bytes = 1u << 20;
  d.run({metafileRecord(0xF01A, bomb, 16u << 20, 0), bitmapRecord(0xF01E, smallPng())}, {}, {1, 2});
  EXPECT_TRUE(d.report.has("image.budget"));
  EXPECT_EQ(d.pictures.count(1), 0u);
  // The refused picture must not use up the budget, or this later one would fail as well.
  EXPECT_EQ(d.pictures.count(2), 1u);  // the small one still fits
}

// The 16 bytes of pixels fit only 2 × 2 at 24 bits, where each row of 6 bytes is padded to 8.
// Larger sizes give a header that claims pixels the data lacks.
Bytes dib(std::int32_t width, std::int32_t height) {
  Bytes out;
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(width));
  put32(out, static_cast<std::uint32_t>(height));
  put16(out, 1);
  put16(out, 24);
  for (int i = 0; i < 6; ++i)
    put32(out, 0);
  out.resize(out.size() + 16, 0x40);  // two rows of two pixels, padded
  return out;
}

TEST(EscherPictures, DibsBecomePngAndPayForTheirPixelsFirst) {
  Decoded d;
  // At four bytes a pixel the second one would need 3.6 billion bytes, which its header alone is
  // enough to work out.
  d.run({bitmapRecord(0xF01F, dib(2, 2)), bitmapRecord(0xF01F, dib(30000, 30000))}, {}, {1, 2});
  ASSERT_EQ(d.pictures.count(1), 1u);
  EXPECT_EQ(d.pictures[1].mime, "image/png");
  EXPECT_EQ(d.pictures[1].pixelWidth, 2u);
  EXPECT_TRUE(d.report.has("image.dib.converted"));
  // 30,000 × 30,000 pixels exceed the picture budget before any is decoded.
  EXPECT_EQ(d.pictures.count(2), 0u);
  EXPECT_TRUE(d.report.has("image.budget"));
}

TEST(EscherPictures, OnlyUsedPicturesAreDecoded) {
  Decoded d;
  d.run({bitmapRecord(0xF01E, Bytes(40, 1)), bitmapRecord(0xF01E, smallPng())}, {}, {2, 7});
  EXPECT_EQ(d.pictures.size(), 1u);
  // Entry 1 is junk that would fail to decode; the absence of that failure shows it was not
  // touched.
  EXPECT_FALSE(d.report.has("image.png.decode"));
  EXPECT_TRUE(d.report.has("image.missing"));  // id 7 is beyond the store
}

}  // namespace
}  // namespace brisle::import
