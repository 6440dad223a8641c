// Text and bitmap output of the device-context model.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brisle/import/images/base64.h"
#include "brisle/import/images/png_encoder.h"
#include "metafile/gdi_playback.h"

namespace brisle::import::metafile {
namespace {

// Keeps a degenerate mapping usable: a scale of zero, infinity or NaN becomes 1, so the font size
// does not collapse and the division by the horizontal scale in text() stays defined.
double finiteOrOne(double value) {
  return std::isfinite(value) && value != 0 ? value : 1;
}

// Drops control characters and code points XML does not allow; `text` is
// valid UTF-8.
std::string cleanText(const std::string& text, std::size_t& codePoints) {
  std::string out;
  codePoints = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte alone decides the length, which relies on the input being valid UTF-8; the
    // min() below keeps a piece inside the string.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view piece(text.data() + i, std::min(length, text.size() - i));
    i += piece.size();
    // A four-byte sequence is not decoded: its lead byte, 0xF0 or more, stays in `code` and passes
    // both tests below, so such characters are kept.
    char32_t code = lead;
    if (length == 2 && piece.size() == 2) code = (lead & 0x1F) << 6 | (piece[1] & 0x3F);
    if (length == 3 && piece.size() == 3)
      code = (lead & 0x0F) << 12 | (piece[1] & 0x3F) << 6 | (piece[2] & 0x3F);
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    const bool notXml = code == 0xFFFE || code == 0xFFFF;
    if (control || notXml) continue;
    out += piece;
    ++codePoints;
  }
  return out;
}

}  // namespace

void GdiPlayback::text(const TextRun& run) {
  // The background is filled before the blank-text return, so a run of spaces still paints its
  // rectangle, and before the text element, so the glyphs lie on top.
  if ((run.options & 2) && run.rectangle)
    fillRectangles({*run.rectangle}, Brush{false, dc.backgroundColor, false});
  std::size_t length = 0;
  const std::string text = cleanText(run.text, length);
  // Also true for an empty string. The current position does not move in this case.
  if (text.find_first_not_of(' ') == std::string::npos) return;

  const Matrix m = mapping();
  // With bit 1 set the run starts at the current position, the record's own reference point is
  // ignored, and the position advances at the end.
  const bool updatesPosition = (dc.textAlign & 1) != 0;
  const Point reference = updatesPosition ? dc.position : run.reference;
  const Point anchor = map(reference);
  // The lengths of the mapped unit vectors give device units per logical unit along each axis,
  // whatever the rotation.
  const double verticalScale = finiteOrOne(std::hypot(m.c, m.d));
  const double horizontalScale = finiteOrOne(std::hypot(m.a, m.b));
  const double height = dc.font.height;
  // A negative height is the font size itself, a positive one is a line height of which 0.87 is
  // taken. At a vertical scale of 0.5, -20 gives 10 and 20 gives 8.7. Zero gives 12 device units,
  // unscaled.
  const double size = height < 0   ? -height * verticalScale
                      : height > 0 ? 0.87 * height * verticalScale
                                   : 12;
  // Under a mirrored mapping the direction of the x axis says nothing useful: a flipped x axis
  // would read as 180 degrees and turn the text upside down. Such text is drawn unrotated.
  const double rotation = m.determinant() < 0 ? 0 : std::atan2(m.b, m.a) * 180 / std::numbers::pi;
  // Escapement runs counter-clockwise in tenths of a degree while SVG rotates clockwise, hence the
  // subtraction: 900 gives -90.
  const double angle = rotation - dc.font.escapement / 10;

  double baselineOffset = 0;
  // SVG places text by its baseline. With neither bit set the reference is the top of the text, so
  // the baseline lies 0.9 of the size below it; with 8 it is the bottom, 0.21 above. At size 10
  // that is 9 down or 2.1 up. Other values already name the baseline.
  switch (dc.textAlign & 24) {
    case 0:
      baselineOffset = 0.9 * size;
      break;
    case 8:
      baselineOffset = -0.21 * size;
      break;
    default:
      break;
  }
  const double radians = angle * std::numbers::pi / 180;
  // The offset is perpendicular to the rotated baseline: at angle 0 it changes only y, at -90 it
  // is added to x.
  const Point baseline{anchor.x - std::sin(radians) * baselineOffset,
                       anchor.y + std::cos(radians) * baselineOffset};

  std::string open = "<text x=\"" + formatNumber(baseline.x) + "\" y=\"" +
                     formatNumber(baseline.y) + "\" font-family=\"" + escapeXml(dc.font.face) +
                     "\" font-size=\"" + formatNumber(size) + "\"";
  if (dc.font.weight >= 600) open += " font-weight=\"bold\"";
  if (dc.font.italic) open += " font-style=\"italic\"";
  if (dc.font.underline || dc.font.strikeOut) {
    open += " text-decoration=\"";
    if (dc.font.underline) open += "underline";
    if (dc.font.underline && dc.font.strikeOut) open += " ";
    if (dc.font.strikeOut) open += "line-through";
    open += "\"";
  }
  // Both bits together mean centred, so the mask must be compared as a whole; 2 alone is
  // right-aligned, and the rest keeps SVG's default start anchor.
  switch (dc.textAlign & 6) {
    case 6:
      open += " text-anchor=\"middle\"";
      break;
    case 2:
      open += " text-anchor=\"end\"";
      break;
    default:
      break;
  }
  open += " fill=\"" + dc.textColor + "\"";
  // The rotation turns about the baseline point, so the x and y written above stay where they are.
  if (std::fabs(angle) > 0.01)
    open += " transform=\"rotate(" + formatNumber(angle) + " " + formatNumber(baseline.x) + " " +
            formatNumber(baseline.y) + ")\"";
  // SVG by default trims spaces at the ends and collapses runs of them, which would shift the
  // remaining text.
  if (text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string::npos)
    open += " xml:space=\"preserve\"";
  out_.add(std::move(open), ">" + escapeXml(text) + "</text>", clipIndex());

  // No font metrics are at hand, so each code point is taken as half the font size wide. The sum
  // is in device units and is divided back to logical ones: 10 code points at size 12 and scale 2
  // advance by 30.
  if (updatesPosition) dc.position.x += static_cast<double>(length) * size * 0.5 / horizontalScale;
}

