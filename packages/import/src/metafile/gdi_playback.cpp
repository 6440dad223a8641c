/*
 * Turns GDI-style drawing calls into SVG path elements. A drawing method builds its outline from
 * logical points, the path helpers convert them to device coordinates through map(), and emit()
 * adds fill, stroke and clip as the device context `dc` holds them at that moment. While a path
 * bracket is open the methods emit nothing; the outline gathers in `bracket_` until drawPath()
 * paints it or selectClipPath() makes it the clip. Pens, brushes and fonts wait in an object table
 * and are copied into `dc` when selected. finish() comes last and gathers the document and the
 * counters.
 */
#include "metafile/gdi_playback.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brisle::import::metafile {
namespace {

// Limits the stack of saveDc(), so a metafile that saves without restoring cannot grow it without
// end.
constexpr std::size_t MAX_SAVED_CONTEXTS = 1024;
// Bounds both the size of the object table and the slot numbers that addObject() hands out.
constexpr std::size_t MAX_OBJECTS = 65'535;
constexpr double PI = std::numbers::pi;

// Zero is refused along with infinity and NaN, because a zero scale would flatten an axis and
// leave a matrix with no inverse.
double finiteOr(double value, double fallback) {
  return std::isfinite(value) && value != 0 ? value : fallback;
}

// The result is never 0 or non-finite, so it can serve as a divisor later. An extent of 100 scaled
// by 1/300 rounds to 0 and becomes 1; a zero denominator counts as 1.
double scaledExtent(double extent, double numerator, double denominator) {
  const double value = std::round(extent * numerator / (denominator == 0 ? 1 : denominator));
  return value == 0 || !std::isfinite(value) ? 1 : value;
}

}  // namespace

// The result applies `first`, then `second`; swapping them changes the outcome. With a scale by 2
// first and a shift by 10 second, x = 3 goes to 6 and then to 16.
Matrix compose(const Matrix& first, const Matrix& second) {
  return {second.a * first.a + second.c * first.b,
          second.b * first.a + second.d * first.b,
          second.a * first.c + second.c * first.d,
          second.b * first.c + second.d * first.d,
          second.a * first.e + second.c * first.f + second.e,
          second.b * first.e + second.d * first.f + second.f};
}

GdiPlayback::GdiPlayback(Dialect dialect, Point pixelsPerMm, PictureBudget* budget)
    : dialect_(dialect), pixelsPerMm_(pixelsPerMm), out_(budget) {}

// Built from the map mode, origins and extents alone. The offsets are chosen so that the window
// origin lands exactly on the viewport origin.
Matrix GdiPlayback::pageMatrix() const {
  const double px = pixelsPerMm_.x;
  const double py = pixelsPerMm_.y;
  double sx = 1;
  double sy = 1;
  int mode = dc.mapMode;
  // With the flag set, mode 1 follows the window and viewport extents as mode 8 does, instead of
  // mapping one unit to one pixel.
  if (mode == 1 && mapModeOneIsAnisotropic) mode = 8;
  switch (mode) {
    // Modes 2 to 6 have fixed physical units, here a tenth of a millimetre: at 4 pixels per mm one
    // unit is 0.4 pixels. Their logical y runs upwards while device y runs down, hence the negated
    // sy.
    case 2:
      sx = px / 10;
      sy = -py / 10;
      break;
    case 3:
      sx = px / 100;
      sy = -py / 100;
      break;
    // From here the units are fractions of an inch (1/100, 1/1000, 1/1440), so 25.4 mm per inch
    // comes in.
    case 4:
      sx = px * 25.4 / 100;
      sy = -py * 25.4 / 100;
      break;
    case 5:
      sx = px * 25.4 / 1000;
      sy = -py * 25.4 / 1000;
      break;
    case 6:
      sx = px * 25.4 / 1440;
      sy = -py * 25.4 / 1440;
      break;
    case 7:
    case 8: {
      sx = dc.windowExtent.x == 0 ? 1 : dc.viewportExtent.x / dc.windowExtent.x;
      sy = dc.windowExtent.y == 0 ? 1 : dc.viewportExtent.y / dc.windowExtent.y;
      // Mode 7 keeps proportions: both axes take the smaller magnitude but keep their own sign.
      // Scales of 2 and -0.5 become 0.5 and -0.5.
      if (mode == 7) {
        const double smaller = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(smaller, sx);
        sy = std::copysign(smaller, sy);
      }
      break;
    }
    default:
      break;
  }
  // Has to come before the offsets below, which use the corrected scales. A viewport extent of 0,
  // for instance, gives a scale of 0 that is replaced by 1.
  sx = finiteOr(sx, 1);
  sy = finiteOr(sy, 1);
  return {sx,
          0,
          0,
          sy,
          dc.viewportOrigin.x - dc.windowOrigin.x * sx,
          dc.viewportOrigin.y - dc.windowOrigin.y * sy};
}

