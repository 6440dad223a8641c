// Pages drawn on the Cairo surface and read back as pixels: sizes, colours
// at known points, layered opacity, pictures, synthetic styles, and a
// comparison with the same drawing rendered from SVG by rsvg-convert.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "../scene/scene_fixtures.h"
#include "brisle/render/cairo_surface.h"
#include "brisle/render/png_export.h"
#include "brisle/typeset/fonts/bundled_font_files.h"

namespace brisle::render {
namespace {

// Decoded pixels of a PNG, unpremultiplied to 0..255 channels.
class Pixels {
 public:
  // Decodes at once through a callback. The reader lives on the constructor's stack, which is
  // enough because Cairo finishes pulling the bytes before the call returns. On failure Cairo
  // hands back an error surface, not null, so ok() must be checked before pixels are read.
  explicit Pixels(const model::Bytes& png) {
    struct Reader {
      const model::Bytes* bytes;
      std::size_t at = 0;
    } reader{&png};
    image_ = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
          auto* r = static_cast<Reader*>(closure);
          // Refuses a read that asks for more than is left. The position grows by granted lengths
          // alone, so the unsigned subtraction cannot wrap.
          if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
          std::copy_n(r->bytes->data() + r->at, length, data);
          r->at += length;
          return CAIRO_STATUS_SUCCESS;
        },
        &reader);
  }
  ~Pixels() { cairo_surface_destroy(image_); }
  // The object owns one Cairo reference; a copy would release it twice.
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  bool ok() const { return cairo_surface_status(image_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(image_); }
  int height() const { return cairo_image_surface_get_height(image_); }

  struct Rgba {
    int r, g, b, a;
  };
  // No bounds check is made, so x and y must lie inside the image. Cairo keeps a pixel as a
  // native-endian 32-bit word with alpha in the top byte and the colours premultiplied.
  Rgba at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(image_);
    // Rows are stride bytes apart, so the step to row y is made on the byte pointer before the
    // cast; x then counts whole pixels.
    std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(
        data + y * cairo_image_surface_get_stride(image_))[x];
    int a = pixel >> 24;
    auto channel = [a](std::uint32_t premultiplied) {
      // Undoes premultiplication with rounding: alpha 128 and a stored 64 give (16320 + 64) / 128
      // = 128. Alpha 0 is answered first to avoid dividing by zero.
      return a == 0 ? 0 : static_cast<int>((premultiplied * 255 + a / 2) / a);
    };
    return {channel((pixel >> 16) & 0xff), channel((pixel >> 8) & 0xff), channel(pixel & 0xff), a};
  }

 private:
  cairo_surface_t* image_;
};

// Takes a point in page units and truncates to the pixel that holds it: x 60.5 at scale 2 reads
// column 121. The tolerance applies to each channel, alpha included.
void expectColor(const Pixels& pixels, double xPt, double yPt, double scale, Pixels::Rgba expected,
                 int tolerance = 6) {
  Pixels::Rgba got = pixels.at(static_cast<int>(xPt * scale), static_cast<int>(yPt * scale));
  SCOPED_TRACE("at " + std::to_string(xPt) + ", " + std::to_string(yPt) + " pt: got " +
               std::to_string(got.r) + " " + std::to_string(got.g) + " " + std::to_string(got.b) +
               " " + std::to_string(got.a));
  EXPECT_NEAR(got.r, expected.r, tolerance);
  EXPECT_NEAR(got.g, expected.g, tolerance);
  EXPECT_NEAR(got.b, expected.b, tolerance);
  EXPECT_NEAR(got.a, expected.a, tolerance);
}

// A 2 × 1 PNG, red on the left and blue on the right, made with Cairo.
model::Bytes twoPixelPng() {
  auto surface = CairoSurface::createImage(2, 1);
  cairo_t* cr = surface->context();
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, 1, 1);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, 1, 0, 1, 1);
  cairo_fill(cr);
  return surface->encodePng();
}

