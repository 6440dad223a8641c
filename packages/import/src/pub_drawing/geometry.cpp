// Shape outlines: the simple preset types directly, free-form shapes from
// their vertices and segment commands.
//
// A free-form outline is built as a list of sub-paths in the shape's own
// coordinate space, each remembering whether its segments asked for no
// fill or no stroke, and only scaled into the box at the end. Office draws
// an outline once as a fill and once as a stroke from two sub-paths that
// start at the same point; keeping just one of them, and retracing open
// stroke-only sub-paths onto themselves, gives one path that fills and
// strokes the way the original does under the even-odd rule.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "brisle/import/pub_drawing/escher_shapes.h"
#include "pub_drawing/escher_bytes.h"
#include "pub_drawing/presets.h"

namespace brisle::import {
namespace {

using model::PathCommand;
using model::PathCommands;
using model::PathOp;
using model::Point;

// Handle length, as a share of the radius, with which one cubic curve stands in for a quarter of a
// circle. It equals 4/3 · tan(22.5°), so a 90° piece from PathWriter::arc and a corner built with
// this constant have the same shape.
constexpr double KAPPA = 0.5522847498307936;
// The most segment commands or vertices a free-form outline may use.
constexpr std::size_t MAX_PATH_COMMANDS = 100000;
// Guide references reach at most this many guides (the 0x400 + n operands).
constexpr std::size_t MAX_GUIDES = 512;

// One run of commands that begins with a move. PathWriter fills it, and finishPath reads the flags
// to decide whether the run is dropped, copied or retraced.
struct SubPath {
  PathCommands commands;
  bool closed = false;
  bool noFill = false;
  bool noStroke = false;
};

// Collects drawing commands into sub-paths. A sub-path ends at the next moveTo, at close or at
// take, and a drawing call without a preceding move starts one at the current point, so the first
// command in a finished sub-path is a move. Other code here relies on that when it reads
// commands.front().points[0] as the start.
class PathWriter {
 public:
  void moveTo(Point p) {
    // Finishing first also resets the fill and stroke flags, so a flag has to be set after the
    // move of the sub-path it belongs to. One set just before a move is lost.
    finish();
    current_.commands.push_back(model::moveTo(p.x, p.y));
    at_ = p;
    has_ = true;
  }
  void lineTo(Point p) {
    ensureStart();
    current_.commands.push_back(model::lineTo(p.x, p.y));
    at_ = p;
  }
  void curveTo(Point c1, Point c2, Point p) {
    ensureStart();
    current_.commands.push_back(model::cubicTo(c1.x, c1.y, c2.x, c2.y, p.x, p.y));
    at_ = p;
  }
  void close() {
    // Closing with nothing drawn has no effect, so a repeated close adds no empty sub-path.
    if (current_.commands.empty()) return;
    current_.closed = true;
    current_.commands.push_back(model::closePath());
    // The start has to be read before finish(), which moves the commands away. It then becomes the
    // current point, so a line drawn straight after a close starts there.
    const Point start = current_.commands.front().points[0];
    finish();
    at_ = start;
  }
  void noFill() { current_.noFill = true; }
  void noStroke() { current_.noStroke = true; }
  // Stays true after a close, because the current point is still meaningful then. It is false
  // until the first sub-path has been started.
  bool hasCurrent() const { return has_; }
  Point current() const { return at_; }
  // Counts finished sub-paths as well as the open one, which lets callers hold the whole outline
  // to MAX_PATH_COMMANDS.
  std::size_t size() const { return total_ + current_.commands.size(); }