// Has side effects: it counts a point on the output and widens the drawing's bounds, so call it
// just for points that are really drawn and use mapping() for plain calculation. A non-finite
// result is returned but kept out of the bounds, which one NaN or infinity could spoil.
Point GdiPlayback::map(Point logical) {
  const Point device = mapping().apply(logical);
  out_.countPoints(1);
  if (std::isfinite(device.x) && std::isfinite(device.y)) {
    if (!hasBounds_) {
      bounds_ = {device.x, device.y, device.x, device.y};
      hasBounds_ = true;
    } else {
      bounds_.left = std::min(bounds_.left, device.x);
      bounds_.top = std::min(bounds_.top, device.y);
      bounds_.right = std::max(bounds_.right, device.x);
      bounds_.bottom = std::max(bounds_.bottom, device.y);
    }
  }
  return device;
}

void GdiPlayback::setMapMode(int mode) {
  dc.mapMode = mode;
}

void GdiPlayback::scaleWindowExtent(double xNum, double xDenom, double yNum, double yDenom) {
  dc.windowExtent = {scaledExtent(dc.windowExtent.x, xNum, xDenom),
                     scaledExtent(dc.windowExtent.y, yNum, yDenom)};
}

void GdiPlayback::scaleViewportExtent(double xNum, double xDenom, double yNum, double yDenom) {
  dc.viewportExtent = {scaledExtent(dc.viewportExtent.x, xNum, xDenom),
                       scaledExtent(dc.viewportExtent.y, yNum, yDenom)};
}

// When the stack is full the save is silently dropped, and a later relative restore counts from
// the last context that was kept.
void GdiPlayback::saveDc() {
  if (saved_.size() < MAX_SAVED_CONTEXTS) saved_.push_back(dc);
}

// Negative levels count back from the newest save, positive ones count from 1 at the oldest, and 0
// acts like -1. With three saved contexts, -2 and 2 both give index 1: the second is restored, and
// it and the third leave the stack. A level out of range changes nothing.
void GdiPlayback::restoreDc(int level) {
  const long long depth = static_cast<long long>(saved_.size());
  long long index;
  if (level < 0) {
    index = depth + level;
  } else if (level > 0) {
    index = level - 1;
  } else {
    index = depth - 1;
  }
  if (index < 0 || index >= depth) return;
  dc = saved_[static_cast<std::size_t>(index)];
  saved_.resize(static_cast<std::size_t>(index));
}

void GdiPlayback::storeObject(std::uint32_t index, GdiObject object) {
  // A full table refuses new indexes but still lets an existing one be replaced.
  if (objects_.size() >= MAX_OBJECTS && objects_.count(index) == 0) return;
  objects_[index] = std::move(object);
}

// For records that create an object without naming its index: the number follows from the order of
// creation and deletion. A freed slot is used before a new one, so after creating 0, 1 and 2 and
// deleting 1, the next object becomes 1. Later selections rely on this numbering.
void GdiPlayback::addObject(GdiObject object) {
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = *freeSlots_.begin();
    freeSlots_.erase(freeSlots_.begin());
  } else if (nextSlot_ < MAX_OBJECTS) {
    slot = nextSlot_++;
  } else {
    return;
  }
  objects_[slot] = std::move(object);
}

void GdiPlayback::selectObject(std::uint32_t index) {
  // The top bit marks a stock object, whose number is in the remaining 31 bits.
  if (index & 0x80000000u) {
    selectStockObject(index & 0x7FFFFFFFu);
    return;
  }
  const auto found = objects_.find(index);
  if (found == objects_.end()) return;
  // The object is copied into `dc`, so deleting or replacing the table entry later leaves the
  // current selection as it was. The variant holds one kind, so at most one of these three tests
  // succeeds.
  if (const Pen* pen = std::get_if<Pen>(&found->second)) dc.pen = *pen;
  if (const Brush* brush = std::get_if<Brush>(&found->second)) dc.brush = *brush;
  if (const Font* font = std::get_if<Font>(&found->second)) dc.font = *font;
}

