#pragma once

// The view of the document plane: which pages are shown where (placements),
// and the zoom and scroll that map them onto the canvas. Everything here is
// plain arithmetic over the publication and the editor's view record, so the
// controller, the commands and the tests share one answer.
//
// The document plane is in points; a placement puts one page (or one side
// of the master being edited) into it. Screen coordinates are CSS pixels of
// the canvas host: a document point (x, y) is shown at
// (x·zoom − scrollX, y·zoom − scrollY).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::canvas {

using model::Point;
using model::Rect;
using model::Value;

inline constexpr double MIN_ZOOM = 0.05;
inline constexpr double MAX_ZOOM = 32;
inline constexpr double RULER_SIZE = 20;  // px, the depth of the ruler bands

struct Viewport {
  double zoom = 1;  // CSS pixels per point
  double scrollX = 0;
  double scrollY = 0;
  double width = 1;  // host size in CSS pixels, whole numbers, at least 1
  double height = 1;
  double inset = 0;  // RULER_SIZE when rulers are shown

  Point toScreen(Point document) const {
    return {document.x * zoom - scrollX, document.y * zoom - scrollY};
  }
  Point toDocument(Point screen) const {
    return {(screen.x + scrollX) / zoom, (screen.y + scrollY) / zoom};
  }
};

struct Placement {
  long pageIndex = 0;  // -1 for a master
  std::optional<std::string> masterId;
  std::string masterSide;  // "left" or "right" for masters with a left variant
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  Rect rect() const { return {x, y, width, height}; }
  bool isLeftVariant() const { return masterSide == "left"; }
};

double clampZoom(double zoom);

// The page indexes shown for the active page in `spread` mode ("single" or
// "two-page"), left to right.
std::vector<std::size_t> spreadPages(const Value& doc, std::size_t pageIndex,
                                     std::string_view spread);
std::vector<Placement> layoutSpread(const Value& doc, const Value& view);
// The x of the spine between two touching placements.
std::optional<double> spineX(const std::vector<Placement>& placements);
Rect placementBounds(const std::vector<Placement>& placements);

// Page points of the placement → CSS pixels.
model::Matrix pageMatrix(const Viewport& viewport, const Placement& placement);

// Zooms keeping the document point under `screen` fixed.
Viewport zoomAbout(Viewport viewport, double zoom, Point screen);
// The centre of the area right of and below the rulers.
Point viewCentre(const Viewport& viewport);

enum class FitMode : std::uint8_t { Page, Width };
// Zoom to fit and centre the placements.
Viewport fitViewport(Viewport viewport, const std::vector<Placement>& placements, FitMode mode);
// Centres the placements at the current zoom (the top rule of fitting the
// width applies when they are taller than the view).
Viewport centreViewport(Viewport viewport, const std::vector<Placement>& placements);
// Keeps the placements' surroundings covering the view, or centred when
// they are smaller than it.
Viewport clampScroll(Viewport viewport, const std::vector<Placement>& placements);

// The zoom factor of one wheel step with Ctrl: trackpad pinches (small
// fractional deltas) zoom five times faster per unit.
double wheelZoomFactor(double deltaY);
// The preset above (or below) the zoom; the zoom itself at either end.
double nextPresetZoom(double zoom, bool down);

}  // namespace brisle::canvas