bool GdiPlayback::drawBitmap(BitmapDraw draw) {
  std::string mime = draw.passthroughMime;
  std::vector<std::uint8_t> encoded = std::move(draw.passthrough);
  // Passthrough bytes skip the whole block, so cropping, raster operation, colour key and alpha
  // apply only to decoded pixels.
  if (mime.empty()) {
    DecodedImage& image = draw.image;
    const std::size_t pixels = std::size_t{image.width} * image.height;
    // An alpha plane whose size does not match the pixel count is ignored.
    if (draw.useSourceAlpha && draw.alpha && draw.alpha->size() == pixels) {
      for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t* p = image.data.data() + i * 4;
        const unsigned a = (*draw.alpha)[i];
        p[3] = static_cast<std::uint8_t>(a);
        // The colours are premultiplied, while PNG stores them unmultiplied: 64 at alpha 128
        // becomes 128. The cap handles a colour larger than its alpha, and alpha 0 is left out to
        // avoid dividing by zero.
        if (a > 0 && a < 255) {
          for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(std::min(255L, std::lround(p[c] * 255.0 / a)));
        }
      }
    }
    // The source rectangle, rounded and clipped to the bitmap.
    double top = draw.sourceY;
    // Turns a distance from the bottom row into one from the top: in a bitmap 100 high, a source
    // at 10 with height 30 starts at row 60.
    if (draw.sourceFromBottom && draw.bottomUp)
      top = image.height - (draw.sourceY + draw.sourceHeight);
    // Ordering the edges lets a negative extent select pixels too: x 50 with width -40 covers
    // columns 10 to 50.
    long x0 = std::lround(std::min(draw.sourceX, draw.sourceX + draw.sourceWidth));
    long x1 = std::lround(std::max(draw.sourceX, draw.sourceX + draw.sourceWidth));
    long y0 = std::lround(std::min(top, top + draw.sourceHeight));
    long y1 = std::lround(std::max(top, top + draw.sourceHeight));
    x0 = std::clamp(x0, 0L, static_cast<long>(image.width));
    x1 = std::clamp(x1, 0L, static_cast<long>(image.width));
    y0 = std::clamp(y0, 0L, static_cast<long>(image.height));
    y1 = std::clamp(y1, 0L, static_cast<long>(image.height));
    // Nothing of the bitmap is left after clipping, which includes a source width or height of
    // zero.
    if (x1 <= x0 || y1 <= y0) return false;
    if (x0 != 0 || y0 != 0 || x1 != static_cast<long>(image.width) ||
        y1 != static_cast<long>(image.height)) {
      DecodedImage cropped{
          static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0), {}};
      cropped.data.reserve(std::size_t{cropped.width} * cropped.height * 4);
      for (long y = y0; y < y1; ++y) {
        const auto row = image.data.begin() + (static_cast<std::size_t>(y) * image.width + x0) * 4;
        cropped.data.insert(cropped.data.end(), row, row + (x1 - x0) * 4);
      }
      image = std::move(cropped);
    }
    // The third byte of the code identifies the operation: 0x00CC0020 gives 0xCC, a plain copy,
    // which none of the cases below touch.
    const unsigned code = (draw.rop >> 16) & 0xFF;
    for (std::size_t i = 0; i < image.data.size(); i += 4) {
      std::uint8_t* p = image.data.data() + i;
      const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
      const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
      // An SVG image cannot combine with what lies beneath it. White leaves the destination
      // unchanged under AND (0x88), as black does under OR (0xEE) and XOR (0x66), so those pixels
      // become transparent.
      if ((code == 0x88 && white) || ((code == 0xEE || code == 0x66) && black)) p[3] = 0;
      if (code == 0x33) {
        for (int c = 0; c < 3; ++c)
          p[c] = static_cast<std::uint8_t>(255 - p[c]);
      }
      if (draw.transparentColor) {
        // The key holds red in its lowest byte, so 0x0000FF matches pure red.
        const std::uint32_t key = *draw.transparentColor;
        if (p[0] == (key & 0xFF) && p[1] == ((key >> 8) & 0xFF) && p[2] == ((key >> 16) & 0xFF))
          p[3] = 0;
      }
      // Scales the alpha instead of replacing it, so pixels made transparent above stay
      // transparent; 100 at constant alpha 128 becomes 50.
      if (draw.constantAlpha < 255)
        p[3] =
            static_cast<std::uint8_t>(std::lround(p[3] * std::max(0, draw.constantAlpha) / 255.0));
    }
    encoded = encodePng(image);
    mime = "image/png";
  }

  const Box& box = draw.destination;
  // Three mapped corners fix the image, since the mapping is affine and the fourth corner follows
  // from them.
  const Point origin = map({box.left, box.top});
  const Point across = map({box.right, box.top});
  const Point down = map({box.left, box.bottom});
  std::string open = "<image";
  const bool axisAligned =
      across.y == origin.y && down.x == origin.x && across.x > origin.x && down.y > origin.y;
  if (axisAligned) {
    open += " x=\"" + formatNumber(origin.x) + "\" y=\"" + formatNumber(origin.y) + "\" width=\"" +
            formatNumber(across.x - origin.x) + "\" height=\"" + formatNumber(down.y - origin.y) +
            "\"";
  } else {
    // A unit square is carried onto the destination by its two edge vectors and its origin.
    // Mirrored in x, 200 by 100 at (300, 50), that is matrix(-200 0 0 100 300 50).
    open += " width=\"1\" height=\"1\" transform=\"matrix(" + formatPrecise(across.x - origin.x) +
            " " + formatPrecise(across.y - origin.y) + " " + formatPrecise(down.x - origin.x) +
            " " + formatPrecise(down.y - origin.y) + " " + formatPrecise(origin.x) + " " +
            formatPrecise(origin.y) + ")\"";
  }
  // Without this the viewer would keep the bitmap's proportions and not fill the destination.
  open += " preserveAspectRatio=\"none\" href=\"data:" + mime + ";base64," +
          bytesToBase64(encoded) + "\"";
  out_.add(std::move(open), "/>", clipIndex());
  return true;
}

}  // namespace brisle::import::metafile