void GdiPlayback::deleteObject(std::uint32_t index) {
  if (objects_.erase(index) == 0) return;
  // Only WMF numbering reuses slots in addObject(); storeObject() is given its index by the
  // caller.
  if (dialect_ == Dialect::Wmf) freeSlots_.insert(index);
}

// A number sets just the brush, the pen or the font it belongs to, and an unlisted number changes
// nothing. objectBrush() relies on the latter to detect a stock number that is no brush.
void GdiPlayback::selectStockObject(std::uint32_t index) {
  const auto solid = [](const char* color) { return Brush{false, color, false}; };
  switch (index) {
    case 0:
      dc.brush = solid("#ffffff");
      break;
    case 1:
      dc.brush = solid("#c0c0c0");
      break;
    case 2:
      dc.brush = solid("#808080");
      break;
    case 3:
      dc.brush = solid("#404040");
      break;
    case 4:
      dc.brush = solid("#000000");
      break;
    case 5:
      dc.brush = Brush{true, "#ffffff", false};
      break;
    case 6:
      dc.pen = Pen{0, 0, "#ffffff", true, false};
      break;
    case 7:
      dc.pen = Pen{};
      break;
    case 8:
      dc.pen = Pen{5, 0, "#000000", true, true};
      break;
    case 10:
    case 11:
    case 16: {
      Font font;
      font.face = "Courier New";
      dc.font = font;
      break;
    }
    case 12:
    case 13:
    case 14:
    case 17:
      dc.font = Font{};
      break;
    default:
      break;
  }
}

// Finds a brush for a single use without leaving it selected. An index that is unknown or holds
// another kind of object gives a null brush, which paints nothing.
Brush GdiPlayback::objectBrush(std::uint32_t index) {
  if (index & 0x80000000u) {
    const Brush current = dc.brush;
    // Reuses selectStockObject() as a lookup: `dc.brush` is set to a null brush first, so a number
    // that sets no brush yields that and not the current brush, which is put back afterwards.
    dc.brush = Brush{true, "#ffffff", false};
    selectStockObject(index & 0x7FFFFFFFu);
    const Brush stock = dc.brush;
    dc.brush = current;
    return stock;
  }
  const auto found = objects_.find(index);
  if (found != objects_.end()) {
    if (const Brush* brush = std::get_if<Brush>(&found->second)) return *brush;
  }
  return Brush{true, "#ffffff", false};
}

// --- paths ---------------------------------------------------------------

void GdiPlayback::pathMove(PathData& path, Point logical) {
  const Point p = map(logical);
  path.d += "M" + formatNumber(p.x) + " " + formatNumber(p.y);
  // An open figure has a start that lines can continue from. Callers test this flag before adding
  // a segment, since SVG path data has to begin with a move.
  path.figureOpen = true;
}

void GdiPlayback::pathLine(PathData& path, Point logical) {
  const Point p = map(logical);
  path.d += "L" + formatNumber(p.x) + " " + formatNumber(p.y);
}

void GdiPlayback::pathCubic(PathData& path, Point c1, Point c2, Point end) {
  // Mapping the control points is enough to map the curve, because an affine transform of a Bézier
  // curve is the curve of its transformed points. The bounds therefore cover the control points
  // too and may exceed the visible curve.
  const Point a = map(c1), b = map(c2), c = map(end);
  path.d += "C" + formatNumber(a.x) + " " + formatNumber(a.y) + " " + formatNumber(b.x) + " " +
            formatNumber(b.y) + " " + formatNumber(c.x) + " " + formatNumber(c.y);
}

void GdiPlayback::pathClose(PathData& path) {
  // Closing twice writes a single Z. Once closed, a figure needs a new pathMove() before more
  // segments.
  if (path.figureOpen) path.d += "Z";
  path.figureOpen = false;
}

