// Basic preset outlines: curved and rounded solids, seals and explosions,
// symbols, brackets and braces, waves.
//
// Coordinates are in the 21,600 square; adjust values are pinned to the
// range Office's handles allow, so that a stored value out of range still
// gives an outline inside the box.

#include <cmath>
#include <numbers>

#include "pub_drawing/presets_outline.h"

namespace brisle::import::escher {
namespace {

// An open stroke along the circle about the box's lower left corner, from
// adjust 1 to adjust 2 (16.16 degrees); at the defaults the quarter circle
// fills the box.
Preset arc() {
  Outline o("ARC", {-90.0 * 65536, 0}, 0x3);
  const Arg start = Outline::adjust(1);
  const Arg delta = o.minus(Outline::adjust(2), start);
  const Arg sweep = o.clockwiseTurn(delta);
  o.arc(k(0), k(SIZE), k(SIZE), k(SIZE), start, o.sum(start, sweep), ArcStart::Move);
  o.noFill();
  return o.finish();
}

Preset plaque() {
  Outline o("PLAQUE", {3600});
  const Arg a = o.pinned(1, 0, HALF);
  const Arg far = o.minus(k(SIZE), a);
  o.move(a, k(0));
  o.line(far, k(0));
  o.arc(k(SIZE), k(0), a, a, k(180), k(90));
  o.line(k(SIZE), far);
  o.arc(k(SIZE), k(SIZE), a, a, k(270), k(180));
  o.line(a, k(SIZE));
  o.arc(k(0), k(SIZE), a, a, k(0), k(-90));
  o.line(k(0), a);
  o.arc(k(0), k(0), a, a, k(90), k(0));
  o.close();
  return o.finish();
}

// A cylinder standing up; `depth` is the height of its top ellipse.
Preset can(const char* name, std::vector<double> adjust, Orientation orientation) {
  Outline o(name, std::move(adjust));
  o.orient(orientation);
  const Arg depth = o.pinned(1, 0, SIZE);
  const Arg ry = o.prod(depth, k(1), k(2));
  const Arg bottom = o.minus(k(SIZE), ry);
  o.move(k(0), ry);
  o.line(k(0), bottom);
  o.arc(k(HALF), bottom, k(HALF), ry, k(180), k(0));
  o.line(k(SIZE), ry);
  o.arc(k(HALF), ry, k(HALF), ry, k(0), k(180));
  o.close();
  o.arc(k(HALF), ry, k(HALF), ry, k(0), k(360), ArcStart::Move);
  o.close();
  return o.finish();
}

// A ring with a bar across it from upper left to lower right; the two
// openings are holes under the even-odd rule.
Preset noSmoking() {
  Outline o("NO_SMOKING", {2700});
  const Arg a = o.pinned(1, 0, 7200);
  o.arc(k(HALF), k(HALF), k(HALF), k(HALF), k(0), k(360), ArcStart::Move);
  o.close();
  const Arg r = o.minus(k(HALF), a);
  const Arg d = o.prod(a, k(1), k(2));
  const Arg t = o.otherLeg(d, r);
  // The chord ends relative to the centre, rotated by 45°.
  const Arg p = o.prod(o.minus(d, t), k(7071), k(10000));
  const Arg q = o.prod(o.sum(d, t), k(7071), k(10000));
  const Arg negP = o.minus(k(0), p);
  const Arg negQ = o.minus(k(0), q);
  o.arc(k(HALF), k(HALF), r, r, o.atan2Deg(p, negQ), o.atan2Deg(q, negP), ArcStart::Move);
  o.close();
  o.arc(k(HALF), k(HALF), r, r, o.atan2Deg(negP, q), o.sum(o.atan2Deg(negQ, p), k(360)),
        ArcStart::Move);
  o.close();
  return o.finish();
}

// A star of `points` rays whose inner corners lie at adjust 1 from the
// edge; the first ray points straight up.
Preset seal(const char* name, int points, double inset) {
  Outline o(name, {inset});
  const Arg inner = o.minus(k(HALF), o.pinned(1, 0, HALF));
  Points corners;
  const double step = 360.0 / points;
  for (int i = 0; i < points; ++i) {
    const double outer = -90 + step * i;
    const double t = outer * std::numbers::pi / 180;
    corners.push_back(
        {k(std::round(HALF + HALF * std::cos(t))), k(std::round(HALF + HALF * std::sin(t)))});
    const double between = outer + step / 2;
    corners.push_back(
        {o.sum(k(HALF), o.cosOf(inner, k(between))), o.sum(k(HALF), o.sinOf(inner, k(between)))});
  }
  o.polygon(corners);
  return o.finish();
}

// Top and bottom edges that rise and fall `humps` times by adjust 1.
Preset wave(const char* name, int humps) {
  Outline o(name, {1400});
  const Arg a = o.pinned(1, 0, 4500);
  const Arg twice = o.sum(a, a);
  const Arg low = o.minus(k(SIZE), a);
  const Arg lowest = o.minus(k(SIZE), twice);
  const double span = SIZE / humps;
  o.move(k(0), a);
  for (int i = 0; i < humps; ++i) {
    const double x = span * i;
    const Arg peak = i % 2 == 0 ? k(0) : twice;
    o.curve(k(x + span / 3), peak, k(x + span * 2 / 3), peak, k(x + span), a);
  }
  o.line(k(SIZE), low);
  for (int i = humps; i-- > 0;) {
    const double x = span * i;
    const Arg peak = i % 2 == 0 ? lowest : k(SIZE);
    o.curve(k(x + span * 2 / 3), peak, k(x + span / 3), peak, k(x), low);
  }
  o.close();
  return o.finish();
}

// A page whose lower right corner is folded up at adjust 1; the flap is
// its own face, cut out of the page so that the two do not overlap.
Preset foldedCorner() {
  Outline o("FOLDED_CORNER", {18900});
  const Arg a = o.pinned(1, HALF, SIZE);
  const Arg tip = o.sum(a, o.prod(o.minus(k(SIZE), a), k(1), k(4)));
  o.polygon(
      {{k(0), k(0)}, {k(SIZE), k(0)}, {k(SIZE), a}, {tip, tip}, {a, k(SIZE)}, {k(0), k(SIZE)}});
  o.polygon({{a, k(SIZE)}, {tip, tip}, {k(SIZE), a}});
  return o.finish();
}

// A frame with slanted edges: four side faces around the flat top.
Preset bevel() {
  Outline o("BEVEL", {2700});
  bevelFaces(o, o.pinned(1, 0, HALF));
  return o.finish();
}

// An open stroke: the left bracket, or mirrored the right one.
Preset bracket(const char* name, Orientation orientation) {
  Outline o(name, {1800});
  o.orient(orientation);
  const Arg a = o.pinned(1, 0, HALF);
  const Arg b = o.minus(k(SIZE), a);
  o.move(k(SIZE), k(0));
  o.arc(k(SIZE), a, k(SIZE), a, k(270), k(180));
  o.line(k(0), b);
  o.arc(k(SIZE), b, k(SIZE), a, k(180), k(90));
  o.noFill();
  return o.finish();
}

// Adjust 1 is the size of the curls, adjust 2 the height of the point.
Preset brace(const char* name, Orientation orientation) {
  Outline o(name, {1800, HALF});
  o.orient(orientation);
  const Arg a = o.pinned(1, 0, 5400);
  const Arg twice = o.sum(a, a);
  const Arg m = o.min(o.max(Outline::adjust(2), twice), o.minus(k(SIZE), twice));
  const Arg b = o.minus(k(SIZE), a);
  o.move(k(SIZE), k(0));
  o.arc(k(SIZE), a, k(HALF), a, k(270), k(180));
  o.line(k(HALF), o.minus(m, a));
  o.arc(k(0), o.minus(m, a), k(HALF), a, k(0), k(90));
  o.arc(k(0), o.sum(m, a), k(HALF), a, k(270), k(360));
  o.line(k(HALF), b);
  o.arc(k(SIZE), b, k(HALF), a, k(180), k(90));
  o.noFill();
  return o.finish();
}

Preset bracketPair() {
  Outline o("BRACKET_PAIR", {3600});
  const Arg a = o.pinned(1, 0, HALF);
  const Arg b = o.minus(k(SIZE), a);
  for (const Orientation side : {AS_DRAWN, MIRRORED}) {
    o.orient(side);
    o.move(a, k(0));
    o.arc(a, a, a, a, k(270), k(180));
    o.line(k(0), b);
    o.arc(a, b, a, a, k(180), k(90));
    o.noFill();
  }
  return o.finish();
}

Preset bracePair() {
  Outline o("BRACE_PAIR", {1800});
  const Arg a = o.pinned(1, 0, 5400);
  const Arg twice = o.sum(a, a);
  const Arg b = o.minus(k(SIZE), a);
  for (const Orientation side : {AS_DRAWN, MIRRORED}) {
    o.orient(side);
    o.move(twice, k(0));
    o.arc(twice, a, a, a, k(270), k(180));
    o.line(a, o.minus(k(HALF), a));
    o.arc(k(0), o.minus(k(HALF), a), a, a, k(0), k(90));
    o.arc(k(0), o.sum(k(HALF), a), a, a, k(270), k(360));
    o.line(a, b);
    o.arc(twice, b, a, a, k(180), k(90));
    o.noFill();
  }
  return o.finish();
}

// Adjust 1 bends the mouth: 17,520 smiles, 15,510 frowns.
Preset smiley() {
  Outline o("SMILEY_FACE", {17520});
  o.arc(k(HALF), k(HALF), k(HALF), k(HALF), k(0), k(360), ArcStart::Move);
  o.close();
  for (const double x : {7305.0, 14295.0}) {
    o.arc(k(x), k(7515), k(1165), k(1165), k(0), k(360), ArcStart::Move);
    o.close();
  }
  const Arg bend =
      o.sum(k(15000), o.prod(o.minus(o.pinned(1, 15510, 17520), k(16515)), k(2), k(1)));
  o.move(k(4600), k(15000));
  o.curve(k(8000), bend, k(13600), bend, k(17000), k(15000));
  o.noFill();
  return o.finish();
}

// A disc with eight rays; adjust 1 is the gap between disc and box.
Preset sun() {
  Outline o("SUN", {5400});
  const Arg r = o.minus(k(HALF), o.pinned(1, 2700, 10125));
  const Arg base = o.sum(r, o.prod(o.minus(k(HALF), r), k(1), k(4)));
  for (int i = 0; i < 8; ++i) {
    const double angle = 45.0 * i;
    const double t = angle * std::numbers::pi / 180;
    o.polygon({{k(std::round(HALF + HALF * std::cos(t))), k(std::round(HALF + HALF * std::sin(t)))},
               {o.sum(k(HALF), o.cosOf(base, k(angle + 12))),
                o.sum(k(HALF), o.sinOf(base, k(angle + 12)))},
               {o.sum(k(HALF), o.cosOf(base, k(angle - 12))),
                o.sum(k(HALF), o.sinOf(base, k(angle - 12)))}});
  }
  o.arc(k(HALF), k(HALF), r, r, k(0), k(360), ArcStart::Move);
  o.close();
  return o.finish();
}

// A crescent opening to the right; adjust 1 is its thickness.
Preset moon() {
  Outline o("MOON", {HALF});
  const Arg inner = o.minus(k(SIZE), o.pinned(1, 0, 18900));
  o.arc(k(SIZE), k(HALF), k(SIZE), k(HALF), k(90), k(270), ArcStart::Move);
  o.arc(k(SIZE), k(HALF), inner, k(HALF), k(270), k(90));
  o.close();
  return o.finish();
}

// A ring segment symmetric about the top: adjust 1 (16.16 degrees,
// counter-clockwise from the right, 180 a half ring) where it starts,
// turning clockwise to its mirror image; adjust 2 is its thickness.
Preset blockArc() {
  Outline o("BLOCK_ARC", {180.0 * 65536, 5400}, 0x1);
  const Arg angle = Outline::adjust(1);
  const Arg sweep = o.clamp(o.clockwiseTurn(o.minus(o.sum(angle, angle), k(180))), 1, 359);
  const Arg start = o.minus(k(0), angle);
  const Arg end = o.sum(start, sweep);
  const Arg inner = o.minus(k(HALF), o.pinned(2, 0, HALF));
  o.arc(k(HALF), k(HALF), k(HALF), k(HALF), start, end, ArcStart::Move);
  o.arc(k(HALF), k(HALF), inner, inner, end, start);
  o.close();
  return o.finish();
}

Preset heart() {
  Outline o("HEART", {});
  o.move(k(HALF), k(4500));
  o.curve(k(12600), k(0), k(SIZE), k(0), k(SIZE), k(6600));
  o.curve(k(SIZE), k(12600), k(13600), k(16200), k(HALF), k(SIZE));
  o.curve(k(8000), k(16200), k(0), k(12600), k(0), k(6600));
  o.curve(k(0), k(0), k(9000), k(0), k(HALF), k(4500));
  o.close();
  return o.finish();
}

enum class Banner { Straight, Curved };

// A banner: the front panel between adjust 1 and its mirror, the ends
// behind it lowered by adjust 2 with a notch cut into them; `up` turns it
// upside down, which measures adjust 2 and 3 from the bottom. The curved
// kinds arch the panel's edges by
// 21,600 − adjust 3.
Preset ribbon(const char* name, std::vector<double> adjust, Orientation orientation,
              Banner banner) {
  Outline o(name, std::move(adjust));
  o.orient(orientation);
  const bool up = orientation.mirrorY;
  const bool curved = banner == Banner::Curved;
  const Arg a = o.pinned(1, 2700, 8100);
  const Arg b = o.minus(k(SIZE), a);
  const auto fromTop = [&](int slot) {
    return up ? o.minus(k(SIZE), Outline::adjust(slot)) : Outline::adjust(slot);
  };
  const Arg drop = o.clamp(fromTop(2), 0, 8100);
  const Arg panelBottom = o.minus(k(SIZE), drop);
  const Arg notch = o.prod(a, k(1), k(2));
  const Arg middle = o.mid(drop, k(SIZE));
  const Arg fold = o.sum(a, o.prod(a, k(1), k(2)));
  const Arg foldRight = o.minus(k(SIZE), o.prod(a, k(3), k(2)));
  const Arg sag = curved ? o.minus(k(SIZE), o.clamp(fromTop(3), 16200, SIZE)) : k(0);
  const Arg third = o.prod(o.minus(b, a), k(1), k(3));
  // The curved panel arches up between its corners, away from the folds.
  o.move(a, sag);
  if (curved) {
    o.curve(o.sum(a, third), k(0), o.minus(b, third), k(0), b, sag);
  } else {
    o.line(b, k(0));
  }
  o.line(b, panelBottom);
  if (curved) {
    const Arg high = o.minus(panelBottom, sag);
    o.curve(o.minus(b, third), high, o.sum(a, third), high, a, panelBottom);
  } else {
    o.line(a, panelBottom);
  }
  o.close();
  o.polygon({{k(0), drop}, {a, drop}, {a, k(SIZE)}, {k(0), k(SIZE)}, {notch, middle}});
  o.polygon({{b, drop},
             {k(SIZE), drop},
             {o.minus(k(SIZE), notch), middle},
             {k(SIZE), k(SIZE)},
             {b, k(SIZE)}});
  o.polygon({{a, panelBottom}, {fold, panelBottom}, {a, k(SIZE)}});
  o.polygon({{b, panelBottom}, {b, k(SIZE)}, {foldRight, panelBottom}});
  return o.finish();
}

// A cloud of bumps round an ellipse, with bubbles growing from the tail
// point (adjust 1 and 2) towards it.
Preset cloudCallout() {
  Outline o("CLOUD_CALLOUT", {1350, 25920});
  constexpr int BUMPS = 10;
  const double step = 360.0 / BUMPS;
  const auto at = [](double rx, double ry, double degrees) {
    const double t = degrees * std::numbers::pi / 180;
    return std::pair{k(std::round(HALF + rx * std::cos(t))),
                     k(std::round(HALF + ry * std::sin(t)))};
  };
  for (int i = 0; i < BUMPS; ++i) {
    const double from = -82 + step * i;
    const auto [x0, y0] = at(8400, 7800, from);
    const auto [c1x, c1y] = at(10584, 10584, from + 6);
    const auto [c2x, c2y] = at(10584, 10584, from + step - 6);
    const auto [x1, y1] = at(8400, 7800, from + step);
    if (i == 0) o.move(x0, y0);
    o.curve(c1x, c1y, c2x, c2y, x1, y1);
  }
  o.close();
  const Arg tx = Outline::adjust(1);
  const Arg ty = Outline::adjust(2);
  const double bubbles[][2] = {{0, 600}, {100, 1000}, {220, 1400}};  // thousandths, radius
  for (const auto& [share, radius] : bubbles) {
    const Arg cx = o.sum(tx, o.prod(o.minus(k(HALF), tx), k(share), k(1000)));
    const Arg cy = o.sum(ty, o.prod(o.minus(k(HALF), ty), k(share), k(1000)));
    o.arc(cx, cy, k(radius), k(radius), k(0), k(360), ArcStart::Move);
    o.close();
  }
  return o.finish();
}

// A sheet rolled up along its top edge, curling at the right, and along
// its bottom edge, curling at the left; adjust 1 is the rolls' thickness.
// Turned, the same outline is the vertical scroll.
Preset scroll(const char* name, Orientation orientation) {
  Outline o(name, {2700});
  o.orient(orientation);
  const Arg a = o.pinned(1, 0, 5400);
  const Arg r = o.prod(a, k(1), k(2));
  const Arg curl = o.prod(a, k(1), k(4));
  const Arg right = o.minus(k(SIZE), r);
  const Arg rollEnd = o.minus(k(SIZE), a);
  o.move(a, k(0));
  o.line(right, k(0));
  o.arc(right, r, r, r, k(270), k(450));
  o.line(a, a);
  o.arc(a, r, r, r, k(90), k(270));
  o.close();
  o.polygon({{r, a}, {right, a}, {right, rollEnd}, {r, rollEnd}});
  o.move(rollEnd, k(SIZE));
  o.line(r, k(SIZE));
  o.arc(r, o.minus(k(SIZE), r), r, r, k(90), k(270));
  o.line(rollEnd, rollEnd);
  o.arc(rollEnd, o.minus(k(SIZE), r), r, r, k(270), k(450));
  o.close();
  o.arc(a, r, curl, curl, k(0), k(360), ArcStart::Move);
  o.close();
  o.arc(rollEnd, o.minus(k(SIZE), r), curl, curl, k(0), k(360), ArcStart::Move);
  o.close();
  return o.finish();
}

// A rounded box with a tail to the point at adjust 1 and 2, drawn as the
// rounded callout does: when the point lies outside the box, the side that
// faces it (by the larger of its distances from the centre) gets a notch
// in its half nearer the point. The notches of the other sides shrink to
// a point on their side.
Preset balloon() {
  Outline o("BALLOON", {1400, 25920});
  constexpr double R = 3600;
  const Arg tx = Outline::adjust(1);
  const Arg ty = Outline::adjust(2);
  const Arg dx = o.minus(tx, k(HALF));
  const Arg dy = o.minus(ty, k(HALF));
  const Arg outside = o.max(o.max(o.minus(k(0), tx), o.minus(tx, k(SIZE))),
                            o.max(o.minus(k(0), ty), o.minus(ty, k(SIZE))));
  // Positive for the one side that faces the point, when it lies outside.
  const Arg across = o.minus(o.absolute(dx), o.absolute(dy));
  const Arg horizontal = o.ifPositive(outside, o.ifPositive(across, k(1), k(0)), k(0));
  const Arg vertical = o.ifPositive(outside, o.ifPositive(across, k(0), k(1)), k(0));
  const Arg top = o.ifPositive(vertical, o.ifPositive(dy, k(0), k(1)), k(0));
  const Arg bottom = o.ifPositive(vertical, o.ifPositive(dy, k(1), k(0)), k(0));
  const Arg left = o.ifPositive(horizontal, o.ifPositive(dx, k(0), k(1)), k(0));
  const Arg right = o.ifPositive(horizontal, o.ifPositive(dx, k(1), k(0)), k(0));
  // The notch's ends along a side, in the half nearer the point.
  const auto ends = [&](Arg along) {
    const Arg nearStart = o.minus(k(HALF), along);
    return std::pair{o.ifPositive(nearStart, k(3590), k(12630)),
                     o.ifPositive(nearStart, k(8970), k(18010))};
  };
  const auto notch = [&](Arg chosen, std::pair<Arg, Arg> from, std::pair<Arg, Arg> to) {
    o.line(from.first, from.second);
    o.line(o.ifPositive(chosen, tx, from.first), o.ifPositive(chosen, ty, from.second));
    o.line(to.first, to.second);
  };
  const auto [x0, x1] = ends(tx);
  const auto [y0, y1] = ends(ty);
  const Arg z = k(0);
  const Arg s = k(SIZE);
  o.move(k(R), z);
  notch(top, {x0, z}, {x1, z});
  o.line(k(SIZE - R), z);
  o.arc(k(SIZE - R), k(R), k(R), k(R), k(270), k(360));
  notch(right, {s, y0}, {s, y1});
  o.line(s, k(SIZE - R));
  o.arc(k(SIZE - R), k(SIZE - R), k(R), k(R), k(0), k(90));
  notch(bottom, {x1, s}, {x0, s});
  o.line(k(R), s);
  o.arc(k(R), k(SIZE - R), k(R), k(R), k(90), k(180));
  notch(left, {z, y1}, {z, y0});
  o.line(z, k(R));
  o.arc(k(R), k(R), k(R), k(R), k(180), k(270));
  o.close();
  return o.finish();
}

}  // namespace

void addBasicOutlines(std::vector<PresetEntry>& out) {
  out.push_back({{19}, arc()});
  out.push_back({{21}, plaque()});
  out.push_back({{22}, can("CAN", {5400}, AS_DRAWN)});
  // Disk and drum storage of flowcharts are cans of a fixed depth.
  out.push_back({{132}, can("FLOWCHART_MAGNETIC_DISK", {6800}, AS_DRAWN)});
  // The drum lies on its side with its end to the right.
  out.push_back({{133}, can("FLOWCHART_MAGNETIC_DRUM", {6800}, {true, true, false})});
  out.push_back({{57}, noSmoking()});
  out.push_back({{18, 59}, seal("SEAL_16", 16, 2700)});
  out.push_back({{92}, seal("SEAL_24", 24, 2700)});
  out.push_back({{60}, seal("SEAL_32", 32, 2700)});
  out.push_back({{64}, wave("WAVE", 2)});
  out.push_back({{188}, wave("DOUBLE_WAVE", 4)});
  out.push_back({{65}, foldedCorner()});
  out.push_back({{84}, bevel()});
  out.push_back({{85}, bracket("LEFT_BRACKET", AS_DRAWN)});
  out.push_back({{86}, bracket("RIGHT_BRACKET", MIRRORED)});
  out.push_back({{87}, brace("LEFT_BRACE", AS_DRAWN)});
  out.push_back({{88}, brace("RIGHT_BRACE", MIRRORED)});
  out.push_back({{185}, bracketPair()});
  out.push_back({{186}, bracePair()});
  out.push_back({{96}, smiley()});
  out.push_back({{183}, sun()});
  out.push_back({{184}, moon()});
  out.push_back({{95}, blockArc()});
  out.push_back({{74}, heart()});
  out.push_back({{53}, ribbon("RIBBON", {5400, 2700}, AS_DRAWN, Banner::Straight)});
  out.push_back({{54}, ribbon("RIBBON_2", {5400, 18900}, UPSIDE_DOWN, Banner::Straight)});
  out.push_back({{107}, ribbon("ELLIPSE_RIBBON", {5400, 5400, 18900}, AS_DRAWN, Banner::Curved)});
  out.push_back(
      {{108}, ribbon("ELLIPSE_RIBBON_2", {5400, 16200, 2700}, UPSIDE_DOWN, Banner::Curved)});
  out.push_back({{106}, cloudCallout()});
  out.push_back({{17}, balloon()});
  out.push_back({{98}, scroll("HORIZONTAL_SCROLL", AS_DRAWN)});
  out.push_back({{97}, scroll("VERTICAL_SCROLL", TRANSPOSED)});
  out.push_back({{73}, constantPolygon("LIGHTNING_BOLT", {8472,  0,     12860, 6080,  11050, 6797,
                                                          16577, 12007, 14767, 12877, 21600, 21600,
                                                          10012, 14915, 12222, 13987, 5022,  9705,
                                                          7602,  8382,  0,     3890})});
  out.push_back(
      {{71},
       constantPolygon(
           "IRREGULAR_SEAL_1",
           {10800, 5800,  14522, 0,     14155, 5325,  18380, 4457,  16702, 7315,  21097, 8137,
            17607, 10475, 21600, 13290, 16837, 12942, 18145, 18095, 14020, 14457, 13247, 19737,
            10532, 14935, 8485,  21600, 7715,  15627, 4762,  17617, 5667,  13937, 135,   14587,
            3722,  11775, 0,     8615,  4627,  7617,  370,   2295,  7312,  6320,  8352,  2295})});
  out.push_back(
      {{72},
       constantPolygon(
           "IRREGULAR_SEAL_2",
           {11462, 4342,  14790, 0,     14525, 5777,  18007, 3172,  16380, 6532,  21600, 6645,
            16985, 9402,  18270, 11290, 16380, 12310, 18877, 15632, 14640, 14350, 14942, 17370,
            12180, 15935, 11612, 18842, 9872,  17370, 8700,  19712, 7527,  18125, 4917,  21600,
            4805,  18240, 1285,  17825, 3330,  15370, 0,     12877, 3935,  11592, 1172,  8270,
            5372,  7817,  4502,  3625,  8550,  6382,  9722,  1887})});
}

}  // namespace brisle::import::escher
