/*
 * Turns positions, sizes and distances into the short texts shown during a drag. Lengths arrive in
 * points and are converted to the document's unit only when formatted. A selection is reduced to
 * bounds, a size and an optional angle, which become lines of text that are then drawn in a box
 * beside the pointer. The gaps to snap targets take a separate route and are labelled where they
 * occur.
 */
#include "overlay/readouts.h"

#include <cmath>
#include <cstdio>

#include "brisle/editor/editor.h"
#include "brisle/model/measurement.h"
#include "brisle/render/overlays.h"

namespace brisle::canvas {

using model::Point;
using model::Value;

namespace {

constexpr const char* READOUT_FONT = "11px system-ui, sans-serif";
constexpr const char* READOUT_FILL = "rgba(30,30,30,0.85)";
constexpr const char* DISTANCE_COLOR = "#e8336d";
constexpr double LINE_HEIGHT = 15;
constexpr double MIN_DISTANCE_PX = 14;

std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // A small negative value can round to zero and keep its sign: -0.004 with two decimals prints as
  // "-0.00" and is shown as "0.00". The two strings match the two precisions that formatReadout
  // uses.
  if (text == "-0.00" || text == "-0.000") text.erase(0, 1);
  return text;
}

// Folds any angle into the range above -180 up to and including 180: 270 becomes -90, and -180
// becomes 180. fmod keeps the sign of its input, so both corrections are needed.
double foldAngle(double degrees) {
  double folded = std::fmod(degrees, 360);
  if (folded > 180) folded -= 360;
  if (folded <= -180) folded += 360;
  return folded;
}

}  // namespace

std::string displayUnit(const Value& doc) {
  std::string unit = doc["setup"]["units"].asString();
  // A unit the model does not know falls back to points, which keeps the label and the conversion
  // in agreement.
  return model::pointsPerUnit(unit) ? unit : "pt";
}

// Inches get a third decimal because the unit is large: 36 points read "0.500" in inches and
// "36.00" in points.
std::string formatReadout(double points, std::string_view unit) {
  double perUnit = model::pointsPerUnit(unit).value_or(1);
  return fixed(points / perUnit, unit == "in" ? 3 : 2);
}

std::vector<std::string> positionReadout(const CanvasController& canvas, const model::Rect& bounds,
                                         model::Size size, std::optional<double> angle) {
  std::string unit = displayUnit(canvas.editor().doc());
  // The position is that of the anchor chosen in the canvas options, not always the top left
  // corner, and is counted from the movable zero point of the rulers.
  Point anchor = model::anchorPoint(bounds, canvas.options().anchor);
  Point zero = canvas.zeroPoint();
  std::vector<std::string> lines{"X " + formatReadout(anchor.x - zero.x, unit) + "  Y " +
                                     formatReadout(anchor.y - zero.y, unit) + " " + unit,
                                 "W " + formatReadout(size.width, unit) + "  H " +
                                     formatReadout(size.height, unit) + " " + unit};
  // The escapes are the UTF-8 bytes of the angle sign and the degree sign.
  if (angle) lines.push_back("\xE2\x88\xA0 " + fixed(foldAngle(*angle), 2) + "\xC2\xB0");
  return lines;
}

std::vector<std::string> itemsReadout(const CanvasController& canvas, std::span<const Value> items,
                                      Point offset) {
  std::vector<model::Rect> boxes;
  for (const Value& item : items)
    boxes.push_back(model::itemBounds(item));
  model::Rect bounds = model::unionBounds(boxes);
  // The offset moves the reported position only; the size and the items themselves stay as they
  // are.
  bounds.x += offset.x;
  bounds.y += offset.y;
  model::Size size{bounds.width, bounds.height};
  std::optional<double> angle;
  if (items.size() == 1) {
    const Value& item = items[0];
    // A single item reports its own width and height instead of those of its bounds, while a group
    // keeps its bounds. The two also store their turn under different keys. An unturned item gets
    // no angle line.
    bool group = item["type"].asStringView() == "group";
    if (!group) size = {item["width"].asNumber(), item["height"].asNumber()};
    double rotation = group ? item["angle"].asNumber(0) : item["rotation"].asNumber(0);
    if (rotation != 0) angle = rotation;
  }
  return positionReadout(canvas, bounds, size, angle);
}

