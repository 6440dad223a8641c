/*
 * Draws the ruler bands along the top and left edges in the document's unit. The zoom first yields
 * a step between labelled ticks and a number of subdivisions, and one routine then walks those
 * steps outwards from the zero point for both directions. Painting order matters: bands, selection
 * shading, ticks, pointer marks, and last the corner box, which covers whatever reached into the
 * corner.
 */
#include "overlay/rulers.h"

#include <cmath>
#include <cstdio>
#include <span>

#include "brisle/editor/editor.h"
#include "brisle/model/measurement.h"
#include "brisle/render/overlays.h"
#include "overlay/readouts.h"

namespace brisle::canvas {

using model::Point;

namespace {

constexpr double MIN_MAJOR_PX = 56;
constexpr double MIN_MINOR_PX = 5;
constexpr double MAX_TICKS = 5000;
constexpr const char* BAND = "#f3f4f6";
constexpr const char* EDGE = "#c9ccd2";
constexpr const char* INK = "#5f6672";
constexpr const char* MARK = "#1a73e8";
constexpr const char* LABEL_FONT = "9px system-ui, -apple-system, sans-serif";

// Divides by the power of ten at or below the value: 0.02 / 0.01 gives 2 and 50 / 10 gives 5.
// Rounding absorbs floating-point error. The value must be positive for the logarithm.
int leadingDigit(double value) {
  double power = std::pow(10, std::floor(std::log10(value)));
  return static_cast<int>(std::round(value / power));
}

std::string tickLabel(double value) {
  double rounded = std::round(value * 1000) / 1000;
  // Also catches negative zero and tiny leftovers, which would otherwise print with a sign.
  if (rounded == 0) return "0";
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.3f", rounded);
  std::string text = buffer;
  // The text has a decimal point here, so stripping stops there and never eats zeros of the whole
  // part: "100.000" becomes "100." and then "100", and "2.500" becomes "2.5".
  while (text.back() == '0')
    text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

struct Axis {
  bool horizontal;
  double origin;  // screen position of the ruler's zero
  double length;  // px along the band
};

void drawAxis(render::OverlayList& out, const Axis& axis, double inset, RulerScale scale,
              double pixelsPerUnit) {
  double majorPx = scale.major * pixelsPerUnit;
  // Written as a negation so that NaN is rejected too.
  if (!(majorPx > 0)) return;
  // Counts in major steps from the zero point. With the origin at 300, an inset of 20, a length of
  // 800 and 100 px per step, the range is -4 to 5. The spare step at the start is harmless, since
  // ticks outside the band are skipped below.
  double first = std::floor((inset - axis.origin) / majorPx) - 1;
  double last = std::ceil((axis.length - axis.origin) / majorPx);
  double ticks = (last - first) * scale.subdivisions;
  // Bounds the work and the size of the overlay list; beyond the limit the axis gets no ticks at
  // all.
  if (ticks > MAX_TICKS || ticks < 0) return;
  render::OverlayStroke ink{INK, 1, {}};
  for (double i = first; i <= last; ++i) {
    for (int part = 0; part < scale.subdivisions; ++part) {
      double at = axis.origin + (i + static_cast<double>(part) / scale.subdivisions) * majorPx;
      if (at < inset || at > axis.length) continue;
      // Labelled ticks span the whole band, and an even split gets a longer middle tick. With 4
      // parts, part 2 is 7 px deep; with 5 parts there is no middle.
      double depth = part == 0                                                         ? RULER_SIZE
                     : (scale.subdivisions % 2 == 0 && part == scale.subdivisions / 2) ? 7
                                                                                       : 4;
      double p = render::pixelCentre(at);
      if (axis.horizontal)
        out.line({p, RULER_SIZE - depth}, {p, RULER_SIZE}, ink);
      else
        out.line({RULER_SIZE - depth, p}, {RULER_SIZE, p}, ink);
      if (part != 0) continue;
      std::string label = tickLabel(i * scale.major);
      if (axis.horizontal)
        out.text({p + 2, 9}, label, LABEL_FONT, INK);
      else
        out.text({9, p + 2}, label, LABEL_FONT, INK, render::TextAlign::Left, 90);
    }
  }
}

}  // namespace

// Picks the smallest listed step that is at least MIN_MAJOR_PX wide, then the finest split whose
// parts keep MIN_MINOR_PX. For points at 1 px each, 10, 20 and 50 are too narrow, so the step is
// 100, split into 10 parts of 10 px.
RulerScale rulerScale(std::string_view unit, double pixelsPerUnit) {
  RulerScale scale;
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return scale;
  if (unit == "in") {
    // Stands when even the largest listed step is too narrow.
    scale.major = 100;
    for (double step : {0.125, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0})
      if (step * pixelsPerUnit >= MIN_MAJOR_PX) {
        scale.major = step;
        break;
      }
    // Steps up to one inch are split by halves. At 72 px per inch the step is 1; 16 parts would be
    // 4.5 px each, so it gets 8 parts of 9 px. Larger steps continue to the decimal splits below.
    if (scale.major <= 1) {
      for (int parts : {16, 8, 4, 2, 1})
        if (scale.major * pixelsPerUnit / parts >= MIN_MINOR_PX) {
          scale.subdivisions = parts;
          return scale;
        }
      return scale;
    }
  } else {
    // Starts at a power of ten no wider than needed, then climbs through 1, 2 and 5 times each
    // power. The guard ends the loop even if the width is never reached.
    double power = std::pow(10, std::floor(std::log10(MIN_MAJOR_PX / pixelsPerUnit)));
    scale.major = power;
    for (int guard = 0; guard < 40 && scale.major * pixelsPerUnit < MIN_MAJOR_PX; ++guard) {
      for (double factor : {1.0, 2.0, 5.0}) {
        scale.major = factor * power;
        if (scale.major * pixelsPerUnit >= MIN_MAJOR_PX) break;
      }
      if (scale.major * pixelsPerUnit < MIN_MAJOR_PX) power *= 10;
    }
  }
  static constexpr int TWOS[] = {4, 2, 1};
  static constexpr int TENS[] = {10, 5, 2, 1};
  // A step starting with 2 is split into 4 or 2, so that the parts stay round: 20 gives parts of 5
  // or 10.
  std::span<const int> choices =
      leadingDigit(scale.major) == 2 ? std::span<const int>(TWOS) : std::span<const int>(TENS);
  for (int parts : choices)
    if (scale.major * pixelsPerUnit / parts >= MIN_MINOR_PX) {
      scale.subdivisions = parts;
      return scale;
    }
  return scale;
}

void drawRulers(const CanvasController& canvas, render::OverlayList& out) {
  const Viewport& vp = canvas.viewport();
  // Without an inset there is no room reserved for the rulers, so nothing is drawn.
  if (vp.inset <= 0) return;
  std::string unit = displayUnit(canvas.editor().doc());
  double pointsPerUnit = model::pointsPerUnit(unit).value_or(1);
  double pixelsPerUnit = vp.zoom * pointsPerUnit;
  out.fillRect({0, 0, vp.width, RULER_SIZE}, BAND);
  out.fillRect({0, 0, RULER_SIZE, vp.height}, BAND);

  // The selection's extent, shaded on both rulers.
  std::vector<model::Value> items = canvas.selectedItems();
  if (!items.empty() && !canvas.isEditingText()) {
    std::vector<model::Rect> boxes;
    for (const model::Value& item : items)
      boxes.push_back(model::itemBounds(item));
    model::Rect all = model::unionBounds(boxes);
    Point a = canvas.toScreen({all.x, all.y});
    Point b = canvas.toScreen({all.x + all.width, all.y + all.height});
    out.fillRect({a.x, 0, b.x - a.x, RULER_SIZE}, "rgba(26,115,232,0.16)");
    out.fillRect({0, a.y, RULER_SIZE, b.y - a.y}, "rgba(26,115,232,0.16)");
    render::OverlayStroke edge{"rgba(26,115,232,0.9)", 1, {}};
    for (double x : {a.x, b.x})
      out.line({render::pixelCentre(x), 0}, {render::pixelCentre(x), RULER_SIZE}, edge);
    for (double y : {a.y, b.y})
      out.line({0, render::pixelCentre(y)}, {RULER_SIZE, render::pixelCentre(y)}, edge);
  }

  Point origin = canvas.toScreen(canvas.zeroPoint());
  RulerScale scale = rulerScale(unit, pixelsPerUnit);
  drawAxis(out, {true, origin.x, vp.width}, RULER_SIZE, scale, pixelsPerUnit);
  drawAxis(out, {false, origin.y, vp.height}, RULER_SIZE, scale, pixelsPerUnit);

  render::OverlayStroke edge{EDGE, 1, {}};
  // The half pixel centres the 1 px line on the last pixel row of the band, so it stays sharp.
  out.line({RULER_SIZE, RULER_SIZE - 0.5}, {vp.width, RULER_SIZE - 0.5}, edge);
  out.line({RULER_SIZE - 0.5, RULER_SIZE}, {RULER_SIZE - 0.5, vp.height}, edge);

  Point pointer = canvas.pointer();
  render::OverlayStroke mark{MARK, 1, {}};
  // Over the band itself the pointer has no position on this ruler, so the mark is left out.
  if (pointer.x > RULER_SIZE)
    out.line({render::pixelCentre(pointer.x), 0}, {render::pixelCentre(pointer.x), RULER_SIZE},
             mark);
  if (pointer.y > RULER_SIZE)
    out.line({0, render::pixelCentre(pointer.y)}, {RULER_SIZE, render::pixelCentre(pointer.y)},
             mark);

  out.fillRect({0, 0, RULER_SIZE, RULER_SIZE}, BAND);
  // The cross changes colour once the zero point is away from its default place.
  bool moved = canvas.zeroPoint() != Point{};
  render::OverlayStroke cross{moved ? MARK : INK, 1, {}};
  out.line({4, 10.5}, {16, 10.5}, cross);
  out.line({10.5, 4}, {10.5, 16}, cross);
  out.circle({10.5, 10.5}, 3.5, "", cross);
}

}  // namespace brisle::canvas
