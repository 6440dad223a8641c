// Flowchart symbols, connectors and action buttons.
//
// Connectors are open strokes through their elbows; the curved kinds bend
// through the same elbows. Their adjust values are not pinned: a
// connector's elbow may lie outside its box on purpose.

#include "pub_drawing/presets_outline.h"

namespace brisle::import::escher {
namespace {

// A straight stroke across the outline, drawn without fill.
void stroke(Outline& o, double x1, double y1, double x2, double y2) {
  // The move starts a separate subpath, so the stroke stays unconnected to whatever was drawn
  // before it, and each stroke asks for noFill itself.
  o.move(k(x1), k(y1));
  o.line(k(x2), k(y2));
  o.noFill();
}

void box(Outline& o) {
  // Four corners suffice; the polygon supplies the side back to the first one.
  o.polygon(constantPoints({0, 0, SIZE, 0, SIZE, SIZE, 0, SIZE}));
}

Preset internalStorage() {
  Outline o("FLOWCHART_INTERNAL_STORAGE", {});
  box(o);
  stroke(o, 4236, 0, 4236, SIZE);
  stroke(o, 0, 4236, SIZE, 4236);
  return o.finish();
}

// A sheet whose lower edge is a wave, starting at `left`, `top`.
void documentSheet(Outline& o, double left, double top, double right, double bottom) {
  // The sheet is laid out in fractions of its own width and height, so one shape serves any
  // rectangle. With top 3600 and bottom 21,600, the fraction 0.8 lands at 3600 + 18,000 × 0.8 =
  // 18,000.
  const double w = right - left;
  const double h = bottom - top;
  const auto x = [&](double f) { return k(left + w * f); };
  const auto y = [&](double f) { return k(top + h * f); };
  o.move(x(0), y(0));
  o.line(x(1), y(0));
  o.line(x(1), y(0.8));
  // Drawn from right to left: the first control point, at 0.625, lifts the right part, and the
  // second, at 1, pulls the left part down. The curve stays short of its control points, so the
  // wave never reaches the sheet's bottom.
  o.curve(x(2.0 / 3), y(0.625), x(1.0 / 3), y(1), x(0), y(0.926));
  o.close();
}

Preset document() {
  Outline o("FLOWCHART_DOCUMENT", {});
  documentSheet(o, 0, 0, SIZE, SIZE);
  return o.finish();
}

// Three sheets, the two behind showing only their top and right strips.
Preset multidocument() {
  Outline o("FLOWCHART_MULTIDOCUMENT", {});
  // Each sheet is shifted by 1800 from the next. The two rear ones are L-shaped strips that end
  // exactly where the sheet in front begins, so the faces share edges without overlapping. Moving
  // one sheet means changing the strip behind it too.
  o.polygon(constantPoints({3600, 1800, 3600, 0, SIZE, 0, SIZE, 14400, 19800, 14400, 19800, 1800}));
  o.polygon(constantPoints(
      {1800, 3600, 1800, 1800, 19800, 1800, 19800, 16200, 18000, 16200, 18000, 3600}));
  documentSheet(o, 0, 3600, 18000, SIZE);
  return o.finish();
}

Preset terminator() {
  Outline o("FLOWCHART_TERMINATOR", {});
  o.move(k(3475), k(0));
  o.line(k(18125), k(0));
  // Angles grow clockwise from the right, so 270 is the top and 450 the bottom. The end is written
  // as 450 and not 90 because an arc turns towards its end value: 270 to 90 would run backwards
  // and cut into the shape. The centre plus the radius, 18,125 + 3475, gives the box's right edge.
  o.arc(k(18125), k(HALF), k(3475), k(HALF), k(270), k(450));
  o.line(k(3475), k(SIZE));
  o.arc(k(3475), k(HALF), k(3475), k(HALF), k(90), k(270));
  o.close();
  return o.finish();
}

Preset punchedTape() {
  Outline o("FLOWCHART_PUNCHED_TAPE", {});
  o.move(k(0), k(2160));
  // The top edge dips in its left half and rises in its right half. The control points on either
  // side of the middle lie in line with it, so the halves join without a kink. The bottom edge
  // repeats this curve 17,280 lower, drawn backwards, which keeps the tape equally high
  // throughout.
  o.curve(k(1800), k(4320), k(9000), k(4320), k(HALF), k(2160));
  o.curve(k(12600), k(0), k(19800), k(0), k(SIZE), k(2160));
  o.line(k(SIZE), k(19440));
  o.curve(k(19800), k(17280), k(12600), k(17280), k(HALF), k(19440));
  o.curve(k(9000), k(SIZE), k(1800), k(SIZE), k(0), k(19440));
  o.close();
  return o.finish();
}

void circle(Outline& o) {
  // The circle opens its own subpath with a move, so it needs no current point.
  o.arc(k(HALF), k(HALF), k(HALF), k(HALF), k(0), k(360), ArcStart::Move);
  o.close();
}

Preset summingJunction() {
  Outline o("FLOWCHART_SUMMING_JUNCTION", {});
  circle(o);
  // The ends lie on the circle at 45°: 10,800 ± 10,800 × 0.7071 gives 3163 and 18,437.
  stroke(o, 3163, 3163, 18437, 18437);
  stroke(o, 18437, 3163, 3163, 18437);
  return o.finish();
}

Preset orSymbol() {
  Outline o("FLOWCHART_OR", {});
  circle(o);
  stroke(o, HALF, 0, HALF, SIZE);
  stroke(o, 0, HALF, SIZE, HALF);
  return o.finish();
}

Preset collate() {
  Outline o("FLOWCHART_COLLATE", {});
  // Two separate triangles that touch only at the centre point.
  o.polygon(constantPoints({0, 0, SIZE, 0, HALF, HALF}));
  o.polygon(constantPoints({HALF, HALF, SIZE, SIZE, 0, SIZE}));
  return o.finish();
}

Preset sort() {
  Outline o("FLOWCHART_SORT", {});
  o.polygon(constantPoints({HALF, 0, SIZE, HALF, HALF, SIZE, 0, HALF}));
  stroke(o, 0, HALF, SIZE, HALF);
  return o.finish();
}

Preset offlineStorage() {
  Outline o("FLOWCHART_OFFLINE_STORAGE", {});
  o.polygon(constantPoints({0, 0, SIZE, 0, HALF, SIZE}));
  // The line ends on the triangle's sides: at height 14,400 the left side is at 14,400 / 2 = 7200
  // and the right one at 21,600 − 7200 = 14,400.
  stroke(o, 7200, 14400, 14400, 14400);
  return o.finish();
}

// Stored data: a drum seen from the side, its right end hollow.
Preset onlineStorage() {
  Outline o("FLOWCHART_ONLINE_STORAGE", {});
  o.move(k(3600), k(0));
  o.line(k(SIZE), k(0));
  // Running from 270 down to 90 passes through 180, so this arc bows inwards, to 21,600 − 3600 =
  // 18,000. The arc on the left runs from 90 up to 270 and bulges outwards to 0.
  o.arc(k(SIZE), k(HALF), k(3600), k(HALF), k(270), k(90));
  o.line(k(3600), k(SIZE));
  o.arc(k(3600), k(HALF), k(3600), k(HALF), k(90), k(270));
  o.close();
  return o.finish();
}

Preset magneticTape() {
  Outline o("FLOWCHART_MAGNETIC_TAPE", {});
  // Starts at the bottom and turns clockwise by 315° to the lower right, at (18,437, 18,437). The
  // lines then form the foot out to the box's corner, and closing runs along the bottom back to
  // the start.
  o.arc(k(HALF), k(HALF), k(HALF), k(HALF), k(90), k(405), ArcStart::Move);
  o.line(k(SIZE), k(18437));
  o.line(k(SIZE), k(SIZE));
  o.close();
  return o.finish();
}

Preset display() {
  Outline o("FLOWCHART_DISPLAY", {});
  o.move(k(3600), k(0));
  o.line(k(17800), k(0));
  o.arc(k(17800), k(HALF), k(3800), k(HALF), k(270), k(450));
  o.line(k(3600), k(SIZE));
  o.line(k(0), k(HALF));
  o.close();
  return o.finish();
}

Preset delay() {
  Outline o("FLOWCHART_DELAY", {});
  o.move(k(0), k(0));
  o.line(k(HALF), k(0));
  o.arc(k(HALF), k(HALF), k(HALF), k(HALF), k(270), k(450));
  o.line(k(0), k(SIZE));
  o.close();
  return o.finish();
}

Preset alternateProcess() {
  Outline o("FLOWCHART_ALTERNATE_PROCESS", {});
  const double r = 2540;
  o.move(k(r), k(0));
  o.line(k(SIZE - r), k(0));
  // Every line ends where the next arc starts: here (19,060, 0) is the top of the circle about
  // (19,060, 2540). A changed radius has to reach both.
  o.arc(k(SIZE - r), k(r), k(r), k(r), k(270), k(360));
  o.line(k(SIZE), k(SIZE - r));
  o.arc(k(SIZE - r), k(SIZE - r), k(r), k(r), k(0), k(90));
  o.line(k(r), k(SIZE));
  o.arc(k(r), k(SIZE - r), k(r), k(r), k(90), k(180));
  o.line(k(0), k(r));
  o.arc(k(r), k(r), k(r), k(r), k(180), k(270));
  o.close();
  return o.finish();
}

// Elbow connectors run from the top left to the bottom right corner
// through `elbows`; curved ones bend through the same points.
enum class Bend { Elbow, Curve };

Preset connector(const char* name, std::vector<double> adjust, Bend bend) {
  // The values are copied here, not moved, because the switch below still reads their count.
  Outline o(name, adjust);
  Points corners;
  const Arg z = k(0);
  const Arg s = k(SIZE);
  const auto a = [](int slot) { return Outline::adjust(slot); };
  // The count of adjust values picks the route. They alternate between x and y positions, and the
  // legs alternate between horizontal and vertical. One value of 10,800 gives the corners (10,800,
  // 0) and (10,800, 21,600). The two end points are left out of `corners`.
  switch (adjust.size()) {
    case 0:
      corners = {{s, z}};
      break;
    case 1:
      corners = {{a(1), z}, {a(1), s}};
      break;
    case 2:
      corners = {{a(1), z}, {a(1), a(2)}, {s, a(2)}};
      break;
    default:
      corners = {{a(1), z}, {a(1), a(2)}, {a(3), a(2)}, {a(3), s}};
      break;
  }
  o.move(z, z);
  if (bend == Bend::Elbow) {
    for (const auto& [x, y] : corners)
      o.line(x, y);
    o.line(s, s);
  } else {
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const auto& [cx, cy] = corners[i];
      if (i + 1 < corners.size()) {
        const auto& [nx, ny] = corners[i + 1];
        // The corner serves as both control points, and the piece ends halfway to the next corner.
        // Neighbouring pieces thus meet on a straight leg, running along it, and join smoothly.
        // With one adjust value of 10,800 the first piece ends at (10,800, 10,800).
        o.curve(cx, cy, cx, cy, o.mid(cx, nx), o.mid(cy, ny));
      } else {
        o.curve(cx, cy, cx, cy, s, s);
      }
    }
  }
  o.noFill();
  return o.finish();
}

// A button: a bevelled frame (adjust 1 its width) around an icon drawn in
// the face.
Preset actionButton(const char* name, void (*icon)(Outline&)) {
  Outline o(name, {1400});
  // At the widest frame, 3600, the face still spans 3600 to 18,000. The icons have fixed
  // coordinates between 4800 and 16,800, so they stay inside it; a new icon should keep to that
  // range.
  bevelFaces(o, o.pinned(1, 0, 3600));
  if (icon != nullptr) icon(o);
  return o.finish();
}

void homeIcon(Outline& o) {
  o.polygon(constantPoints(
      {HALF, 4800, 16800, HALF, 15000, HALF, 15000, 16800, 6600, 16800, 6600, HALF, 4800, HALF}));
}

void helpIcon(Outline& o) {
  // One closed outline: the outer edge of the hook, the foot of the stem, then the inner edge
  // back. The hook's ends and the stem are each 1600 wide.
  o.move(k(7600), k(8400));
  o.curve(k(7600), k(4800), k(14000), k(4800), k(14000), k(8400));
  o.curve(k(14000), k(10400), k(11600), k(10600), k(11600), k(12600));
  o.line(k(10000), k(12600));
  o.curve(k(10000), k(10000), k(12400), k(10000), k(12400), k(8400));
  o.curve(k(12400), k(6600), k(9200), k(6600), k(9200), k(8400));
  o.close();
  o.arc(k(HALF), k(15600), k(900), k(900), k(0), k(360), ArcStart::Move);
  o.close();
}

void informationIcon(Outline& o) {
  o.arc(k(HALF), k(6600), k(1000), k(1000), k(0), k(360), ArcStart::Move);
  o.close();
  o.polygon(constantPoints({8800, 9000,  11800, 9000,  11800, 15600, 13000, 15600, 13000, 16800,
                            8600, 16800, 8600,  15600, 9800,  15600, 9800,  10200, 8800,  10200}));
}

void forwardIcon(Outline& o) {
  o.polygon(constantPoints({6000, 5400, 16200, HALF, 6000, 16200}));
}

void backIcon(Outline& o) {
  o.polygon(constantPoints({15600, 5400, 5400, HALF, 15600, 16200}));
}

void endIcon(Outline& o) {
  // The triangle's tip touches the bar's left edge at 14,400.
  o.polygon(constantPoints({5400, 5400, 14400, HALF, 5400, 16200}));
  o.polygon(constantPoints({14400, 5400, 16200, 5400, 16200, 16200, 14400, 16200}));
}

void beginningIcon(Outline& o) {
  o.polygon(constantPoints({16200, 5400, 7200, HALF, 16200, 16200}));
  o.polygon(constantPoints({5400, 5400, 7200, 5400, 7200, 16200, 5400, 16200}));
}

void returnIcon(Outline& o) {
  // Shaft and head are both centred on the height of the tip, 13,200.
  o.polygon(constantPoints({14400, 5400, 16800, 5400, 16800, 14400, 9000, 14400, 9000, 16200, 4800,
                            13200, 9000, 10200, 9000, 12000, 14400, 12000}));
}

void documentIcon(Outline& o) {
  o.polygon(constantPoints({6600, 4800, 12600, 4800, 15000, 7200, 15000, 16800, 6600, 16800}));
}

void soundIcon(Outline& o) {
  o.polygon(constantPoints(
      {5400, 8400, 8400, 8400, 12600, 4800, 12600, 16800, 8400, 13200, 5400, 13200}));
  // These three strokes are unfilled subpaths of their own, beside the filled speaker.
  stroke(o, 14400, 7800, 16200, 6600);
  stroke(o, 14400, HALF, 16800, HALF);
  stroke(o, 14400, 13800, 16200, 15000);
}

void movieIcon(Outline& o) {
  o.polygon(constantPoints({4800, 7800, 13800, 7800, 13800, 9600, 16800, 7800, 16800, 13800, 13800,
                            12000, 13800, 13800, 4800, 13800}));
}

}  // namespace