// Takes three bytes as 24 bits and writes four 6-bit digits: 1, 2, 3 becomes AQID. A lone last
// byte 1 gives AQ==, two digits and two padding signs. Empty input gives an empty string.
std::string base64(const model::Bytes& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t chunk = bytes[i] << 16;
    if (i + 1 < bytes.size()) chunk |= bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
    out += digits[(chunk >> 18) & 63];
    out += digits[(chunk >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[chunk & 63] : '=';
  }
  return out;
}

constexpr const char* NO_STROKE = R"({"color":null,"width":1})";

// The drawing both renderers are asked for, in points on a 200 × 100 page.
std::string shapesPage() {
  // Wrapping the first literal in std::string makes the following + signs join strings; two bare
  // literals cannot be added.
  return std::string(R"([
    {"id":"shape_red","type":"shape","x":10,"y":10,"width":40,"height":30,
     "geometry":{"kind":"rect","cornerRadius":0},
     "fill":{"type":"solid","color":{"space":"rgb","r":1,"g":0,"b":0}},"stroke":)") +
         NO_STROKE + R"(},
    {"id":"shape_linear","type":"shape","x":60,"y":10,"width":60,"height":30,
     "geometry":{"kind":"rect","cornerRadius":0},
     "fill":{"type":"linear","angle":0,"stops":[
        {"offset":0,"color":{"space":"rgb","r":0,"g":0,"b":1}},
        {"offset":1,"color":{"space":"rgb","r":0,"g":1,"b":0}}]},"stroke":)" +
         NO_STROKE + R"(},
    {"id":"shape_dash","type":"shape","x":10,"y":60,"width":110,"height":0,
     "geometry":{"kind":"line"},"fill":{"type":"none"},
     "stroke":{"color":{"space":"rgb","r":0,"g":0,"b":0},"width":4,"dash":[10,10],
               "join":"miter","cap":"butt"}},
    {"id":"image_p","type":"image","x":130,"y":10,"width":60,"height":40,"assetId":"asset_p",
     "content":{"x":0,"y":0,"width":60,"height":40},"clip":{"kind":"rect","cornerRadius":0},
     "fill":{"type":"none"},"stroke":)" +
         NO_STROKE + R"(},
    {"id":"shape_half","type":"shape","x":130,"y":60,"width":60,"height":30,"opacity":0.5,
     "geometry":{"kind":"rect","cornerRadius":0},
     "fill":{"type":"solid","color":{"space":"cmyk","c":0,"m":1,"y":1,"k":0}},
     "stroke":{"color":{"space":"rgb","r":0,"g":0,"b":1},"width":10,"join":"miter","cap":"butt"}},
    {"id":"shape_radial","type":"shape","x":10,"y":70,"width":40,"height":20,
     "geometry":{"kind":"ellipse"},
     "fill":{"type":"radial","stops":[
        {"offset":0,"color":{"space":"rgb","r":1,"g":1,"b":0}},
        {"offset":1,"color":{"space":"rgb","r":0,"g":0.5,"b":0}}]},"stroke":)" +
         NO_STROKE + "}]";
}

// The publication names the picture asset_p and the store holds its bytes under the same id;
// drawing the picture needs both.
struct ShapesFixture {
  model::Value doc;
  model::AssetStore assets;
};

ShapesFixture shapesFixture() {
  ShapesFixture fixture;
  fixture.doc = testing::withAssets(testing::publication({shapesPage()}),
                                    R"({"asset_p":{"kind":"image","mime":"image/png"}})");
  fixture.assets.set("asset_p", twoPixelPng());
  return fixture;
}

TEST(PagePng, SizesFollowTheResolution) {
  struct Case {
    const char* name;
    double width, height;
    std::optional<double> dpi;
    int pixelsWide, pixelsHigh;
  };
  // Pixels are points × dpi / 72, rounded to the nearest: 100 × 50 pt at 150 dpi is 208.33 ×
  // 104.17, so 208 × 104, and A4 at 600 dpi is 4960.63 × 7015.75, so 4961 × 7016.
  const Case cases[] = {
      {"Letter at 150 dpi", 612, 792, 150, 1275, 1650},
      {"Letter at 72 dpi", 612, 792, 72, 612, 792},
      {"default 150 dpi", 100, 50, std::nullopt, 208, 104},
      {"A4 at 600 dpi", 595.2756, 841.8898, 600, 4961, 7016},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Value doc = testing::withSetup(
        testing::publication({"[]"}), R"({"width":)" + std::to_string(c.width) + R"(,"height":)" +
                                          std::to_string(c.height) + "}");
    PagePngOptions options;
    options.dpi = c.dpi;
    Pixels pixels(renderPagePng(doc, nullptr, nullptr, nullptr, 0, options));
    ASSERT_TRUE(pixels.ok());
    EXPECT_EQ(pixels.width(), c.pixelsWide);
    EXPECT_EQ(pixels.height(), c.pixelsHigh);
    // Tolerance 0: an empty page must be pure opaque white. The scale is taken from the rounded
    // width, 208 / 100 = 2.08 in the default case.
    expectColor(pixels, 1, 1, c.pixelsWide / c.width, {255, 255, 255, 255}, 0);
  }
}

TEST(Thumbnail, ScaleFromScaleWidthOrLimits) {
  model::Value a4 =
      testing::withSetup(testing::publication({"[]"}), R"({"width":595.2756,"height":841.8898})");
  // One request gains fields step by step, which shows their precedence: scale beats width, and
  // width beats the limits.
  ThumbnailRequest request;
  request.doc = &a4;
  // With nothing set the page comes out 160 px wide: 841.8898 × 160 / 595.2756 = 226.29, so 226
  // high.
  EXPECT_EQ(thumbnailPixelSize(a4, thumbnailScale(request)), (PixelSize{160, 226}));
  request.maxHeight = 113;
  // 113 / 841.8898 is a smaller scale than the default width gives, so the height decides and the
  // width becomes 79.9, rounded to 80.
  EXPECT_EQ(thumbnailPixelSize(a4, thumbnailScale(request)), (PixelSize{80, 113}));
  request.width = 300;
  // A width of 300 leads to 424 rows, well over the maxHeight still set to 113.
  EXPECT_EQ(thumbnailPixelSize(a4, thumbnailScale(request)), (PixelSize{300, 424}));
  request.scale = 0.001;
  EXPECT_EQ(thumbnailPixelSize(a4, thumbnailScale(request)), (PixelSize{1, 1}));
}

TEST(Thumbnail, AMissingPageIsBlank) {
  model::Value doc = testing::publication({"[]"});
  ThumbnailRequest request;
  request.doc = &doc;
  request.pageIndex = 3;
  Pixels pixels(renderThumbnail(request)->encodePng());
  ASSERT_TRUE(pixels.ok());
  EXPECT_EQ(pixels.width(), 160);
  // Alpha 0 shows that not even the paper was painted.
  EXPECT_EQ(pixels.at(80, 40).a, 0);
}

TEST(PagePng, ColoursAtKnownPoints) {
  ShapesFixture fixture = shapesFixture();
  PagePngOptions options;
  options.scale = 2;
  Pixels pixels(renderPagePng(fixture.doc, nullptr, nullptr, &fixture.assets, 0, options));
  ASSERT_TRUE(pixels.ok());
  ASSERT_EQ(pixels.width(), 400);
  const double s = 2;
  expectColor(pixels, 5, 5, s, {255, 255, 255, 255});
  expectColor(pixels, 30, 25, s, {255, 0, 0, 255});
  // The gradient runs from the left edge of its box to the right one.
  expectColor(pixels, 60.5, 25, s, {0, 3, 252, 255});
  expectColor(pixels, 90, 25, s, {0, 128, 128, 255}, 8);
  expectColor(pixels, 119.5, 25, s, {0, 252, 3, 255});
  // Dashes of 10 pt from the line's start at x = 10.
  expectColor(pixels, 15, 60, s, {0, 0, 0, 255});
  // The stroke runs from 10 to 120, so 10 to 20 is inked, 20 to 30 is a gap and 30 to 40 is inked;
  // the samples sit in the middle of these stretches.
  expectColor(pixels, 25, 60, s, {255, 255, 255, 255});
  expectColor(pixels, 35, 60, s, {0, 0, 0, 255});
  // The picture stretched over its frame.
  expectColor(pixels, 135, 30, s, {255, 0, 0, 255});
  expectColor(pixels, 185, 30, s, {0, 0, 255, 255});
  // Half opacity over the whole item: the fill inside, and only the stroke
  // on the stroke's inner half (the fill does not show through it).
  expectColor(pixels, 160, 75, s, {255, 128, 128, 255});
  // The stroke is 10 wide and centred on x = 130, covering 125 to 135. Had fill and stroke been
  // faded separately, x = 132 would show about 128, 64, 192 in place of 128, 128, 255.
  expectColor(pixels, 132, 75, s, {128, 128, 255, 255});
  expectColor(pixels, 127, 75, s, {128, 128, 255, 255});
  // The radial gradient's centre.
  expectColor(pixels, 30, 80, s, {255, 255, 0, 255}, 12);
}

TEST(PagePng, MatchesTheSameDrawingRenderedFromSvg) {
  // A non-zero status also covers a command the shell cannot find; the test then counts as
  // skipped, not failed.
  if (std::system("rsvg-convert --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert is not installed";
  ShapesFixture fixture = shapesFixture();
  // Repeats shapesPage by hand, so a change to one must be made in both. The viewBox of 200 × 100
  // shown at 400 × 200 matches scale 2. The radial radius is half the diagonal of the ellipse's
  // box, √(20² + 10²) = 22.36, and the opacity sits on a group so that fill and stroke fade
  // together.
  const std::string svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
      xmlns:xlink="http://www.w3.org/1999/xlink" width="400" height="200" viewBox="0 0 200 100">
    <defs>
      <linearGradient id="l" gradientUnits="userSpaceOnUse" x1="60" y1="25" x2="120" y2="25">
        <stop offset="0" stop-color="#0000ff"/><stop offset="1" stop-color="#00ff00"/>
      </linearGradient>
      <radialGradient id="r" gradientUnits="userSpaceOnUse" cx="30" cy="80" r="22.3606797749979">
        <stop offset="0" stop-color="#ffff00"/><stop offset="1" stop-color="#008000"/>
      </radialGradient>
    </defs>
    <rect width="200" height="100" fill="#ffffff"/>
    <rect x="10" y="10" width="40" height="30" fill="#ff0000"/>
    <rect x="60" y="10" width="60" height="30" fill="url(#l)"/>
    <path d="M10 60L120 60" stroke="#000000" stroke-width="4" stroke-dasharray="10 10"/>
    <image x="130" y="10" width="60" height="40" preserveAspectRatio="none"
      xlink:href="data:image/png;base64,)svg" +
                          base64(*fixture.assets.get("asset_p")) + R"svg("/>
    <g opacity="0.5">
      <rect x="130" y="60" width="60" height="30" fill="#ff0000"/>
      <rect x="130" y="60" width="60" height="30" fill="none" stroke="#0000ff" stroke-width="10"/>
    </g>
    <ellipse cx="30" cy="80" rx="20" ry="10" fill="url(#r)"/>
  </svg>)svg";
  const std::string base = ::testing::TempDir() + "render_png_compare";
  { std::ofstream(base + ".svg") << svg; }
  // The stream above is a temporary, so the SVG is flushed and closed before the converter opens
  // it. The quotes keep a path with spaces in one piece.
  ASSERT_EQ(std::system(("rsvg-convert -o '" + base + ".png' '" + base + ".svg'").c_str()), 0);
  std::ifstream file(base + ".png", std::ios::binary);
  // The extra parentheses stop this line from being parsed as a function declaration.
  model::Bytes reference((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Pixels expected(reference);
  PagePngOptions options;
  options.scale = 2;
  Pixels actual(renderPagePng(fixture.doc, nullptr, nullptr, &fixture.assets, 0, options));
  ASSERT_TRUE(expected.ok());
  ASSERT_TRUE(actual.ok());
  // Sizes must agree first, because the loop reads both images at the same coordinates.
  ASSERT_EQ(expected.width(), actual.width());
  ASSERT_EQ(expected.height(), actual.height());

  // Edges are smoothed differently and the two-pixel picture is
  // interpolated differently across its middle, so only a few pixels may
  // differ clearly and the mean difference must stay small.
  long total = 0, differing = 0, count = 0;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      Pixels::Rgba a = actual.at(x, y), e = expected.at(x, y);
      // The worst of the three colour channels counts for the pixel; alpha is not compared.
      int difference = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b)});
      total += difference;
      if (difference > 40) ++differing;
      ++count;
    }
  }
  EXPECT_LT(static_cast<double>(total) / count, 2.0);
  // Of 400 × 200 = 80,000 pixels, fewer than 1,600 may be more than 40 levels off.
  EXPECT_LT(static_cast<double>(differing) / count, 0.02);
}