  // Elliptic arc in pieces of at most 90°; angles in degrees, y downwards.
  void arc(Point centre, double rx, double ry, double start, double sweep, bool connect) {
    const auto at = [&](double deg) {
      const double t = deg * std::numbers::pi / 180;
      return Point{centre.x + rx * std::cos(t), centre.y + ry * std::sin(t)};
    };
    const Point first = at(start);
    // A connected arc is joined to the current point by a straight line. Without a current point
    // there is nothing to join, so it starts a new sub-path like an unconnected one.
    if (connect && hasCurrent()) {
      lineTo(first);
    } else {
      moveTo(first);
    }
    // The small subtraction keeps rounding noise from adding a piece: a sweep of 90.00000000001
    // stays one piece. A sweep of 340 gives ceil(3.78) = 4 pieces of 85° each, and a sweep of zero
    // still gives one piece.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / 90 - 1e-9)));
    const double step = sweep / pieces;
    for (int i = 0; i < pieces && size() < MAX_PATH_COMMANDS; ++i) {
      const double a0 = (start + step * i) * std::numbers::pi / 180;
      const double a1 = (start + step * (i + 1)) * std::numbers::pi / 180;
      // Handle length for a piece of this angle, about 0.5523 at 90°. It takes the sign of the
      // sweep, so the same two handle formulas below serve arcs in both directions.
      const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4);
      const Point p0{centre.x + rx * std::cos(a0), centre.y + ry * std::sin(a0)};
      const Point p1{centre.x + rx * std::cos(a1), centre.y + ry * std::sin(a1)};
      curveTo({p0.x - k * rx * std::sin(a0), p0.y + k * ry * std::cos(a0)},
              {p1.x + k * rx * std::sin(a1), p1.y - k * ry * std::cos(a1)}, p1);
    }
  }

  std::vector<SubPath> take() {
    // The sub-path still open is added here. Without this an outline that doesn't end in a close
    // would lose its last part.
    finish();
    return std::move(done_);
  }

 private:
  void ensureStart() {
    // Gives a line or curve that follows a close, or comes before the first move, an explicit move
    // of its own to the current point.
    if (current_.commands.empty()) {
      current_.commands.push_back(model::moveTo(at_.x, at_.y));
      has_ = true;
    }
  }
  void finish() {
    if (!current_.commands.empty()) {
      total_ += current_.commands.size();
      done_.push_back(std::move(current_));
    }
    // Assigning a fresh SubPath clears the flags and the closed mark, and puts the moved-from
    // object back into a known state.
    current_ = {};
  }