// Draws the arc as cubic curves in logical space, so that rotation, shear or uneven scaling in the
// mapping carries over to it. Angles are in radians, grow from +x towards +y and belong to the
// unit circle before it is stretched by rx and ry. A negative sweep runs backwards.
void GdiPlayback::pathArc(PathData& path, Point centre, double rx, double ry, double start,
                          double sweep, bool lineToStart) {
  const auto at = [&](double angle) {
    return Point{centre.x + rx * std::cos(angle), centre.y + ry * std::sin(angle)};
  };
  if (lineToStart && path.figureOpen) {
    pathLine(path, at(start));
  } else {
    pathMove(path, at(start));
  }
  // Without a usable sweep just the start point remains in the path.
  if (!std::isfinite(sweep)) return;
  // One curve covers at most a quarter turn, for accuracy, up to the cap of 64 pieces or 16 turns.
  // The small subtraction stops rounding noise from adding a piece: a full turn that comes out a
  // hair above 4 still gives 4.
  const int pieces = static_cast<int>(
      std::max(1.0, std::min(64.0, std::ceil(std::fabs(sweep) / (PI / 2) - 1e-9))));
  const double step = sweep / pieces;
  // Handle length that makes a cubic follow a circular arc of this step, about 0.5523 for a
  // quarter turn. It takes the sign of the step, so the handles also point the right way on a
  // backward sweep.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < pieces; ++i) {
    const double a0 = start + step * i;
    const double a1 = a0 + step;
    const Point p0 = at(a0), p3 = at(a1);
    const Point c1{p0.x - k * rx * std::sin(a0), p0.y + k * ry * std::cos(a0)};
    const Point c2{p3.x + k * rx * std::sin(a1), p3.y - k * ry * std::cos(a1)};
    pathCubic(path, c1, c2, p3);
  }
}

// Sign to give a logical sweep so that it turns counter-clockwise on the device, or clockwise if
// `dc.clockwise` is set. With y down growing angles look clockwise, so the sign is -1; a flipped
// axis makes the determinant negative and the sign +1. For EMF the page matrix alone decides, so a
// mirroring that mapping() adds also mirrors the arc.
double GdiPlayback::arcDirection() const {
  const Matrix m = dialect_ == Dialect::Emf ? pageMatrix() : mapping();
  double sign = m.determinant() < 0 ? 1 : -1;
  if (dc.clockwise) sign = -sign;
  return sign;
}

// --- drawing ---------------------------------------------------------------

void GdiPlayback::moveTo(Point p) {
  dc.position = p;
  // Nothing is written yet: the next segment starts its figure at `dc.position`, so several moves
  // in a row leave no stray points in the bracket.
  if (collecting_) bracket_.figureOpen = false;
}

void GdiPlayback::lineTo(Point p) {
  // In a bracket, consecutive lines join into one figure that can be filled. Outside one, each
  // line becomes an element of its own.
  if (collecting_) {
    if (!bracket_.figureOpen) pathMove(bracket_, dc.position);
    pathLine(bracket_, p);
  } else {
    PathData path;
    pathMove(path, dc.position);
    pathLine(path, p);
    emit(path, false, true);
  }
  dc.position = p;
}

void GdiPlayback::rectangle(const Box& box) {
  PathData local;
  PathData& path = target(local);
  pathMove(path, {box.left, box.top});
  pathLine(path, {box.right, box.top});
  pathLine(path, {box.right, box.bottom});
  pathLine(path, {box.left, box.bottom});
  pathClose(path);
  if (!collecting_) emit(path, true, true);
}

void GdiPlayback::ellipse(const Box& box) {
  PathData local;
  PathData& path = target(local);
  const Point centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  pathArc(path, centre, std::fabs(box.right - box.left) / 2, std::fabs(box.bottom - box.top) / 2, 0,
          2 * PI, false);
  pathClose(path);
  if (!collecting_) emit(path, true, true);
}

void GdiPlayback::roundRectangle(const Box& box, double cornerWidth, double cornerHeight) {
  // The box may come with its corners swapped, so the sides are sorted first. Radii stop at half a
  // side: a corner width of 50 on a box 40 wide gives rx = 20, not 25.
  const double left = std::min(box.left, box.right), right = std::max(box.left, box.right);
  const double top = std::min(box.top, box.bottom), bottom = std::max(box.top, box.bottom);
  const double rx = std::min(std::fabs(cornerWidth) / 2, (right - left) / 2);
  const double ry = std::min(std::fabs(cornerHeight) / 2, (bottom - top) / 2);
  // Without a radius the corners are plain. rectangle() emits or collects the shape itself, hence
  // the early return.
  if (rx == 0 || ry == 0) {
    rectangle(box);
    return;
  }
  PathData local;
  PathData& path = target(local);
  // Four quarter turns, starting at the top right. Passing true for the later ones draws the
  // straight side leading to each corner, and closing the path adds the top side.
  pathArc(path, {right - rx, top + ry}, rx, ry, -PI / 2, PI / 2, false);
  pathArc(path, {right - rx, bottom - ry}, rx, ry, 0, PI / 2, true);
  pathArc(path, {left + rx, bottom - ry}, rx, ry, PI / 2, PI / 2, true);
  pathArc(path, {left + rx, top + ry}, rx, ry, PI, PI / 2, true);
  pathClose(path);
  if (!collecting_) emit(path, true, true);
}

