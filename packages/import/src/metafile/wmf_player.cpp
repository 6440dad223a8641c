// Windows metafiles. Records count their size in 16-bit words and carry
// 16-bit parameters, most of them in reverse order (y before x, bottom
// before top). A WMF has no reliable frame of its own: it comes from the
// window extent set by the first records, else from the placeable header's
// bounds, and the device context starts mapped so that the frame lands at
// (0, 0) to (frame width, frame height).

#include <cmath>
#include <cstdio>

#include "brisle/import/metafile/dib.h"
#include "images/byte_reader.h"
#include "metafile/gdi_playback.h"
#include "metafile/metafile_text.h"

namespace brisle::import {
namespace {

using namespace bytes;
using metafile::ArcKind;
using metafile::BitmapDraw;
using metafile::Box;
using metafile::Brush;
using metafile::GdiPlayback;
using metafile::Point;

// A file that starts with this value has a 22-byte placeable header in front of the ordinary
// 18-byte one; isWmf and convertWmf both test for it.
constexpr std::uint32_t PLACEABLE_KEY = 0x9AC6CDD7;
// Going past this limit throws in convertWmf instead of returning a picture cut short.
constexpr std::size_t MAX_RECORDS = 2'000'000;
constexpr double WMF_PIXELS_PER_MM = 96 / 25.4;
// The smallest side of the output box: with two decimals written, 10,000
// steps across it.
constexpr double MIN_OUTPUT_SIDE = 100;

// A view of one record that owns no bytes, so the file data must outlive it. Parameter word 0 is
// at byte 6, after the 4-byte size and the 2-byte function. Reads past the end give 0, which lets
// the handlers take parameters from short records without checking the length first.
struct Record {
  ByteSpan data;  // from the size field on
  std::uint16_t function = 0;
  // Parameter word i, 0 beyond the record.
  std::int16_t w(std::size_t i) const { return i16Or0(data, 6 + i * 2); }
  // The same word as w(i) but unsigned: 0xFFFF is 65535 here and -1 there. Counts, flags and
  // object numbers are read this way.
  std::uint16_t uw(std::size_t i) const { return u16Or0(data, 6 + i * 2); }
  // Covers words i and i + 1, so the parameter after it is at word i + 2.
  std::uint32_t u32(std::size_t i) const { return u32Or0(data, 6 + i * 2); }
  // The bytes from parameter word i on.
  ByteSpan from(std::size_t i) const {
    const std::size_t at = 6 + i * 2;
    return at < data.size() ? data.subspan(at) : ByteSpan{};
  }
  // Counts the whole record, including the three header words, which is why pointList subtracts 3.
  std::size_t words() const { return data.size() / 2; }
  // Reverse-order rectangle: bottom, right, top, left from word i.
  Box box(std::size_t i) const {
    // Words 40, 30, 20, 10 become left 10, top 20, right 30, bottom 40.
    return {double(w(i + 3)), double(w(i + 2)), double(w(i + 1)), double(w(i))};
  }
  Point point(std::size_t i) const { return {double(w(i + 1)), double(w(i))}; }  // y, x
};

// Functions that play has no case for but reports by name. Null means no name is listed, and play
// then asks ignored.
const char* reportedName(std::uint16_t function) {
  switch (function) {
    case 0x0419:
      return "FloodFill";
    case 0x0548:
      return "ExtFloodFill";
    case 0x0228:
      return "FillRegion";
    case 0x0429:
      return "FrameRegion";
    case 0x012A:
      return "InvertRegion";
    case 0x012B:
      return "PaintRegion";
    case 0x012C:
      return "SelectClipRegion";
    case 0x0415:
      return "ExcludeClipRect";
    case 0x0220:
      return "OffsetClipRgn";
    case 0x0922:
      return "BitBlt";
    case 0x0B23:
      return "StretchBlt";
    case 0x041F:
      return "SetPixel";
    default:
      return nullptr;
  }
}

// Functions dropped without a report. One that is neither here nor in reportedName is reported by
// its number.
bool ignored(std::uint16_t function) {
  switch (function) {
    case 0x0107:
    case 0x0231:
    case 0x0108:
    case 0x020A:
    case 0x0035:
    case 0x0037:
    case 0x0234:
    case 0x0139:
    case 0x0436:
    case 0x0626:
      return true;
    default:
      return false;
  }
}

std::string hexName(std::uint16_t function) {
  // "0x", four digits and the terminator take 7 bytes; a 16-bit value never needs more digits.
  char name[8];
  std::snprintf(name, sizeof name, "0x%04x", function);
  return name;
}

// Points stored as x, y pairs from word `first`.
std::vector<Point> pointList(const Record& r, std::size_t first, std::size_t count) {
  std::vector<Point> points;
  // The stored count is cut to the pairs the record really holds: 10 words with `first` 1 leave
  // (10 - 3 - 1) / 2 = 3 points. The comparison comes first because the unsigned subtraction would
  // wrap on a short record.
  const std::size_t available = r.words() > 3 + first ? (r.words() - 3 - first) / 2 : 0;
  count = std::min(count, available);
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    points.push_back({double(r.w(first + 2 * i)), double(r.w(first + 2 * i + 1))});
  return points;
}

// Translates records into calls on one GdiPlayback. Mapping, selected objects and colours stay
// there between records, so a player serves a single picture and must get the records in file
// order.
class WmfPlayer {
 public:
  explicit WmfPlayer(PictureBudget* budget)
      : gdi(metafile::Dialect::Wmf, {WMF_PIXELS_PER_MM, WMF_PIXELS_PER_MM}, budget) {}

