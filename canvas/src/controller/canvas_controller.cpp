/*
 * Holds the view of the publication (zoom, scroll, page placements), answers coordinate and hit
 * questions for tools and gestures, and tells when the pages or the overlay need painting again.
 * Zooming, scrolling and fitting go through applyViewport, which clamps the scroll and writes a
 * changed zoom to the editor; sync works the other way and takes in what changed in the editor.
 * Until measure has seen a host of usable size, sync, fit and overlay drawing do nothing. One
 * gesture is owned at a time, and its overrides form part of the key that decides whether the
 * pages are repainted.
 */
#include "brisle/canvas/canvas_controller.h"
#include "brisle/canvas/text_canvas.h"

#include <algorithm>
#include <cmath>

#include "brisle/editor/editor.h"
#include "brisle/editor/item_selection.h"
#include "brisle/model/items.h"
#include "brisle/model/spreads.h"
#include "brisle/render/overlays.h"
#include "controller/standard_parts.h"
#include "tools/gestures.h"

namespace brisle::canvas {

using model::Point;
using model::Value;

namespace {

// Both sides of the host must exceed this before the first fit, so a 50 by 400 host still counts
// as not laid out.
constexpr double MIN_HOST_PX = 50;
// In screen pixels; snapTolerance turns it into points.
constexpr double DEFAULT_SNAP_TOLERANCE = 6;

// What decides where pages are placed and whether the view must re-centre.
std::string viewKeyOf(const Value& doc, const Value& view) {
  const Value& setup = doc["setup"];
  // The active page is left out on purpose: sync tests for it separately, so turning to a page
  // that is already shown does not move the view.
  std::string key = view["spread"].asString() + "|" + view["editingMasterId"].asString() + "|";
  key += std::to_string(doc["pages"].size()) + "|";
  key +=
      std::to_string(setup["width"].asNumber()) + "x" + std::to_string(setup["height"].asNumber());
  key += "|" + std::to_string(model::isFacing(doc)) + setup["binding"].asString() +
         setup["bindingEdge"].asString();
  // The rulers take part because they change the inset, and a missing setting counts as shown,
  // just as in updatePlacements.
  key += view["showRulers"].asBool(true) ? "|r" : "|-";
  return key;
}

}  // namespace

// A key event says nothing useful about the pointer, so the last pointer event is replayed and
// only its modifiers come from the key event.
void Gesture::onModifiersChanged(CanvasController& canvas, const CanvasEvent& event) {
  CanvasEvent again = canvas.lastEvent();
  // The last pointer event may be the press itself, so the kind is set to a move before replaying.
  again.kind = EventKind::PointerMove;
  again.modifiers = event.modifiers;
  onPointerMove(canvas, again);
}

void Gesture::drawOverlay(const CanvasController&, render::OverlayList&) const {}

std::string Tool::cursor(const CanvasController&, const CanvasEvent&) const {
  return "default";
}

// Keeps the zoom as the view record holds it in lastViewZoom_ and the clamped one in the viewport,
// so sync does not take the difference for a change made in the editor. Registration comes last,
// when tools, overlays and text hooks are in place. It stores this object's address, so the
// controller must stay where it is, and the editor must outlive it.
CanvasController::CanvasController(editor::Editor& editor, CanvasOptions options)
    : editor_(editor), options_(std::move(options)) {
  lastViewZoom_ = editor_.view()["zoom"].asNumber(1);
  viewport_.zoom = clampZoom(lastViewZoom_);
  registerStandardParts();
  registerCanvasController(editor_, this);
}

// A running gesture is cancelled while the editor and this object are still whole, so a live
// preview does not outlast the controller.
CanvasController::~CanvasController() {
  if (gesture_) gesture_->onCancel(*this);
  unregisterCanvasController(editor_, this);
}

void CanvasController::registerStandardParts() {
  registerStandardTools(*this);
  registerStandardOverlays(*this);
  installTextEditing(*this);
}

// Takes ownership. A second tool under the same id replaces and destroys the first, so a pointer
// obtained from tool() must not be kept across registrations.
void CanvasController::registerTool(std::string id, std::unique_ptr<Tool> tool) {
  tools_[std::move(id)] = std::move(tool);
}

Tool* CanvasController::tool(std::string_view id) const {
  auto found = tools_.find(id);
  return found == tools_.end() ? nullptr : found->second.get();
}

void CanvasController::addOverlayDrawer(OverlayLayer layer, OverlayDrawer drawer) {
  drawers_.emplace(static_cast<int>(layer), std::move(drawer));
}

// --- View ------------------------------------------------------------------

void CanvasController::measure(double width, double height, double devicePixelRatio) {
  // A collapsed host still gets a size of 1: a width of 0.4 rounds to 0 and is raised. NaN also
  // ends as 1, because std::max returns its first argument when the comparison is false.
  viewport_.width = std::max(1.0, std::round(width));
  viewport_.height = std::max(1.0, std::round(height));
  // A zero, negative, NaN or infinite ratio falls back to 1.
  dpr_ = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1;
  if (!initialised_ && viewport_.width > MIN_HOST_PX && viewport_.height > MIN_HOST_PX) {
    // Set before fit, which returns at once while the flag is false; the placements come next
    // because fit measures them.
    initialised_ = true;
    updatePlacements(false);
    fit(FitMode::Page);
    return;
  }
  // Later sizes keep the zoom and only clamp the scroll again.
  applyViewport(viewport_);
}

// Stands aside during a gesture, a preview or master editing, when changing the page would pull
// the view from under the work in progress.
void CanvasController::followSelection() {
  if (gesture_ || editor_.session().isPreviewing() || editor_.view()["editingMasterId"].isString())
    return;
  const Value& doc = editor_.doc();
  const Value& ids = editor_.selection()["itemIds"];
  if (ids.empty() || (doc.sameNode(followedDoc_) && ids.sameNode(followedIds_))) return;
  // Noted before the pages are looked up, so each combination of document and selection is
  // followed once. Otherwise turning to another page with the selection kept would jump back at
  // the next sync.
  followedDoc_ = doc;
  followedIds_ = ids;
  std::ptrdiff_t page = -1;
  for (const Value& id : ids.elements()) {
    std::ptrdiff_t at = model::pageIndexOfItem(doc, id.asStringView());
    // An id found on no page, or items spread over two pages, leaves the active page as it is.
    if (at < 0 || (page >= 0 && at != page)) return;
    page = at;
  }
  if (page >= 0 && page != static_cast<std::ptrdiff_t>(editor_.view()["activePage"].asNumber(0)))
    editor_.setView(Value::object({{"activePage", static_cast<double>(page)}}));
}

void CanvasController::sync() {
  if (!initialised_) return;
  // All selected items on another page (moved across the spine, chosen in
  // a panel): that page becomes the active one, the selection kept.
  followSelection();
  // Read after followSelection, which may just have changed activePage.
  const Value& view = editor_.view();
  std::string key = viewKeyOf(editor_.doc(), view);
  long active = static_cast<long>(view["activePage"].asNumber(0));
  // With pages 1 and 2 side by side, going from 1 to 2 finds the page already shown and lays
  // nothing out again.
  bool shown = std::any_of(placements_.begin(), placements_.end(),
                           [&](const Placement& p) { return p.pageIndex == active; });
  if (key != viewKey_ || (!shown && !view["editingMasterId"].isString())) {
    std::vector<long> before;
    for (const Placement& p : placements_)
      before.push_back(p.pageIndex);
    // Taken before updatePlacements, which overwrites viewKey_.
    bool otherChange = key != viewKey_;
    updatePlacements(false);
    std::vector<long> after;
    for (const Placement& p : placements_)
      after.push_back(p.pageIndex);
    // If the layout cannot show the active page, the branch is entered at every sync; comparing
    // the page lists keeps the view from being centred again each time.
    if (otherChange || before != after) applyViewport(centreViewport(viewport_, placements_));
  }
  double viewZoom = view["zoom"].asNumber(viewport_.zoom);
  // The first test finds a zoom changed in the editor; the second skips one the viewport already
  // has. Zooms written by applyViewport are noted there and do not come back through here.
  if (viewZoom != lastViewZoom_ && std::abs(viewZoom - viewport_.zoom) > 1e-9) {
    lastViewZoom_ = viewZoom;
    applyViewport(zoomAbout(viewport_, viewZoom, viewCentre(viewport_)));
  }
}

// The inset, placements and key are renewed together so that sync compares against what is really
// laid out. Pointers returned by activePlacement and placementAt point into placements_ and must
// not be used after this call.
void CanvasController::updatePlacements(bool recentre) {
  viewport_.inset = editor_.view()["showRulers"].asBool(true) ? RULER_SIZE : 0;
  placements_ = layoutSpread(editor_.doc(), editor_.view());
  viewKey_ = viewKeyOf(editor_.doc(), editor_.view());
  if (recentre) applyViewport(centreViewport(viewport_, placements_));
  invalidate(true);
}

// Clamps against the current placements, so these must be up to date first.
void CanvasController::applyViewport(Viewport viewport) {
  viewport_ = clampScroll(viewport, placements_);
  if (std::abs(viewport_.zoom - editor_.view()["zoom"].asNumber(0)) > 1e-12) {
    // Noted before setView, so a sync that follows the write sees no new zoom.
    lastViewZoom_ = viewport_.zoom;
    editor_.setView(Value::object({{"zoom", viewport_.zoom}}));
  }
  invalidate();
}

void CanvasController::fit(FitMode mode) {
  if (!initialised_) return;
  applyViewport(fitViewport(viewport_, placements_, mode));
}

// Without a point, the centre of the area beside the rulers stays fixed.
void CanvasController::zoomTo(double zoom, std::optional<Point> screen) {
  applyViewport(zoomAbout(viewport_, zoom, screen.value_or(viewCentre(viewport_))));
}

void CanvasController::scrollBy(double dx, double dy) {
  Viewport next = viewport_;
  next.scrollX += dx;
  next.scrollY += dy;
  applyViewport(next);
}

// Falls back to the first placement when neither side nor page matches, so the result is null only
// when nothing is placed.
const Placement* CanvasController::activePlacement() const {
  if (placements_.empty()) return nullptr;
  const Value& view = editor_.view();
  if (view["editingMasterId"].isString()) {
    for (const Placement& placement : placements_)
      if (placement.masterSide.empty() || placement.masterSide == masterSide_) return &placement;
    return &placements_.front();
  }
  long active = static_cast<long>(view["activePage"].asNumber(0));
  for (const Placement& placement : placements_)
    if (placement.pageIndex == active) return &placement;
  return &placements_.front();
}

// The edges count as inside, so where two pages touch the earlier placement wins: with pages 600
// wide at x 0 and 600, a point at 600 belongs to the first.
const Placement* CanvasController::placementAt(Point screen) const {
  Point document = viewport_.toDocument(screen);
  for (const Placement& placement : placements_) {
    Rect r = placement.rect();
    if (document.x >= r.x && document.x <= r.x + r.width && document.y >= r.y &&
        document.y <= r.y + r.height)
      return &placement;
  }
  return nullptr;
}

model::Matrix CanvasController::pageMatrix(const Placement& placement) const {
  return canvas::pageMatrix(viewport_, placement);
}

// At zoom 2 and scrollX 100, screen x 900 is document x 500; on a placement at x 400 that is page
// x 100.
Point CanvasController::toPage(const Placement& placement, Point screen) const {
  Point document = viewport_.toDocument(screen);
  return {document.x - placement.x, document.y - placement.y};
}

// With nothing placed, page and document coordinates are treated as the same, and toScreen does
// likewise.
Point CanvasController::toPage(Point screen) const {
  const Placement* placement = activePlacement();
  return placement ? toPage(*placement, screen) : viewport_.toDocument(screen);
}

Point CanvasController::toScreen(Point page) const {
  const Placement* placement = activePlacement();
  Point offset = placement ? Point{placement->x, placement->y} : Point{};
  return viewport_.toScreen({page.x + offset.x, page.y + offset.y});
}

void CanvasController::setZeroPoint(Point zero) {
  zero_ = zero;
  invalidate();
}

// --- The active container ---------------------------------------------------

std::string CanvasController::containerId(const Placement& placement) const {
  if (placement.masterId) {
    return placement.isLeftVariant() ? model::leftSideId(*placement.masterId) : *placement.masterId;
  }
  // Masters have index -1 and returned above, so the cast here sees page indexes only.
  return editor_.doc()["pages"][static_cast<std::size_t>(placement.pageIndex)]["id"].asString();
}

// Gives an empty Value when the document has no container with this id.
Value CanvasController::containerRecord(const Placement& placement) const {
  std::optional<model::ContainerRef> ref =
      model::containerById(editor_.doc(), containerId(placement));
  return ref ? ref->record() : Value();
}

std::vector<Value> CanvasController::selectedItems() const {
  return editor_.selectedItems();
}

std::vector<std::string> CanvasController::selectedIds() const {
  return editor::selectedItemIds(editor_);
}

bool CanvasController::isEditingText() const {
  // An installed text hook decides alone; the selection record is consulted only without one.
  if (text_.isEditing) return text_.isEditing(*this);
  return editor_.selection()["text"].isObject();
}

std::optional<HitResult> CanvasController::hitTest(const Placement& placement, Point screen) const {
  Value record = containerRecord(placement);
  std::vector<std::string> selected = selectedIds();
  // The tolerance is divided by the zoom because the test runs in page points, which keeps it the
  // same size on screen. The item test knows no pages, so the page index is filled in afterwards.
  std::optional<HitResult> hit = hitTestItems(record["items"], toPage(placement, screen),
                                              HIT_TOLERANCE_PX / viewport_.zoom, selected);
  if (hit) hit->pageIndex = placement.pageIndex;
  return hit;
}

std::optional<SelectionBox> CanvasController::handleBox() const {
  if (isEditingText()) return std::nullopt;
  std::vector<Value> items = selectedItems();
  // One locked item among several takes the handles away from the whole selection.
  for (const Value& item : items)
    if (item["locked"].isTrue()) return std::nullopt;
  return selectionBox(items);
}

std::vector<Handle> CanvasController::handles() const {
  const Placement* placement = activePlacement();
  std::optional<SelectionBox> box = handleBox();
  if (!placement || !box) return {};
  // Mapping through the page matrix puts the handles in screen pixels, which is what presses are
  // compared with.
  return selectionHandles(*box, pageMatrix(*placement));
}

// Gathers what a drag on the active placement can snap to. The scope points at the editor's
// document instead of copying it, so build a new one for each use, as snapTargets does.
SnapScope CanvasController::snapScope() const {
  SnapScope scope;
  scope.doc = &editor_.doc();
  const Placement* placement = activePlacement();
  if (!placement) return scope;
  Value record = containerRecord(*placement);
  scope.items = record["items"];
  std::vector<Value> guides(record["guides"].elements().begin(), record["guides"].elements().end());
  // A page also offers the guides of its master; a master being edited has index -1 and offers its
  // own only.
  if (placement->pageIndex >= 0) {
    if (auto master =
            model::masterItemsFor(editor_.doc(), static_cast<std::size_t>(placement->pageIndex)))
      for (const Value& guide : master->guides.elements())
        guides.push_back(guide);
  }
  scope.guides = Value::array(std::move(guides));
  scope.pageIndex = placement->pageIndex;
  scope.width = placement->width;
  scope.height = placement->height;
  // The first other placement serves as the partner. With pages at x 0 and 600 and the right one
  // active, partnerDx is -600.
  for (const Placement& other : placements_) {
    if (&other == placement) continue;
    Value partner = containerRecord(other);
    scope.partnerItems = partner["items"];
    scope.partnerGuides = partner["guides"];
    scope.partnerIndex = std::max(0L, other.pageIndex);
    scope.partnerDx = other.x - placement->x;
    break;
  }
  return scope;
}

double CanvasController::snapTolerance() const {
  // The option wins over the view setting. At zoom 2, 6 pixels become 3 points.
  double px = options_.snapTolerance.value_or(
      editor_.view()["snapTolerance"].asNumber(DEFAULT_SNAP_TOLERANCE));
  // Written as a negation so that NaN is replaced along with zero and negative values.
  if (!(px > 0) || !std::isfinite(px)) px = DEFAULT_SNAP_TOLERANCE;
  return px / viewport_.zoom;
}

std::vector<SnapTarget> CanvasController::snapTargets(
    std::span<const std::string> excludedIds) const {
  return collectSnapTargets(snapScope(), snapSettingsFromView(editor_.view()), excludedIds);
}

// --- Gestures ----------------------------------------------------------------

void CanvasController::beginGesture(std::unique_ptr<Gesture> gesture) {
  // The previous gesture is destroyed without onCancel. A gesture that hands over from one of its
  // own handlers is gone after this call and must not touch its members again.
  gesture_ = std::move(gesture);
  cursor_ = gesture_ ? gesture_->cursor() : "default";
  invalidate();
}

// Does not undo anything: a caller that wants the publication restored calls onCancel first. The
// pages are marked changed because the gesture's overrides vanish with it.
void CanvasController::endGesture() {
  gesture_.reset();
  snapLines_.clear();
  invalidate(true);
}

GestureKind CanvasController::gestureKind() const {
  return gesture_ ? gesture_->kind() : GestureKind::None;
}

bool CanvasController::nudge(double dx, double dy) {
  return nudgeItems(editor_, dx, dy);
}

void CanvasController::setTool(const std::string& id) {
  editor_.setTool(id);
  invalidate();
}

// --- Output --------------------------------------------------------------------

std::string CanvasController::cursor() const {
  return cursor_;
}

void CanvasController::invalidate(bool content) {
  // The generation is part of the page layer key, so raising it forces a repaint even when
  // everything else compares equal.
  if (content) ++contentGeneration_;
  overlayDirty_ = true;
}

CanvasController::PageLayerKey CanvasController::pageLayerKey() const {
  PageLayerKey key;
  key.doc = editor_.doc().identity();
  key.viewport = viewport_;
  key.dpr = dpr_;
  key.placements = placements_;
  if (gesture_) {
    // The overrides are copied, so the key stays valid when the gesture changes them or ends.
    if (const ItemOverrides* overrides = gesture_->itemOverrides()) key.overrides = *overrides;
    if (const ItemOverrides* copies = gesture_->duplicateOverrides()) key.duplicates = *copies;
  }
  key.contentGeneration = contentGeneration_;
  return key;
}

namespace {

bool samePlacements(const std::vector<Placement>& a, const std::vector<Placement>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].pageIndex != b[i].pageIndex || a[i].masterId != b[i].masterId ||
        a[i].masterSide != b[i].masterSide || a[i].rect() != b[i].rect())
      return false;
  return true;
}

