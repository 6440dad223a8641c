// EMF+ records played through the GDI device-context model: GDI+ objects
// (brushes, pens, paths, fonts, images) are kept by their 0–63 ids, and
// each drawing record selects the pen or brush it names and draws with the
// GDI operations. GDI+ colours carry alpha, which the SVG side has no
// place for: a fully transparent colour draws nothing, any other is drawn
// opaque. Every read outside a record yields zero.

#include "metafile/emfplus_player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <variant>

#include "images/byte_reader.h"
#include "metafile/metafile_text.h"

namespace brisle::import::metafile {
namespace {

using namespace bytes;

constexpr std::uint32_t EMFPLUS_SIGNATURE = 0x2B464D45;  // "EMF+"
// Compared with the record count kept by GdiPlayback, which playEmfPlus advances for each EMF+
// record, so this is no separate allowance for one call of it.
constexpr std::size_t MAX_RECORDS = 2'000'000;
constexpr std::uint32_t MAX_POINTS = 1'000'000;
// Serves two limits: the record bytes collected from all comments in collectEmfPlus, and the parts
// of one continued object in storeObject.
constexpr std::size_t MAX_OBJECT_BYTES = 64u << 20;
constexpr std::size_t MAX_SAVED_STATES = 1024;
// At four bytes per decoded pixel this bounds one image buffer to 200 MB.
constexpr std::uint32_t MAX_IMAGE_PIXELS = 50'000'000;

// Record flags.
constexpr std::uint16_t SOLID_COLOR = 0x8000;  // the brush id is an ARGB colour
constexpr std::uint16_t COMPRESSED = 0x4000;   // 16-bit integer coordinates
constexpr std::uint16_t RELATIVE = 0x0800;     // relative, variable-length coordinates
// CLOSED, APPEND and WINDING are the same bit; which one it means depends on the record type, so
// test it only in the branch of the record concerned.
constexpr std::uint16_t CLOSED = 0x2000;       // DrawLines: closes the figure
constexpr std::uint16_t APPEND = 0x2000;       // transform records: after the current one
constexpr std::uint16_t WINDING = 0x2000;      // fill records: non-zero winding

// Reinterprets the four bytes through memcpy, which avoids breaking the aliasing rules. Infinity
// and NaN become 0, so the points, matrices and sizes built from these values start from finite
// numbers.
float f32At(ByteSpan data, std::size_t at) {
  const std::uint32_t raw = u32Or0(data, at);
  float value;
  std::memcpy(&value, &raw, sizeof value);
  return std::isfinite(value) ? value : 0.0f;
}

// Calling subspan with an offset past the end is undefined, so an offset at or beyond the end
// gives an empty span instead, from which the Or0 readers yield zeros.
ByteSpan tail(ByteSpan data, std::size_t from) {
  return from >= data.size() ? ByteSpan{} : data.subspan(from);
}

// Alpha sits in the top byte and only decides whether anything is drawn. For 0xFF112233, text()
// swaps red and blue and hands 0x332211 to colorText.
struct Color {
  std::uint32_t argb = 0xFF000000;
  bool visible() const { return (argb >> 24) != 0; }
  // "#rrggbb" through the GDI colour order (red in the low byte).
  std::string text() const {
    return colorText(((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF));
  }
};

// Any brush reduced to one colour. The approximate mark says that a hatch, gradient or texture was
// flattened, and useBrush passes it on to the device context.
struct PlusBrush {
  Color color;
  bool approximate = false;
};

struct PlusPen {
  double width = 1;
  PlusBrush brush;
};

// The two vectors run in parallel, one type byte per point. The low three bits are 0 for a start,
// 1 for a line and 3 for a Bézier point; 0x80 closes the figure. Whoever builds a path keeps both
// the same length, as drawPath hands them on together.
struct PlusPath {
  std::vector<Point> points;
  std::vector<std::uint8_t> types;
};

struct PlusFont {
  double emSize = 12;
  std::uint32_t unit = 3;
  std::int32_t style = 0;
  std::string family = "Arial";
};

// Holds either decoded RGBA pixels or an encoded file, never both. An empty mime means pixels, and
// drawImage chooses its branch by that.
struct PlusImage {
  DecodedImage pixels;
  std::vector<std::uint8_t> encoded;  // PNG or JPEG bytes, drawn as they are
  std::string mime;
};

struct PlusFormat {
  std::uint32_t alignment = 0;  // 0 near, 1 centre, 2 far
};

using PlusObject = std::variant<PlusBrush, PlusPen, PlusPath, PlusFont, PlusImage, PlusFormat>;

// Points per unit of the GDI+ units, at a resolution of `dpi`.
double unitScale(std::uint32_t unit, double dpi) {
  // The result is in pixels of the given resolution: at 96 dpi a point gives 96 / 72 = 1.33 and a
  // millimetre 96 / 25.4 = 3.78. Unknown units fall back to 1.
  switch (unit) {
    case 3:
      return dpi / 72;  // point
    case 4:
      return dpi;  // inch
    case 5:
      return dpi / 300;  // document
    case 6:
      return dpi / 25.4;  // millimetre
    default:
      return 1;  // world, display and pixel
  }
}

// The type at offset 4 decides where the colour lies. Empty data reads as type 0 with colour 0,
// which is fully transparent, so a pen or brush cut short before its colour draws nothing.
PlusBrush readBrush(ByteSpan data) {
  PlusBrush brush;
  switch (u32Or0(data, 4)) {
    case 0:  // solid
      brush.color.argb = u32Or0(data, 8);
      break;
    case 1:  // hatch: its foreground colour
      brush.color.argb = u32Or0(data, 12);
      brush.approximate = true;
      break;
    case 4: {  // linear gradient: the colour half way
      const std::uint32_t a = u32Or0(data, 32), b = u32Or0(data, 36);
      std::uint32_t mixed = 0;
      // Averages each byte on its own, alpha included, so no channel carries into the next.
      // 0xFFFF0000 and 0xFF0000FF give 0xFF7F007F, as 255 / 2 rounds down to 127.
      for (int shift = 0; shift < 32; shift += 8)
        mixed |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
      brush.color.argb = mixed;
      brush.approximate = true;
      break;
    }
    default:  // textures and path gradients
      brush.color.argb = 0xFF808080;
      brush.approximate = true;
      break;
  }
  return brush;
}

// The pen's brush comes after a run of optional fields whose presence is told by flag bits. All of
// them must be stepped over in the right order and length, or the colour is read from the wrong
// place.
PlusPen readPen(ByteSpan data) {
  PlusPen pen;
  const std::uint32_t flags = u32Or0(data, 8);
  pen.width = std::fabs(f32At(data, 16));
  std::size_t at = 20;
  // Optional fields in flag order; only their lengths matter here.
  const std::array<std::pair<std::uint32_t, std::size_t>, 11> fixed = {{{0x1, 24},
                                                                        {0x2, 4},
                                                                        {0x4, 4},
                                                                        {0x8, 4},
                                                                        {0x10, 4},
                                                                        {0x20, 4},
                                                                        {0x40, 4},
                                                                        {0x80, 4},
                                                                        {0x100, 0},
                                                                        {0x200, 4},
                                                                        {0x400, 0}}};
  for (const auto& [flag, length] : fixed) {
    if (!(flags & flag)) continue;
    // A length of 0 in the table marks a counted array: a u32 count followed by that many
    // four-byte values. A count of 3 therefore skips 4 + 3 * 4 = 16 bytes.
    at += length == 0 ? 4 + std::size_t{u32Or0(data, at)} * 4 : length;
  }
  // These two fields give their length in bytes, not in four-byte elements, and so can't share the
  // table above.
  for (std::uint32_t flag : {0x800u, 0x1000u}) {
    if (flags & flag) at += 4 + std::size_t{u32Or0(data, at)};
  }
  pen.brush = readBrush(tail(data, at));
  return pen;
}

// Points of a record, plain (f32 pairs), compressed (i16 pairs) or
// relative (7- or 15-bit offsets from the previous point).
std::vector<Point> readPoints(ByteSpan data, std::size_t at, std::uint32_t count,
                              std::uint16_t flags, std::size_t* end = nullptr) {
  // On return, end holds the offset just past the points read, which is how readPath finds the
  // type bytes that follow. Fewer points than asked for come back when the data runs out, so
  // callers check the size they need.
  std::vector<Point> points;
  count = std::min(count, MAX_POINTS);
  if (flags & RELATIVE) {
    Point last{0, 0};
    for (std::uint32_t i = 0; i < count && at < data.size(); ++i) {
      Point delta;
      for (double* value : {&delta.x, &delta.y}) {
        const std::uint8_t first = u8Or0(data, at);
        // The top bit selects the two-byte form, and the remaining 15 or 7 bits are sign-extended
        // by hand. The bytes 0xFF 0xFE give 0x7FFE, less 0x8000, which is -2; the single byte 0x7F
        // gives 127 - 128 = -1.
        if (first & 0x80) {
          std::int32_t v = ((first & 0x7F) << 8) | u8Or0(data, at + 1);
          if (v & 0x4000) v -= 0x8000;
          *value = v;
          at += 2;
        } else {
          std::int32_t v = first & 0x7F;
          if (v & 0x40) v -= 0x80;
          *value = v;
          at += 1;
        }
      }
      // Offsets accumulate from the origin, so the first point is its own offset from (0, 0).
      // Deltas (5, 5) and (-2, 1) give the points (5, 5) and (3, 6).
      last = {last.x + delta.x, last.y + delta.y};
      points.push_back(last);
    }
  } else {
    const std::size_t size = (flags & COMPRESSED) ? 4 : 8;
    // Only whole points that fit in the remaining bytes count. Cutting the count here, before
    // reserve, keeps a false count from allocating memory for points that are not there.
    const std::size_t available = at < data.size() ? (data.size() - at) / size : 0;
    count = static_cast<std::uint32_t>(std::min<std::size_t>(count, available));
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i, at += size) {
      if (flags & COMPRESSED)
        points.push_back({double(i16Or0(data, at)), double(i16Or0(data, at + 2))});
      else
        points.push_back({f32At(data, at), f32At(data, at + 4)});
    }
  }
  if (end) *end = at;
  return points;
}

// Rectangles as x, y, width, height.
std::vector<Box> readRects(ByteSpan data, std::size_t at, std::uint32_t count,
                           std::uint16_t flags) {
  // A rectangle is read as two points, the origin and then the size. Limiting the count to half of
  // MAX_POINTS first keeps the doubling from overflowing. Only the COMPRESSED bit is passed on, so
  // rectangles are never taken as relative. The values 10, 20, 30, 40 become a box from (10, 20)
  // to (40, 60).
  const std::vector<Point> corners =
      readPoints(data, at, std::min(count, MAX_POINTS / 2) * 2, flags & COMPRESSED);
  std::vector<Box> boxes;
  for (std::size_t i = 0; i + 1 < corners.size(); i += 2) {
    const Point origin = corners[i], size = corners[i + 1];
    boxes.push_back({origin.x, origin.y, origin.x + size.x, origin.y + size.y});
  }
  return boxes;
}

PlusPath readPath(ByteSpan data) {
  PlusPath path;
  const std::uint32_t count = std::min(u32Or0(data, 4), MAX_POINTS);
  const std::uint16_t flags = static_cast<std::uint16_t>(u32Or0(data, 8));
  std::size_t at = 12;
  // The points have no fixed length in the compressed and relative forms, so readPoints moves the
  // offset on to the first type byte.
  path.points = readPoints(data, at, count, flags, &at);
  if (flags & 0x1000) {  // run-length encoded types
    // Each pair is a head byte, whose low six bits are the run length, and the type to repeat. A
    // run is cut to the points still without a type, and an empty run ends the list.
    while (path.types.size() < path.points.size() && at + 1 < data.size()) {
      const std::uint8_t head = u8Or0(data, at);
      const std::size_t run = head & 0x3F;
      path.types.insert(path.types.end(), std::min(run, path.points.size() - path.types.size()),
                        u8Or0(data, at + 1));
      at += 2;
      if (run == 0) break;
    }
  } else {
    for (std::size_t i = 0; i < path.points.size(); ++i)
      path.types.push_back(u8Or0(data, at + i));
  }
  // Types missing from short data become 1, a line, so there is one type for each point.
  path.types.resize(path.points.size(), 1);
  return path;
}

PlusFont readFont(ByteSpan data) {
  PlusFont font;
  font.emSize = std::fabs(f32At(data, 4));
  font.unit = u32Or0(data, 8);
  font.style = i32Or0(data, 12);
  // The length counts UTF-16 units, hence the doubling below. The byte count is also limited to
  // what the data holds, because first() must not be asked for more than the span has.
  const std::uint32_t length = std::min<std::uint32_t>(u32Or0(data, 20), 64);
  const std::string family = decodeUtf16le(
      tail(data, 24).first(std::min<std::size_t>(std::size_t{length} * 2, tail(data, 24).size())));
  if (!family.empty()) font.family = family;
  return font;
}

// Gives nothing for what can't be drawn, which storeObject reports as unsupported. Encoded files
// are recognised by their first two bytes and kept as they are; raw pixels are turned into
// top-down RGBA.
std::optional<PlusImage> readImage(ByteSpan data) {
  if (u32Or0(data, 4) != 1) return std::nullopt;  // metafile images are not played
  const std::uint32_t width = u32Or0(data, 8), height = u32Or0(data, 12);
  const std::int32_t stride = i32Or0(data, 16);
  const std::uint32_t format = u32Or0(data, 20);
  PlusImage image;
  const ByteSpan pixels = tail(data, 28);
  if (u32Or0(data, 24) == 1) {  // compressed: a PNG, JPEG, … file
    if (pixels.size() >= 8 && pixels[0] == 0x89 && pixels[1] == 'P') {
      image.mime = "image/png";
    } else if (pixels.size() >= 3 && pixels[0] == 0xFF && pixels[1] == 0xD8) {
      image.mime = "image/jpeg";
    } else {
      return std::nullopt;
    }
    image.encoded.assign(pixels.begin(), pixels.end());
    return image;
  }
  const int bytesPerPixel = format == 0x0026200A || format == 0x000E200B || format == 0x00022009 ? 4
                            : format == 0x00021808                                               ? 3
                                                   : 0;
  // These checks carry the loops below, which index the pixels without further tests. Rows must
  // run downwards, hold all their pixels and lie wholly inside the data, padding of the last row
  // included. The products are formed in 64 bits so that large fields can't wrap round and pass.
  if (bytesPerPixel == 0 || width == 0 || height == 0 ||
      std::uint64_t{width} * height > MAX_IMAGE_PIXELS || stride < 0 ||
      std::uint64_t(stride) < std::uint64_t{width} * bytesPerPixel ||
      std::uint64_t(stride) * height > pixels.size())
    return std::nullopt;
  image.pixels.width = width;
  image.pixels.height = height;
  image.pixels.data.resize(std::size_t{width} * height * 4);
  const bool hasAlpha = format == 0x0026200A || format == 0x000E200B;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t from = std::size_t(stride) * y + std::size_t{x} * bytesPerPixel;
      std::uint8_t* to = image.pixels.data.data() + (std::size_t{y} * width + x) * 4;
      const std::uint8_t a = hasAlpha ? pixels[from + 3] : 255;
      for (int c = 0; c < 3; ++c) {
        std::uint32_t v = pixels[from + 2 - c];  // stored B, G, R
        // This format stores colours already multiplied by alpha, and the division undoes it: 64
        // at alpha 128 becomes 64 * 255 / 128 = 127. Alpha 0 would divide by zero and 255 changes
        // nothing, so both are left out. The minimum catches a colour larger than its alpha.
        if (format == 0x000E200B && a > 0 && a < 255) v = std::min(255u, v * 255 / a);
        to[c] = static_cast<std::uint8_t>(v);
      }
      to[3] = a;
    }
  }
  return image;
}