TEST(PagePng, SyntheticBoldAddsInkAndItalicLeansRight) {
  typeset::HbFontRegistry fonts;
  std::string face =
      fonts
          .registerFont(typeset::readFontFile(typeset::bundledFontsDir() + "/NotoSans-Regular.ttf"))
          .at(0)
          .id;
  // The glyph is looked up directly and placed by hand below, so no text layout takes part.
  std::uint32_t glyph = fonts.glyphFor(face, U'I');
  model::Value doc = testing::publication({R"([{"id":"text_t","type":"text","x":0,"y":0,
      "width":200,"height":100,"storyId":"story_s","fill":{"type":"none"},
      "stroke":{"color":null,"width":1}}])"});

  auto render = [&](bool bold, bool italic) {
    typeset::GlyphRun run;
    run.fontId = face;
    run.fontSize = 80;
    run.syntheticBold = bold;
    run.syntheticItalic = italic;
    run.color = model::parseJson(R"({"space":"rgb","r":0,"g":0,"b":0})");
    run.glyphs.push_back({glyph, 90, 85, 30, 0});
    typeset::LineLayout line;
    line.runs.push_back(run);
    typeset::DocumentLayout layout;
    // The frame is filed under the item's id, which ties these lines to text_t.
    layout.frames["text_t"].lines.push_back(line);
    PagePngOptions options;
    options.scale = 1;
    return renderPagePng(doc, &layout, &fonts, nullptr, 0, options);
  };
  struct Ink {
    long amount = 0;
    double topX = 0, bottomX = 0;
  };
  auto measure = [](const model::Bytes& png) {
    Pixels pixels(png);
    Ink ink;
    long top = 0, bottom = 0;
    for (int y = 0; y < pixels.height(); ++y) {
      for (int x = 0; x < pixels.width(); ++x) {
        // The text is black on white paper, so the red channel alone tells how much ink a pixel
        // holds.
        int dark = 255 - pixels.at(x, y).r;
        ink.amount += dark;
        // The comma operator puts both sums under the one if. Rows 0 to 39 form the top band and
        // rows from 71 on the bottom one; rows 40 to 70 count towards amount alone.
        if (y < 40) ink.topX += double(dark) * x, top += dark;
        if (y > 70) ink.bottomX += double(dark) * x, bottom += dark;
      }
    }
    // Turns the weighted sums into mean x positions; the floor of 1 avoids dividing by zero when a
    // band holds no ink.
    ink.topX /= std::max(1L, top);
    ink.bottomX /= std::max(1L, bottom);
    return ink;
  };
  Ink plain = measure(render(false, false));
  Ink bold = measure(render(true, false));
  Ink italic = measure(render(false, true));
  ASSERT_GT(plain.amount, 0);
  EXPECT_GT(bold.amount, plain.amount * 1.1);
  EXPECT_NEAR(plain.topX, plain.bottomX, 0.5);
  // tan 12° over the 40 px between the two bands' centres is about 8 px.
  EXPECT_GT(italic.topX - italic.bottomX, 5);
}