void GdiPlayback::arc(ArcKind kind, const Box& box, Point start, Point end) {
  const Point centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  const double rx = std::fabs(box.right - box.left) / 2;
  const double ry = std::fabs(box.bottom - box.top) / 2;
  // `start` and `end` only give directions from the centre and need not lie on the ellipse.
  // Dividing by the radii turns them into the angles pathArc() expects: with radii 100 and 50, an
  // offset of (100, 50) is 45 degrees. A zero radius skips the division.
  const auto angleOf = [&](Point p) {
    return std::atan2(ry == 0 ? p.y - centre.y : (p.y - centre.y) / ry,
                      rx == 0 ? p.x - centre.x : (p.x - centre.x) / rx);
  };
  const double a0 = angleOf(start);
  const double a1 = angleOf(end);
  const double direction = arcDirection();
  // Brings the sweep into the range above 0 up to a full turn, then gives it its sign. From 0 to
  // 90 degrees with direction -1, the difference -90 becomes 270 and the sweep -270. Equal angles
  // give the whole ellipse.
  double sweep = std::fmod(direction > 0 ? a1 - a0 : a0 - a1, 2 * PI);
  if (!(sweep > 0)) sweep += 2 * PI;
  if (!std::isfinite(sweep)) sweep = 2 * PI;
  sweep *= direction;

  PathData local;
  PathData& path = target(local);
  switch (kind) {
    case ArcKind::Pie:
      pathMove(path, centre);
      pathArc(path, centre, rx, ry, a0, sweep, true);
      pathClose(path);
      break;
    case ArcKind::Chord:
      pathArc(path, centre, rx, ry, a0, sweep, false);
      pathClose(path);
      break;
    case ArcKind::Arc:
      pathArc(path, centre, rx, ry, a0, sweep, collecting_);
      break;
    case ArcKind::ArcTo:
      // ArcTo continues from the current position with a line to the arc's start and moves the
      // position to its end; the other kinds leave the position alone.
      if (!path.figureOpen) pathMove(path, dc.position);
      pathArc(path, centre, rx, ry, a0, sweep, true);
      dc.position = {centre.x + rx * std::cos(a0 + sweep), centre.y + ry * std::sin(a0 + sweep)};
      break;
  }
  if (!collecting_) {
    const bool closed = kind == ArcKind::Pie || kind == ArcKind::Chord;
    emit(path, closed, true);
  }
}

void GdiPlayback::angleArc(Point centre, double radius, double startDegrees, double sweepDegrees) {
  if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) return;
  // Ten turns at most, which pathArc() splits into 40 pieces, well under its cap.
  sweepDegrees = std::clamp(sweepDegrees, -3600.0, 3600.0);
  // Angles run counter-clockwise with y up; device y runs down.
  const double start = -startDegrees * PI / 180;
  const double sweep = -sweepDegrees * PI / 180;
  PathData local;
  PathData& path = target(local);
  if (!path.figureOpen) pathMove(path, dc.position);
  pathArc(path, centre, radius, radius, start, sweep, true);
  dc.position = {centre.x + radius * std::cos(start + sweep),
                 centre.y + radius * std::sin(start + sweep)};
  if (!collecting_) emit(path, false, true);
}

// Starts at its own first point and neither reads nor moves the current position, unlike
// polylineTo().
void GdiPlayback::polyline(const std::vector<Point>& points, bool closed) {
  if (points.size() < 2) return;
  PathData local;
  PathData& path = target(local);
  pathMove(path, points.front());
  for (std::size_t i = 1; i < points.size(); ++i)
    pathLine(path, points[i]);
  if (closed) pathClose(path);
  if (!collecting_) emit(path, closed, true);
}

