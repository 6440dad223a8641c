/*
 * Stateless geometry for the canvas view: which pages are shown, where they lie, and how zoom and
 * scroll bring them to the screen. layoutSpread produces placements in page units, and fitting,
 * centring and scroll limits work from the bounds around them. Viewports are taken by value and
 * returned changed, so a caller has to store the result. Throughout, a screen coordinate is the
 * page coordinate times zoom, minus scroll.
 */
#include "brisle/canvas/viewport.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "brisle/model/spreads.h"

namespace brisle::canvas {

namespace {

// Room kept around the bounds when fitting, and the top rule of fitting a
// tall page's width.
constexpr double FIT_PADDING = 48;
constexpr double FIT_TOP_GAP = 24;
constexpr double SPREAD_GAP = 24;  // pt between pages that do not face

// Must stay in ascending order, as nextPresetZoom takes the first match from either end.
constexpr std::array<double, 16> ZOOM_PRESETS = {0.1, 0.25, 0.33, 0.5, 0.66, 0.75, 1,  1.25,
                                                 1.5, 2,    3,    4,   6,    8,    12, 16};

bool hasLeftVariant(const Value& master) {
  return master["left"].isObject();
}

const Value* masterById(const Value& doc, std::string_view id) {
  for (const Value& master : doc["masters"].elements())
    if (master["id"].asStringView() == id) return &master;
  return nullptr;
}

struct Area {
  double left, top, width, height;
};

Area availableArea(const Viewport& viewport) {
  // The inset lies on the left and top only. The floor of 50 keeps the fitted zoom positive when
  // the window is smaller than inset and padding.
  return {viewport.inset, viewport.inset,
          std::max(50.0, viewport.width - viewport.inset - FIT_PADDING),
          std::max(50.0, viewport.height - viewport.inset - FIT_PADDING)};
}

Viewport centred(Viewport viewport, const Rect& bounds, bool topRule) {
  double areaWidth = viewport.width - viewport.inset;
  double areaHeight = viewport.height - viewport.inset;
  double centreX = (bounds.x + bounds.width / 2) * viewport.zoom;
  // Puts the centre of the bounds in the middle of the area beside the inset. With width 820,
  // inset 20 and a centre at 306 at zoom 1, that middle is 420 and scrollX becomes -114.
  viewport.scrollX = centreX - (viewport.inset + areaWidth / 2);
  // Centring something taller than the area would push its top out of view, so it is placed 24 px
  // below the inset instead.
  if (topRule && bounds.height * viewport.zoom > areaHeight - FIT_PADDING) {
    viewport.scrollY = bounds.y * viewport.zoom - (viewport.inset + FIT_TOP_GAP);
  } else {
    double centreY = (bounds.y + bounds.height / 2) * viewport.zoom;
    viewport.scrollY = centreY - (viewport.inset + areaHeight / 2);
  }
  return viewport;
}

}  // namespace

double clampZoom(double zoom) {
  // std::clamp would let NaN through. Infinity also goes to 1 and not to a limit.
  if (!std::isfinite(zoom)) return 1;
  return std::clamp(zoom, MIN_ZOOM, MAX_ZOOM);
}

std::vector<std::size_t> spreadPages(const Value& doc, std::size_t pageIndex,
                                     std::string_view spread) {
  std::size_t count = doc["pages"].size();
  if (count == 0) return {};
  // An index past the end means the last page.
  pageIndex = std::min(pageIndex, count - 1);
  if (spread != "two-page" || count < 2) return {pageIndex};
  if (model::isFacing(doc)) return model::spreadOf(doc, pageIndex);
  // Pages that do not face are paired by index as 0 and 1, 2 and 3, and so on. Index 5 gives first
  // 4; a last page without a partner stands alone.
  std::size_t first = pageIndex - pageIndex % 2;
  if (first + 1 < count) return {first, first + 1};
  return {first};
}

std::vector<Placement> layoutSpread(const Value& doc, const Value& view) {
  const Value& setup = doc["setup"];
  double width = setup["width"].asNumber(612);
  double height = setup["height"].asNumber(792);
  std::vector<Placement> placements;
  const Value& editing = view["editingMasterId"];
  if (editing.isString()) {
    // An id that matches no master falls through to the ordinary page layout.
    if (const Value* master = masterById(doc, editing.asStringView())) {
      if (hasLeftVariant(*master)) {
        // -1 marks a placement that shows a master and not a page. The two variants touch at x =
        // width, so spineX finds a spine between them.
        placements.push_back({-1, editing.asString(), "left", 0, 0, width, height});
        placements.push_back({-1, editing.asString(), "right", width, 0, width, height});
      } else {
        placements.push_back({-1, editing.asString(), "", 0, 0, width, height});
      }
      return placements;
    }
  }
  std::size_t count = doc["pages"].size();
  if (count == 0) return placements;
  // Negative values are raised to 0 before the cast, since converting them to an unsigned type is
  // undefined.
  auto active = static_cast<std::size_t>(std::max(0.0, view["activePage"].asNumber(0)));
  active = std::min(active, count - 1);
  std::string_view spread = view["spread"].asStringView();
  std::vector<std::size_t> shown = spreadPages(doc, active, spread);
  bool twoPage = spread == "two-page";
  bool facing = model::isFacing(doc);
  double gap = twoPage && facing && count > 1 ? 0 : SPREAD_GAP;
  // A right-hand page shown alone keeps its place in the spread: with width 612 it starts at x
  // 612, leaving the left half empty.
  double start =
      twoPage && facing && shown.size() == 1 && !model::isLeftPage(doc, shown.front()) ? width : 0;
  for (std::size_t i = 0; i < shown.size(); ++i)
    placements.push_back({static_cast<long>(shown[i]), std::nullopt, "",
                          start + static_cast<double>(i) * (width + gap), 0, width, height});
  return placements;
}

std::optional<double> spineX(const std::vector<Placement>& placements) {
  if (placements.size() != 2) return std::nullopt;
  const Placement& left = placements[0];
  const Placement& right = placements[1];
  // The tolerance absorbs rounding in the sums; pages set apart by SPREAD_GAP are well beyond it
  // and have no spine.
  if (std::abs(left.x + left.width - right.x) > 0.000001) return std::nullopt;
  return right.x;
}

Rect placementBounds(const std::vector<Placement>& placements) {
  std::vector<Rect> rects;
  for (const Placement& placement : placements)
    rects.push_back(placement.rect());
  return model::unionBounds(rects);
}

model::Matrix pageMatrix(const Viewport& viewport, const Placement& placement) {
  // Scale first, then offset: at zoom 2 with scrollX 50, a page placed at x 100 starts at screen x
  // 150.
  return {viewport.zoom,
          0,
          0,
          viewport.zoom,
          placement.x * viewport.zoom - viewport.scrollX,
          placement.y * viewport.zoom - viewport.scrollY};
}

Viewport zoomAbout(Viewport viewport, double zoom, Point screen) {
  // Clamped before the scroll is computed, so that the scroll matches the zoom really used.
  double next = clampZoom(zoom);
  // Keeps the page point under the given screen point in place. At screen x 100, scroll 50 and
  // zoom 1 that point is 150; at zoom 2 the scroll becomes 150 × 2 − 100 = 200. The old zoom is
  // needed here, so it is overwritten last.
  viewport.scrollX = (screen.x + viewport.scrollX) / viewport.zoom * next - screen.x;
  viewport.scrollY = (screen.y + viewport.scrollY) / viewport.zoom * next - screen.y;
  viewport.zoom = next;
  return viewport;
}

Point viewCentre(const Viewport& viewport) {
  return {viewport.inset + (viewport.width - viewport.inset) / 2,
          viewport.inset + (viewport.height - viewport.inset) / 2};
}

Viewport fitViewport(Viewport viewport, const std::vector<Placement>& placements, FitMode mode) {
  Rect bounds = placementBounds(placements);
  // The negated comparisons turn away NaN as well as zero, before the divisions below.
  if (!(bounds.width > 0) || !(bounds.height > 0)) return viewport;
  Area area = availableArea(viewport);
  double horizontal = area.width / bounds.width;
  double vertical = area.height / bounds.height;
  // Fitting the width ignores the height, so a tall page may overflow; centred then applies its
  // top rule.
  viewport.zoom = clampZoom(mode == FitMode::Page ? std::min(horizontal, vertical) : horizontal);
  return centred(viewport, bounds, mode == FitMode::Width);
}

Viewport centreViewport(Viewport viewport, const std::vector<Placement>& placements) {
  return centred(viewport, placementBounds(placements), true);
}

Viewport clampScroll(Viewport viewport, const std::vector<Placement>& placements) {
  if (placements.empty()) return viewport;
  Rect bounds = placementBounds(placements);
  // Leaves space to scroll past the pages: for bounds of 612 × 792 it is 0.6 × 792 + 72 = 547.2 on
  // each side.
  double grow = 0.6 * std::max(bounds.width, bounds.height) + 72;
  Rect region{bounds.x - grow, bounds.y - grow, bounds.width + 2 * grow, bounds.height + 2 * grow};
  auto clampAxis = [&](double scroll, double start, double length, double size) {
    double scaledStart = start * viewport.zoom;
    double scaledLength = length * viewport.zoom;
    double room = size - viewport.inset;
    // A region that fits is centred whatever the scroll was. Past this test the length exceeds the
    // room, which keeps the lower limit of the clamp below its upper one, as std::clamp requires.
    if (scaledLength <= room) return scaledStart - (viewport.inset + (room - scaledLength) / 2);
    // The region must cover the view from the ruler edge to the far edge.
    return std::clamp(scroll, scaledStart - viewport.inset, scaledStart + scaledLength - size);
  };
  viewport.scrollX = clampAxis(viewport.scrollX, region.x, region.width, viewport.width);
  viewport.scrollY = clampAxis(viewport.scrollY, region.y, region.height, viewport.height);
  return viewport;
}

double wheelZoomFactor(double deltaY) {
  // Small fractional deltas are taken as a pinch and get the stronger factor: 2.5 zooms by
  // exp(-0.025), about 0.975, while a wheel step of 100 zooms by exp(-0.2), about 0.82. With the
  // exponential, equal steps back and forth cancel out.
  bool pinch = std::abs(deltaY) < 50 && deltaY != std::floor(deltaY);
  return std::exp(-deltaY * (pinch ? 0.01 : 0.002));
}

double nextPresetZoom(double zoom, bool down) {
  if (down) {
    // The small margin makes a zoom sitting on a preset go to the next one: from 1, down gives
    // 0.75 and up gives 1.25. Beyond the last preset in either direction the zoom is returned
    // unchanged.
    for (auto it = ZOOM_PRESETS.rbegin(); it != ZOOM_PRESETS.rend(); ++it)
      if (*it < zoom - 1e-9) return *it;
    return zoom;
  }
  for (double preset : ZOOM_PRESETS)
    if (preset > zoom + 1e-9) return preset;
  return zoom;
}

}  // namespace brisle::canvas