  std::vector<SubPath> done_;
  SubPath current_;
  Point at_{};
  bool has_ = false;
  std::size_t total_ = 0;
};

// Angles come either as plain degrees or as 16.16 fixed point, told apart by size: 5898240 is
// 65536 or more and becomes 90, while 90 stays 90.
double angleValue(double v) {
  return std::abs(v) >= 65536 ? v / 65536 : v;
}

// Runs the segment commands over the vertices.
void runSegments(const std::vector<Point>& vertices, const std::vector<std::uint16_t>& segments,
                 PathWriter& path) {
  std::size_t next = 0;
  // Hands out the vertices in order and reports false once they run out. All segments share the
  // position, so a segment that reads too many or too few vertices shifts everything after it.
  const auto take = [&](Point& p) {
    if (next >= vertices.size()) return false;
    p = vertices[next++];
    return true;
  };
  for (std::uint16_t word : segments) {
    if (path.size() >= MAX_PATH_COMMANDS) return;
    // The top three bits choose the kind and the low thirteen give a count. For example 0x2001 is
    // kind 1 with count 1, a single curve, and 0x4000 is kind 2 with count 0.
    const unsigned kind = word >> 13;
    const unsigned count = word & 0x1FFF;
    Point a;
    Point b;
    Point c;
    Point d;
    switch (kind) {
      case 0:
        for (unsigned i = 0; i < count && take(a); ++i)
          path.lineTo(a);
        break;
      case 1:
        // The chained reads stop the loop as soon as one fails, so a curve with only one or two
        // vertices left is not drawn with points from an earlier round.
        for (unsigned i = 0; i < count && take(a) && take(b) && take(c); ++i)
          path.curveTo(a, b, c);
        break;
      case 2:
        // A count of zero still moves once. With a higher count the first vertex is the move and
        // the rest are lines from it.
        for (unsigned i = 0; i < std::max(count, 1u) && take(a); ++i) {
          if (i == 0) {
            path.moveTo(a);
          } else {
            path.lineTo(a);
          }
        }
        break;
      case 3:
        path.close();
        break;
      case 4:
        // Ends the outline even if more segments follow. A sub-path that is still open is kept,
        // since PathWriter::take finishes it.
        return;
      case 5: {
        // Kind 5 splits the thirteen bits again, into a five-bit sub-code and an eight-bit number:
        // 0xAA00 gives sub-code 10 with n = 0, which marks the sub-path as having no fill.
        const unsigned sub = (word >> 8) & 0x1F;
        const unsigned n = word & 0xFF;
        switch (sub) {
          case 1:
          case 2:
            // Here n counts vertices, three to an arc: the centre, the two radii, and the start
            // and end angles. Sub-code 1 joins the arc to the current point and sub-code 2 starts
            // afresh.
            for (unsigned i = 0; i < n / 3 && take(a) && take(b) && take(c); ++i) {
              const double start = angleValue(c.x);
              double sweep = angleValue(c.y) - start;
              // Equal start and end angles mean a whole ellipse, not an empty arc, and a sweep of
              // more than a turn is cut to a single one.
              if (sweep == 0 || std::abs(sweep) >= 360) sweep = 360;
              path.arc(a, b.x, b.y, start, sweep, sub == 1);
            }
            break;
          case 3:
          case 4:
          case 5:
          case 6:
            // Four vertices to an arc: two opposite corners of the ellipse's box, then two points
            // whose directions from the centre set the start and the end. Those two points need
            // not lie on the ellipse.
            for (unsigned i = 0; i < n / 4 && take(a) && take(b) && take(c) && take(d); ++i) {
              const Point centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
              const double rx = std::abs(b.x - a.x) / 2;
              const double ry = std::abs(b.y - a.y) / 2;
              const bool connect = sub == 3 || sub == 5;
              // A box without width or height would make the angle formulas below divide by zero,
              // so the arc becomes a straight line between its start and end points.
              if (rx == 0 || ry == 0) {
                if (connect && path.hasCurrent()) {
                  path.lineTo(c);
                } else {
                  path.moveTo(c);
                }
                path.lineTo(d);
                continue;
              }
              // Dividing by the radii first turns the ellipse into a circle, so the angle found is
              // the parameter that PathWriter::arc expects and not the angle seen on the page.
              const double s =
                  std::atan2((c.y - centre.y) / ry, (c.x - centre.x) / rx) * 180 / std::numbers::pi;
              const double e =
                  std::atan2((d.y - centre.y) / ry, (d.x - centre.x) / rx) * 180 / std::numbers::pi;
              const bool clockwise = sub == 5 || sub == 6;
              // Adding 720 keeps the argument of fmod positive. From s = 170 to e = -170 the
              // clockwise sweep is fmod(380, 360) = 20, and the other way it is -fmod(1060, 360) =
              // -340. With y pointing down, a positive sweep is clockwise.
              double sweep = clockwise ? std::fmod(e - s + 720, 360) : -std::fmod(s - e + 720, 360);
              if (sweep == 0) sweep = clockwise ? 360 : -360;
              path.arc(centre, rx, ry, s, sweep, connect);
            }
            break;
          case 7:
          case 8: {
            // Quarter ellipses that leave the current point horizontally and arrive vertically, or
            // the reverse. The flag flips after each one, so the next quarter leaves in the
            // direction in which the last one arrived and the join is smooth.
            bool xFirst = sub == 7;
            for (unsigned i = 0; i < n && take(a); ++i) {
              const Point p = path.current();
              if (xFirst) {
                // From (0, 0) to (100, 100) the handles are about (55.2, 0) and (100, 44.8).
                path.curveTo({p.x + (a.x - p.x) * KAPPA, p.y}, {a.x, a.y - (a.y - p.y) * KAPPA}, a);
              } else {
                path.curveTo({p.x, p.y + (a.y - p.y) * KAPPA}, {a.x - (a.x - p.x) * KAPPA, a.y}, a);
              }
              xFirst = !xFirst;
            }
            break;
          }
          case 9:
            for (unsigned i = 0; i < n && take(a) && take(b); ++i) {
              const Point p = path.current();
              // Raises a quadratic curve to an exact cubic by placing both handles two thirds of
              // the way to the single control point. From (0, 0) through (30, 60) to (60, 0) they
              // are (20, 40) and (40, 40).
              path.curveTo({p.x + 2.0 / 3 * (a.x - p.x), p.y + 2.0 / 3 * (a.y - p.y)},
                           {b.x + 2.0 / 3 * (a.x - b.x), b.y + 2.0 / 3 * (a.y - b.y)}, b);
            }
            break;
          case 10:
            path.noFill();
            break;
          case 11:
            path.noStroke();
            break;
          case 12:
          case 14:
          case 16:
          case 18:
            for (unsigned i = 0; i < n && take(a); ++i)
              path.lineTo(a);
            break;
          case 13:
          case 15:
          case 17:
          case 19:
            for (unsigned i = 0; i < n && take(a) && take(b) && take(c); ++i)
              path.curveTo(a, b, c);
            break;
          default:
            break;
        }
        break;
      }
      // The remaining kinds draw nothing and take no vertices, so the segments after them read on
      // from the same vertex.
      default:
        break;
    }
  }
}

// Joins the sub-paths into one path scaled into the box; empty when the
// result is not a usable outline.
PathCommands finishPath(std::vector<SubPath> subPaths, double sx, double sy) {
  std::vector<SubPath> kept;
  for (SubPath& sub : subPaths) {
    // A sub-path of one command is a lone move, which draws nothing. Dropping it first also keeps
    // it from counting as a twin below.
    if (sub.commands.size() < 2) continue;
    kept.push_back(std::move(sub));
  }
  // Where the fill-less sub-paths start, so that finding the stroke-less
  // twin of each stays n log n on outlines with many sub-paths.
  std::map<std::pair<double, double>, std::size_t> fillLessStarts;
  // Counted in a pass of its own, because the fill-less twin may come before or after the
  // stroke-less one. Starts are compared exactly, before scaling, which works when both sub-paths
  // begin at the same vertex values.
  for (const SubPath& sub : kept) {
    if (sub.noFill) {
      const Point start = sub.commands.front().points[0];
      ++fillLessStarts[{start.x, start.y}];
    }
  }
  PathCommands out;
  for (const SubPath& sub : kept) {
    if (sub.noStroke) {
      const Point start = sub.commands.front().points[0];
      // A sub-path that is both fill-less and stroke-less is not its own twin.
      const std::size_t own = sub.noFill ? 1 : 0;
      const auto found = fillLessStarts.find({start.x, start.y});
      // The stroke-less half is left out when another fill-less sub-path starts at the same point.
      // A sub-path with both flags finds itself in the map, so it needs a count of at least two.
      if (found != fillLessStarts.end() && found->second > own) continue;
    }
    PathCommands commands = sub.commands;
    if (sub.noFill && !sub.noStroke && !sub.closed) {
      // Back along the same points, so that the sub-path encloses nothing.
      for (std::size_t k = sub.commands.size(); k-- > 1;) {
        const PathCommand& command = sub.commands[k];
        const Point previous = sub.commands[k - 1].op == PathOp::CubicTo
                                   ? sub.commands[k - 1].points[2]
                                   : sub.commands[k - 1].points[0];
        if (command.op == PathOp::CubicTo) {
          commands.push_back(model::cubicTo(command.points[1].x, command.points[1].y,
                                            command.points[0].x, command.points[0].y, previous.x,
                                            previous.y));
        } else {
          commands.push_back(model::lineTo(previous.x, previous.y));
        }
      }
    }
    for (PathCommand& command : commands)
      out.push_back(command);
  }
  // Number of points each command carries, indexed by the numeric value of PathOp, so the table
  // has to stay in step with the order of that enum.
  const int counts[] = {1, 1, 3, 2, 0};
  for (PathCommand& command : out) {
    for (int k = 0; k < counts[static_cast<int>(command.op)]; ++k) {
      Point& p = command.points[static_cast<std::size_t>(k)];
      // Adding zero turns a negative zero into a plain zero and changes no other value.
      p.x = p.x * sx + 0.0;
      p.y = p.y * sy + 0.0;
      // One coordinate that is infinite or not a number discards the whole outline, so a partly
      // scaled path is not returned.
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
    }
  }
  if (out.size() < 2) return {};
  return out;
}

// The guides (formulas) of a free-form outline: [flags and op, p1, p2, p3].
std::vector<std::array<std::int32_t, 4>> readGuides(const DrawingShape& shape) {
  std::vector<std::array<std::int32_t, 4>> guides;
  const EscherProperty* property = shape.property(342);
  if (property == nullptr) return guides;
  const auto array = escherArray(*property);
  // A guide takes eight bytes: two for the flags and operation, then two for each of the three
  // parameters. An array with another element size yields no guides, and vertices are then read as
  // plain numbers.
  if (!array || array->elementSize != 8) return guides;
  for (std::size_t i = 0; i < array->count && i < MAX_GUIDES; ++i) {
    const auto e = array->element(i);
    const std::uint16_t flags = escher::u16At(e, 0);
    std::array<std::int32_t, 4> guide{flags, 0, 0, 0};
    // A parameter marked special is an operand code; otherwise a signed number.
    for (unsigned k = 0; k < 3; ++k) {
      const std::size_t at = 2 + 2 * k;
      // Bits 13 to 15 of the flags mark the three parameters in turn. With flags 0x2001 the first
      // is read unsigned as an operand code and the other two are signed, so 0xFFFF there means
      // -1.
      guide[k + 1] = ((flags >> (13 + k)) & 1) != 0 ? escher::u16At(e, at) : escher::i16At(e, at);
    }
    guides.push_back(guide);
  }
  return guides;
}

// A vertex coordinate: a plain number, or, at 0x80000000 + n (0x8000 + n in
// 16-bit entries), the result of guide n.
escher::PresetValue vertexValue(std::int64_t raw, std::uint32_t guideBase, std::size_t guideCount) {
  // Undoes the sign extension of the stored number. The 16-bit entry 0x8002 arrives as -32766,
  // adding 65536 gives 32770, and that is guide 2. If fewer than three guides exist it stays the
  // plain number -32766.
  const std::int64_t unsignedRaw = raw < 0 ? raw + 2 * static_cast<std::int64_t>(guideBase) : raw;
  if (guideCount > 0 && unsignedRaw >= guideBase &&
      static_cast<std::uint64_t>(unsignedRaw - guideBase) < guideCount) {
    return {true, static_cast<double>(unsignedRaw - guideBase)};
  }
  return {false, static_cast<double>(raw)};
}

std::vector<std::array<escher::PresetValue, 2>> readVertices(const EscherArray& array,
                                                             std::size_t guideCount) {
  std::vector<std::array<escher::PresetValue, 2>> points;
  for (std::size_t i = 0; i < array.count && i < MAX_PATH_COMMANDS; ++i) {
    const auto e = array.element(i);
    // Two-byte entries hold one unsigned byte per axis and cannot refer to guides. Element sizes
    // other than 2, 4 and 8 add no vertices at all.
    if (array.elementSize == 2) {
      points.push_back({escher::PresetValue{false, static_cast<double>(e[0])},
                        escher::PresetValue{false, static_cast<double>(e[1])}});
    } else if (array.elementSize == 4) {
      points.push_back({vertexValue(escher::i16At(e, 0), 0x8000, guideCount),
                        vertexValue(escher::i16At(e, 2), 0x8000, guideCount)});
    } else if (array.elementSize == 8) {
      points.push_back({vertexValue(escher::i32At(e, 0), 0x80000000u, guideCount),
                        vertexValue(escher::i32At(e, 4), 0x80000000u, guideCount)});
    }
  }
  return points;
}

std::optional<std::int32_t> propertyValue(const DrawingShape& shape, std::uint16_t id) {
  const EscherProperty* property = shape.property(id);
  if (property == nullptr) return std::nullopt;
  // The stored value is unsigned; the cast brings back negative numbers, so 0xFFFFFFFF reads as
  // -1.
  return static_cast<std::int32_t>(property->value);
}

PubGeometry freeForm(const DrawingShape& shape, const EscherArray& vertexArray, double width,
                     double height) {
  PubGeometry geometry;
  geometry.kind = "path";
  // The edges of the shape's own coordinate space. An edge that is not given falls back to a
  // square of 21,600 units starting at zero.
  const double left = propertyValue(shape, 320).value_or(0);
  const double top = propertyValue(shape, 321).value_or(0);
  const double right = propertyValue(shape, 322).value_or(21600);
  const double bottom = propertyValue(shape, 323).value_or(21600);
  escher::Preset definition;
  definition.w = right - left;
  definition.h = bottom - top;
  definition.formulas = readGuides(shape);
  std::vector<double> adjust(10, 0);
  for (std::uint16_t i = 0; i < 10; ++i) {
    // Ten adjust values are read from properties 327 to 336, and those not present stay zero.
    if (const auto v = propertyValue(shape, static_cast<std::uint16_t>(327 + i))) adjust[i] = *v;
  }
  escher::FormulaEngine engine(definition, adjust, height != 0 ? width / height : 0);
  std::vector<Point> vertices;
  // The count passed here is that of the guides actually read, so a reference beyond MAX_GUIDES is
  // taken as a plain number and not looked up.
  for (const auto& vertex : readVertices(vertexArray, definition.formulas.size()))
    vertices.push_back({engine.value(vertex[0]) - left, engine.value(vertex[1]) - top});
  std::vector<std::uint16_t> segments;
  if (const EscherProperty* info = shape.property(326)) {
    if (const auto array = escherArray(*info); array && array->elementSize >= 2) {
      for (std::size_t i = 0; i < array->count && i < MAX_PATH_COMMANDS; ++i)
        segments.push_back(escher::u16At(array->element(i), 0));
    }
  }
  PathWriter path;
  // Without segment commands the vertices form one closed polygon in their given order.
  // buildGeometry treats presets without segments the same way.
  if (segments.empty()) {
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      if (i == 0) {
        path.moveTo(vertices[i]);
      } else {
        path.lineTo(vertices[i]);
      }
    }
    path.close();
  } else {
    runSegments(vertices, segments, path);
  }
  const double rw = right - left;
  const double rh = bottom - top;
  // The scale is box size over coordinate range: a width of 108 over 21,600 units gives 0.005, so
  // x = 10800 lands at 54. An axis with no range is scaled by zero to avoid a division by zero.
  geometry.commands = finishPath(path.take(), rw != 0 ? width / rw : 0, rh != 0 ? height / rh : 0);
  return geometry;
}