// Bézier control points of a cardinal spline through `points`.
std::vector<Point> cardinalBeziers(const std::vector<Point>& points, double tension, bool closed) {
  std::vector<Point> out;
  const std::size_t n = points.size();
  if (n < 2) return out;
  const double k = tension / 3;
  const auto count = static_cast<std::ptrdiff_t>(n);
  // Gives the neighbours beyond either end: a closed curve wraps round, an open one repeats its
  // end point. The extra count before the second remainder is needed because the remainder of -1
  // is negative in C++.
  auto at = [&](std::ptrdiff_t i) {
    const std::ptrdiff_t j =
        closed ? ((i % count) + count) % count : std::clamp<std::ptrdiff_t>(i, 0, count - 1);
    return points[static_cast<std::size_t>(j)];
  };
  out.push_back(points[0]);
  const std::size_t segments = closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const auto s = static_cast<std::ptrdiff_t>(i);
    const Point p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
    // Each handle follows the line between the neighbours on both sides of its point. For (0, 0),
    // (3, 0), (6, 0) at tension 0.5, k is 1/6 and the first segment gets handles at x = 0 + 3/6 =
    // 0.5 and x = 3 - 6/6 = 2. The result holds one start point and three points per segment.
    out.push_back({p1.x + k * (p2.x - p0.x), p1.y + k * (p2.y - p0.y)});
    out.push_back({p2.x - k * (p3.x - p1.x), p2.y - k * (p3.y - p1.y)});
    out.push_back(p2);
  }
  return out;
}