// All figures share one path element, so that the fill rule works across them: with even-odd
// filling, a ring inside another becomes a hole. Separate elements would paint over it.
void GdiPlayback::polyPolyline(const std::vector<std::vector<Point>>& figures, bool closed) {
  PathData local;
  PathData& path = target(local);
  for (const std::vector<Point>& figure : figures) {
    if (figure.size() < 2) continue;
    pathMove(path, figure.front());
    for (std::size_t i = 1; i < figure.size(); ++i)
      pathLine(path, figure[i]);
    if (closed) pathClose(path);
  }
  if (!collecting_ && !path.empty()) emit(path, closed, true);
}

void GdiPlayback::polylineTo(const std::vector<Point>& points) {
  if (points.empty()) return;
  PathData local;
  PathData& path = target(local);
  if (!path.figureOpen) pathMove(path, dc.position);
  for (const Point& p : points)
    pathLine(path, p);
  dc.position = points.back();
  if (!collecting_) emit(path, false, true);
}

void GdiPlayback::polyBezier(const std::vector<Point>& points, bool fromCurrentPosition) {
  std::size_t first = 0;
  PathData local;
  PathData& path = target(local);
  if (fromCurrentPosition) {
    if (!path.figureOpen) pathMove(path, dc.position);
  } else {
    if (points.empty()) return;
    pathMove(path, points.front());
    first = 1;
  }
  std::size_t i = first;
  // Each curve takes two control points and an end point, and a leftover of one or two points is
  // ignored. With 8 points and `first` = 1, the curves use points 1 to 3 and 4 to 6, and point 7
  // is dropped.
  for (; i + 3 <= points.size(); i += 3)
    pathCubic(path, points[i], points[i + 1], points[i + 2]);
  if (i > first) dc.position = points[i - 1];
  if (!collecting_) emit(path, false, true);
}

void GdiPlayback::polyDraw(const std::vector<Point>& points,
                           const std::vector<std::uint8_t>& types) {
  PathData local;
  PathData& path = target(local);
  for (std::size_t i = 0; i < points.size() && i < types.size(); ++i) {
    const std::uint8_t type = types[i];
    // Bits 2 and 4 give the kind: both for a move, 2 alone for a line, 4 alone for a curve. Bit 1
    // may be added to close the figure after the point.
    if ((type & 6) == 6) {
      pathMove(path, points[i]);
      dc.position = points[i];
    } else if ((type & 6) == 2) {
      if (!path.figureOpen) pathMove(path, dc.position);
      pathLine(path, points[i]);
      dc.position = points[i];
    } else if ((type & 6) == 4) {
      // A curve needs three entries; if the data ends sooner, drawing stops but the segments
      // before it are kept.
      if (i + 2 >= points.size() || i + 2 >= types.size()) break;
      if (!path.figureOpen) pathMove(path, dc.position);
      pathCubic(path, points[i], points[i + 1], points[i + 2]);
      i += 2;
      dc.position = points[i];
    }
    // For a curve `i` has already advanced to its end point, so the close flag is read from there.
    if (types[i] & 1) pathClose(path);
  }
  if (!collecting_ && !path.empty()) emit(path, false, true);
}

// Writes straight to the output rather than through emit(): the colour comes from the given brush,
// there is no outline, and an open path bracket is left untouched.
void GdiPlayback::fillRectangles(const std::vector<Box>& boxes, const Brush& brush) {
  if (brush.null || boxes.empty()) return;
  PathData path;
  for (const Box& box : boxes) {
    pathMove(path, {box.left, box.top});
    pathLine(path, {box.right, box.top});
    pathLine(path, {box.right, box.bottom});
    pathLine(path, {box.left, box.bottom});
    pathClose(path);
  }
  out_.add("<path d=\"" + path.d + "\" fill=\"" + brush.color + "\" stroke=\"none\"", "/>",
           clipIndex());
}

void GdiPlayback::patternFill(const Box& box, std::uint32_t rop, const char* recordName) {
  // The third byte of the raster operation tells how brush, source and destination combine:
  // 0x00F00021 gives 0xF0, the brush alone. Codes not handled below are counted as unsupported.
  const std::uint32_t code = (rop >> 16) & 0xFF;
  Brush brush;
  if (code == 0xAA) return;  // the destination is left as it is
  if (code == 0x00) {
    brush.color = "#000000";
  } else if (code == 0xFF) {
    brush.color = "#ffffff";
  } else if (code == 0xF0) {
    brush = dc.brush;
  } else {
    unsupported(std::string(recordName) + " (bitmap)");
    return;
  }
  fillRectangles({box}, brush);
}

