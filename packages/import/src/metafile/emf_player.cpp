// Enhanced metafiles: the header gives the frame and the device's
// resolution; the records are decoded into calls on the device-context
// model. A record's fields are read as zero beyond its end, so a truncated
// record still draws what it has.

#include <cmath>
#include <cstring>

#include "brisle/import/metafile/dib.h"
#include "images/byte_reader.h"
#include "metafile/emfplus_player.h"
#include "metafile/gdi_playback.h"
#include "metafile/metafile_text.h"

namespace brisle::import {
namespace {

using namespace bytes;
using metafile::ArcKind;
using metafile::BitmapDraw;
using metafile::Box;
using metafile::Brush;
using metafile::Font;
using metafile::GdiPlayback;
using metafile::Point;

constexpr std::size_t MAX_RECORDS = 2'000'000;
constexpr std::size_t MAX_REGION_RECTANGLES = 100'000;
constexpr double DEFAULT_PIXELS_PER_MM = 96 / 25.4;

// One record: its bytes from the type field on.
struct Record {
  ByteSpan data;
  std::uint32_t type = 0;
  std::int32_t i32(std::size_t at) const { return i32Or0(data, at); }
  std::uint32_t u32(std::size_t at) const { return u32Or0(data, at); }
  float f32(std::size_t at) const {
    const std::uint32_t raw = u32Or0(data, at);
    float value;
    std::memcpy(&value, &raw, sizeof value);
    return value;
  }
  Point point(std::size_t at) const { return {double(i32(at)), double(i32(at + 4))}; }
  Point point16(std::size_t at) const {
    return {double(i16Or0(data, at)), double(i16Or0(data, at + 2))};
  }
  Box box(std::size_t at) const {
    return {double(i32(at)), double(i32(at + 4)), double(i32(at + 8)), double(i32(at + 12))};
  }
  // A part of the record given by an offset and a size from its start.
  ByteSpan part(std::uint32_t offset, std::uint32_t size) const {
    // An offset past the end gives an empty span, and the size is cut to what is left; testing the
    // offset first keeps the subtraction from wrapping.
    if (offset >= data.size()) return {};
    return data.subspan(offset, std::min<std::size_t>(size, data.size() - offset));
  }
};

// Names of records that play has no case for; they reach unsupported under these names. Null for
// all other types.
const char* reportedName(std::uint32_t type) {
  switch (type) {
    case 15:
      return "SETPIXELV";
    case 23:
      return "SETCOLORADJUSTMENT";
    case 26:
      return "OFFSETCLIPRGN";
    case 29:
      return "EXCLUDECLIPRECT";
    case 53:
      return "EXTFLOODFILL";
    case 65:
      return "FLATTENPATH";
    case 66:
      return "WIDENPATH";
    case 72:
      return "FRAMERGN";
    case 73:
      return "INVERTRGN";
    case 78:
      return "MASKBLT";
    case 79:
      return "PLGBLT";
    case 96:
      return "POLYTEXTOUTA";
    case 97:
      return "POLYTEXTOUTW";
    case 108:
      return "SMALLTEXTOUT";
    case 118:
      return "GRADIENTFILL";
    default:
      return nullptr;
  }
}

// Records that play drops without reporting, unlike unknown ones, which are passed to unsupported.
bool ignored(std::uint32_t type) {
  switch (type) {
    case 13:
    case 16:
    case 21:
    case 28:  // brush origin, mapper flags, stretch mode, meta region
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
    case 111:  // palettes
    case 70:   // comments, EMF+ included
    case 98:
    case 99:
    case 100:
    case 101:
    case 112:
    case 113:
    case 121:
    case 122:  // colour management
    case 105:
    case 106:
    case 110:  // escapes
    case 102:
    case 103:
    case 104:  // OpenGL and pixel format
    case 115:
    case 119:
    case 120:
    case 123:
    case 124:
      return true;
    default:
      return false;
  }
}

// Adds names for the bitmap records, which play handles but which can still fail to draw; any
// other type becomes text such as "EMR 107".
std::string recordName(std::uint32_t type) {
  if (const char* name = reportedName(type)) return name;
  switch (type) {
    case 76:
      return "BITBLT";
    case 77:
      return "STRETCHBLT";
    case 80:
      return "SETDIBITSTODEVICE";
    case 81:
      return "STRETCHDIBITS";
    case 114:
      return "ALPHABLEND";
    case 116:
      return "TRANSPARENTBLT";
    default:
      return "EMR " + std::to_string(type);
  }
}

// The rectangles of region data (after its 32-byte header).
std::vector<Box> regionRectangles(ByteSpan region) {
  std::vector<Box> boxes;
  const std::uint32_t count = u32Or0(region, 8);
  for (std::uint64_t i = 0; i < count && i < MAX_REGION_RECTANGLES; ++i) {
    // Computed in 64 bits; rectangle 2 starts at 32 + 2 * 16 = 64. The stated count may exceed the
    // data, so reading ends at the first rectangle that does not fit.
    const std::uint64_t at = 32 + i * 16;
    if (!fits(region, at, 16)) break;
    boxes.push_back({double(i32Or0(region, at)), double(i32Or0(region, at + 4)),
                     double(i32Or0(region, at + 8)), double(i32Or0(region, at + 12))});
  }
  return boxes;
}

// The average colour of a pattern bitmap, sampled over about 4,096 pixels.
std::string averageColor(ByteSpan bmi, ByteSpan bits) {
  const std::optional<DecodedDib> dib = decodeDib(bmi, bits);
  if (!dib || !dib->passthroughMime.empty() || dib->img.data.empty()) return "#808080";
  const std::size_t pixels = dib->img.data.size() / 4;
  // 1,000,000 pixels give a step of 244 and 4,099 samples; below 8,192 pixels each one is read.
  const std::size_t step = std::max<std::size_t>(1, pixels / 4096);
  double sum[3] = {0, 0, 0};
  std::size_t samples = 0;
  for (std::size_t i = 0; i < pixels; i += step, ++samples) {
    for (int c = 0; c < 3; ++c)
      sum[c] += dib->img.data[i * 4 + c];
  }
  const auto channel = [&](int c) {
    return static_cast<std::uint32_t>(std::lround(sum[c] / samples));
  };
  return metafile::colorText(channel(0) | channel(1) << 8 | channel(2) << 16);
}

// Turns one record at a time into calls on gdi, which holds the state between records, such as the
// device context and the stored objects. convertEmf feeds it in file order, since a record depends
// on the objects and modes set before it.
class EmfPlayer {
 public:
  EmfPlayer(Point pixelsPerMm, PictureBudget* budget)
      : gdi(metafile::Dialect::Emf, pixelsPerMm, budget) {}