// Plays one stream of records. play() dispatches on the type; object records fill objects_, state
// records change state_ and the device context, and drawing records look up a pen or brush, select
// it with usePen or useBrush and then call the GDI operations. State_ is the master copy of the
// transform: the context's world matrix is always derived from it by applyTransform, so any change
// to state_.world, the page fields or dpi_ must be followed by that call.
class EmfPlusPlayer {
 public:
  explicit EmfPlusPlayer(GdiPlayback& gdi) : gdi_(gdi) {
    // Starts from a fresh context, so pens, clips and transforms left by earlier GDI records don't
    // affect the EMF+ drawing. The world matrix must then be set again.
    gdi_.dc = DeviceContext{};
    applyTransform();
  }

  void play(std::uint16_t type, std::uint16_t flags, ByteSpan data);

 private:
  // What a save record keeps and a restore brings back. The clip is a copy of the one in the
  // device context, which the clip records refresh after each change.
  struct State {
    Matrix world;
    double pageScale = 1;
    std::uint32_t pageUnit = 2;
    std::optional<ClipShape> clip;
  };

  // Page units to the EMF's device pixels: GDI+ records in pixels of the
  // header's resolution, the EMF's device may count its own.
  Matrix pageMatrix() const {
    const double scale = state_.pageScale * unitScale(state_.pageUnit, dpi_);
    // Pixels per millimetre times 25.4 are device pixels per inch; divided by dpi_ they are device
    // pixels per recorded pixel. A device of 4 pixels per millimetre against 96 dpi gives 101.6 /
    // 96 = 1.06.
    const double toDevice = gdi_.pixelsPerMmX() * 25.4 / dpi_;
    return {scale * toDevice, 0, 0, scale * toDevice, 0, 0};
  }
  void applyTransform() { gdi_.dc.world = compose(state_.world, pageMatrix()); }
  void transform(const Matrix& m, std::uint16_t flags) {
    // The first matrix given to compose acts first. With a current scale of 2, a translation by 10
    // moves the drawing by 20 when put in front and by 10 when appended.
    state_.world = (flags & APPEND) ? compose(state_.world, m) : compose(m, state_.world);
    applyTransform();
  }