// --- path brackets and clipping ----------------------------------------------

void GdiPlayback::beginPath() {
  collecting_ = true;
  bracket_ = PathData{};
  // Drops a path left from an earlier bracket, which drawPath() would otherwise prefer to the new
  // one.
  keptPath_.reset();
}

void GdiPlayback::abortPath() {
  collecting_ = false;
  bracket_ = PathData{};
  keptPath_.reset();
}

void GdiPlayback::closeFigure() {
  if (collecting_) pathClose(bracket_);
}

// Accepts a bracket that is still open and ends it here. The path is used up, so a second call
// draws nothing. Its points were mapped when recorded, but pen, brush and clip are those of now.
void GdiPlayback::drawPath(bool fill, bool stroke) {
  if (collecting_) {
    collecting_ = false;
    keptPath_ = bracket_;
  }
  if (!keptPath_) keptPath_ = bracket_;
  if (!keptPath_->empty()) emit(*keptPath_, fill, stroke);
  keptPath_.reset();
  bracket_ = PathData{};
}

void GdiPlayback::selectClipPath() {
  if (collecting_) {
    collecting_ = false;
    keptPath_ = bracket_;
  }
  if (!keptPath_) keptPath_ = bracket_;
  // An empty path leaves the current clip in place. The path data needs no conversion, as its
  // points were mapped to device coordinates when collected.
  if (!keptPath_->empty()) {
    ClipShape clip;
    clip.isRectangle = false;
    clip.path = keptPath_->d;
    dc.clip = clip;
  }
  keptPath_.reset();
  bracket_ = PathData{};
}

void GdiPlayback::intersectClipRectangle(const Box& box) {
  const Matrix m = mapping();
  // The clip is kept as an upright device rectangle, so under rotation it becomes the bounding box
  // of the four mapped corners. mapping() is used instead of map() so that clipping does not widen
  // the drawing's bounds.
  const Point corners[4] = {m.apply({box.left, box.top}), m.apply({box.right, box.top}),
                            m.apply({box.right, box.bottom}), m.apply({box.left, box.bottom})};
  ClipShape clip;
  clip.left = clip.right = corners[0].x;
  clip.top = clip.bottom = corners[0].y;
  for (const Point& p : corners) {
    clip.left = std::min(clip.left, p.x);
    clip.right = std::max(clip.right, p.x);
    clip.top = std::min(clip.top, p.y);
    clip.bottom = std::max(clip.bottom, p.y);
  }
  if (dc.clip && dc.clip->isRectangle) {
    clip.left = std::max(clip.left, dc.clip->left);
    clip.top = std::max(clip.top, dc.clip->top);
    // Keeps the rectangle from turning inside out when the two do not overlap: 0 to 30 against 50
    // to 80 gives left = 50 and right = 50, an empty width.
    clip.right = std::max(clip.left, std::min(clip.right, dc.clip->right));
    clip.bottom = std::max(clip.top, std::min(clip.bottom, dc.clip->bottom));
  }
  dc.clip = clip;
}

// The boxes are taken as device coordinates and are not mapped. An empty list removes the clip
// altogether.
void GdiPlayback::setClipRegion(const std::vector<Box>& rectangles) {
  if (rectangles.empty()) {
    dc.clip.reset();
    return;
  }
  ClipShape clip;
  if (rectangles.size() == 1) {
    clip.left = rectangles[0].left;
    clip.top = rectangles[0].top;
    clip.right = rectangles[0].right;
    clip.bottom = rectangles[0].bottom;
  } else {
    clip.isRectangle = false;
    for (const Box& r : rectangles) {
      const std::string l = formatNumber(r.left), t = formatNumber(r.top);
      const std::string ri = formatNumber(r.right), b = formatNumber(r.bottom);
      clip.path +=
          "M" + l + " " + t + "L" + ri + " " + t + "L" + ri + " " + b + "L" + l + " " + b + "Z";
    }
  }
  dc.clip = clip;
}

int GdiPlayback::clipIndex() {
  return dc.clip ? out_.clip(*dc.clip) : -1;
}

// --- output ----------------------------------------------------------------