// The built-in callouts in a 21,600 square with the tail point at the
// first two adjust values: an ellipse (63) that opens towards a tail outside
// it, and rectangles with square (61) or round (62) corners that get a
// notch to the tail on the side facing it.
std::vector<SubPath> callout(std::uint16_t type, Point tail) {
  constexpr double SIZE = 21600;
  constexpr double HALF = SIZE / 2;
  // A tail exactly on the border counts as inside, and the callout is then drawn without an
  // opening.
  const bool outside = tail.x < 0 || tail.x > SIZE || tail.y < 0 || tail.y > SIZE;
  PathWriter path;
  if (type == 63) {
    if (!outside) {
      path.arc({HALF, HALF}, HALF, HALF, 0, 360, false);
      path.close();
      return path.take();
    }
    const double direction = std::atan2(tail.y - HALF, tail.x - HALF) * 180 / std::numbers::pi;
    // Leaves a gap of 20° centred on the tail. For a tail straight below, direction is 90, so the
    // arc runs from 100° round to 440°, which is 80°, and the two lines to and from the tail fill
    // the gap.
    path.arc({HALF, HALF}, HALF, HALF, direction + 10, 340, false);
    path.lineTo(tail);
    path.close();
    return path.take();
  }
  // 0 top, 1 right, 2 bottom, 3 left; nothing when the tail is inside.
  int side = -1;
  if (outside) {
    const double dx = tail.x - HALF;
    const double dy = tail.y - HALF;
    // The axis on which the tail is farther from the centre decides the side, and a tie goes to
    // top or bottom. With the default tail (1400, 25920), dx is -9400 and dy is 15120, so the
    // notch is in the bottom.
    side = std::abs(dx) > std::abs(dy) ? (dx > 0 ? 1 : 3) : (dy > 0 ? 2 : 0);
  }
  // Called once for each side, but draws only on the chosen one. The notch sits in the half of the
  // side nearer to the tail, and `forwards` says whether the outline runs towards growing
  // coordinates there; otherwise the ends are swapped so that the outline doesn't cross itself.
  const auto notch = [&](int s, double along, bool forwards) {
    if (s != side) return;
    const bool nearStart = along < HALF;
    double a0 = nearStart ? 3590 : 12630;
    double a1 = nearStart ? 8970 : 18010;
    if (!forwards) std::swap(a0, a1);
    const auto point = [&](double a) {
      switch (s) {
        case 0:
          return Point{a, 0};
        case 1:
          return Point{SIZE, a};
        case 2:
          return Point{a, SIZE};
        default:
          return Point{0, a};
      }
    };
    path.lineTo(point(a0));
    path.lineTo(tail);
    path.lineTo(point(a1));
  };
  const double r = type == 62 ? 3600 : 0;
  const double k = r * KAPPA;
  // The outline runs clockwise on the page: along the top to the right, down, back along the
  // bottom and up. That is why the bottom and left notches are drawn backwards.
  path.moveTo({r, 0});
  notch(0, tail.x, true);
  path.lineTo({SIZE - r, 0});
  if (r > 0) path.curveTo({SIZE - r + k, 0}, {SIZE, r - k}, {SIZE, r});
  notch(1, tail.y, true);
  path.lineTo({SIZE, SIZE - r});
  if (r > 0) path.curveTo({SIZE, SIZE - r + k}, {SIZE - r + k, SIZE}, {SIZE - r, SIZE});
  notch(2, tail.x, false);
  path.lineTo({r, SIZE});
  if (r > 0) path.curveTo({r - k, SIZE}, {0, SIZE - r + k}, {0, SIZE - r});
  notch(3, tail.y, false);
  path.lineTo({0, r});
  if (r > 0) path.curveTo({0, r - k}, {r - k, 0}, {r, 0});
  path.close();
  return path.take();
}

}  // namespace