  template <typename T>
  const T* object(std::uint32_t id) const {
    // Callers may pass the whole flags word, as only the low byte is the id. The result is null
    // both for an unused id and for an object of another kind, and it points into objects_, so it
    // holds only until that entry is replaced or erased.
    const auto found = objects_.find(id & 0xFF);
    return found == objects_.end() ? nullptr : std::get_if<T>(&found->second);
  }
  std::optional<PlusBrush> brushOf(std::uint16_t flags, std::uint32_t id) const {
    // With this flag the id field is itself the ARGB value and objects_ is not consulted.
    if (flags & SOLID_COLOR) return PlusBrush{Color{id}, false};
    if (const PlusBrush* brush = object<PlusBrush>(id)) return *brush;
    return std::nullopt;
  }
  // Selects a fill brush and no pen; false when nothing would be drawn.
  bool useBrush(std::uint16_t flags, std::uint32_t id) {
    const std::optional<PlusBrush> brush = brushOf(flags, id);
    if (!brush || !brush->color.visible()) return false;
    gdi_.dc.brush = Brush{false, brush->color.text(), brush->approximate};
    // The context keeps its pen between records, so it must be replaced by a null one here, or the
    // shape would also be outlined with the pen of an earlier record.
    gdi_.dc.pen = Pen{};
    gdi_.dc.pen.null = true;
    return true;
  }
  // Selects a pen and no brush; false when nothing would be drawn.
  bool usePen(std::uint32_t id) {
    const PlusPen* pen = object<PlusPen>(id);
    if (pen == nullptr || !pen->brush.color.visible()) return false;
    gdi_.dc.pen = Pen{0, pen->width, pen->brush.color.text(), pen->width == 0, false};
    gdi_.dc.brush = Brush{true, "#000000", false};
    return true;
  }

