#pragma once

// Writes preset outlines in code instead of the compact text form: each
// formula is appended as it is first needed and referred to by the value
// it returns, so an outline reads as the geometry it draws and formula
// numbers never have to be counted by hand. The result is the same
// `Preset` the text form parses to, evaluated by the same engine.
//
// An outline may be drawn in a turned or mirrored frame: points, radii and
// arc angles pass through the orientation, so one definition serves, say,
// the four curved arrows.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "pub_drawing/presets.h"

namespace brisle::import::escher {

// A formula operand or vertex coordinate: a constant, or one of the
// values the engine names: an adjust slot, a formula result, the size.
struct Arg {
  double value = 0;
  bool symbolic = false;
};

constexpr Arg k(double v) {
  return {v, false};
}

constexpr double SIZE = 21600;
constexpr double HALF = 10800;

struct Orientation {
  bool transpose = false;  // x and y swap first
  bool mirrorX = false;
  bool mirrorY = false;
};

constexpr Orientation AS_DRAWN{};
constexpr Orientation MIRRORED{false, true, false};  // left for right
constexpr Orientation UPSIDE_DOWN{false, false, true};
constexpr Orientation TRANSPOSED{true, false, false};  // x and y swapped

// Whether an arc draws on from the current point or starts a sub-path.
enum class ArcStart { Continue, Move };

class Outline {
 public:
  Outline(std::string name, std::vector<double> adjust, std::uint32_t mask = 0);

  // Adjust slot 1..10 as stored (16.16 slots already divided by the mask).
  static Arg adjust(int slot) { return {static_cast<double>(326 + slot), true}; }

  Arg op(int code, Arg a, Arg b = {}, Arg c = {});
  Arg sum(Arg a, Arg b, Arg c = {}) { return op(0, a, b, c); }  // a + b − c
  Arg minus(Arg a, Arg b) { return op(0, a, {}, b); }
  Arg prod(Arg a, Arg b, Arg c) { return op(1, a, b, c); }  // a × b / c
  Arg mid(Arg a, Arg b) { return op(2, a, b); }
  Arg absolute(Arg v) { return op(3, v); }
  Arg min(Arg a, Arg b) { return op(4, a, b); }
  Arg max(Arg a, Arg b) { return op(5, a, b); }
  Arg clamp(Arg v, double lo, double hi) { return min(max(v, k(lo)), k(hi)); }
  // An adjust value pinned into [lo, hi], so that a hand-edited or damaged
  // value cannot push the outline out of its box.
  Arg pinned(int slot, double lo, double hi) { return clamp(adjust(slot), lo, hi); }
  Arg ifPositive(Arg test, Arg yes, Arg no) { return op(6, test, yes, no); }
  Arg atan2Deg(Arg x, Arg y) { return op(8, x, y); }
  Arg sinOf(Arg r, Arg degrees) { return op(9, r, degrees); }
  Arg cosOf(Arg r, Arg degrees) { return op(10, r, degrees); }
  // An angle in degrees brought into (0, 360]: the clockwise turn it
  // stands for, whatever whole turns a file adds to it.
  Arg clockwiseTurn(Arg degrees) {
    const Arg folded = atan2Deg(cosOf(k(1000), degrees), sinOf(k(1000), degrees));
    return ifPositive(folded, folded, sum(folded, k(360)));
  }
  Arg otherLeg(Arg leg, Arg hypotenuse) { return op(128, leg, {}, hypotenuse); }

  void orient(Orientation o) { orientation_ = o; }

  void move(Arg x, Arg y);
  void line(Arg x, Arg y);
  void curve(Arg x1, Arg y1, Arg x2, Arg y2, Arg x, Arg y);
  // Elliptic arc from angle `start` to `end` in degrees (y downwards, so
  // increasing angles turn clockwise). Constant angles are split at the
  // quarter turns, so the curve handles stay inside the ellipse's bounding
  // box.
  void arc(Arg cx, Arg cy, Arg rx, Arg ry, Arg start, Arg end, ArcStart from = ArcStart::Continue);
  void polygon(const std::vector<std::pair<Arg, Arg>>& points);
  void close();
  void noFill();

  Preset finish();

 private:
  std::pair<Arg, Arg> place(Arg x, Arg y);
  Arg turn(Arg angle);
  void vertex(Arg x, Arg y);
  PresetValue vertexValue(Arg a);
  void ellipseSegment(Arg cx, Arg cy, Arg rx, Arg ry, Arg start, Arg end, bool connect);

  Preset preset_;
  Orientation orientation_;
  bool open_ = false;  // a sub-path is being drawn
};

using Points = std::vector<std::pair<Arg, Arg>>;

// Points from constant x, y pairs.
Points constantPoints(std::initializer_list<double> xy);
// One closed polygon through constant points.
Preset constantPolygon(const char* name, std::initializer_list<double> xy);
// The four slanted faces of a frame `inset` wide and the flat face inside,
// each its own sub-path, meeting without overlap.
void bevelFaces(Outline& o, Arg inset);

struct PresetEntry {
  std::vector<std::uint16_t> types;
  Preset preset;
};

// The outlines written with `Outline`, by family.
void addBasicOutlines(std::vector<PresetEntry>& out);
void addArrowOutlines(std::vector<PresetEntry>& out);
void addFlowchartOutlines(std::vector<PresetEntry>& out);

}  // namespace brisle::import::escher