// Appends to `out` and keeps what it already holds. Each entry pairs a list of numbers with a
// finished outline, so one outline can serve several numbers.
void addFlowchartOutlines(std::vector<PresetEntry>& out) {
  out.push_back({{113}, internalStorage()});
  out.push_back({{114}, document()});
  out.push_back({{115}, multidocument()});
  out.push_back({{116}, terminator()});
  out.push_back({{121},
                 constantPolygon("FLOWCHART_PUNCHED_CARD",
                                 {4320, 0, SIZE, 0, SIZE, SIZE, 0, SIZE, 0, 4320})});
  out.push_back({{122}, punchedTape()});
  out.push_back({{123}, summingJunction()});
  out.push_back({{124}, orSymbol()});
  out.push_back({{125}, collate()});
  out.push_back({{126}, sort()});
  out.push_back({{129}, offlineStorage()});
  out.push_back({{130}, onlineStorage()});
  out.push_back({{131}, magneticTape()});
  out.push_back({{134}, display()});
  out.push_back({{135}, delay()});
  out.push_back({{176}, alternateProcess()});
  // A host control is the rectangle that holds an embedded control.
  out.push_back({{201}, constantPolygon("HOST_CONTROL", {0, 0, SIZE, 0, SIZE, SIZE, 0, SIZE})});
  // The digit in a connector's name equals its number of legs, two more than its adjust values. At
  // the defaults, the two middle corners of the five-legged kind coincide at the centre.
  out.push_back({{33}, connector("BENT_CONNECTOR_2", {}, Bend::Elbow)});
  out.push_back({{34}, connector("BENT_CONNECTOR_3", {HALF}, Bend::Elbow)});
  out.push_back({{35}, connector("BENT_CONNECTOR_4", {HALF, HALF}, Bend::Elbow)});
  out.push_back({{36}, connector("BENT_CONNECTOR_5", {HALF, HALF, HALF}, Bend::Elbow)});
  out.push_back({{37}, connector("CURVED_CONNECTOR_2", {}, Bend::Curve)});
  out.push_back({{38}, connector("CURVED_CONNECTOR_3", {HALF}, Bend::Curve)});
  out.push_back({{39}, connector("CURVED_CONNECTOR_4", {HALF, HALF}, Bend::Curve)});
  out.push_back({{40}, connector("CURVED_CONNECTOR_5", {HALF, HALF, HALF}, Bend::Curve)});
  out.push_back({{189}, actionButton("ACTION_BUTTON_BLANK", nullptr)});
  out.push_back({{190}, actionButton("ACTION_BUTTON_HOME", homeIcon)});
  out.push_back({{191}, actionButton("ACTION_BUTTON_HELP", helpIcon)});
  out.push_back({{192}, actionButton("ACTION_BUTTON_INFORMATION", informationIcon)});
  out.push_back({{193}, actionButton("ACTION_BUTTON_FORWARD_NEXT", forwardIcon)});
  out.push_back({{194}, actionButton("ACTION_BUTTON_BACK_PREVIOUS", backIcon)});
  out.push_back({{195}, actionButton("ACTION_BUTTON_END", endIcon)});
  out.push_back({{196}, actionButton("ACTION_BUTTON_BEGINNING", beginningIcon)});
  out.push_back({{197}, actionButton("ACTION_BUTTON_RETURN", returnIcon)});
  out.push_back({{198}, actionButton("ACTION_BUTTON_DOCUMENT", documentIcon)});
  out.push_back({{199}, actionButton("ACTION_BUTTON_SOUND", soundIcon)});
  out.push_back({{200}, actionButton("ACTION_BUTTON_MOVIE", movieIcon)});
}

}  // namespace brisle::import::escher