TEST(CairoPictures, DecodesPngAndRefusesTheRest) {
  auto png = decodeCairoPicture(twoPixelPng(), "image/png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 2);
  EXPECT_EQ(png->height(), 1);
  // Begins with the first four bytes of the PNG signature and then departs from it.
  model::Bytes junk{0x89, 'P', 'N', 'G', 0, 1, 2};
  EXPECT_FALSE(decodeCairoPicture(junk, "image/png"));
  EXPECT_FALSE(decodeCairoPicture(junk, "image/jpeg"));
  // Valid PNG bytes are refused under another MIME type, so the declared type matters as well as
  // the content.
  EXPECT_FALSE(decodeCairoPicture(twoPixelPng(), "image/gif"));
  EXPECT_FALSE(decodeCairoPicture({}, "image/png"));
}

TEST(CairoSurface, SingularTransformsHideDrawingUntilRestore) {
  auto surface = CairoSurface::createImage(4, 4);
  surface->save();
  // A zero scale has no inverse. Handed straight to Cairo it would put the context into an error
  // state that restore does not clear, and later drawing would be lost.
  surface->transform(model::scaling(0));
  SurfacePaint red;
  red.color = {1, 0, 0, 1};
  surface->fill({model::moveTo(0, 0), model::lineTo(4, 0), model::lineTo(4, 4), model::closePath()},
                FillRule::NonZero, red);
  surface->restore();
  surface->fill({model::moveTo(0, 0), model::lineTo(4, 0), model::lineTo(4, 4), model::lineTo(0, 4),
                 model::closePath()},
                FillRule::NonZero, red);
  EXPECT_EQ(cairo_status(surface->context()), CAIRO_STATUS_SUCCESS);
  Pixels pixels(surface->encodePng());
  // Pixel 1, 2 lies outside the first fill's triangle and inside the second fill's square, so its
  // red comes from the fill after restore.
  expectColor(pixels, 1, 2, 1, {255, 0, 0, 255}, 0);
}

TEST(CairoSurface, OnlyImagesEncode) {
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* context = cairo_create(recording);
  CairoSurface surface(context);
  // The context holds its own reference to the recording surface, and the test now gives up both
  // of its references; the wrapper must keep the context alive for encodePng.
  cairo_destroy(context);
  cairo_surface_destroy(recording);
  try {
    surface.encodePng();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "PNG encoding failed");
  }
}

}  // namespace
}  // namespace brisle::render
