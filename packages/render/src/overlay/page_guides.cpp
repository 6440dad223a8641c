#include <cmath>

#include "brisle/model/geometry.h"
#include "brisle/model/spreads.h"
#include "brisle/render/overlays.h"

namespace brisle::render {

using model::Point;
using model::Value;

namespace {

Point toScreen(const OverlayContext& context, double x, double y) {
  return model::applyToPoint(context.toScreen, {x, y});
}

bool isFrame(std::string_view type) {
  return type == "text" || type == "image" || type == "table";
}

void frameEdges(const OverlayContext& context, const Value& items,
                std::span<const std::string> skipIds) {
  static const OverlayStroke EDGE{overlay_colors::FRAME_EDGE, 1, {2, 2}};
  for (const Value& item : items.elements()) {
    // A hidden group is left here too, so its children get no outlines either.
    if (item["hidden"].isTrue()) continue;
    std::string_view id = item["id"].asStringView();
    bool skipped = false;
    for (const std::string& skip : skipIds)
      skipped = skipped || skip == id;
    std::string_view type = item["type"].asStringView();
    // Groups are handled before the skipped test: the ids in skipIds act on the frames themselves,
    // and a listed group still has its children visited.
    if (type == "group") {
      frameEdges(context, item["children"], skipIds);
      continue;
    }
    if (skipped || !isFrame(type)) continue;
    std::array<Point, 4> quad = itemScreenQuad(context, item);
    // Corners are snapped one by one, which moves each by at most one pixel right and down, so a
    // turned frame may change its angle very slightly.
    for (Point& corner : quad)
      corner = {pixelCentre(corner.x), pixelCentre(corner.y)};
    strokeQuad(context.out, quad, EDGE);
  }
}

}  // namespace

void drawMargins(const OverlayContext& context, const Value& doc, std::size_t marginIndex) {
  const Value& setup = doc["setup"];
  model::PageMargins margins = model::pageMargins(doc, marginIndex);
  double width = setup["width"].asNumber();
  double height = setup["height"].asNumber();
  Point a = toScreen(context, margins.left, margins.top);
  Point b = toScreen(context, width - margins.right, height - margins.bottom);
  context.out.stroke(snappedRectPath(a, b), {overlay_colors::MARGIN, 1, {}});
}

// Gives two positions per gutter, the right edge of one column and the left edge of the next. With
// a width of 600, margins of 50, three columns and a gutter of 10, a column is (600 - 100 - 20) /
// 3 = 160 and the result is 210, 220, 380, 390.
std::vector<double> columnGuidePositions(const Value& doc, std::size_t marginIndex) {
  const Value& setup = doc["setup"];
  double count = std::floor(setup["columns"]["count"].asNumber(1));
  double gutter = setup["columns"]["gutter"].asNumber(0);
  std::vector<double> positions;
  // One column has no inner edges. The negated test also turns away a count that is not a number,
  // and the upper bound keeps the loop and the list short.
  if (!(count > 1) || count > 1000) return positions;
  model::PageMargins margins = model::pageMargins(doc, marginIndex);
  double column =
      (setup["width"].asNumber() - margins.left - margins.right - gutter * (count - 1)) / count;
  for (double i = 1; i < count; ++i) {
    double edge = margins.left + i * column + (i - 1) * gutter;
    positions.push_back(edge);
    positions.push_back(edge + gutter);
  }
  return positions;
}

void drawColumnGuides(const OverlayContext& context, const Value& doc, std::size_t marginIndex) {
  model::PageMargins margins = model::pageMargins(doc, marginIndex);
  double bottom = doc["setup"]["height"].asNumber() - margins.bottom;
  for (double x : columnGuidePositions(doc, marginIndex)) {
    Point top = toScreen(context, x, margins.top);
    Point end = toScreen(context, x, bottom);
    // Both ends share the x of the top point, so the line stays exactly vertical; the y values
    // need no snapping.
    double sx = pixelCentre(top.x);
    context.out.line({sx, top.y}, {sx, end.y}, {overlay_colors::COLUMN, 1, {4, 3}});
  }
}

void drawBaselineGrid(const OverlayContext& context, const Value& doc, std::size_t marginIndex) {
  const Value& grid = doc["setup"]["baselineGrid"];
  double increment = grid["increment"].asNumber(0);
  // An increment of zero or less would keep the loop below from ending. Lines under 3 screen
  // pixels apart are left out as well: 12 at zoom 0.2 is 2.4 and draws nothing, while at 0.25 it
  // is 3 and draws.
  if (!(increment > 0) || increment * context.zoom < 3) return;
  model::PageMargins margins = model::pageMargins(doc, marginIndex);
  const Value& setup = doc["setup"];
  // The small allowance keeps a line that falls on the bottom margin, which the rounding of
  // repeated additions could otherwise push just past the limit.
  double limit = setup["height"].asNumber() - margins.bottom + 0.01;
  double right = setup["width"].asNumber() - margins.right;
  // The start is measured from the top of the page, not from the top margin.
  for (double y = grid["start"].asNumber(0); y <= limit; y += increment) {
    Point a = toScreen(context, margins.left, y);
    Point b = toScreen(context, right, y);
    double sy = pixelCentre(a.y);
    context.out.line({a.x, sy}, {b.x, sy}, {overlay_colors::BASELINE, 1, {}});
  }
}

void drawRulerGuides(const OverlayContext& context, const Value& guides, model::Size viewport,
                     long activeIndex, std::string_view color) {
  // Counts guides of both axes in document order, so activeIndex refers to the whole list. A
  // negative activeIndex highlights none.
  long index = 0;
  for (const Value& guide : guides.elements()) {
    double position = guide["position"].asNumber();
    std::string_view stroke = index == activeIndex ? overlay_colors::GUIDE_ACTIVE : color;
    if (guide["axis"].asStringView() == "x") {
      // Only the x of the mapped point is used, so the 0 passed for y makes no difference as long
      // as toScreen does not rotate or skew. The line runs over the whole viewport, beyond the
      // page.
      double sx = pixelCentre(toScreen(context, position, 0).x);
      context.out.line({sx, 0}, {sx, viewport.height}, {stroke, 1, {}});
    } else {
      double sy = pixelCentre(toScreen(context, 0, position).y);
      context.out.line({0, sy}, {viewport.width, sy}, {stroke, 1, {}});
    }
    ++index;
  }
}

void drawFrameEdges(const OverlayContext& context, const Value& items,
                    std::span<const std::string> skipIds) {
  frameEdges(context, items, skipIds);
}

}  // namespace brisle::render