  void storeObject(std::uint16_t flags, ByteSpan data);
  void drawPath(const PlusPath& path, bool fill);
  void drawCurve(const std::vector<Point>& points, double tension, bool closed, bool fill);
  void drawImage(std::uint16_t flags, ByteSpan data, bool byPoints);
  void drawString(std::uint16_t flags, ByteSpan data);
  void drawDriverString(std::uint16_t flags, ByteSpan data);
  // The em size in logical units.
  double emSize(const PlusFont& font) const;
  void text(const PlusFont& font, Color color, Point reference, std::uint32_t gdiAlign,
            std::string text);
  void arc(std::uint16_t type, std::uint16_t flags, ByteSpan data);

  GdiPlayback& gdi_;
  // Stands until the header record gives a resolution. It is a divisor in pageMatrix and so must
  // never become 0.
  double dpi_ = 96;
  State state_;
  // Keyed by the id in the save record rather than stacked. Restoring leaves the entry in place,
  // so one state can be restored more than once.
  std::map<std::uint32_t, State> saved_;
  // All kinds share one set of ids; storing a brush under 5 replaces a path that was there.
  std::map<std::uint32_t, PlusObject> objects_;
  std::vector<std::uint8_t> continued_;  // an object spread over several records
};

void EmfPlusPlayer::storeObject(std::uint16_t flags, ByteSpan data) {
  ByteSpan body = data;
  if (flags & 0x8000) {  // continued: a total size, then one part of the object
    // The first four bytes of each flagged record repeat the total size and are not part of the
    // object. The minimum keeps the start of the range inside data shorter than that.
    if (continued_.size() + data.size() <= MAX_OBJECT_BYTES)
      continued_.insert(continued_.end(), data.begin() + std::min<std::size_t>(4, data.size()),
                        data.end());
    if (continued_.size() + 4 < u32Or0(data, 0)) return;
    body = continued_;
  } else if (!continued_.empty()) {
    // An unflagged record after flagged ones brings the rest of the object and has no size in
    // front, so it is appended whole. The body is a view of the buffer and must be taken after the
    // insertion, which may move the bytes.
    continued_.insert(continued_.end(), data.begin(), data.end());
    body = continued_;
  }
  const std::uint32_t id = flags & 0xFF;
  // The kind is in bits 8 to 14 and the id in the low byte: flags 0x0305 store a path under id 5.
  switch ((flags >> 8) & 0x7F) {
    case 1:
      objects_[id] = readBrush(body);
      break;
    case 2:
      objects_[id] = readPen(body);
      break;
    case 3:
      objects_[id] = readPath(body);
      break;
    case 5:
      if (std::optional<PlusImage> image = readImage(body))
        objects_[id] = std::move(*image);
      else
        gdi_.unsupported("EMF+ image");
      break;
    case 6:
      objects_[id] = readFont(body);
      break;
    case 7:
      objects_[id] = PlusFormat{u32Or0(body, 12)};
      break;
    default:
      // A kind that isn't kept still takes over its id, so the earlier object must go, or later
      // records would draw with it.
      objects_.erase(id);
      break;
  }
  if (!(flags & 0x8000)) continued_.clear();
}

// Expects the pen or brush to be selected already. Type 0x83, a Bézier point that closes its
// figure, becomes 4 + 1 = 5. The path is then either filled or stroked, never both.
void EmfPlusPlayer::drawPath(const PlusPath& path, bool fill) {
  // GDI path point types: move 6, line 2, Bézier 4, plus 1 to close.
  std::vector<std::uint8_t> types;
  types.reserve(path.types.size());
  for (std::uint8_t type : path.types) {
    const std::uint8_t kind = type & 0x07;
    std::uint8_t gdiType = kind == 0 ? 6 : kind == 3 ? 4 : 2;
    if (type & 0x80) gdiType |= 1;
    types.push_back(gdiType);
  }
  gdi_.beginPath();
  gdi_.polyDraw(path.points, types);
  gdi_.endPath();
  gdi_.drawPath(fill, !fill);
}

void EmfPlusPlayer::drawCurve(const std::vector<Point>& points, double tension, bool closed,
                              bool fill) {
  std::vector<Point> beziers = cardinalBeziers(points, tension, closed);
  // Fewer than two input points give no Béziers at all; without this return, types[0] would be
  // written in an empty vector.
  if (beziers.size() < 4) return;
  PlusPath path;
  path.points = std::move(beziers);
  path.types.assign(path.points.size(), 3);
  path.types[0] = 0;
  if (closed) path.types.back() |= 0x80;
  drawPath(path, fill);
}

