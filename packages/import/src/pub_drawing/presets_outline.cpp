/*
 * Builds a preset step by step: drawing calls append vertices and segment codes, while arithmetic
 * calls append formulas whose numbered results serve as later operands or coordinates. Points pass
 * through `place` and arc angles through `turn` before they are stored, so an orientation affects
 * only what is drawn after it is set. `finish` appends the final segment and moves the preset out,
 * so it must be the last call.
 */
#include "pub_drawing/presets_outline.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace brisle::import::escher {
namespace {

std::int32_t operandWord(Arg a) {
  // Halves round away from zero, so 2.5 enters a formula as 3; a constant used directly as a
  // vertex keeps its fraction.
  return static_cast<std::int32_t>(std::lround(a.value));
}

}  // namespace

Outline::Outline(std::string name, std::vector<double> adjust, std::uint32_t mask) {
  preset_.name = std::move(name);
  preset_.adjust = std::move(adjust);
  preset_.mask = mask;
}

Arg Outline::op(int code, Arg a, Arg b, Arg c) {
  // The engine refers to formulas as 1024 + n below 1536.
  if (preset_.formulas.size() >= 512)
    throw std::length_error("preset outline needs too many formulas");
  // The three high bits record which operands are references; without them a constant 1024 would
  // look like the first formula's result.
  const std::int32_t word =
      code | (a.symbolic ? 0x2000 : 0) | (b.symbolic ? 0x4000 : 0) | (c.symbolic ? 0x8000 : 0);
  preset_.formulas.push_back({word, operandWord(a), operandWord(b), operandWord(c)});
  return {static_cast<double>(1024 + preset_.formulas.size() - 1), true};
}

std::pair<Arg, Arg> Outline::place(Arg x, Arg y) {
  // The swap precedes the mirrors, so `mirrorX` then acts on what was y. Constants are folded at
  // once (5400 mirrors to 16200); a symbolic value costs a new formula on each flip.
  if (orientation_.transpose) std::swap(x, y);
  const auto flip = [&](Arg v) {
    if (!v.symbolic) return k(SIZE - v.value);
    return minus(k(SIZE), v);
  };
  if (orientation_.mirrorX) x = flip(x);
  if (orientation_.mirrorY) y = flip(y);
  return {x, y};
}

// The angle a point at `angle` has once placed: swapping the axes reflects
// it about 45°, mirroring about the vertical or horizontal.
Arg Outline::turn(Arg angle) {
  const auto map = [&](double base, double sign, Arg a) {
    if (!a.symbolic) return k(base + sign * a.value);
    return sign > 0 ? sum(k(base), a) : minus(k(base), a);
  };
  // Must keep the order used in `place`, or angles and points would disagree: transposed and then
  // mirrored in x, 30 becomes 60 and then 120.
  if (orientation_.transpose) angle = map(90, -1, angle);
  if (orientation_.mirrorX) angle = map(180, -1, angle);
  if (orientation_.mirrorY) angle = map(0, -1, angle);
  return angle;
}

PresetValue Outline::vertexValue(Arg a) {
  if (!a.symbolic) return {false, a.value};
  // Vertices count formulas from 0, so a reference of 1026 is stored as 2.
  if (a.value >= 1024) return {true, a.value - 1024};
  // Adjust slots and sizes reach a vertex through a formula of their own.
  const Arg f = sum(a, k(0));
  return {true, f.value - 1024};
}

void Outline::vertex(Arg x, Arg y) {
  preset_.vertices.push_back({vertexValue(x), vertexValue(y)});
}

void Outline::move(Arg x, Arg y) {
  const auto [px, py] = place(x, y);
  vertex(px, py);
  preset_.segments.push_back(0x4000);
  open_ = true;
}

void Outline::line(Arg x, Arg y) {
  const auto [px, py] = place(x, y);
  vertex(px, py);
  preset_.segments.push_back(0x0001);
}

void Outline::curve(Arg x1, Arg y1, Arg x2, Arg y2, Arg x, Arg y) {
  for (const auto& [a, b] : {std::pair{x1, y1}, std::pair{x2, y2}, std::pair{x, y}}) {
    const auto [px, py] = place(a, b);
    vertex(px, py);
  }
  preset_.segments.push_back(0x2001);
}

void Outline::ellipseSegment(Arg cx, Arg cy, Arg rx, Arg ry, Arg start, Arg end, bool connect) {
  const auto [px, py] = place(cx, cy);
  vertex(px, py);
  // Mirroring leaves lengths unchanged, so the radii follow only the swap.
  if (orientation_.transpose) std::swap(rx, ry);
  vertex(rx, ry);
  vertex(turn(start), turn(end));
  preset_.segments.push_back(connect ? 0xA103 : 0xA203);
}

void Outline::arc(Arg cx, Arg cy, Arg rx, Arg ry, Arg start, Arg end, ArcStart from) {
  // Drawing on from a closed sub-path would line from its start point.
  bool connect = from == ArcStart::Continue && open_;
  open_ = true;
  // The value of a symbolic angle is not known here, so no quarter turns can be located and one
  // segment covers the whole arc.
  if (start.symbolic || end.symbolic || start.value == end.value) {
    ellipseSegment(cx, cy, rx, ry, start, end, connect);
    return;
  }
  const bool forwards = end.value > start.value;
  double at = start.value;
  // From 30 to 200 this emits 30 to 90, 90 to 180 and 180 to 200. Only the first piece uses the
  // caller's start mode; the rest join on.
  while (at != end.value) {
    // The next quarter-turn boundary in the arc's direction, or its end.
    double to = forwards ? std::floor(at / 90 + 1) * 90 : std::ceil(at / 90 - 1) * 90;
    if ((forwards && to > end.value) || (!forwards && to < end.value)) to = end.value;
    ellipseSegment(cx, cy, rx, ry, k(at), k(to), connect);
    connect = true;
    at = to;
  }
}

void Outline::polygon(const std::vector<std::pair<Arg, Arg>>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i == 0) {
      move(points[i].first, points[i].second);
    } else {
      line(points[i].first, points[i].second);
    }
  }
  close();
}

void Outline::close() {
  preset_.segments.push_back(0x6001);
  open_ = false;
}

void Outline::noFill() {
  preset_.segments.push_back(0xAA00);
}

Points constantPoints(std::initializer_list<double> xy) {
  Points points;
  const double* p = xy.begin();
  // A trailing x without its y is dropped.
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
    points.push_back({k(p[i]), k(p[i + 1])});
  return points;
}

Preset constantPolygon(const char* name, std::initializer_list<double> xy) {
  Outline o(name, {});
  o.polygon(constantPoints(xy));
  return o.finish();
}

void bevelFaces(Outline& o, Arg inset) {
  const Arg a = inset;
  // Computed once and shared by the five faces, so their common corners are the same reference and
  // cannot drift apart.
  const Arg b = o.minus(k(SIZE), a);
  const Arg z = k(0);
  const Arg s = k(SIZE);
  o.polygon({{z, z}, {s, z}, {b, a}, {a, a}});
  o.polygon({{s, z}, {s, s}, {b, b}, {b, a}});
  o.polygon({{s, s}, {z, s}, {a, b}, {b, b}});
  o.polygon({{z, s}, {z, z}, {a, a}, {a, b}});
  o.polygon({{a, a}, {b, a}, {b, b}, {a, b}});
}

Preset Outline::finish() {
  preset_.segments.push_back(0x8000);
  return std::move(preset_);
}

}  // namespace brisle::import::escher