// Chooses the outline for a shape in a fixed order: its own vertices for types 0 and 100, then the
// simple types handled directly, then the preset table. A shape that matches none of these keeps
// the default geometry and is reported.
PubGeometry buildGeometry(const DrawingShape& shape, double width, double height,
                          ImportReportBuilder& report) {
  PubGeometry geometry;
  const std::uint16_t type = shape.shapeType;
  if (type == 0 || type == 100) {
    if (const EscherProperty* vertices = shape.property(325)) {
      if (const auto array = escherArray(*vertices)) return freeForm(shape, *array, width, height);
    }
  }
  switch (type) {
    case 1:
    case 24:
    case 75:
    case 202:
      return geometry;
    case 20:
    case 32:
      geometry.kind = "line";
      return geometry;
    case 3:
      geometry.kind = "ellipse";
      return geometry;
    case 2: {
      // The adjust value is a share of the shorter side in 21,600ths. The default 3600 is one
      // sixth, so a box of 120 by 60 gets a radius of 10, and the upper limit of 10800 makes it
      // half of the shorter side.
      const double adjust = std::clamp<double>(propertyValue(shape, 327).value_or(3600), 0, 10800);
      geometry.cornerRadius = adjust / 21600 * std::min(width, height);
      return geometry;
    }
    case 61:
    case 62:
    case 63: {
      const Point tail{static_cast<double>(propertyValue(shape, 327).value_or(1400)),
                       static_cast<double>(propertyValue(shape, 328).value_or(25920))};
      geometry.kind = "path";
      geometry.preset = type;
      geometry.commands = finishPath(callout(type, tail), width / 21600, height / 21600);
      return geometry;
    }
    default:
      break;
  }
  if (const escher::Preset* preset = escher::presetFor(type)) {
    std::vector<double> adjust = preset->adjust;
    // Makes room for the values written by index below, as a preset may list fewer defaults. A
    // property on the shape replaces the preset's default, and the others are kept.
    if (adjust.size() < 10) adjust.resize(10, 0);
    for (std::uint16_t i = 0; i < 8; ++i) {
      if (const auto v = propertyValue(shape, static_cast<std::uint16_t>(327 + i))) adjust[i] = *v;
    }
    escher::FormulaEngine engine(*preset, adjust, height != 0 ? width / height : 0);
    std::vector<Point> vertices;
    for (const auto& vertex : preset->vertices)
      vertices.push_back({engine.value(vertex[0]), engine.value(vertex[1])});
    PathWriter path;
    if (preset->segments.empty()) {
      for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (i == 0) {
          path.moveTo(vertices[i]);
        } else {
          path.lineTo(vertices[i]);
        }
      }
      path.close();
    } else {
      runSegments(vertices, preset->segments, path);
    }
    geometry.kind = "path";
    geometry.preset = type;
    geometry.commands = finishPath(path.take(), width / preset->w, height / preset->h);
    return geometry;
  }
  report.add(ReportSeverity::Approx, "shape.geometry.unknown",
             "An unsupported shape was imported as a rectangle.");
  return geometry;
}

}  // namespace brisle::import