  // Public because convertWmf sets up the mapping before the first record and collects the result
  // after the last.
  GdiPlayback gdi;
  void play(const Record& r);

 private:
  void createFont(const Record& r);
  void text(const Record& r, bool extended);
  void bitmap(const Record& r);
};

void WmfPlayer::createFont(const Record& r) {
  metafile::Font font;
  font.height = r.w(0);
  font.escapement = r.w(2);
  font.weight = r.w(4);
  // From word 5 on the fields are single bytes: three style flags and the charset at 0 to 3, the
  // face name at 8.
  const ByteSpan rest = r.from(5);
  font.italic = u8Or0(rest, 0) != 0;
  font.underline = u8Or0(rest, 1) != 0;
  font.strikeOut = u8Or0(rest, 2) != 0;
  font.charset = u8Or0(rest, 3);
  std::size_t length = 0;
  // The name ends at a zero byte, after 32 bytes or at the end of the record, whichever comes
  // first.
  while (length < 32 && length + 8 < rest.size() && rest[8 + length] != 0)
    ++length;
  // The charset has to be read before this, since it decides how the name bytes are decoded. An
  // empty name leaves the default face, and the test also keeps subspan from starting beyond a
  // short record.
  if (length > 0) font.face = metafile::decodeAnsi(rest.subspan(8, length), font.charset);
  gdi.addObject(font);
}

// The plain form stores count, string, y, x; the extended form stores y, x, count, options, an
// optional rectangle and then the string. Both decode with the charset of the font selected at
// that moment.
void WmfPlayer::text(const Record& r, bool extended) {
  metafile::TextRun run;
  if (!extended) {
    const std::size_t count = r.uw(0);
    const ByteSpan string = r.from(1).subspan(0, std::min(count, r.from(1).size()));
    // The string is padded to whole words, so 5 characters fill 3 words and the position follows
    // at words 4 (y) and 5 (x).
    const std::size_t after = 1 + (count + 1) / 2;
    run.reference = {double(r.w(after + 1)), double(r.w(after))};
    run.text = metafile::decodeAnsi(string, gdi.dc.font.charset);
  } else {
    run.reference = {double(r.w(1)), double(r.w(0))};
    const std::size_t count = r.uw(2);
    run.options = r.uw(3);
    std::size_t stringWord = 4;
    // The rectangle words exist only when option bit 2 or 4 is set, and they move the string from
    // word 4 to word 8. Unlike most parameters they run left, top, right, bottom.
    if (run.options & 6) {
      run.rectangle = Box{double(r.w(4)), double(r.w(5)), double(r.w(6)), double(r.w(7))};
      stringWord = 8;
    }
    const ByteSpan rest = r.from(stringWord);
    run.text =
        metafile::decodeAnsi(rest.subspan(0, std::min(count, rest.size())), gdi.dc.font.charset);
  }
  gdi.text(run);
}

// Each case fills in the draw parameters and leaves dibWord at the word where the bitmap starts;
// the shared end then splits, decodes and draws it. Records without a bitmap become pattern fills
// instead.
void WmfPlayer::bitmap(const Record& r) {
  BitmapDraw draw;
  const char* name = "";
  std::size_t dibWord = 0;
  std::uint32_t usage = 0;
  // Without a bitmap the record holds exactly the parameters its function
  // number announces in its high byte, plus one reserved word.
  const bool withoutBitmap = r.words() == std::size_t{(r.function >> 8) & 0xFFu} + 3u;
  switch (r.function) {
    case 0x0F43:  // STRETCHDIB
      name = "STRETCHDIB";
      draw.rop = r.u32(0);
      usage = r.uw(2);
      draw.sourceHeight = r.w(3);
      draw.sourceWidth = r.w(4);
      draw.sourceY = r.w(5);
      draw.sourceX = r.w(6);
      // Corner plus size, added as int so that 16-bit values cannot overflow. A negative size puts
      // right before left: x 100 with width -20 runs from 100 to 80.
      draw.destination = {double(r.w(10)), double(r.w(9)), double(r.w(10) + r.w(8)),
                          double(r.w(9) + r.w(7))};
      dibWord = 11;
      draw.sourceFromBottom = true;
      break;
    case 0x0B41: {  // DIBSTRETCHBLT
      name = "DIBSTRETCHBLT";
      // Without a bitmap the reserved word sits before the destination. Such a record has 11 + 3 =
      // 14 words, so its last parameter is word 10, which is x at 9 + 1.
      const std::size_t shift = withoutBitmap ? 1 : 0;
      draw.rop = r.u32(0);
      draw.sourceHeight = r.w(2);
      draw.sourceWidth = r.w(3);
      draw.sourceY = r.w(4);
      draw.sourceX = r.w(5);
      draw.destination = {double(r.w(9 + shift)), double(r.w(8 + shift)),
                          double(r.w(9 + shift) + r.w(7 + shift)),
                          double(r.w(8 + shift) + r.w(6 + shift))};
      dibWord = 10;
      break;
    }
    case 0x0940: {  // DIBBITBLT
      name = "DIBBITBLT";
      // Here the reserved word comes already at word 4, so the height and width move along with
      // the position.
      const std::size_t shift = withoutBitmap ? 1 : 0;
      draw.rop = r.u32(0);
      draw.sourceY = r.w(2);
      draw.sourceX = r.w(3);
      // Source and destination take their size from the same two words, so this record never
      // scales.
      draw.sourceHeight = r.w(4 + shift);
      draw.sourceWidth = r.w(5 + shift);
      draw.destination = {double(r.w(7 + shift)), double(r.w(6 + shift)),
                          double(r.w(7 + shift) + r.w(5 + shift)),
                          double(r.w(6 + shift) + r.w(4 + shift))};
      dibWord = 8;
      break;
    }
    // Reached only for 0x0D33, as play passes just four functions to this method.
    default:  // SETDIBTODEV
      name = "SETDIBTODEV";
      usage = r.uw(0);
      draw.sourceY = r.w(3);
      draw.sourceX = r.w(4);
      draw.sourceHeight = r.w(5);
      draw.sourceWidth = r.w(6);
      draw.destination = {double(r.w(8)), double(r.w(7)), double(r.w(8) + r.w(6)),
                          double(r.w(7) + r.w(5))};
      dibWord = 9;
      draw.sourceFromBottom = true;
      break;
  }
  // The function is tested as well because the other two records have no form without a bitmap,
  // even if their length happens to match.
  if (withoutBitmap && (r.function == 0x0B41 || r.function == 0x0940)) {
    gdi.patternFill(draw.destination, draw.rop, name);
    return;
  }
  // Stays false when splitting, decoding or drawing fails, so all three failures end in the single
  // report below.
  bool drawn = false;
  if (const std::optional<SplitDib> split = splitDib(r.from(dibWord), usage)) {
    if (std::optional<DecodedDib> dib = decodeDib(split->bmi, split->bits)) {
      draw.image = std::move(dib->img);
      draw.alpha = std::move(dib->alpha);
      draw.bottomUp = dib->bottomUp;
      draw.passthrough = std::move(dib->passthrough);
      draw.passthroughMime = dib->passthroughMime;
      drawn = gdi.drawBitmap(std::move(draw));
    }
  }
  if (!drawn) gdi.unsupported(std::string(name) + " (bitmap)");
}

// State records change the device context or the mapping, and drawing records use whatever is set
// at that point. Replaying them in another order would change the picture.
void WmfPlayer::play(const Record& r) {
  auto& dc = gdi.dc;
  switch (r.function) {
    case 0x0201:
      dc.backgroundColor = metafile::colorText(r.u32(0));
      break;
    case 0x0102:
      dc.backgroundMode = r.w(0);
      break;
    case 0x0103:
      gdi.setMapMode(r.w(0));
      break;
    case 0x0104:
      dc.rop2 = r.w(0);
      break;
    case 0x0106:
      dc.fillMode = r.w(0);
      break;
    case 0x0209:
      dc.textColor = metafile::colorText(r.u32(0));
      break;
    case 0x012E:
      dc.textAlign = r.uw(0);
      break;
    case 0x020B:
      gdi.setWindowOrigin(r.point(0));
      break;
    case 0x020C:
      gdi.setWindowExtent(r.point(0));
      break;
    case 0x020D:
      gdi.setViewportOrigin(r.point(0));
      break;
    case 0x020E:
      gdi.setViewportExtent(r.point(0));
      break;
    case 0x020F:
      dc.windowOrigin = {dc.windowOrigin.x + r.w(1), dc.windowOrigin.y + r.w(0)};
      break;
    case 0x0211:
      dc.viewportOrigin = {dc.viewportOrigin.x + r.w(1), dc.viewportOrigin.y + r.w(0)};
      break;
    case 0x0410:
      // The factors are stored in reverse, so they are passed from word 3 down to word 0.
      gdi.scaleWindowExtent(r.w(3), r.w(2), r.w(1), r.w(0));
      break;
    case 0x0412:
      gdi.scaleViewportExtent(r.w(3), r.w(2), r.w(1), r.w(0));
      break;
    case 0x001E:
      gdi.saveDc();
      break;
    case 0x0127:
      // Read as signed because GDI allows a negative value, which counts back from the current
      // state.
      gdi.restoreDc(r.w(0));
      break;
    case 0x0416:
      gdi.intersectClipRectangle(r.box(0));
      break;
    case 0x02FA: {
      metafile::Pen pen;
      pen.style = r.uw(0);
      // The width is a point whose y, word 2, is skipped; the colour therefore starts at word 3. A
      // width of 0 makes the pen cosmetic.
      pen.width = std::abs(r.w(1));
      pen.color = metafile::colorText(r.u32(3));
      pen.cosmetic = pen.width == 0;
      // The low four bits hold the line style, 5 being the null pen. The mask removes the cap and
      // join bits, so 0x0105 counts as null too.
      pen.null = (pen.style & 15) == 5;
      gdi.addObject(pen);
      break;
    }
    case 0x02FC: {
      const std::uint16_t style = r.uw(0);
      gdi.addObject(Brush{style == 1, metafile::colorText(r.u32(1)), style == 2});
      break;
    }
    case 0x0142: {
      // A pattern bitmap is reduced to its average colour. This grey remains when the bitmap
      // cannot be split or decoded, or is passed through without pixels to average.
      std::string color = "#808080";
      if (const std::optional<SplitDib> split = splitDib(r.from(2), r.uw(1))) {
        const std::optional<DecodedDib> dib = decodeDib(split->bmi, split->bits);
        if (dib && dib->passthroughMime.empty() && !dib->img.data.empty()) {
          const std::size_t pixels = dib->img.data.size() / 4;
          // Samples large bitmaps evenly: 1,000,000 pixels give a step of 244 and 4,099 samples.
          // The minimum of 1 keeps the loop moving for small ones.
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
          // Packed with red in the low byte, as colorText expects: averages 255, 128, 0 give
          // "#ff8000".
          color = metafile::colorText(channel(0) | channel(1) << 8 | channel(2) << 16);
        }
      }
      gdi.addObject(Brush{false, color, true});
      break;
    }
    case 0x01F9:
      gdi.addObject(Brush{false, "#808080", true});
      break;
    case 0x02FB:
      createFont(r);
      break;
    case 0x00F7:
    case 0x06FF:
      // Added although it carries no data, because records select and delete objects by number and
      // a missing one would shift the numbers after it.
      gdi.addObject(metafile::Palette{});
      break;
    case 0x012D:
      gdi.selectObject(r.uw(0));
      break;
    case 0x01F0:
      gdi.deleteObject(r.uw(0));
      break;
    case 0x0214:
      gdi.moveTo(r.point(0));
      break;
    case 0x0213:
      gdi.lineTo(r.point(0));
      break;
    case 0x0324:
      gdi.polyline(pointList(r, 1, r.uw(0)), true);
      break;
    case 0x0325:
      gdi.polyline(pointList(r, 1, r.uw(0)), false);
      break;
    case 0x0538: {
      const std::size_t figures = r.uw(0);
      std::vector<std::vector<Point>> list;
      // All the counts come first, then the points of all figures in one run. With counts 3 and 4
      // the points start at word 3 and word 9.
      std::size_t word = 1 + figures;
      for (std::size_t f = 0; f < figures && 1 + f < r.words(); ++f) {
        const std::size_t count = r.uw(1 + f);
        list.push_back(pointList(r, word, count));
        word += count * 2;
        // Stops once a count leads past the record; the figure that was cut off keeps the points
        // it had.
        if (word > r.words()) break;
      }
      gdi.polyPolyline(list, true);
      break;
    }
    case 0x041B:
      gdi.rectangle(r.box(0));
      break;
    case 0x0418:
      gdi.ellipse(r.box(0));
      break;
    case 0x061C:
      // Words 0 and 1 hold the corner height and width, which puts the rectangle at word 2.
      gdi.roundRectangle(r.box(2), r.w(1), r.w(0));
      break;
    case 0x0817:
      // Reverse order again: the end point is at word 0, the start point at word 2 and the
      // rectangle at word 4.
      gdi.arc(ArcKind::Arc, r.box(4), r.point(2), r.point(0));
      break;
    case 0x081A:
      gdi.arc(ArcKind::Pie, r.box(4), r.point(2), r.point(0));
      break;
    case 0x0830:
      gdi.arc(ArcKind::Chord, r.box(4), r.point(2), r.point(0));
      break;
    case 0x061D: {
      const Box box{double(r.w(5)), double(r.w(4)), double(r.w(5) + r.w(3)),
                    double(r.w(4) + r.w(2))};
      gdi.patternFill(box, r.u32(0), "PATBLT");
      break;
    }
    case 0x0521:
      text(r, false);
      break;
    case 0x0A32:
      text(r, true);
      break;
    case 0x0F43:
    case 0x0B41:
    case 0x0940:
    case 0x0D33:
      bitmap(r);
      break;
    default:
      if (const char* name = reportedName(r.function)) {
        gdi.unsupported(name);
      } else if (!ignored(r.function)) {
        gdi.unsupported(hexName(r.function));
      }
      break;
  }
}

}  // namespace

// A plain header has no signature, so type, header size and version must all fit. With the
// placeable key the inner header is not looked at here; convertWmf checks it.
bool isWmf(std::span<const std::uint8_t> data) {
  if (data.size() < 18) return false;
  if (u32Or0(data, 0) == PLACEABLE_KEY) return true;
  const std::uint16_t type = u16Or0(data, 0);
  const std::uint16_t headerWords = u16Or0(data, 2);
  const std::uint16_t version = u16Or0(data, 4);
  return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

// Goes through the records twice: first to find the window that defines the frame, then to play
// them with the mapping set from it. Throws MetafileError for a bad header or too many records.
MetafileConversion convertWmf(std::span<const std::uint8_t> data, const WmfOptions& options) {
  if (!isWmf(data)) throw MetafileError("Not a Windows Metafile.");
  std::size_t header = 0;
  std::optional<Box> bounds;
  double unitsPerInch = 0;
  const bool placeable = u32Or0(data, 0) == PLACEABLE_KEY;
  if (placeable) {
    const Box placed{double(i16Or0(data, 6)), double(i16Or0(data, 8)), double(i16Or0(data, 10)),
                     double(i16Or0(data, 12))};
    // Bounds without width or height are dropped, since no frame could be derived from them.
    if (placed.right != placed.left && placed.bottom != placed.top) bounds = placed;
    unitsPerInch = u16Or0(data, 14);
    header = 22;
  }
  // The caller's bounds replace the placeable ones, and also enter the size computed from
  // unitsPerInch below.
  if (options.bounds) {
    const auto& b = *options.bounds;
    bounds = Box{b[0], b[1], b[2], b[3]};
  }
  // Needed after isWmf, which accepts 18 bytes, while a placeable file needs 22 + 18 = 40.
  if (!fits(data, header, 18)) throw MetafileError("WMF header is truncated.");
  if (u16Or0(data, header + 2) != 9) throw MetafileError("WMF header is invalid.");
  const std::size_t firstRecord = header + 18;

  // The first window origin and extent, looked up before replay.
  std::optional<Point> windowOrigin, windowExtent;
  for (std::size_t at = firstRecord; at + 6 <= data.size();) {
    const std::uint64_t words = u32Or0(data, at);
    const std::uint16_t function = u16Or0(data, at + 4);
    // Three words is the record header alone; a smaller size would not get past it, and 0 would
    // loop forever. Function 0 ends the list.
    if (words < 3 || function == 0) break;
    if (function == 0x020B && !windowOrigin)
      windowOrigin = Point{double(i16Or0(data, at + 8)), double(i16Or0(data, at + 6))};
    if (function == 0x020C && !windowExtent)
      windowExtent = Point{double(i16Or0(data, at + 8)), double(i16Or0(data, at + 6))};
    if ((windowOrigin && windowExtent) || words * 2 > data.size() - at) break;
    at += words * 2;
  }

  std::optional<Point> frameSize;
  Point origin{0, 0};
  std::optional<Point> frameExtent;
  if (windowExtent && windowExtent->x != 0 && windowExtent->y != 0) {
    // The frame size is positive but the extent keeps its sign, so an upward y axis is preserved.
    // With origin y 800 and extent -800, y 800 maps to 0 and y 0 maps to 800.
    frameSize = Point{std::fabs(windowExtent->x), std::fabs(windowExtent->y)};
    frameExtent = *windowExtent;
    origin = windowOrigin ? *windowOrigin : bounds ? Point{bounds->left, bounds->top} : Point{0, 0};
  } else if (bounds) {
    frameSize =
        Point{std::fabs(bounds->right - bounds->left), std::fabs(bounds->bottom - bounds->top)};
    frameExtent = Point{bounds->right - bounds->left, bounds->bottom - bounds->top};
    origin = {bounds->left, bounds->top};
  }

  std::optional<double> widthPt, heightPt;
  // The caller's size counts only when both sides are given; otherwise 2880 units at 1440 per inch
  // give 144 points.
  if (options.widthPt && options.heightPt) {
    widthPt = options.widthPt;
    heightPt = options.heightPt;
  } else if (placeable && bounds && unitsPerInch > 0) {
    widthPt = std::fabs(bounds->right - bounds->left) / unitsPerInch * 72;
    heightPt = std::fabs(bounds->bottom - bounds->top) / unitsPerInch * 72;
  }

  // Clip art often draws in a window only a few units across; its output is
  // scaled up so that the two decimals written keep the drawing's detail.
  Point outputSize{0, 0};
  if (frameSize) {
    const double smaller = std::min(frameSize->x, frameSize->y);
    // Both sides grow by one factor, so proportions hold: 20 × 10 becomes 200 × 100, and a frame
    // with both sides at least 100 stays as it is.
    const double scale = smaller > 0 ? std::max(1.0, MIN_OUTPUT_SIDE / smaller) : 1.0;
    outputSize = Point{frameSize->x * scale, frameSize->y * scale};
  }

  WmfPlayer player(options.budget);
  GdiPlayback& gdi = player.gdi;
  if (frameSize) {
    gdi.mapModeOneIsAnisotropic = true;
    // Mode 8 is GDI's anisotropic mode, in which window and viewport extents scale each axis
    // separately. These are starting values that the records may change.
    gdi.dc.mapMode = 8;
    gdi.dc.windowOrigin = origin;
    gdi.dc.windowExtent = *frameExtent;
    gdi.dc.viewportExtent = outputSize;
    // One pixel at 96 per inch in output units: 1000 units across 75 points, or 100 pixels, give
    // 10. The lower limit is a thousandth of a frame unit.
    if (widthPt && *widthPt > 0)
      gdi.hairline =
          std::max(outputSize.x / (*widthPt * 4 / 3), 0.001 * outputSize.x / frameSize->x);
  }

  std::size_t at = firstRecord;
  while (at + 6 <= data.size()) {
    const std::uint64_t words = u32Or0(data, at);
    const std::uint16_t function = u16Or0(data, at + 4);
    if (words < 3 || function == 0) break;
    if (gdi.records() >= MAX_RECORDS) throw MetafileError("WMF has too many records.");
    gdi.countRecord();
    // A record that runs past the end is still played with the bytes there are, and then replay
    // stops.
    const std::uint64_t length = std::min<std::uint64_t>(words * 2, data.size() - at);
    player.play(Record{data.subspan(at, static_cast<std::size_t>(length)), function});
    if (length < words * 2) break;
    at += static_cast<std::size_t>(length);
  }

  double viewBox[4] = {0, 0, 1, 1};
  if (frameSize) {
    viewBox[2] = outputSize.x;
    // Without a frame the view box is taken from what was drawn, so it can be set only after
    // replay. The minimum of 0.001 keeps it from being empty for a single straight line.
    viewBox[3] = outputSize.y;
  } else if (gdi.drewAnything()) {
    const Box drawn = gdi.drawnBounds();
    viewBox[0] = drawn.left;
    viewBox[1] = drawn.top;
    viewBox[2] = std::max(0.001, drawn.right - drawn.left);
    viewBox[3] = std::max(0.001, drawn.bottom - drawn.top);
  }
  if (!widthPt || !heightPt) {
    // Undoes the enlargement so it does not affect the physical size: a frame 20 wide written as
    // 200 gives 20 × 0.75 = 15 points, taking a unit as 1/96 inch.
    const double unscale = frameSize && outputSize.x > 0 ? frameSize->x / outputSize.x : 1.0;
    widthPt = viewBox[2] * unscale * 0.75;
    heightPt = viewBox[3] * unscale * 0.75;
  }
  return gdi.finish(*widthPt, *heightPt, viewBox);
}

}  // namespace brisle::import