// The inset is not compared: a ruler change goes through updatePlacements, which raises the
// content generation.
bool sameViewport(const Viewport& a, const Viewport& b) {
  return a.zoom == b.zoom && a.scrollX == b.scrollX && a.scrollY == b.scrollY &&
         a.width == b.width && a.height == b.height;
}

}  // namespace

bool CanvasController::pageLayerDirty() const {
  if (!initialised_) return false;
  if (!painted_) return true;
  PageLayerKey now = pageLayerKey();
  const PageLayerKey& last = *painted_;
  return now.doc != last.doc || now.contentGeneration != last.contentGeneration ||
         !sameViewport(now.viewport, last.viewport) || now.dpr != last.dpr ||
         !samePlacements(now.placements, last.placements) || now.overrides != last.overrides ||
         now.duplicates != last.duplicates;
}

// The key comes from the caller and is not rebuilt here, so a change made after it was taken still
// shows as dirty.
void CanvasController::markPageLayerPainted(PageLayerKey key) {
  painted_ = std::move(key);
  ++pageLayerPaints_;
}

void CanvasController::drawOverlay(render::OverlayList& out) const {
  // Emptied even before the first layout, so marks from an earlier drawing do not remain.
  out.clear();
  overlayDirty_ = false;
  if (!initialised_) return;
  for (const auto& [layer, drawer] : drawers_)
    drawer(*this, out);
}

}  // namespace brisle::canvas