void EmfPlusPlayer::arc(std::uint16_t type, std::uint16_t flags, ByteSpan data) {
  const bool fill = type == 0x4010;
  std::size_t at = 0;
  if (fill) {
    if (!useBrush(flags, u32Or0(data, 0))) return;
    // The fill record has a brush id in front, so its angles and rectangle lie four bytes later
    // than in the draw records.
    at = 4;
  } else if (!usePen(flags)) {
    return;
  }
  const double start = f32At(data, at) * std::numbers::pi / 180;
  const double sweep = f32At(data, at + 4) * std::numbers::pi / 180;
  const std::vector<Box> boxes = readRects(data, at + 8, 1, flags);
  if (boxes.empty()) return;
  const Box& b = boxes[0];
  const Point centre{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  const double rx = (b.right - b.left) / 2, ry = (b.bottom - b.top) / 2;
  // The arc as Bézier pieces of at most 90 degrees.
  const int pieces =
      std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2))), 1, 64);
  // A sweep of 200 degrees takes three pieces of 66.7 degrees each. The sign of the sweep carries
  // through the step to the handles, so arcs in the negative direction need no case of their own.
  const double step = sweep / pieces;
  // The usual handle length for a circular arc, as a fraction of the radius; for 90 degrees it is
  // 4/3 * tan(22.5°) = 0.552.
  const double handle = 4.0 / 3 * std::tan(step / 4);
  PlusPath path;
  auto pointAt = [&](double angle) {
    return Point{centre.x + rx * std::cos(angle), centre.y + ry * std::sin(angle)};
  };
  const bool pie = type != 0x4012;
  // A pie starts at the centre with a line to the arc and is closed back to the centre after the
  // last piece. A plain arc starts on the curve and stays open.
  if (pie) {
    path.points.push_back(centre);
    path.types.push_back(0);
    path.points.push_back(pointAt(start));
    path.types.push_back(1);
  } else {
    path.points.push_back(pointAt(start));
    path.types.push_back(0);
  }
  for (int i = 0; i < pieces; ++i) {
    const double a0 = start + step * i, a1 = a0 + step;
    const Point p0 = pointAt(a0), p1 = pointAt(a1);
    path.points.push_back({p0.x - handle * rx * std::sin(a0), p0.y + handle * ry * std::cos(a0)});
    path.points.push_back({p1.x + handle * rx * std::sin(a1), p1.y - handle * ry * std::cos(a1)});
    path.points.push_back(p1);
    path.types.insert(path.types.end(), 3, 3);
  }
  if (pie) path.types.back() |= 0x80;
  drawPath(path, fill);
}

void EmfPlusPlayer::drawImage(std::uint16_t flags, ByteSpan data, bool byPoints) {
  const PlusImage* image = object<PlusImage>(flags);
  if (image == nullptr) return;
  Box destination;
  if (byPoints) {
    // A parallelogram by three corners; drawn in its bounding box.
    const std::vector<Point> corners = readPoints(data, 28, 3, flags);
    if (corners.size() < 3) return;
    destination = {corners[0].x, corners[0].y, corners[1].x, corners[2].y};
  } else {
    const std::vector<Box> boxes = readRects(data, 24, 1, flags);
    if (boxes.empty()) return;
    destination = boxes[0];
  }
  BitmapDraw draw;
  draw.destination = destination;
  // For decoded pixels the source rectangle of the record is passed along; an encoded file is
  // handed over with its MIME type instead.
  if (image->mime.empty()) {
    draw.image = image->pixels;
    draw.sourceX = f32At(data, 8);
    draw.sourceY = f32At(data, 12);
    draw.sourceWidth = f32At(data, 16);
    draw.sourceHeight = f32At(data, 20);
  } else {
    draw.passthrough = image->encoded;
    draw.passthroughMime = image->mime;
  }
  if (!gdi_.drawBitmap(std::move(draw))) gdi_.unsupported("EMF+ image");
}

double EmfPlusPlayer::emSize(const PlusFont& font) const {
  if (font.unit == 0) return font.emSize;  // already in world units
  // The page matrix will scale the text again, so its factor is divided out here. At 96 dpi a 12
  // point font is 16 pixels: that stays 16 on a pixel page, and becomes 16 / 1.33 = 12 on a page
  // in points. The lower bound keeps a tiny page scale from dividing by almost nothing.
  return font.emSize * unitScale(font.unit, dpi_) /
         std::max(1e-9, state_.pageScale * unitScale(state_.pageUnit, dpi_));
}

void EmfPlusPlayer::text(const PlusFont& font, Color color, Point reference, std::uint32_t gdiAlign,
                         std::string string) {
  if (!color.visible()) return;
  Font gdiFont;
  // In GDI a negative height means the em size, a positive one the whole cell with its internal
  // leading.
  gdiFont.height = -emSize(font);  // the mapping scales it to device pixels
  gdiFont.weight = (font.style & 1) ? 700 : 400;
  gdiFont.italic = (font.style & 2) != 0;
  gdiFont.underline = (font.style & 4) != 0;
  gdiFont.strikeOut = (font.style & 8) != 0;
  gdiFont.face = font.family;
  gdi_.dc.font = gdiFont;
  gdi_.dc.textColor = color.text();
  gdi_.dc.textAlign = gdiAlign;
  TextRun run;
  run.reference = reference;
  run.text = std::move(string);
  gdi_.text(run);
}

void EmfPlusPlayer::drawString(std::uint16_t flags, ByteSpan data) {
  const PlusFont* font = object<PlusFont>(flags);
  const std::optional<PlusBrush> brush = brushOf(flags, u32Or0(data, 0));
  if (font == nullptr || !brush) return;
  // The format is optional: without one, or with an id that holds something else, the text starts
  // at the left edge of the layout box.
  const PlusFormat* format = object<PlusFormat>(u32Or0(data, 4));
  const std::uint32_t length = std::min<std::uint32_t>(u32Or0(data, 8), 32768);
  const double x = f32At(data, 12), y = f32At(data, 16), width = f32At(data, 20);
  const ByteSpan chars = tail(data, 28);
  const std::string string =
      decodeUtf16le(chars.first(std::min<std::size_t>(std::size_t{length} * 2, chars.size())));
  // From the top of the layout box, horizontally as the string format asks
  // (GDI alignment bits: 6 centre, 2 right).
  const std::uint32_t alignment = format ? format->alignment : 0;
  // The reference point moves with the alignment, because GDI aligns text around a point and not
  // in a box. With x = 10 and width = 100, centred text is anchored at 60 and far-aligned text at
  // 110.
  const double anchor = alignment == 1 ? x + width / 2 : alignment == 2 ? x + width : x;
  text(*font, brush->color, {anchor, y}, alignment == 1 ? 6 : alignment == 2 ? 2 : 0, string);
}