  GdiPlayback gdi;

  void play(const Record& r);

 private:
  std::vector<Point> points(const Record& r, std::size_t countAt, std::size_t firstAt,
                            bool small) const;
  void polyPoly(const Record& r, bool small, bool closed);
  void bitmap(const Record& r);
  void textOut(const Record& r, bool wide);
  void createFont(const Record& r);
  void extCreatePen(const Record& r);
};

// Reads the count at countAt and the points from firstAt on, as 16-bit pairs when small is set.
// The count is limited to what the record holds before memory is reserved: 52 bytes with points
// from 28 yield at most 3 large points, whatever the count says.
std::vector<Point> EmfPlayer::points(const Record& r, std::size_t countAt, std::size_t firstAt,
                                     bool small) const {
  const std::uint32_t count = r.u32(countAt);
  const std::size_t size = small ? 4 : 8;
  const std::size_t available = r.data.size() > firstAt ? (r.data.size() - firstAt) / size : 0;
  std::vector<Point> result;
  result.reserve(std::min<std::size_t>(count, available));
  for (std::size_t i = 0; i < count && i < available; ++i)
    result.push_back(small ? r.point16(firstAt + i * 4) : r.point(firstAt + i * 8));
  return result;
}

// The figure count is at 24, the point counts start at 32, one per figure, and the points of all
// figures follow in one run.
void EmfPlayer::polyPoly(const Record& r, bool small, bool closed) {
  const std::uint32_t figures = r.u32(24);
  const std::size_t size = small ? 4 : 8;
  // Rejects a figure count whose table of counts does not fit, which also bounds the loop. The
  // size is tested first so that the subtraction cannot wrap.
  if (r.data.size() < 32 || figures > (r.data.size() - 32) / 4) return;
  std::size_t at = 32 + std::size_t{figures} * 4;
  std::vector<std::vector<Point>> list;
  for (std::uint32_t f = 0; f < figures; ++f) {
    const std::uint32_t count = r.u32(32 + f * 4);
    const std::size_t available = r.data.size() > at ? (r.data.size() - at) / size : 0;
    std::vector<Point> figure;
    for (std::size_t i = 0; i < count && i < available; ++i, at += size)
      figure.push_back(small ? r.point16(at) : r.point(at));
    // A figure cut short uses up the record, so later figures come out empty and do not start on
    // leftover bytes.
    if (count > available) at = r.data.size();
    list.push_back(std::move(figure));
  }
  gdi.polyPolyline(list, closed);
}

void EmfPlayer::createFont(const Record& r) {
  Font font;
  // The font fields start at 12 and take 92 bytes. A shorter record stores the default Font, so
  // the handle still refers to a font.
  if (r.data.size() >= 104) {
    font.height = r.i32(12);
    font.escapement = r.i32(20);
    font.weight = r.i32(28);
    font.italic = r.data[32] != 0;
    font.underline = r.data[33] != 0;
    font.strikeOut = r.data[34] != 0;
    font.charset = r.data[35];
    std::size_t length = 0;
    // The face name is at most 32 UTF-16 units and ends at the first zero; 40 + 32 * 2 = 104 stays
    // within the size tested above.
    while (length < 32 && u16Or0(r.data, 40 + length * 2) != 0)
      ++length;
    const std::string face = metafile::decodeUtf16le(r.data.subspan(40, length * 2));
    if (!face.empty()) font.face = face;
  }
  gdi.storeObject(r.u32(8), font);
}

void EmfPlayer::extCreatePen(const Record& r) {
  metafile::Pen pen;
  pen.style = r.u32(28);
  pen.width = std::fabs(double(r.i32(32)));
  pen.color = metafile::colorText(r.u32(40));
  // The pen type sits in bits 16 to 19; value 1 there is a geometric pen, whose width is in
  // logical units.
  pen.cosmetic = (pen.style & 0x000F0000) != 0x00010000;
  // Nothing is stroked for a null brush style (1) or a null line style (5 in the low four bits).
  pen.null = r.u32(36) == 1 || (pen.style & 15) == 5;
  gdi.storeObject(r.u32(8), pen);
}

void EmfPlayer::textOut(const Record& r, bool wide) {
  metafile::TextRun run;
  run.reference = r.point(36);
  const std::uint32_t count = r.u32(44);
  const std::uint32_t offset = r.u32(48);
  run.options = r.u32(52);
  const Box box = r.box(56);
  if (box.right > box.left && box.bottom > box.top) run.rectangle = box;
  // Doubling a 32-bit count can overflow, so the length is built in 64 bits and then capped for
  // part, which cuts it to the record.
  const std::uint64_t bytes = std::uint64_t{count} * (wide ? 2 : 1);
  const ByteSpan string =
      r.part(offset, static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu)));
  // Narrow text depends on the character set of the font selected at this moment, so earlier
  // select records must have been played.
  run.text =
      wide ? metafile::decodeUtf16le(string) : metafile::decodeAnsi(string, gdi.dc.font.charset);
  gdi.text(run);
}

