/*
 * Follows placeImage from raw file bytes to the finished document: a frame on the first page, an
 * asset entry it points to, the stored bytes, and the returned item id and warnings. Tests start
 * from a new document in a SessionEditor and read the outcome back through the same editor. A
 * picture may be placed with a warning, but a refused one returns no item id and gives its reason
 * in the warnings.
 */
#include "brisle/import/images/place_image.h"

#include <gtest/gtest.h>

#include "brisle/import/session_editor.h"
#include "brisle/model/defaults.h"
#include "corpus_files.h"
#include "image_fixtures.h"

namespace brisle::import {
namespace {

using testing::Bytes;

// A 24-bit BMP of the given size at 72 dpi (2835 pixels per metre).
Bytes grayBmp(int width, int height) {
  // BMP rows are padded to a multiple of four bytes: a width of 1 needs 3 bytes and gets 4, while
  // a width of 100 needs exactly 300. The height must be positive, since it is multiplied as an
  // unsigned size.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  return testing::bmpFile(width, height, 24, 0, {}, Bytes(stride * height, 128));
}

struct Placed {
  model::Value frame;
  model::Value asset;
};

// Expects the first page to hold exactly one item, and finds the asset through the frame's
// assetId. The check is an EXPECT because GoogleTest's ASSERT macros work only in functions that
// return void.
Placed onlyPicture(SessionEditor& editor) {
  const model::Value& items = editor.doc()["pages"][0]["items"];
  EXPECT_EQ(items.size(), 1u);
  const model::Value frame = items[0];
  const model::Value asset = editor.doc()["assets"][frame["assetId"].asStringView()];
  return {frame, asset};
}

TEST(PlaceImage, MeasuresAtTheFileResolutionAndCentresOnThePage) {
  SessionEditor editor(model::createDocument());
  // The name is given with a folder to show that only "grey.bmp" is kept for both the frame and
  // the asset.
  const ItemImportResult result = placeImage(editor, grayBmp(100, 50), "pictures/grey.bmp");
  ASSERT_TRUE(result.itemId);
  EXPECT_TRUE(result.warnings.empty());
  const auto [frame, asset] = onlyPicture(editor);
  EXPECT_EQ(frame["id"].asString(), *result.itemId);
  EXPECT_EQ(frame["name"].asString(), "grey.bmp");
  const double width = editor.doc()["setup"]["width"].asNumber();
  const double height = editor.doc()["setup"]["height"].asNumber();
  EXPECT_NEAR(frame["width"].asNumber(), 100 * 72 / 72.009, 0.01);  // 2835 px/m is 72.009 dpi
  // x and y are the top left corner, so half the size is added to compare centres.
  EXPECT_NEAR(frame["x"].asNumber() + frame["width"].asNumber() / 2, width / 2, 1e-9);
  EXPECT_NEAR(frame["y"].asNumber() + frame["height"].asNumber() / 2, height / 2, 1e-9);
  // The BMP is converted on the way in. The asset therefore describes the PNG, and byteLength
  // below must match the stored bytes, not the file that was passed.
  EXPECT_EQ(asset["mime"].asString(), "image/png");
  EXPECT_EQ(asset["pixelWidth"].asNumber(), 100);
  EXPECT_EQ(asset["name"].asString(), "grey.bmp");
  const auto bytes = editor.assets().get(frame["assetId"].asStringView());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(asset["byteLength"].asNumber(), static_cast<double>(bytes->size()));
  EXPECT_EQ(editor.session().history().undoLabel(), "Insert picture");
}

TEST(PlaceImage, LargePicturesShrinkToTheMarginBoxAndDropPointsCentre) {
  SessionEditor editor(model::createDocument());
  const model::Rect margins = editor.activeMarginBox();
  // At about 72 dpi, 4000 pixels come to nearly 4000 points, so the width is cut to the margin
  // box. The height must shrink by the same factor, keeping the ratio of 100 to 4000. The drop
  // point marks the centre of the frame, not its corner.
  placeImage(editor, grayBmp(4000, 100), "wide.bmp", model::Point{100, 200});
  const model::Value frame = onlyPicture(editor).frame;
  EXPECT_NEAR(frame["width"].asNumber(), margins.width, 1e-9);
  EXPECT_NEAR(frame["height"].asNumber() / frame["width"].asNumber(), 100.0 / 4000, 1e-9);
  EXPECT_NEAR(frame["x"].asNumber() + frame["width"].asNumber() / 2, 100, 1e-9);
  EXPECT_NEAR(frame["y"].asNumber() + frame["height"].asNumber() / 2, 200, 1e-9);
}

TEST(PlaceImage, WarningsAndRefusals) {
  SessionEditor editor(model::createDocument());
  // The type is taken from the bytes: forty letters x are refused although the name ends in .png.
  const ItemImportResult refused = placeImage(editor, Bytes(40, 'x'), "/tmp/notes.png");
  EXPECT_FALSE(refused.itemId);
  EXPECT_EQ(refused.warnings, std::vector<std::string>{
                                  "notes.png: not a supported image (PNG, JPEG, GIF, WebP, BMP)."});

  // The same editor is used again, and the exact comparison below shows that warnings from the
  // earlier call are not carried over.
  const ItemImportResult rotated = placeImage(
      editor, testing::readCorpus("images/jpeg/pillow-hopper_orientation_3.jpg"), "hopper.jpg");
  ASSERT_TRUE(rotated.itemId);
  EXPECT_EQ(
      rotated.warnings,
      std::vector<std::string>{"hopper.jpg: EXIF orientation 3 is not applied by every output."});

  const ItemImportResult jpegTiff = placeImage(
      editor, testing::readCorpus("images/tiff/pillow-tiff_strip_cmyk_jpeg.tif"), "cmyk.tif");
  // A picture that cannot be converted is still placed; the conversion's warning is passed on with
  // the file name in front.
  ASSERT_TRUE(jpegTiff.itemId);
  EXPECT_EQ(
      jpegTiff.warnings,
      std::vector<std::string>{"cmyk.tif: JPEG-compressed TIFF is not supported. PDF export may "
                               "not be able to embed this image."});
}

// A PNG signature and header claiming the size; no pixel data follows.
Bytes pngHeader(std::uint32_t width, std::uint32_t height) {
  Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t value : {width, height}) {
    // Writes the highest byte first: 1,000,000 is 0x000F4240 and becomes 00, 0F, 42, 40.
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  // Depth, colour type, methods, a CRC nobody checks, then "IEND".
  const Bytes rest = {8, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0, 0, 0, 0};
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

TEST(PlaceImage, PicturesOverThePixelLimitAreRefusedBeforeDecoding) {
  // One stored pixel is enough, because the size in question is the one that the screen header
  // claims.
  const testing::GifFrame dot{0, 0, 1, 1, false, {0}};
  struct Case {
    const char* file;
    Bytes bytes;
    const char* message;
  };
  // The claimed sizes run from 101,000,000 pixels to 65535 * 65535 = 4,294,836,225, while the
  // files themselves stay tiny. The exact message matters: a decoder that failed on the missing
  // pixels would produce a different text.
  const Case cases[] = {
      {"screen.gif", testing::gifFile(65535, 65535, {dot}),
       "screen.gif is too large to import (65535\u00D765535 pixels)."},
      {"/in/square.gif", testing::gifFile(16384, 16384, {dot}),
       "square.gif is too large to import (16384\u00D716384 pixels)."},
      {"wide.png", pngHeader(1'000'000, 101),
       "wide.png is too large to import (1000000\u00D7101 pixels)."},
      {"big.bmp", testing::bmpFile(20000, 20000, 1, 0, {0, 0, 0, 0, 255, 255, 255, 0}, {0}),
       "big.bmp is too large to import (20000\u00D720000 pixels)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A new document for each case, so that the check for an empty asset list below concerns this
    // refusal alone.
    SessionEditor editor(model::createDocument());
    const ItemImportResult refused = placeImage(editor, c.bytes, c.file);
    EXPECT_FALSE(refused.itemId);
    EXPECT_EQ(refused.warnings, std::vector<std::string>{c.message});
    EXPECT_TRUE(editor.doc()["assets"].members().empty());
  }
}

}  // namespace
}  // namespace brisle::import