void drawPositionReadout(const CanvasController& canvas, render::OverlayList& out,
                         std::span<const std::string> lines) {
  if (lines.empty()) return;
  // Text is not measured in the core; 6.2 px per character of the 11 px
  // face is close enough for a box around short numbers.
  std::size_t longest = 0;
  // size() counts bytes, so the multi-byte signs of the angle line count more than once and make
  // the estimate slightly wider. Two lines of 20 bytes give a box of 136 by 38 px.
  for (const std::string& line : lines)
    longest = std::max(longest, line.size());
  double width = static_cast<double>(longest) * 6.2 + 12;
  double height = static_cast<double>(lines.size()) * LINE_HEIGHT + 8;
  Point pointer = canvas.pointer();
  const Viewport& vp = canvas.viewport();
  double x = pointer.x + 16;
  double y = pointer.y + 18;
  // Near the right or bottom edge the box flips to the other side of the pointer. Each direction
  // is decided by itself, so in a corner both flip.
  if (x + width > vp.width - 4) x = pointer.x - 16 - width;
  if (y + height > vp.height - 4) y = pointer.y - 18 - height;
  out.fillRect({x, y, width, height}, READOUT_FILL);
  for (std::size_t i = 0; i < lines.size(); ++i)
    out.text({x + 6, y + 15 + static_cast<double>(i) * LINE_HEIGHT}, lines[i], READOUT_FONT,
             "#fff");
}

void drawDistances(const CanvasController& canvas, render::OverlayList& out, const model::Rect& box,
                   std::span<const SnapTarget> targets) {
  std::string unit = displayUnit(canvas.editor().doc());
  render::OverlayStroke style{DISTANCE_COLOR, 1, {}};
  for (const DistanceMark& mark : snapDistances(box, targets)) {
    bool horizontal = mark.axis == SnapAxis::X;
    // from and to run along the mark's axis and across is the fixed coordinate on the other one,
    // so the pair is swapped for vertical marks.
    Point a =
        canvas.toScreen(horizontal ? Point{mark.from, mark.across} : Point{mark.across, mark.from});
    Point b =
        canvas.toScreen(horizontal ? Point{mark.to, mark.across} : Point{mark.across, mark.to});
    double length = horizontal ? b.x - a.x : b.y - a.y;
    // Measured in screen pixels, so a gap hidden at a low zoom can appear on zooming in. A
    // negative length is dropped as well.
    if (length < MIN_DISTANCE_PX) continue;
    out.line(a, b, style);
    if (horizontal) {
      out.line({a.x, a.y - 3}, {a.x, a.y + 3}, style);
      out.line({b.x, b.y - 3}, {b.x, b.y + 3}, style);
    } else {
      out.line({a.x - 3, a.y}, {a.x + 3, a.y}, style);
      out.line({b.x - 3, b.y}, {b.x + 3, b.y}, style);
    }
    // The label uses the page distance, not the pixel length, so it does not change with the zoom.
    std::string label = formatReadout(mark.to - mark.from, unit);
    // Another estimate from the character count: "12.50" gets 5 * 6 + 8 = 38 px. The plate may be
    // longer than the line it sits on.
    double labelWidth = static_cast<double>(label.size()) * 6 + 8;
    Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    out.fillRect({mid.x - labelWidth / 2, mid.y - 7, labelWidth, 14}, DISTANCE_COLOR);
    out.text({mid.x, mid.y + 4}, label, "10px system-ui, sans-serif", "#fff",
             render::TextAlign::Center);
  }
}

}  // namespace brisle::canvas