// Collects the fields of six record types into one BitmapDraw, then decodes and draws it at the
// end. A source that cannot be decoded or drawn is reported as unsupported under the record's
// name.
void EmfPlayer::bitmap(const Record& r) {
  BitmapDraw draw;
  std::uint32_t bmiOffset = 0, bmiSize = 0, bitsOffset = 0, bitsSize = 0, usage = 0;
  const auto destination = [&](double x, double y, double w, double h) {
    draw.destination = {x, y, x + w, y + h};
  };
  switch (r.type) {
    case 76:   // BITBLT
    case 77:   // STRETCHBLT
    case 114:  // ALPHABLEND
    case 116:  // TRANSPARENTBLT
      destination(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
      draw.sourceX = r.i32(44);
      draw.sourceY = r.i32(48);
      usage = r.u32(80);
      bmiOffset = r.u32(84);
      bmiSize = r.u32(88);
      bitsOffset = r.u32(92);
      bitsSize = r.u32(96);
      // BITBLT does not scale and carries no source size, so the destination's size is used; the
      // others store theirs at 100 and 104.
      if (r.type == 76) {
        draw.sourceWidth = r.i32(32);
        draw.sourceHeight = r.i32(36);
        draw.rop = r.u32(40);
      } else {
        draw.sourceWidth = r.i32(100);
        draw.sourceHeight = r.i32(104);
      }
      if (r.type == 77) draw.rop = r.u32(40);
      // Here the field at 40 is a blend function: byte 42 is the constant alpha, and bit 0 of byte
      // 43 turns on the per-pixel alpha.
      if (r.type == 114) {
        draw.constantAlpha = u8Or0(r.data, 42);
        draw.useSourceAlpha = (u8Or0(r.data, 43) & 1) != 0;
      }
      if (r.type == 116) draw.transparentColor = r.u32(40);
      // Without a source bitmap, BITBLT and STRETCHBLT become pattern fills governed by their
      // raster operation; the other two have nothing to draw and are reported.
      if (bmiSize == 0) {
        if (r.type == 76 || r.type == 77) {
          gdi.patternFill(draw.destination, draw.rop, r.type == 76 ? "BITBLT" : "STRETCHBLT");
        } else {
          gdi.unsupported(recordName(r.type) + " (bitmap)");
        }
        return;
      }
      break;
    case 80:  // SETDIBITSTODEVICE
      destination(r.i32(24), r.i32(28), r.i32(40), r.i32(44));
      draw.sourceX = r.i32(32);
      draw.sourceY = r.i32(36);
      draw.sourceWidth = r.i32(40);
      draw.sourceHeight = r.i32(44);
      bmiOffset = r.u32(48);
      bmiSize = r.u32(52);
      bitsOffset = r.u32(56);
      bitsSize = r.u32(60);
      usage = r.u32(64);
      // Source y counts from the bottom edge of the bitmap in the DIB records, unlike the BITBLT
      // group.
      draw.sourceFromBottom = true;
      break;
    default:  // STRETCHDIBITS
      destination(r.i32(24), r.i32(28), r.i32(72), r.i32(76));
      draw.sourceX = r.i32(32);
      draw.sourceY = r.i32(36);
      draw.sourceWidth = r.i32(40);
      draw.sourceHeight = r.i32(44);
      bmiOffset = r.u32(48);
      bmiSize = r.u32(52);
      bitsOffset = r.u32(56);
      bitsSize = r.u32(60);
      usage = r.u32(64);
      draw.rop = r.u32(68);
      draw.sourceFromBottom = true;
      if (bmiSize == 0) {
        gdi.patternFill(draw.destination, draw.rop, "STRETCHDIBITS");
        return;
      }
      break;
  }
  std::optional<DecodedDib> dib;
  // Usage 1 means the colour table holds palette indices. Palette records are ignored, so there
  // are no colours to look up, and the bitmap is reported instead of drawn.
  if (usage != 1) dib = decodeDib(r.part(bmiOffset, bmiSize), r.part(bitsOffset, bitsSize));
  bool drawn = false;
  if (dib) {
    draw.image = std::move(dib->img);
    draw.alpha = std::move(dib->alpha);
    draw.bottomUp = dib->bottomUp;
    draw.passthrough = std::move(dib->passthrough);
    draw.passthroughMime = dib->passthroughMime;
    drawn = gdi.drawBitmap(std::move(draw));
  }
  if (!drawn) gdi.unsupported(recordName(r.type) + " (bitmap)");
}

// Dispatches on the record type. Simple records keep their values from 8 on; those with one list
// of points have a bounding box at 8, the count at 24 and the points at 28. Types 85 to 91 repeat
// 2 to 8 with 16-bit points, as 92 does for 56.
void EmfPlayer::play(const Record& r) {
  auto& dc = gdi.dc;
  switch (r.type) {
    case 1:
      break;  // header, read before replay
    case 2:
      gdi.polyBezier(points(r, 24, 28, false), false);
      break;
    case 3:
      gdi.polyline(points(r, 24, 28, false), true);
      break;
    case 4:
      gdi.polyline(points(r, 24, 28, false), false);
      break;
    case 5:
      gdi.polyBezier(points(r, 24, 28, false), true);
      break;
    case 6:
      gdi.polylineTo(points(r, 24, 28, false));
      break;
    case 7:
      polyPoly(r, false, false);
      break;
    case 8:
      polyPoly(r, false, true);
      break;
    case 9:
      gdi.setWindowExtent(r.point(8));
      break;
    case 10:
      gdi.setWindowOrigin(r.point(8));
      break;
    case 11:
      gdi.setViewportExtent(r.point(8));
      break;
    case 12:
      gdi.setViewportOrigin(r.point(8));
      break;
    case 17:
      gdi.setMapMode(static_cast<int>(r.u32(8)));
      break;
    case 18:
      dc.backgroundMode = static_cast<int>(r.u32(8));
      break;
    case 19:
      dc.fillMode = static_cast<int>(r.u32(8));
      break;
    case 20:
      dc.rop2 = static_cast<int>(r.u32(8));
      break;
    case 22:
      dc.textAlign = r.u32(8);
      break;
    case 24:
      dc.textColor = metafile::colorText(r.u32(8));
      break;
    case 25:
      dc.backgroundColor = metafile::colorText(r.u32(8));
      break;
    case 27:
      gdi.moveTo(r.point(8));
      break;
    case 30:
      gdi.intersectClipRectangle(r.box(8));
      break;
    case 31:
      gdi.scaleViewportExtent(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
      break;
    case 32:
      gdi.scaleWindowExtent(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
      break;
    case 33:
      gdi.saveDc();
      break;
    case 34:
      gdi.restoreDc(r.i32(8));
      break;
    case 35:
    case 36: {
      const metafile::Matrix given{r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28)};
      // A matrix with NaN or infinity in it is dropped and the old transform stays, since it would
      // spoil the coordinates that follow.
      const bool finite = std::isfinite(given.a) && std::isfinite(given.b) &&
                          std::isfinite(given.c) && std::isfinite(given.d) &&
                          std::isfinite(given.e) && std::isfinite(given.f);
      if (r.type == 35) {
        if (finite) dc.world = given;
        break;
      }
      // Mode 1 resets to the identity, 2 and 3 multiply the given matrix on the left or right of
      // the current one, and 4 replaces it; the order matters because matrix products do not
      // commute.
      switch (r.u32(32)) {
        case 1:
          dc.world = {};
          break;
        case 2:
          if (finite) dc.world = metafile::compose(given, dc.world);
          break;
        case 3:
          if (finite) dc.world = metafile::compose(dc.world, given);
          break;
        case 4:
          if (finite) dc.world = given;
          break;
        default:
          break;
      }
      break;
    }
    case 37:
      gdi.selectObject(r.u32(8));
      break;
    case 38: {
      metafile::Pen pen;
      pen.style = r.u32(12);
      pen.width = std::fabs(double(r.i32(16)));
      pen.color = metafile::colorText(r.u32(24));
      pen.cosmetic = pen.width == 0;
      pen.null = (pen.style & 15) == 5;
      gdi.storeObject(r.u32(8), pen);
      break;
    }
    case 39: {
      const std::uint32_t style = r.u32(12);
      gdi.storeObject(r.u32(8), Brush{style == 1, metafile::colorText(r.u32(16)), style == 2});
      break;
    }
    case 40:
      gdi.deleteObject(r.u32(8));
      break;
    case 41:
      gdi.angleArc(r.point(8), r.u32(16), r.f32(20), r.f32(24));
      break;
    case 42:
      gdi.ellipse(r.box(8));
      break;
    case 43:
      gdi.rectangle(r.box(8));
      break;
    case 44:
      gdi.roundRectangle(r.box(8), r.i32(24), r.i32(28));
      break;
    case 45:
      gdi.arc(ArcKind::Arc, r.box(8), r.point(24), r.point(32));
      break;
    case 46:
      gdi.arc(ArcKind::Chord, r.box(8), r.point(24), r.point(32));
      break;
    case 47:
      gdi.arc(ArcKind::Pie, r.box(8), r.point(24), r.point(32));
      break;
    case 54:
      gdi.lineTo(r.point(8));
      break;
    case 55:
      gdi.arc(ArcKind::ArcTo, r.box(8), r.point(24), r.point(32));
      break;
    case 56:
    case 92: {
      const bool small = r.type == 92;
      std::vector<Point> list = points(r, 24, 28, small);
      // The type bytes follow the points at the place given by the stated count, not by the
      // shortened list: 5 small points put them at 28 + 5 * 4 = 48. A missing byte reads as 0.
      const std::size_t typesAt = 28 + std::size_t{r.u32(24)} * (small ? 4 : 8);
      std::vector<std::uint8_t> types;
      for (std::size_t i = 0; i < list.size(); ++i)
        types.push_back(u8Or0(r.data, typesAt + i));
      gdi.polyDraw(list, types);
      break;
    }
    case 57:
      dc.clockwise = r.u32(8) == 2;
      break;
    case 58:
      dc.miterLimit = r.u32(8);
      break;
    case 59:
      gdi.beginPath();
      break;
    case 60:
      gdi.endPath();
      break;
    case 61:
      gdi.closeFigure();
      break;
    case 62:
      // The first flag fills, the second strokes: types 62, 63 and 64 are fill, both and stroke.
      gdi.drawPath(true, false);
      break;
    case 63:
      gdi.drawPath(true, true);
      break;
    case 64:
      gdi.drawPath(false, true);
      break;
    case 67:
      gdi.selectClipPath();
      break;
    case 68:
      gdi.abortPath();
      break;
    case 71: {
      // This region record names its own brush by handle, so its region starts at 32; type 74 uses
      // the selected brush and starts at 28.
      const Brush brush = gdi.objectBrush(r.u32(28));
      gdi.fillRectangles(regionRectangles(r.part(32, r.u32(24))), brush);
      break;
    }
    case 74:
      gdi.fillRectangles(regionRectangles(r.part(28, r.u32(24))), dc.brush);
      break;
    case 75: {
      const std::uint32_t size = r.u32(8);
      const std::uint32_t mode = r.u32(12);
      // Copy mode (5) without a region removes the clip altogether. It is tested first, because
      // the next branch would otherwise set a clip with no rectangles.
      if (mode == 5 && size == 0) {
        gdi.removeClip();
      } else if (mode == 5 || mode == 1) {
        gdi.setClipRegion(regionRectangles(r.part(16, size)));
      } else {
        gdi.unsupported("EXTSELECTCLIPRGN (" + std::to_string(mode) + ")");
      }
      break;
    }
    case 76:
    case 77:
    case 80:
    case 81:
    case 114:
    case 116:
      bitmap(r);
      break;
    case 82:
      createFont(r);
      break;
    case 83:
      textOut(r, false);
      break;
    case 84:
      textOut(r, true);
      break;
    case 85:
      gdi.polyBezier(points(r, 24, 28, true), false);
      break;
    case 86:
      gdi.polyline(points(r, 24, 28, true), true);
      break;
    case 87:
      gdi.polyline(points(r, 24, 28, true), false);
      break;
    case 88:
      gdi.polyBezier(points(r, 24, 28, true), true);
      break;
    case 89:
      gdi.polylineTo(points(r, 24, 28, true));
      break;
    case 90:
      polyPoly(r, true, false);
      break;
    case 91:
      polyPoly(r, true, true);
      break;
    case 93:
    case 94: {
      // The pattern is reduced to its average colour. The four fields from 16 on are offset and
      // size of the bitmap header, then offset and size of the bits.
      const Brush brush{
          false, averageColor(r.part(r.u32(16), r.u32(20)), r.part(r.u32(24), r.u32(28))), true};
      gdi.storeObject(r.u32(8), brush);
      break;
    }
    case 95:
      extCreatePen(r);
      break;
    default:
      if (!ignored(r.type)) gdi.unsupported(recordName(r.type));
      break;
  }
}

}  // namespace

// Type 1 and the signature at 40 identify the header. The 88 bytes cover the fixed fields up to
// the device size in millimetres, the last of which ends at 84 + 4.
bool isEmf(std::span<const std::uint8_t> data) {
  return data.size() >= 88 && u32Or0(data, 0) == 1 && u32Or0(data, 40) == 0x464D4520;
}

// Works in three steps: derive pixels per millimetre from the header, play the records in order,
// then choose the view box and the size in points. Throws MetafileError for other data and for too
// many records; a malformed record just ends the replay, and what was drawn before is kept.
MetafileConversion convertEmf(std::span<const std::uint8_t> data, const EmfOptions& options) {
  if (!isEmf(data)) throw MetafileError("Not an Enhanced Metafile.");
  const std::uint32_t headerSize = u32Or0(data, 4);
  const Box bounds{double(i32Or0(data, 8)), double(i32Or0(data, 12)), double(i32Or0(data, 16)),
                   double(i32Or0(data, 20))};
  const Box frame{double(i32Or0(data, 24)), double(i32Or0(data, 28)), double(i32Or0(data, 32)),
                  double(i32Or0(data, 36))};
  const double devicePixels[2] = {double(i32Or0(data, 72)), double(i32Or0(data, 76))};
  const double deviceMm[2] = {double(i32Or0(data, 80)), double(i32Or0(data, 84))};
  double pixelsPerMm[2] = {DEFAULT_PIXELS_PER_MM, DEFAULT_PIXELS_PER_MM};
  for (int axis = 0; axis < 2; ++axis) {
    double value = DEFAULT_PIXELS_PER_MM;
    if (devicePixels[axis] > 0 && deviceMm[axis] > 0) value = devicePixels[axis] / deviceMm[axis];
    // Longer headers also give the device size in micrometres, which is more exact than whole
    // millimetres and takes over when positive: 1920 pixels over 508,000 give about 3.78 per
    // millimetre.
    if (headerSize >= 108) {
      const double micrometres = i32Or0(data, 100 + axis * 4);
      if (micrometres > 0 && devicePixels[axis] > 0)
        value = devicePixels[axis] * 1000 / micrometres;
    }
    // Values outside this range leave the default for the axis, so the later divisions by
    // pixelsPerMm are by a positive finite number.
    if (std::isfinite(value) && value > 0 && value <= 100'000) pixelsPerMm[axis] = value;
  }

  EmfPlayer player({pixelsPerMm[0], pixelsPerMm[1]}, options.budget);
  std::vector<std::uint8_t> plusRecords;
  std::size_t offset = 0;
  while (offset + 8 <= data.size()) {
    const std::uint32_t type = u32Or0(data, offset);
    const std::uint32_t size = u32Or0(data, offset + 4);
    // A size of 0 would stall the loop, and one past the end would reach beyond the data.
    if (size < 8 || size % 4 != 0 || size > data.size() - offset) break;
    if (player.gdi.records() >= MAX_RECORDS) throw MetafileError("EMF has too many records.");
    player.gdi.countRecord();
    if (type == 14) break;
    // EMF+ data travels inside comment records. It is gathered here past the 8-byte head, while
    // play ignores the comment itself.
    if (type == 70) metafile::collectEmfPlus(data.subspan(offset + 8, size - 8), plusRecords);
    player.play(Record{data.subspan(offset, size), type});
    offset += size;
  }
  // A drawing held only in EMF+ records has no GDI fallback to show.
  if (player.gdi.elements() == 0 && !plusRecords.empty())
    metafile::playEmfPlus(plusRecords, player.gdi);

  double viewBox[4];
  double widthPt, heightPt;
  const double mmToPt = 72 / 25.4;
  // The frame is in hundredths of a millimetre: a width of 2540 is 25.4 mm, which gives 72 pt and,
  // at 96 pixels per inch, 96 view box units.
  if (frame.right > frame.left && frame.bottom > frame.top) {
    viewBox[0] = frame.left / 100 * pixelsPerMm[0];
    viewBox[1] = frame.top / 100 * pixelsPerMm[1];
    viewBox[2] = (frame.right - frame.left) / 100 * pixelsPerMm[0];
    viewBox[3] = (frame.bottom - frame.top) / 100 * pixelsPerMm[1];
    widthPt = (frame.right - frame.left) / 100 * mmToPt;
    heightPt = (frame.bottom - frame.top) / 100 * mmToPt;
  } else {
    const double width = bounds.right - bounds.left;
    const double height = bounds.bottom - bounds.top;
    // Bounds are inclusive pixels, hence the + 1 below: left 0 and right 99 are 100 wide. Inverted
    // bounds, or ones with no extent at all, are passed over for what was really drawn.
    if (width >= 0 && height >= 0 && (width > 0 || height > 0)) {
      viewBox[0] = bounds.left;
      viewBox[1] = bounds.top;
      viewBox[2] = width + 1;
      viewBox[3] = height + 1;
    } else if (player.gdi.drewAnything()) {
      const Box drawn = player.gdi.drawnBounds();
      viewBox[0] = drawn.left;
      viewBox[1] = drawn.top;
      // A single horizontal or vertical line can have no extent on one axis; the minimum keeps the
      // view box from being empty.
      viewBox[2] = std::max(0.001, drawn.right - drawn.left);
      viewBox[3] = std::max(0.001, drawn.bottom - drawn.top);
    } else {
      viewBox[0] = viewBox[1] = 0;
      viewBox[2] = viewBox[3] = 1;
    }
    widthPt = viewBox[2] / pixelsPerMm[0] * mmToPt;
    heightPt = viewBox[3] / pixelsPerMm[1] * mmToPt;
  }
  return player.gdi.finish(widthPt, heightPt, viewBox);
}

}  // namespace brisle::import
