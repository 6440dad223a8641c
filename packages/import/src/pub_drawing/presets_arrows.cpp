// Block arrows: double and four-way arrows, bent, curved and circular
// arrows, and the arrow callouts (a box with an arrow on one or more
// sides).
//
// Arrows that differ only in direction share one definition drawn in a
// turned or mirrored frame; their adjust values are converted into that
// frame first.

#include "pub_drawing/presets_outline.h"

namespace brisle::import::escher {
namespace {

// The right-pointing frame turned to point up: axes swapped, then flipped.
constexpr Orientation POINTING_UP{true, false, true};

// Heads at both ends: adjust `head` is the head length, `shaft` the
// distance of the shaft from the edge.
Preset doubleArrow(const char* name, std::vector<double> adjust, Orientation orientation) {
  Outline o(name, std::move(adjust));
  o.orient(orientation);
  const bool upright = orientation.transpose;
  const Arg head = o.pinned(upright ? 2 : 1, 0, HALF);
  const Arg shaft = o.pinned(upright ? 1 : 2, 0, HALF);
  const Arg far = o.minus(k(SIZE), head);
  const Arg low = o.minus(k(SIZE), shaft);
  o.polygon({{k(0), k(HALF)},
             {head, k(0)},
             {head, shaft},
             {far, shaft},
             {far, k(0)},
             {k(SIZE), k(HALF)},
             {far, k(SIZE)},
             {far, low},
             {head, low},
             {head, k(SIZE)}});
  return o.finish();
}

// Arms to all four sides: adjust 1 is the head's wing, 2 the shaft, both
// as distances from the edge, 3 the head length.
Preset quadArrow() {
  Outline o("QUAD_ARROW", {6480, 8640, 4320});
  const Arg wing = o.pinned(1, 0, HALF);
  const Arg shaft = o.max(o.pinned(2, 0, HALF), wing);
  const Arg head = o.min(o.pinned(3, 0, HALF), wing);
  const Arg s = k(SIZE);
  const Arg h = k(HALF);
  const Arg z = k(0);
  const Arg wingFar = o.minus(s, wing);
  const Arg shaftFar = o.minus(s, shaft);
  const Arg headFar = o.minus(s, head);
  o.polygon({{z, h},
             {head, wing},
             {head, shaft},
             {shaft, shaft},
             {shaft, head},
             {wing, head},
             {h, z},
             {wingFar, head},
             {shaftFar, head},
             {shaftFar, shaft},
             {headFar, shaft},
             {headFar, wing},
             {s, h},
             {headFar, wingFar},
             {headFar, shaftFar},
             {shaftFar, shaftFar},
             {shaftFar, headFar},
             {wingFar, headFar},
             {h, s},
             {wing, headFar},
             {shaft, headFar},
             {shaft, shaftFar},
             {head, shaftFar},
             {head, wingFar}});
  return o.finish();
}

// Left, right and up from a bar along the bottom; adjust values as for the
// four-way arrow.
Preset leftRightUpArrow() {
  Outline o("LEFT_RIGHT_UP_ARROW", {6480, 8640, 6171});
  const Arg wingHalf = o.minus(k(HALF), o.pinned(1, 2700, HALF));
  const Arg shaftHalf = o.min(o.minus(k(HALF), o.pinned(2, 0, HALF)), wingHalf);
  const Arg head = o.pinned(3, 0, 7200);
  const Arg centreY = o.minus(k(SIZE), wingHalf);
  const Arg top = o.minus(centreY, wingHalf);
  const Arg shaftTop = o.minus(centreY, shaftHalf);
  const Arg shaftBottom = o.sum(centreY, shaftHalf);
  const Arg left = o.minus(k(HALF), shaftHalf);
  const Arg right = o.sum(k(HALF), shaftHalf);
  const Arg far = o.minus(k(SIZE), head);
  o.polygon({{k(0), centreY},
             {head, top},
             {head, shaftTop},
             {left, shaftTop},
             {left, head},
             {o.minus(k(HALF), wingHalf), head},
             {k(HALF), k(0)},
             {o.sum(k(HALF), wingHalf), head},
             {right, head},
             {right, shaftTop},
             {far, shaftTop},
             {far, top},
             {k(SIZE), centreY},
             {far, k(SIZE)},
             {far, shaftBottom},
             {head, shaftBottom},
             {head, k(SIZE)}});
  return o.finish();
}

// A shaft that turns a rounded corner from upwards to the right: adjust 1
// is where the head starts, adjust 2 the shaft's distance from the top.
Preset bentArrow() {
  Outline o("BENT_ARROW", {15100, 2900});
  const Arg top = o.pinned(2, 0, 5400);
  const Arg halfWidth = o.minus(k(5400), top);
  const Arg shaftWidth = o.sum(halfWidth, halfWidth);
  const Arg inner = halfWidth;
  const Arg outer = o.sum(inner, shaftWidth);
  const Arg centreY = o.sum(top, outer);
  const Arg base = o.max(o.pinned(1, 0, SIZE), outer);
  const Arg bottom = o.minus(k(HALF), top);
  o.move(k(0), k(SIZE));
  o.line(k(0), centreY);
  o.arc(outer, centreY, outer, outer, k(180), k(270));
  o.line(base, top);
  o.line(base, k(0));
  o.line(k(SIZE), k(5400));
  o.line(base, k(HALF));
  o.line(base, bottom);
  o.line(outer, bottom);
  o.arc(outer, centreY, inner, inner, k(270), k(180));
  o.line(shaftWidth, k(SIZE));
  o.close();
  return o.finish();
}

// Up the left, over the top and down the right into the head.
Preset uturnArrow() {
  Outline o("UTURN_ARROW", {});
  o.move(k(0), k(SIZE));
  o.line(k(0), k(8640));
  o.arc(k(9720), k(8640), k(9720), k(8640), k(180), k(360));
  o.line(k(19440), k(14400));
  o.line(k(SIZE), k(14400));
  o.line(k(17280), k(SIZE));
  o.line(k(12960), k(14400));
  o.line(k(15120), k(14400));
  o.line(k(15120), k(8640));
  o.arc(k(9720), k(8640), k(5400), k(4320), k(0), k(-180));
  o.line(k(4320), k(SIZE));
  o.close();
  return o.finish();
}

// A band round the left half of an ellipse ending in a head that points
// right; the other three directions are this one turned.
Preset curvedArrow(const char* name, Orientation orientation) {
  Outline o(name, {});
  o.orient(orientation);
  o.move(k(SIZE), k(0));
  o.line(k(14400), k(0));
  o.arc(k(14400), k(8640), k(14400), k(8640), k(270), k(90));
  o.line(k(14400), k(19440));
  o.line(k(SIZE), k(15120));
  o.line(k(14400), k(HALF));
  o.line(k(14400), k(12960));
  o.arc(k(14400), k(8640), k(10080), k(4320), k(90), k(270));
  o.line(k(SIZE), k(4320));
  o.close();
  return o.finish();
}

// A band round the centre from adjust 1 to adjust 2 (16.16 degrees,
// clockwise) ending in a head; adjust 3 is the band's inner radius, and the
// head reaches as far beyond the band on either side as the band is wide.
Preset circularArrow() {
  Outline o("CIRCULAR_ARROW", {180.0 * 65536, 0, 5500}, 0x3);
  const Arg start = Outline::adjust(1);
  const Arg delta = o.minus(Outline::adjust(2), start);
  const Arg sweep = o.clamp(o.clockwiseTurn(delta), 1, 300);
  const Arg end = o.sum(start, sweep);
  const Arg inner = o.pinned(3, 3600, 10000);
  const Arg width = o.prod(o.minus(k(HALF), inner), k(1), k(2));
  const Arg outer = o.minus(k(HALF), width);
  const Arg middle = o.mid(outer, inner);
  const Arg tipAngle = o.sum(end, o.atan2Deg(middle, o.prod(width, k(3), k(2))));
  const Arg headInner = o.minus(inner, width);
  const auto at = [&](Arg radius, Arg angle) {
    return std::pair{o.sum(k(HALF), o.cosOf(radius, angle)),
                     o.sum(k(HALF), o.sinOf(radius, angle))};
  };
  o.arc(k(HALF), k(HALF), outer, outer, start, end, ArcStart::Move);
  const auto [ox, oy] = at(k(HALF), end);
  o.line(ox, oy);
  const auto [tx, ty] = at(middle, tipAngle);
  o.line(tx, ty);
  const auto [ix, iy] = at(headInner, end);
  o.line(ix, iy);
  const auto [rx, ry] = at(inner, end);
  o.line(rx, ry);
  o.arc(k(HALF), k(HALF), inner, inner, end, start);
  o.close();
  return o.finish();
}

// The right, two-headed and notched arrows share the right arrow's
// adjust values: 1 the head's base, 2 the shaft's distance from the top.
Preset stripedRightArrow() {
  Outline o("STRIPED_RIGHT_ARROW", {16200, 5400});
  const Arg base = o.pinned(1, 3375, SIZE);
  const Arg shaft = o.pinned(2, 0, HALF);
  const Arg low = o.minus(k(SIZE), shaft);
  o.polygon({{k(0), shaft}, {k(675), shaft}, {k(675), low}, {k(0), low}});
  o.polygon({{k(1350), shaft}, {k(2700), shaft}, {k(2700), low}, {k(1350), low}});
  o.polygon({{k(3375), shaft},
             {base, shaft},
             {base, k(0)},
             {k(SIZE), k(HALF)},
             {base, k(SIZE)},
             {base, low},
             {k(3375), low}});
  return o.finish();
}

Preset notchedRightArrow() {
  Outline o("NOTCHED_RIGHT_ARROW", {16200, 5400});
  const Arg base = o.pinned(1, 0, SIZE);
  const Arg shaft = o.pinned(2, 0, HALF);
  const Arg low = o.minus(k(SIZE), shaft);
  // The notch is as deep as the head is long at the shaft's width.
  const Arg notch = o.min(o.prod(o.minus(k(HALF), shaft), o.minus(k(SIZE), base), k(HALF)), base);
  o.polygon({{k(0), shaft},
             {base, shaft},
             {base, k(0)},
             {k(SIZE), k(HALF)},
             {base, k(SIZE)},
             {base, low},
             {k(0), low},
             {notch, k(HALF)}});
  return o.finish();
}

// A box with an arrow to the right, in the right arrow's frame: the box
// ends at `edge`, the head starts at `base`; `wing` and `shaft` are
// distances from the top.
struct CalloutArrow {
  Arg edge;
  Arg base;
  Arg wing;
  Arg shaft;
};

CalloutArrow calloutArrow(Outline& o, bool flipped) {
  const Arg a1 = o.pinned(1, 0, SIZE);
  const Arg a3 = o.pinned(3, 0, SIZE);
  const Arg edge = flipped ? o.minus(k(SIZE), a1) : a1;
  const Arg base = o.max(flipped ? o.minus(k(SIZE), a3) : a3, edge);
  const Arg wing = o.pinned(2, 0, HALF);
  const Arg shaft = o.max(o.pinned(4, 0, HALF), wing);
  return {edge, base, wing, shaft};
}

Preset arrowCallout(const char* name, std::vector<double> adjust, Orientation orientation) {
  Outline o(name, std::move(adjust));
  o.orient(orientation);
  const CalloutArrow c = calloutArrow(o, orientation.mirrorX || orientation.mirrorY);
  const Arg wingLow = o.minus(k(SIZE), c.wing);
  const Arg shaftLow = o.minus(k(SIZE), c.shaft);
  o.polygon({{k(0), k(0)},
             {c.edge, k(0)},
             {c.edge, c.shaft},
             {c.base, c.shaft},
             {c.base, c.wing},
             {k(SIZE), k(HALF)},
             {c.base, wingLow},
             {c.base, shaftLow},
             {c.edge, shaftLow},
             {c.edge, k(SIZE)},
             {k(0), k(SIZE)}});
  return o.finish();
}

// Arrows on two opposite sides: adjust 1 is the box's distance from the
// sides, 2 the wing, 3 the head's base, 4 the shaft.
Preset doubleArrowCallout(const char* name, Orientation orientation) {
  Outline o(name, {5400, 5550, 2700, 8100});
  o.orient(orientation);
  const Arg edge = o.pinned(1, 0, HALF);
  const Arg base = o.min(o.pinned(3, 0, HALF), edge);
  const Arg wing = o.pinned(2, 0, HALF);
  const Arg shaft = o.max(o.pinned(4, 0, HALF), wing);
  const Arg s = k(SIZE);
  const Arg edgeFar = o.minus(s, edge);
  const Arg baseFar = o.minus(s, base);
  const Arg wingLow = o.minus(s, wing);
  const Arg shaftLow = o.minus(s, shaft);
  o.polygon({{k(0), k(HALF)},
             {base, wing},
             {base, shaft},
             {edge, shaft},
             {edge, k(0)},
             {edgeFar, k(0)},
             {edgeFar, shaft},
             {baseFar, shaft},
             {baseFar, wing},
             {s, k(HALF)},
             {baseFar, wingLow},
             {baseFar, shaftLow},
             {edgeFar, shaftLow},
             {edgeFar, s},
             {edge, s},
             {edge, shaftLow},
             {base, shaftLow},
             {base, wingLow}});
  return o.finish();
}

// Arrows on all four sides of a square box; adjust values as above.
Preset quadArrowCallout() {
  Outline o("QUAD_ARROW_CALLOUT", {5400, 8100, 2700, 9400});
  const Arg e = o.pinned(1, 0, HALF);
  const Arg b = o.min(o.pinned(3, 0, HALF), e);
  const Arg w = o.pinned(2, 0, HALF);
  const Arg sh = o.max(o.pinned(4, 0, HALF), w);
  const Arg s = k(SIZE);
  const Arg h = k(HALF);
  const Arg z = k(0);
  const Arg eF = o.minus(s, e);
  const Arg bF = o.minus(s, b);
  const Arg wF = o.minus(s, w);
  const Arg shF = o.minus(s, sh);
  o.polygon({{z, h}, {b, w},   {b, sh},   {e, sh},   {e, e},   {sh, e},   {sh, b},   {w, b},
             {h, z}, {wF, b},  {shF, b},  {shF, e},  {eF, e},  {eF, sh},  {bF, sh},  {bF, w},
             {s, h}, {bF, wF}, {bF, shF}, {eF, shF}, {eF, eF}, {shF, eF}, {shF, bF}, {wF, bF},
             {h, s}, {w, bF},  {sh, bF},  {sh, eF},  {e, eF},  {e, shF},  {b, shF},  {b, wF}});
  return o.finish();
}

}  // namespace

void addArrowOutlines(std::vector<PresetEntry>& out) {
  out.push_back({{69}, doubleArrow("LEFT_RIGHT_ARROW", {4320, 5400}, AS_DRAWN)});
  out.push_back({{70}, doubleArrow("UP_DOWN_ARROW", {5400, 4320}, TRANSPOSED)});
  out.push_back({{76}, quadArrow()});
  out.push_back({{182}, leftRightUpArrow()});
  out.push_back(
      {{89},
       constantPolygon("LEFT_UP_ARROW", {0,     17280, 4320,  12960, 4320,  15120, 15120, 15120,
                                         15120, 4320,  12960, 4320,  17280, 0,     21600, 4320,
                                         19440, 4320,  19440, 19440, 4320,  19440, 4320,  21600})});
  out.push_back(
      {{90},
       constantPolygon("BENT_UP_ARROW", {0, 16200, 13500, 16200, 13500, 5400, 10800, 5400, 16200, 0,
                                         21600, 5400, 18900, 5400, 18900, 21600, 0, 21600})});
  out.push_back({{91}, bentArrow()});
  out.push_back({{101}, uturnArrow()});
  out.push_back({{102}, curvedArrow("CURVED_RIGHT_ARROW", AS_DRAWN)});
  out.push_back({{103}, curvedArrow("CURVED_LEFT_ARROW", MIRRORED)});
  out.push_back({{104}, curvedArrow("CURVED_UP_ARROW", POINTING_UP)});
  out.push_back({{105}, curvedArrow("CURVED_DOWN_ARROW", TRANSPOSED)});
  out.push_back({{99, 100}, circularArrow()});
  out.push_back({{93}, stripedRightArrow()});
  out.push_back({{94}, notchedRightArrow()});
  out.push_back({{78}, arrowCallout("RIGHT_ARROW_CALLOUT", {14400, 5400, 18000, 8100}, AS_DRAWN)});
  out.push_back({{77}, arrowCallout("LEFT_ARROW_CALLOUT", {7200, 5400, 3600, 8100}, MIRRORED)});
  out.push_back({{79}, arrowCallout("UP_ARROW_CALLOUT", {7200, 5400, 3600, 8100}, POINTING_UP)});
  out.push_back({{80}, arrowCallout("DOWN_ARROW_CALLOUT", {14400, 5400, 18000, 8100}, TRANSPOSED)});
  out.push_back({{81}, doubleArrowCallout("LEFT_RIGHT_ARROW_CALLOUT", AS_DRAWN)});
  out.push_back({{82}, doubleArrowCallout("UP_DOWN_ARROW_CALLOUT", TRANSPOSED)});
  out.push_back({{83}, quadArrowCallout()});
}

}  // namespace brisle::import::escher
