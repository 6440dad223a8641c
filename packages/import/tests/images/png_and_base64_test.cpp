/*
 * Checks the picture helpers by running data out and back again. Raw pixels go through the PNG
 * encoder, then the platform decoder and the header sniffer, and must return unchanged. Base64
 * text and data URIs are compared with byte strings written out by hand. The tests share no state,
 * and the two PNG ones skip themselves where the platform offers no decoder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisle/import/images/base64.h"
#include "brisle/import/images/image_sniff.h"
#include "brisle/import/images/picture_decoding.h"
#include "brisle/import/images/png_encoder.h"
#include "corpus_files.h"

namespace brisle::import {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(EncodePng, RoundTripsThroughLibpng) {
  PictureDecoder* decoder = pictureDecoder();
  if (!decoder) GTEST_SKIP() << "no PNG decoder on this platform";
  // Pixels are four bytes each, RGBA, so 3 by 2 takes 24 bytes. Red runs 0, 40, 80 up to 200, so a
  // swapped row or column shows up in the comparison.
  DecodedImage image{3, 2, {}};
  for (int i = 0; i < 6; ++i)
    image.data.insert(image.data.end(), {std::uint8_t(i * 40), 7, 200, 255});
  const Bytes opaque = encodePng(image, 300);
  // Byte 25 is the colour type: 8 signature bytes, 4 of length, 4 of chunk type, then width,
  // height and bit depth take 9 more.
  EXPECT_EQ(opaque[25], 2) << "colour type RGB when every pixel is opaque";
  const auto sniffed = sniffImage(opaque);
  ASSERT_TRUE(sniffed);
  EXPECT_EQ(sniffed->pixelWidth, 3u);
  // PNG stores whole pixels per metre, so 300 dpi becomes 11811 and reads back as about 299.9994.
  EXPECT_NEAR(*sniffed->dpi, 300, 0.01);
  const auto back = decoder->decode(opaque, "image/png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->data, image.data);

  // Index 7 is the alpha of the second pixel. Its colour 40, 7, 200 must survive although the
  // pixel is now invisible, which rules out premultiplied alpha.
  image.data[7] = 0;
  const Bytes translucent = encodePng(image);
  EXPECT_EQ(translucent[25], 6) << "colour type RGBA";
  EXPECT_FALSE(sniffImage(translucent)->dpi);
  EXPECT_EQ(decoder->decode(translucent, "image/png")->data, image.data);
}

TEST(EncodePng, ReencodesPngSuitePixelsExactly) {
  PictureDecoder* decoder = pictureDecoder();
  if (!decoder) GTEST_SKIP() << "no PNG decoder on this platform";
  // The names cover 1-bit grey, RGB, palette, 16-bit grey with alpha, RGBA and interlaced RGBA.
  // Two decodes are compared, so a loss of depth in the first one does not count.
  for (const char* name :
       {"basn0g01", "basn2c08", "basn3p04", "basn4a16", "basn6a08", "ibasn6a08"}) {
    SCOPED_TRACE(name);
    const auto original = decoder->decode(
        testing::readCorpus(std::string("images/png/pngsuite-libpng/") + name + ".png"),
        "image/png");
    ASSERT_TRUE(original);
    const auto again = decoder->decode(encodePng(*original), "image/png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data, original->data);
  }
}

TEST(Base64, AlphabetsPaddingAndNoise) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  // The last two cases give the same bytes from the URL alphabet and the standard one: 62, 63 and
  // 60 join to FB FF, with two spare bits dropped.
  const std::vector<Case> cases = {
      {"", ""},
      {"TQ==", "M"},
      {"TWE=", "Ma"},
      {"TWFu", "Man"},
      {"TW\nFu\r\n", "Man"},
      {"-_8=", "\xFB\xFF"},
      {"+/8=", "\xFB\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Bytes decoded = base64ToBytes(c.text);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.bytes);
  }
  for (const char* text : {"M", "Ma", "Man", "\xFB\xFF"}) {
    const std::string plain(text);
    const Bytes bytes(plain.begin(), plain.end());
    EXPECT_EQ(base64ToBytes(bytesToBase64(bytes)), bytes);
  }
  EXPECT_EQ(bytesToBase64(Bytes{'M', 'a'}), "TWE=");
  EXPECT_EQ(bytesToBase64(Bytes{'M'}), "TQ==");
}

TEST(DecodeDataUri, ParametersAndEncodings) {
  struct Case {
    const char* uri;
    const char* mime;
    std::string bytes;
  };
  // Without a media type the result is text/plain, and given types come back in lower case without
  // parameters. A percent sign without two hex digits stays as text, and so does %FF, which is not
  // valid UTF-8 by itself.
  const std::vector<Case> cases = {
      {"data:image/PNG;base64,TWFu", "image/png", "Man"},
      {"  data:;base64,TW\nFu  ", "text/plain", "Man"},
      {"data:,a%20b", "text/plain", "a b"},
      {"data:text/plain ; charset=utf-8,%E2%82%AC", "text/plain", "\xE2\x82\xAC"},
      {"data:text/plain,100%", "text/plain", "100%"},
      {"data:text/plain,%FF", "text/plain", "%FF"},
      {"DATA:image/gif;base64,R0lG", "image/gif", "GIF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const auto uri = decodeDataUri(c.uri);
    ASSERT_TRUE(uri);
    EXPECT_EQ(uri->mime, c.mime);
    EXPECT_EQ(std::string(uri->bytes.begin(), uri->bytes.end()), c.bytes);
  }
  // A URI without a comma has no data part, and one without the scheme is no data URI, so both
  // yield nothing.
  EXPECT_FALSE(decodeDataUri("data:image/png;base64"));
  EXPECT_FALSE(decodeDataUri("image/png;base64,TWFu"));
}

}  // namespace
}  // namespace brisle::import