void EmfPlusPlayer::drawDriverString(std::uint16_t flags, ByteSpan data) {
  const PlusFont* font = object<PlusFont>(flags);
  const std::optional<PlusBrush> brush = brushOf(flags, u32Or0(data, 0));
  if (font == nullptr || !brush) return;
  const std::uint32_t options = u32Or0(data, 4);
  const std::uint32_t count = std::min<std::uint32_t>(u32Or0(data, 12), 32768);
  // Glyph indexes need the font's own tables; only characters are drawn.
  if (!(options & 1) || count == 0) {
    gdi_.unsupported("EMF+ glyph string");
    return;
  }
  const ByteSpan glyphs = tail(data, 16);
  const std::string string =
      decodeUtf16le(glyphs.first(std::min<std::size_t>(std::size_t{count} * 2, glyphs.size())));
  // The positions follow the two-byte characters directly and are plain floats whatever the flags
  // say. Only the first is read, and the whole string is set from there in one run.
  const std::vector<Point> positions = readPoints(data, 16 + std::size_t{count} * 2, 1, 0);
  if (positions.empty()) return;
  // Positions are points on the baseline (GDI alignment bits 24).
  text(*font, brush->color, positions[0], 24, string);
}

// Offsets differ between records because fill records begin with a brush id or colour, while most
// draw records name their pen in the low byte of the flags. The path records differ again: there
// the flags name the path and the data names the pen or brush.
void EmfPlusPlayer::play(std::uint16_t type, std::uint16_t flags, ByteSpan data) {
  switch (type) {
    case 0x4001:  // header
      // A resolution of 0 or beyond the limit is ignored and the previous one stays. The transform
      // depends on dpi_ and is rebuilt either way.
      if (const double dpi = u32Or0(data, 8); dpi > 0 && dpi <= 100'000) dpi_ = dpi;
      applyTransform();
      break;
    case 0x4008:
      storeObject(flags, data);
      break;
    case 0x400A:  // fill rectangles
      if (useBrush(flags, u32Or0(data, 0))) {
        for (const Box& box : readRects(data, 8, u32Or0(data, 4), flags))
          gdi_.rectangle(box);
      }
      break;
    case 0x400B:  // draw rectangles
      if (usePen(flags)) {
        for (const Box& box : readRects(data, 4, u32Or0(data, 0), flags))
          gdi_.rectangle(box);
      }
      break;
    case 0x400C:  // fill polygon
      if (useBrush(flags, u32Or0(data, 0)))
        gdi_.polyline(readPoints(data, 8, u32Or0(data, 4), flags), true);
      break;
    case 0x400D:  // draw lines
      if (usePen(flags))
        gdi_.polyline(readPoints(data, 4, u32Or0(data, 0), flags), (flags & CLOSED) != 0);
      break;
    case 0x400E:  // fill ellipse
      if (useBrush(flags, u32Or0(data, 0))) {
        for (const Box& box : readRects(data, 4, 1, flags))
          gdi_.ellipse(box);
      }
      break;
    case 0x400F:  // draw ellipse
      if (usePen(flags)) {
        for (const Box& box : readRects(data, 0, 1, flags))
          gdi_.ellipse(box);
      }
      break;
    case 0x4010:  // fill pie
    case 0x4011:  // draw pie
    case 0x4012:  // draw arc
      arc(type, flags, data);
      break;
    case 0x4014:  // fill path
      // The path is looked up first, so a missing one leaves the selected pen and brush untouched.
      if (const PlusPath* path = object<PlusPath>(flags); path && useBrush(flags, u32Or0(data, 0)))
        drawPath(*path, true);
      break;
    case 0x4015:  // draw path
      if (const PlusPath* path = object<PlusPath>(flags); path && usePen(u32Or0(data, 0)))
        drawPath(*path, false);
      break;
    case 0x4016:  // fill closed curve, alternate or (flag W) winding
      gdi_.dc.fillMode = (flags & WINDING) ? 2 : 1;
      if (useBrush(flags, u32Or0(data, 0)))
        drawCurve(readPoints(data, 12, u32Or0(data, 8), flags), f32At(data, 4), true, true);
      break;
    case 0x4017:  // draw closed curve
      if (usePen(flags))
        drawCurve(readPoints(data, 8, u32Or0(data, 4), flags), f32At(data, 0), true, false);
      break;
    case 0x4018:  // draw curve
      if (usePen(flags))
        drawCurve(readPoints(data, 16, u32Or0(data, 12), flags), f32At(data, 0), false, false);
      break;
    case 0x4019:  // draw Béziers
      if (usePen(flags)) gdi_.polyBezier(readPoints(data, 4, u32Or0(data, 0), flags), false);
      break;
    case 0x401A:
      drawImage(flags, data, false);
      break;
    case 0x401B:
      drawImage(flags, data, true);
      break;
    case 0x401C:
      drawString(flags, data);
      break;
    case 0x4036:
      drawDriverString(flags, data);
      break;
    case 0x4025:  // save
    case 0x4028:  // begin container without parameters
      if (saved_.size() < MAX_SAVED_STATES) saved_[u32Or0(data, 0)] = state_;
      break;
    // This form has two rectangles of 16 bytes each before the id, which puts the id at offset 32.
    case 0x4027:  // begin container
      if (saved_.size() < MAX_SAVED_STATES) saved_[u32Or0(data, 32)] = state_;
      break;
    case 0x4026:  // restore
    case 0x4029:  // end container
      if (const auto found = saved_.find(u32Or0(data, 0)); found != saved_.end()) {
        // The state must be in place before applyTransform, which computes the context's matrix
        // from it. An unknown id changes nothing.
        state_ = found->second;
        gdi_.dc.clip = state_.clip;
        applyTransform();
      }
      break;
    case 0x402A:
      state_.world = {f32At(data, 0),  f32At(data, 4),  f32At(data, 8),
                      f32At(data, 12), f32At(data, 16), f32At(data, 20)};
      applyTransform();
      break;
    case 0x402B:
      state_.world = Matrix{};
      applyTransform();
      break;
    case 0x402C:
      transform({f32At(data, 0), f32At(data, 4), f32At(data, 8), f32At(data, 12), f32At(data, 16),
                 f32At(data, 20)},
                flags);
      break;
    case 0x402D:
      transform({1, 0, 0, 1, f32At(data, 0), f32At(data, 4)}, flags);
      break;
    case 0x402E:
      transform({f32At(data, 0), 0, 0, f32At(data, 4), 0, 0}, flags);
      break;
    case 0x402F: {
      const double angle = f32At(data, 0) * std::numbers::pi / 180;
      // The order is the same as in the translation above, with the offsets last; 90 degrees gives
      // 0, 1, -1, 0 and turns the x axis onto the y axis.
      transform({std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0}, flags);
      break;
    }
    case 0x4030:  // page transform
      state_.pageUnit = flags & 0xFF;
      // Zero or a negative scale becomes 1, as zero would collapse the whole drawing to a point.
      state_.pageScale = f32At(data, 0) > 0 ? f32At(data, 0) : 1;
      applyTransform();
      break;
    case 0x4031:  // reset clip
      gdi_.removeClip();
      state_.clip.reset();
      break;
    case 0x4032: {  // clip rectangle: replace or intersect
      const std::vector<Box> boxes = readRects(data, 0, 1, 0);
      if (boxes.empty()) break;
      // Combine mode 0 replaces: the old clip is removed first, so the intersection leaves just
      // the new rectangle. The result is then copied to state_, or a later save would store the
      // old clip.
      if (((flags >> 8) & 0xF) == 0) gdi_.removeClip();
      gdi_.intersectClipRectangle(boxes[0]);
      state_.clip = gdi_.dc.clip;
      break;
    }
    case 0x4002:  // end of file
    case 0x4003:  // comment
    case 0x4005:  // GDI records follow
    case 0x401D:
    case 0x401E:
    case 0x401F:
    case 0x4020:
    case 0x4021:
    case 0x4022:
    case 0x4023:
    case 0x4024:  // rendering hints
    case 0x4038:
    case 0x4039:
    case 0x403A:  // serialisable objects and terminal-server records
      break;
    default: {
      char name[24];
      // Reports an unhandled type by its number, for example "EMF+ 0x4034", which fits the buffer
      // with room to spare.
      std::snprintf(name, sizeof name, "EMF+ 0x%04x", type);
      gdi_.unsupported(name);
      break;
    }
  }
}

}  // namespace