std::string GdiPlayback::fillAttributes(bool fill) const {
  if (!fill || dc.brush.null) return " fill=\"none\"";
  std::string attributes = " fill=\"" + dc.brush.color + "\"";
  // Mode 1 fills alternately; otherwise SVG's default nonzero rule applies and needs no attribute.
  if (dc.fillMode == 1) attributes += " fill-rule=\"evenodd\"";
  return attributes;
}

std::string GdiPlayback::strokeAttributes(bool stroke) const {
  const Pen& pen = dc.pen;
  // The low four bits of the style hold the line pattern, where 5 means no line. Drawing mode 11
  // leaves the destination unchanged, so it gives no outline either.
  if (!stroke || pen.null || (pen.style & 15) == 5 || dc.rop2 == 11) return " stroke=\"none\"";
  // SVG has one stroke width for all directions, so the scale is the geometric mean of the axes: 4
  // by 9 gives 6. The absolute value copes with mirrored mappings.
  const double scale = std::sqrt(std::fabs(mapping().determinant()));
  const double width =
      pen.cosmetic || pen.width == 0 ? hairline : std::max(hairline, pen.width * scale);
  std::string attributes =
      " stroke=\"" + pen.color + "\" stroke-width=\"" + formatNumber(width) + "\"";
  std::vector<double> dashes;
  switch (pen.style & 15) {
    case 1:
      dashes = {18, 6};
      break;
    case 2:
      dashes = {3, 3};
      break;
    case 3:
      dashes = {9, 6, 3, 6};
      break;
    case 4:
      dashes = {9, 3, 3, 3, 3, 3};
      break;
    default:
      break;
  }
  if (!dashes.empty()) {
    // Pattern lengths grow with the pen. A geometric pen 6 wide has a unit of 2, so the pattern 3,
    // 3 gives dashes and gaps of 6, one pen width each. Cosmetic and thin pens use the width
    // itself as the unit.
    const double unit = std::max(width, hairline) / (pen.cosmetic || width <= 1 ? 1 : 3);
    attributes += " stroke-dasharray=\"";
    for (std::size_t i = 0; i < dashes.size(); ++i)
      attributes += (i ? " " : "") + formatNumber(dashes[i] * unit);
    attributes += "\"";
  }
  if (pen.cosmetic) {
    attributes += " stroke-linejoin=\"round\" stroke-linecap=\"round\"";
  } else {
    // End cap and join sit in separate bit fields of the style, and round is used for values not
    // matched here. Cosmetic pens ignore both fields.
    const std::uint32_t cap = pen.style & 0x0F00;
    const std::uint32_t join = pen.style & 0xF000;
    attributes += cap == 0x100   ? " stroke-linecap=\"square\""
                  : cap == 0x200 ? " stroke-linecap=\"butt\""
                                 : " stroke-linecap=\"round\"";
    if (join == 0x1000) {
      attributes += " stroke-linejoin=\"bevel\"";
    } else if (join == 0x2000) {
      // SVG does not accept a miter limit below 1, hence the lower bound.
      attributes += " stroke-linejoin=\"miter\" stroke-miterlimit=\"" +
                    formatNumber(std::max(1.0, dc.miterLimit)) + "\"";
    } else {
      attributes += " stroke-linejoin=\"round\"";
    }
  }
  return attributes;
}

void GdiPlayback::emit(const PathData& path, bool fill, bool stroke) {
  if (path.empty()) return;
  out_.add("<path d=\"" + path.d + "\"" + fillAttributes(fill) + strokeAttributes(stroke), "/>",
           clipIndex());
}

// Counts each occurrence but lists a name once, in order of first appearance.
void GdiPlayback::unsupported(const std::string& name) {
  ++unsupportedCount_;
  if (std::find(unsupportedTypes_.begin(), unsupportedTypes_.end(), name) ==
      unsupportedTypes_.end())
    unsupportedTypes_.push_back(name);
}

MetafileConversion GdiPlayback::finish(double widthPt, double heightPt, const double viewBox[4]) {
  MetafileConversion result;
  result.svg = out_.document(widthPt, heightPt, viewBox);
  result.widthPt = widthPt;
  result.heightPt = heightPt;
  result.elements = out_.elements();
  result.records = records_;
  result.unsupported = unsupportedCount_;
  result.unsupportedTypes = unsupportedTypes_;
  return result;
}

}  // namespace brisle::import::metafile
