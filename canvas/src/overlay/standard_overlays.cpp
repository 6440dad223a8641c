/*
 * Draws the aids laid over the pages: margins, grids, guides, the spine, the hover and selection
 * outlines, handles and snap lines. Registration binds each drawer to an overlay layer. A drawer
 * reads the canvas's current state when called, appends to the overlay list and keeps nothing for
 * the next call. Most page-related drawing goes through a context that pairs the list with one
 * placement's page matrix and the zoom, so items can be given in page coordinates.
 */
#include <algorithm>
#include <cmath>

#include "brisle/editor/editor.h"
#include "brisle/model/items.h"
#include "brisle/model/spreads.h"
#include "brisle/render/overlays.h"
#include "controller/standard_parts.h"
#include "overlay/rulers.h"

namespace brisle::canvas {

using model::Point;
using model::Value;
namespace colors = render::overlay_colors;

namespace {

constexpr double MIN_GRID_PX = 4;
constexpr double SNAP_LINE_OVERHANG_PX = 6;

std::size_t marginIndex(const Placement& placement) {
  if (placement.pageIndex >= 0) return static_cast<std::size_t>(placement.pageIndex);
  // A master side: an index of the right parity (page 0 is a right page).
  return placement.isLeftVariant() ? 1 : 0;
}

render::OverlayContext contextFor(const CanvasController& canvas, render::OverlayList& out,
                                  const Placement& placement) {
  return {out, canvas.pageMatrix(placement), canvas.viewport().zoom};
}

void drawLayoutGrid(const CanvasController& canvas, render::OverlayList& out,
                    const Placement& placement) {
  SnapSettings settings = snapSettingsFromView(canvas.editor().view());
  double zoom = canvas.viewport().zoom;
  // The whole grid is dropped when either spacing gets too tight: a 5 pt grid at zoom 0.5 would be
  // 2.5 px. With a positive zoom this check also turns away a zero or negative spacing, with which
  // the loops below would not end.
  if (settings.gridX * zoom < MIN_GRID_PX || settings.gridY * zoom < MIN_GRID_PX) return;
  model::Matrix m = canvas.pageMatrix(placement);
  render::OverlayStroke style{"rgba(120,140,170,0.18)", 1, {}};
  Point topLeft = model::applyToPoint(m, {0, 0});
  Point bottomRight = model::applyToPoint(m, {placement.width, placement.height});
  // Repeated addition can overshoot by a rounding error; the small slack keeps the line on the far
  // edge.
  for (double x = 0; x <= placement.width + 1e-9; x += settings.gridX) {
    double sx = render::pixelCentre(model::applyToPoint(m, {x, 0}).x);
    out.line({sx, topLeft.y}, {sx, bottomRight.y}, style);
  }
  for (double y = 0; y <= placement.height + 1e-9; y += settings.gridY) {
    double sy = render::pixelCentre(model::applyToPoint(m, {0, y}).y);
    out.line({topLeft.x, sy}, {bottomRight.x, sy}, style);
  }
}

void drawPageAids(const CanvasController& canvas, render::OverlayList& out) {
  const Value& view = canvas.editor().view();
  const Value& doc = canvas.editor().doc();
  const Placement* active = canvas.activePlacement();
  std::vector<std::string> selected = canvas.selectedIds();
  for (const Placement& placement : canvas.placements()) {
    render::OverlayContext context = contextFor(canvas, out, placement);
    std::size_t side = marginIndex(placement);
    // Margins and frame edges are on unless the view turns them off, while the baseline and layout
    // grids must be turned on.
    if (view["showMargins"].asBool(true)) {
      render::drawMargins(context, doc, side);
      render::drawColumnGuides(context, doc, side);
    }
    if (view["showBaselines"].isTrue()) render::drawBaselineGrid(context, doc, side);
    if (view["showGrid"].isTrue()) drawLayoutGrid(canvas, out, placement);
    if (view["showFrameEdges"].asBool(true)) {
      std::vector<std::string> skip;
      // Selected items get their outline from drawSelection, so their frame edges are left out
      // here. The comparison is by address, so the active placement has to be an element of the
      // canvas's own list.
      if (&placement == active) skip = selected;
      render::drawFrameEdges(context, canvas.containerRecord(placement)["items"], skip);
    }
  }
}

void drawGuides(const CanvasController& canvas, render::OverlayList& out) {
  if (!canvas.editor().view()["showGuides"].asBool(true)) return;
  const Viewport& vp = canvas.viewport();
  model::Size size{vp.width, vp.height};
  for (const Placement& placement : canvas.placements()) {
    render::OverlayContext context = contextFor(canvas, out, placement);
    // A page shows the guides of its master in their own colour first and then its own. Master
    // sides have a negative index and show just their own.
    if (placement.pageIndex >= 0)
      if (auto master = model::masterItemsFor(canvas.editor().doc(),
                                              static_cast<std::size_t>(placement.pageIndex)))
        render::drawRulerGuides(context, master->guides, size, -1, colors::MASTER_GUIDE);
    render::drawRulerGuides(context, canvas.containerRecord(placement)["guides"], size);
  }
}

void drawSpine(const CanvasController& canvas, render::OverlayList& out) {
  std::optional<double> spine = spineX(canvas.placements());
  if (!spine) return;
  const Placement& first = canvas.placements().front();
  const Viewport& vp = canvas.viewport();
  // The spine and the placements are already in the viewport's coordinates, so no page matrix is
  // involved. The height comes from the first placement.
  Point top = vp.toScreen({*spine, first.y});
  Point bottom = vp.toScreen({*spine, first.y + first.height});
  double x = render::pixelCentre(top.x);
  out.line({x, top.y}, {x, bottom.y}, {"rgba(95,102,114,0.55)", 1, {}});
}

void drawHover(const CanvasController& canvas, render::OverlayList& out) {
  std::optional<std::string> id = canvas.hoverId();
  const Placement* active = canvas.activePlacement();
  // During a gesture the hover outline would compete with the gesture's own drawing. The search
  // below covers all placements, but it starts only when one is active.
  if (!id || !active || canvas.gesture()) return;
  for (const Placement& placement : canvas.placements()) {
    Value item;
    // The callback copies the match and returns true. If item is still null after the walk, this
    // placement does not hold the id and the next one is tried.
    model::walkItems(
        canvas.containerRecord(placement)["items"],
        [&](const Value& candidate, const Value&, std::size_t, std::span<const Value>) {
          if (candidate["id"].asStringView() != *id) return false;
          item = candidate;
          return true;
        });
    if (item.isNull()) continue;
    render::OverlayContext context = contextFor(canvas, out, placement);
    std::array<Point, 4> quad = render::itemScreenQuad(context, item);
    render::strokeQuad(out, quad, {colors::HOVER, 1, {}});
    return;
  }
}

// Draws one selected item, shifted by a pending drag. A line item is traced along its diagonal
// instead of its box, a group gets the upright rectangle of its bounds, and other items get their
// own quad, which follows their transform.
void outlineItem(render::OverlayList& out, const render::OverlayContext& context, const Value& item,
                 Point offset) {
  render::OverlayContext moved = context;
  // The translation is the right-hand factor, so it applies first, in page units, before the page
  // is mapped to the screen. Swapping the factors would treat the offset as pixels.
  moved.toScreen = model::multiply(context.toScreen, model::translation(offset.x, offset.y));
  render::OverlayStroke style{colors::SELECTION, 1, {}};
  if (isLineItem(item)) {
    std::array<Point, 4> quad = render::itemScreenQuad(moved, item);
    out.line(quad[0], quad[2], style);
  } else if (item["type"].asStringView() == "group") {
    model::Rect b = model::itemBounds(item);
    Point a = model::applyToPoint(moved.toScreen, {b.x, b.y});
    Point c = model::applyToPoint(moved.toScreen, {b.x + b.width, b.y + b.height});
    out.stroke(render::snappedRectPath(a, c), style);
  } else {
    std::array<Point, 4> quad = render::itemScreenQuad(moved, item);
    render::strokeQuad(out, quad, style);
  }
}

void drawSelection(const CanvasController& canvas, render::OverlayList& out) {
  const Placement* active = canvas.activePlacement();
  if (!active) return;
  std::vector<Value> items = canvas.selectedItems();
  if (items.empty()) return;
  render::OverlayContext context = contextFor(canvas, out, *active);
  Gesture* gesture = canvas.gesture();
  // A gesture may have no offset to report; the outlines then stay at the stored positions.
  Point offset = gesture && gesture->dragOffset() ? *gesture->dragOffset() : Point{};
  // While text is edited, a dashed frame replaces the outline, and the early return leaves out the
  // handles.
  if (canvas.isEditingText()) {
    for (const Value& item : items) {
      std::array<Point, 4> quad = render::itemScreenQuad(context, item);
      render::strokeQuad(out, quad, {colors::SELECTION, 1, {4, 3}});
    }
    return;
  }
  for (const Value& item : items)
    outlineItem(out, context, item, offset);
  // A move shows the shifted outlines alone. The common box and the handles below are placed
  // without the offset, so they would stay behind at the old position.
  if (gesture && gesture->kind() == GestureKind::Move) return;
  std::vector<model::Rect> bounds;
  bool locked = false;
  for (const Value& item : items) {
    bounds.push_back(model::itemBounds(item));
    // One locked item is enough to lock the whole selection.
    locked = locked || item["locked"].isTrue();
  }
  model::Rect all = model::unionBounds(bounds);
  // A single item already has its outline, so the dashed common box appears from two items on.
  if (items.size() > 1) {
    Point a = model::applyToPoint(context.toScreen, {all.x, all.y});
    Point b = model::applyToPoint(context.toScreen, {all.x + all.width, all.y + all.height});
    out.stroke(render::snappedRectPath(a, b), {colors::SELECTION, 1, {4, 3}});
  }
  // The escapes are the UTF-8 bytes of a padlock sign. It stands at the top right corner of the
  // common bounds and takes the place of the handles.
  if (locked) {
    Point corner = model::applyToPoint(context.toScreen, {all.x + all.width, all.y});
    out.text({corner.x + 2, corner.y - 2}, "\xF0\x9F\x94\x92", "11px system-ui, sans-serif",
             "#5f6672");
    return;
  }
  std::vector<Handle> handles = canvas.handles();
  std::optional<SelectionBox> box = canvas.handleBox();
  render::OverlayStroke handleStroke{colors::SELECTION, 1, {}};
  for (const Handle& handle : handles) {
    if (handle.id == HandleId::Rotate) {
      // The stem of the rotate handle starts at the middle of the box's top edge. That point goes
      // from box to page and then to the screen, so it follows a turned box.
      Point top =
          model::applyToPoint(model::multiply(context.toScreen, box->toPage), {box->width / 2, 0});
      out.line(top, handle.screen, handleStroke);
      out.circle(handle.screen, 4.5, "#2bb24c", {"#fff", 1, {}});
    } else if (handle.id == HandleId::Start || handle.id == HandleId::End) {
      out.circle(handle.screen, 4, "#fff", handleStroke);
    } else {
      // Rounding before subtracting 3.5 puts the sides on half pixels, where a 1 px stroke is
      // sharp: a handle at 100.3 spans 96.5 to 103.5.
      double x = std::round(handle.screen.x) - 3.5;
      double y = std::round(handle.screen.y) - 3.5;
      out.fillRect({x, y, 7, 7}, "#fff");
      out.strokeRect({x, y, 7, 7}, handleStroke);
    }
  }
}

void drawSnapLines(const CanvasController& canvas, render::OverlayList& out) {
  render::OverlayStroke style{colors::SMART_GUIDE, 1, {}};
  double zoom = canvas.viewport().zoom;
  // Dividing by the zoom keeps the overhang at 6 px on screen: at zoom 2 it is 3 page units.
  double overhang = SNAP_LINE_OVERHANG_PX / zoom;
  for (const SnapLine& line : canvas.snapLines()) {
    // A snap on the X axis fixes an x position, so its line is vertical and from and to are y
    // values. The other branch mirrors this.
    if (line.axis == SnapAxis::X) {
      Point a = canvas.toScreen({line.pos, line.from - overhang});
      Point b = canvas.toScreen({line.pos, line.to + overhang});
      double x = render::pixelCentre(a.x);
      out.line({x, a.y}, {x, b.y}, style);
    } else {
      Point a = canvas.toScreen({line.from - overhang, line.pos});
      Point b = canvas.toScreen({line.to + overhang, line.pos});
      double y = render::pixelCentre(a.y);
      out.line({a.x, y}, {b.x, y}, style);
    }
  }
}

void drawGesture(const CanvasController& canvas, render::OverlayList& out) {
  // The gesture draws its own feedback; without one the layer stays empty.
  if (Gesture* gesture = canvas.gesture()) gesture->drawOverlay(canvas, out);
}

}  // namespace

void registerStandardOverlays(CanvasController& canvas) {
  canvas.addOverlayDrawer(OverlayLayer::PageAids, drawPageAids);
  canvas.addOverlayDrawer(OverlayLayer::Guides, drawGuides);
  canvas.addOverlayDrawer(OverlayLayer::Spine, drawSpine);
  canvas.addOverlayDrawer(OverlayLayer::Hover, drawHover);
  canvas.addOverlayDrawer(OverlayLayer::Selection, drawSelection);
  // Snap lines take the Gesture layer, while the gesture's own drawing goes to the Readouts layer.
  canvas.addOverlayDrawer(OverlayLayer::Gesture, drawSnapLines);
  canvas.addOverlayDrawer(OverlayLayer::Readouts, drawGesture);
  canvas.addOverlayDrawer(OverlayLayer::Rulers, drawRulers);
}

}  // namespace brisle::canvas