void collectEmfPlus(std::span<const std::uint8_t> commentData, std::vector<std::uint8_t>& records) {
  // Comment data: u32 size of what follows, then the identifier and the records.
  if (commentData.size() < 8 || u32Or0(commentData, 4) != EMFPLUS_SIGNATURE) return;
  // The size counts from byte 4 and includes the identifier. A size of 28 thus leaves 24 bytes of
  // records, from byte 8 up to byte 32. Below 4 the range would end before it starts, hence the
  // next check.
  const std::size_t size = std::min<std::size_t>(u32Or0(commentData, 0), commentData.size() - 4);
  if (size < 4 || records.size() + size > MAX_OBJECT_BYTES) return;
  records.insert(records.end(), commentData.begin() + 8, commentData.begin() + 4 + size);
}

// Walks the records by their own size field. Objects, saved states and the transform belong to the
// local player, so nothing carries over from one call to the next.
void playEmfPlus(std::span<const std::uint8_t> records, GdiPlayback& gdi) {
  EmfPlusPlayer player(gdi);
  std::size_t at = 0;
  while (at + 12 <= records.size()) {
    const std::uint16_t type = u16Or0(records, at);
    const std::uint16_t flags = u16Or0(records, at + 2);
    const std::uint32_t size = u32Or0(records, at + 4);
    const std::uint32_t dataSize = u32Or0(records, at + 8);
    // A record must cover at least its 12-byte header, or the loop would not advance, and must end
    // inside the stream. Otherwise playback stops and what was drawn so far stays.
    if (size < 12 || size > records.size() - at) break;
    if (gdi.records() >= MAX_RECORDS) throw MetafileError("EMF has too many records.");
    gdi.countRecord();
    if (type == 0x4002) break;
    // The data size is cut to the record's own size less the header, so a record can't read into
    // the next one.
    player.play(type, flags, records.subspan(at + 12, std::min<std::size_t>(dataSize, size - 12)));
    at += size;
  }
}

}  // namespace brisle::import::metafile
