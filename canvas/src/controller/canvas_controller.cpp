#include "brisle/canvas/canvas_controller.h"
#include "brisle/canvas/text_canvas.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "brisle/editor/editor.h"
#include "brisle/editor/item_selection.h"
#include "brisle/model/arrange_ops.h"
#include "brisle/model/items.h"
#include "brisle/model/spreads.h"
#include "brisle/render/overlays.h"
#include "controller/standard_parts.h"
#include "tools/gestures.h"
#include "tools/rehoming.h"

namespace brisle::canvas {

using model::Point;
using model::Value;

namespace {

constexpr double DOUBLE_CLICK_MS = 450;
constexpr double DOUBLE_CLICK_PX = 5;
constexpr double MIN_HOST_PX = 50;
constexpr double GUIDE_GRAB_PX = 3;
constexpr double DEFAULT_SNAP_TOLERANCE = 6;

std::unordered_map<const editor::Editor*, CanvasController*>& controllers() {
  static std::unordered_map<const editor::Editor*, CanvasController*> registered;
  return registered;
}

bool isArrowKey(std::string_view key) {
  return key == "ArrowLeft" || key == "ArrowRight" || key == "ArrowUp" || key == "ArrowDown";
}

// Consecutive nudges coalesce into one undo step.
bool nudgeItems(editor::Editor& editor, double dx, double dy) {
  std::vector<std::string> ids = unlockedSelection(editor);
  if (ids.empty()) return false;
  model::EditOptions options;
  options.coalesceKey = "nudge";
  return editor.apply(
      "Nudge",
      [&](model::Draft& draft) {
        model::moveItems(draft, ids, dx, dy);
        rehomeAcrossSpine(draft, ids);
      },
      options);
}

bool isModifierKey(std::string_view key) {
  return key == "Shift" || key == "Alt";
}

// What decides where pages are placed and whether the view must re-centre.
std::string viewKeyOf(const Value& doc, const Value& view) {
  const Value& setup = doc["setup"];
  std::string key = view["spread"].asString() + "|" + view["editingMasterId"].asString() + "|";
  key += std::to_string(doc["pages"].size()) + "|";
  key +=
      std::to_string(setup["width"].asNumber()) + "x" + std::to_string(setup["height"].asNumber());
  key += "|" + std::to_string(model::isFacing(doc)) + setup["binding"].asString() +
         setup["bindingEdge"].asString();
  key += view["showRulers"].asBool(true) ? "|r" : "|-";
  return key;
}

}  // namespace

void Gesture::onModifiersChanged(CanvasController& canvas, const CanvasEvent& event) {
  CanvasEvent again = canvas.lastEvent();
  again.kind = EventKind::PointerMove;
  again.modifiers = event.modifiers;
  onPointerMove(canvas, again);
}

void Gesture::drawOverlay(const CanvasController&, render::OverlayList&) const {}

std::string Tool::cursor(const CanvasController&, const CanvasEvent&) const {
  return "default";
}

CanvasController::CanvasController(editor::Editor& editor, CanvasOptions options)
    : editor_(editor), options_(std::move(options)) {
  lastViewZoom_ = editor_.view()["zoom"].asNumber(1);
  viewport_.zoom = clampZoom(lastViewZoom_);
  registerStandardParts();
  registerCanvasController(editor_, this);
}

CanvasController::~CanvasController() {
  if (gesture_) gesture_->onCancel(*this);
  unregisterCanvasController(editor_, this);
}

void CanvasController::registerStandardParts() {
  registerStandardTools(*this);
  registerStandardOverlays(*this);
  installTextEditing(*this);
}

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
  viewport_.width = std::max(1.0, std::round(width));
  viewport_.height = std::max(1.0, std::round(height));
  dpr_ = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1;
  if (!initialised_ && viewport_.width > MIN_HOST_PX && viewport_.height > MIN_HOST_PX) {
    initialised_ = true;
    updatePlacements(false);
    fit(FitMode::Page);
    return;
  }
  applyViewport(viewport_);
}

void CanvasController::sync() {
  if (!initialised_) return;
  const Value& view = editor_.view();
  std::string key = viewKeyOf(editor_.doc(), view);
  long active = static_cast<long>(view["activePage"].asNumber(0));
  bool shown = std::any_of(placements_.begin(), placements_.end(),
                           [&](const Placement& p) { return p.pageIndex == active; });
  if (key != viewKey_ || (!shown && !view["editingMasterId"].isString())) {
    std::vector<long> before;
    for (const Placement& p : placements_)
      before.push_back(p.pageIndex);
    bool otherChange = key != viewKey_;
    updatePlacements(false);
    std::vector<long> after;
    for (const Placement& p : placements_)
      after.push_back(p.pageIndex);
    if (otherChange || before != after) applyViewport(centreViewport(viewport_, placements_));
  }
  double viewZoom = view["zoom"].asNumber(viewport_.zoom);
  if (viewZoom != lastViewZoom_ && std::abs(viewZoom - viewport_.zoom) > 1e-9) {
    lastViewZoom_ = viewZoom;
    applyViewport(zoomAbout(viewport_, viewZoom, viewCentre(viewport_)));
  }
}

void CanvasController::updatePlacements(bool recentre) {
  viewport_.inset = editor_.view()["showRulers"].asBool(true) ? RULER_SIZE : 0;
  placements_ = layoutSpread(editor_.doc(), editor_.view());
  viewKey_ = viewKeyOf(editor_.doc(), editor_.view());
  if (recentre) applyViewport(centreViewport(viewport_, placements_));
  invalidate(true);
}

void CanvasController::applyViewport(Viewport viewport) {
  viewport_ = clampScroll(viewport, placements_);
  if (std::abs(viewport_.zoom - editor_.view()["zoom"].asNumber(0)) > 1e-12) {
    lastViewZoom_ = viewport_.zoom;
    editor_.setView(Value::object({{"zoom", viewport_.zoom}}));
  }
  invalidate();
}

void CanvasController::fit(FitMode mode) {
  if (!initialised_) return;
  applyViewport(fitViewport(viewport_, placements_, mode));
}

void CanvasController::zoomTo(double zoom, std::optional<Point> screen) {
  applyViewport(zoomAbout(viewport_, zoom, screen.value_or(viewCentre(viewport_))));
}

void CanvasController::scrollBy(double dx, double dy) {
  Viewport next = viewport_;
  next.scrollX += dx;
  next.scrollY += dy;
  applyViewport(next);
}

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

Point CanvasController::toPage(const Placement& placement, Point screen) const {
  Point document = viewport_.toDocument(screen);
  return {document.x - placement.x, document.y - placement.y};
}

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
  return editor_.doc()["pages"][static_cast<std::size_t>(placement.pageIndex)]["id"].asString();
}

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
  if (text_.isEditing) return text_.isEditing(*this);
  return editor_.selection()["text"].isObject();
}

std::optional<HitResult> CanvasController::hitTest(const Placement& placement, Point screen) const {
  Value record = containerRecord(placement);
  std::vector<std::string> selected = selectedIds();
  std::optional<HitResult> hit = hitTestItems(record["items"], toPage(placement, screen),
                                              HIT_TOLERANCE_PX / viewport_.zoom, selected);
  if (hit) hit->pageIndex = placement.pageIndex;
  return hit;
}

std::optional<SelectionBox> CanvasController::handleBox() const {
  if (isEditingText()) return std::nullopt;
  std::vector<Value> items = selectedItems();
  for (const Value& item : items)
    if (item["locked"].isTrue()) return std::nullopt;
  return selectionBox(items);
}

std::vector<Handle> CanvasController::handles() const {
  const Placement* placement = activePlacement();
  std::optional<SelectionBox> box = handleBox();
  if (!placement || !box) return {};
  return selectionHandles(*box, pageMatrix(*placement));
}

SnapScope CanvasController::snapScope() const {
  SnapScope scope;
  scope.doc = &editor_.doc();
  const Placement* placement = activePlacement();
  if (!placement) return scope;
  Value record = containerRecord(*placement);
  scope.items = record["items"];
  std::vector<Value> guides(record["guides"].elements().begin(), record["guides"].elements().end());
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
  double px = options_.snapTolerance.value_or(
      editor_.view()["snapTolerance"].asNumber(DEFAULT_SNAP_TOLERANCE));
  if (!(px > 0) || !std::isfinite(px)) px = DEFAULT_SNAP_TOLERANCE;
  return px / viewport_.zoom;
}

std::vector<SnapTarget> CanvasController::snapTargets(
    std::span<const std::string> excludedIds) const {
  return collectSnapTargets(snapScope(), snapSettingsFromView(editor_.view()), excludedIds);
}

// --- Gestures ----------------------------------------------------------------

void CanvasController::beginGesture(std::unique_ptr<Gesture> gesture) {
  gesture_ = std::move(gesture);
  cursor_ = gesture_ ? gesture_->cursor() : "default";
  invalidate();
}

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

// --- Input ---------------------------------------------------------------------

void CanvasController::handleEvent(const CanvasEvent& event) {
  sync();
  bool pointerEvent = event.kind == EventKind::PointerDown ||
                      event.kind == EventKind::PointerMove || event.kind == EventKind::PointerUp;
  if (pointerEvent) pointer_ = event.screen;
  switch (event.kind) {
    case EventKind::PointerDown:
      lastEvent_ = event;
      pointerDown(event);
      break;
    case EventKind::PointerMove:
      // A mouse that reports no buttons has been released outside.
      if (gesture_ && event.buttons == 0) {
        CanvasEvent up = event;
        up.kind = EventKind::PointerUp;
        lastEvent_ = up;
        gesture_->onPointerUp(*this, up);
        if (gesture_) endGesture();
        break;
      }
      lastEvent_ = event;
      pointerMove(event);
      break;
    case EventKind::PointerUp:
      lastEvent_ = event;
      if (gesture_) {
        gesture_->onPointerUp(*this, event);
        if (gesture_) endGesture();
      }
      updateHover(event);
      break;
    case EventKind::PointerCancel:
    case EventKind::Blur:
      spaceDown_ = false;
      if (gesture_) {
        gesture_->onCancel(*this);
        endGesture();
      }
      break;
    case EventKind::Wheel:
      wheel(event);
      break;
    case EventKind::PinchStart:
      pinchStartZoom_ = viewport_.zoom;
      break;
    case EventKind::PinchChange:
      zoomTo(pinchStartZoom_ * event.scale, event.screen);
      break;
    case EventKind::KeyDown:
      keyDown(event);
      break;
    case EventKind::KeyUp:
      if (event.key == " ") spaceDown_ = false;
      if (gesture_ && isModifierKey(event.key)) gesture_->onModifiersChanged(*this, event);
      break;
    default:
      if (text_.keyWhileEditing && isEditingText()) text_.keyWhileEditing(*this, event);
      break;
  }
}

void CanvasController::wheel(const CanvasEvent& event) {
  double scale = 1;
  if (event.deltaMode == WheelDeltaMode::Line) scale = 16;
  double dx = event.deltaX * scale;
  double dy = event.deltaY * scale;
  if (event.deltaMode == WheelDeltaMode::Page) {
    dx = event.deltaX * viewport_.width;
    dy = event.deltaY * viewport_.height;
  }
  if (event.modifiers.ctrl || event.modifiers.meta) {
    zoomTo(viewport_.zoom * wheelZoomFactor(dy), event.screen);
    return;
  }
  if (event.modifiers.shift && dx == 0) std::swap(dx, dy);
  scrollBy(dx, dy);
}

void CanvasController::keyDown(const CanvasEvent& event) {
  if (gesture_) {
    if (event.key == "Escape") {
      gesture_->onCancel(*this);
      endGesture();
    } else if (isModifierKey(event.key)) {
      gesture_->onModifiersChanged(*this, event);
    }
    return;
  }
  if (isEditingText()) {
    if (text_.keyWhileEditing) text_.keyWhileEditing(*this, event);
    return;
  }
  if (event.key == " ") {
    if (!event.repeat) spaceDown_ = true;
    cursor_ = "grab";
    return;
  }
  bool command = event.modifiers.ctrl || event.modifiers.meta;
  if (command) return;  // left to the command catalogue
  if (isArrowKey(event.key)) {
    const NudgeSteps& steps = options_.nudgeSteps;
    double step = event.modifiers.shift ? steps.coarse
                  : event.modifiers.alt ? steps.fine
                                        : steps.normal;
    if (!(step > 0) || !std::isfinite(step))
      step = event.modifiers.shift ? DEFAULT_NUDGE.coarse
             : event.modifiers.alt ? DEFAULT_NUDGE.fine
                                   : DEFAULT_NUDGE.normal;
    double dx = event.key == "ArrowLeft" ? -step : event.key == "ArrowRight" ? step : 0;
    double dy = event.key == "ArrowUp" ? -step : event.key == "ArrowDown" ? step : 0;
    nudge(dx, dy);
    return;
  }
  if (event.key == "Enter") {
    std::vector<Value> items = selectedItems();
    if (items.size() != 1 || items[0]["locked"].isTrue()) return;
    std::string_view type = items[0]["type"].asStringView();
    if (type == "text" && text_.beginTextEdit)
      text_.beginTextEdit(*this, items[0]["id"].asString(), std::nullopt);
    else if (type == "table" && text_.beginCellEdit)
      text_.beginCellEdit(*this, {items[0]["id"].asString(), 0, 0});
  }
}

void CanvasController::pointerDown(const CanvasEvent& event) {
  if (gesture_) {
    gesture_->onCancel(*this);
    endGesture();
  }
  bool repeated = event.timeMs - click_.timeMs < DOUBLE_CLICK_MS &&
                  std::hypot(event.screen.x - click_.screen.x, event.screen.y - click_.screen.y) <
                      DOUBLE_CLICK_PX;
  click_ = {event.timeMs, event.screen, repeated ? click_.count + 1 : 1};

  bool hand = editor_.tool() == "hand";
  if (event.button == 1 || (event.button == 0 && (spaceDown_ || hand))) {
    beginGesture(makePanGesture(event));
    return;
  }
  if (event.button == 2) {
    // A right-click acts on the item under it: selected first, unless
    // text is being edited.
    const Placement* placement = placementAt(event.screen);
    if (!placement || isEditingText()) return;
    if (std::optional<HitResult> hit = hitTest(*placement, event.screen)) {
      std::string id = hit->item["id"].asString();
      std::vector<std::string> selected = selectedIds();
      if (std::find(selected.begin(), selected.end(), id) == selected.end())
        editor::selectItems(editor_, std::span<const std::string>(&id, 1));
    }
    return;
  }
  if (event.button != 0) return;
  if (pressOnRulers(event)) return;
  if (text_.pointerDownOnPorts && text_.pointerDownOnPorts(*this, event)) return;
  if (editor_.tool() == "zoom") {
    zoomTo(nextPresetZoom(viewport_.zoom, event.modifiers.alt), event.screen);
    return;
  }
  if (pressOnOtherPlacement(event)) return;
  if (isEditingText() && text_.pointerDownWhileEditing &&
      text_.pointerDownWhileEditing(*this, event))
    return;
  std::string toolId = editor_.tool();
  if (toolId != "select") {
    if (Tool* active = tool(toolId)) active->onPointerDown(*this, event);
    return;
  }
  if (pressOnHandle(event)) return;
  if (pressOnGuide(event)) return;
  if (Tool* select = tool("select")) select->onPointerDown(*this, event);
}

bool CanvasController::pressOnRulers(const CanvasEvent& event) {
  if (viewport_.inset <= 0) return false;
  bool top = event.screen.y < viewport_.inset;
  bool left = event.screen.x < viewport_.inset;
  if (!top && !left) return false;
  if (top && left) {
    if (click_.count >= 2)
      resetZeroPoint();
    else
      beginGesture(makeZeroGesture(event));
    return true;
  }
  beginGesture(makeGuideGesture(*this, top ? "y" : "x", -1, event));
  return true;
}

bool CanvasController::pressOnOtherPlacement(const CanvasEvent& event) {
  const Placement* under = placementAt(event.screen);
  const Placement* active = activePlacement();
  if (!under || under == active) return false;
  std::optional<HitResult> hit = hitTest(*under, event.screen);
  std::vector<std::string> selected = selectedIds();
  bool keep = hit && std::find(selected.begin(), selected.end(), hit->item["id"].asString()) !=
                         selected.end();
  if (under->masterId) {
    masterSide_ = under->masterSide;
    if (!keep) editor_.clearSelection();
  } else if (keep) {
    editor_.setView(Value::object({{"activePage", under->pageIndex}}));
  } else {
    editor_.setActivePage(under->pageIndex);
  }
  invalidate(true);
  // The press goes on to whatever lies under it on the page now active.
  return false;
}

bool CanvasController::pressOnHandle(const CanvasEvent& event) {
  std::vector<Handle> shown = handles();
  std::optional<HandleId> id = hitHandle(shown, event.screen);
  if (!id) return false;
  std::unique_ptr<Gesture> gesture = makeHandleGesture(*this, *id, event);
  if (!gesture) return false;
  beginGesture(std::move(gesture));
  return true;
}

std::optional<CanvasController::GuideHit> CanvasController::guideAt(Point screen) const {
  if (!editor_.view()["showGuides"].asBool(true)) return std::nullopt;
  const Placement* placement = activePlacement();
  if (!placement) return std::nullopt;
  const Value& guides = containerRecord(*placement)["guides"];
  Point page = toPage(*placement, screen);
  double tolerance = GUIDE_GRAB_PX / viewport_.zoom;
  for (std::size_t i = guides.size(); i-- > 0;) {
    const Value& guide = guides[i];
    bool vertical = guide["axis"].asStringView() == "x";
    double distance = std::abs((vertical ? page.x : page.y) - guide["position"].asNumber());
    if (distance <= tolerance) return GuideHit{i, vertical};
  }
  return std::nullopt;
}

bool CanvasController::pressOnGuide(const CanvasEvent& event) {
  std::optional<GuideHit> guide = guideAt(event.screen);
  if (!guide) return false;
  // A press on a selected item moves the item, not the guide under it.
  if (const Placement* placement = activePlacement())
    if (std::optional<HitResult> hit = hitTest(*placement, event.screen)) {
      std::vector<std::string> selected = selectedIds();
      if (std::find(selected.begin(), selected.end(), hit->item["id"].asString()) != selected.end())
        return false;
    }
  beginGesture(
      makeGuideGesture(*this, guide->vertical ? "x" : "y", static_cast<long>(guide->index), event));
  return true;
}

void CanvasController::pointerMove(const CanvasEvent& event) {
  if (gesture_) {
    gesture_->onPointerMove(*this, event);
    if (gesture_) cursor_ = gesture_->cursor();
    invalidate();
    return;
  }
  updateHover(event);
}

void CanvasController::updateHover(const CanvasEvent& event) {
  std::optional<std::string> hovered;
  std::string cursor = spaceDown_ ? "grab" : "default";
  const Placement* placement = placementAt(event.screen);
  bool onRuler =
      viewport_.inset > 0 && (event.screen.x < viewport_.inset || event.screen.y < viewport_.inset);
  std::string toolId = editor_.tool();
  if (!spaceDown_ && !onRuler) {
    std::vector<Handle> shown = handles();
    std::optional<HandleId> handle =
        toolId == "select" ? hitHandle(shown, event.screen) : std::nullopt;
    if (handle) {
      if (*handle == HandleId::Rotate)
        cursor = "grab";
      else if (*handle == HandleId::Start || *handle == HandleId::End)
        cursor = "crosshair";
      else {
        std::optional<SelectionBox> box = handleBox();
        Point centre =
            model::applyToPoint(model::multiply(pageMatrix(*activePlacement()), box->toPage),
                                {box->width / 2, box->height / 2});
        auto found = std::find_if(shown.begin(), shown.end(),
                                  [&](const Handle& h) { return h.id == *handle; });
        cursor = resizeCursor(centre, found->screen);
      }
    } else if (std::optional<GuideHit> guide =
                   toolId == "select" ? guideAt(event.screen) : std::nullopt) {
      cursor = guide->vertical ? "col-resize" : "row-resize";
    } else if (placement) {
      std::optional<HitResult> hit = hitTest(*placement, event.screen);
      if (toolId == "select") {
        if (hit) {
          std::vector<std::string> selected = selectedIds();
          std::string id = hit->item["id"].asString();
          if (std::find(selected.begin(), selected.end(), id) == selected.end()) hovered = id;
          cursor = hit->item["locked"].isTrue() ? "default" : "move";
        }
      } else if (Tool* active = tool(toolId)) {
        cursor = active->cursor(*this, event);
      }
    } else if (Tool* active = toolId == "select" ? nullptr : tool(toolId)) {
      cursor = active->cursor(*this, event);
    }
  }
  if (hovered != hoverId_ || cursor != cursor_) invalidate();
  hoverId_ = hovered;
  cursor_ = cursor;
}

// --- Output --------------------------------------------------------------------

std::string CanvasController::cursor() const {
  return cursor_;
}

void CanvasController::invalidate(bool content) {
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
    if (const ItemOverrides* overrides = gesture_->itemOverrides()) key.overrides = *overrides;
    key.duplicate = gesture_->showsDuplicate();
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
         now.duplicate != last.duplicate;
}

void CanvasController::markPageLayerPainted(PageLayerKey key) {
  painted_ = std::move(key);
  ++pageLayerPaints_;
}

void CanvasController::drawOverlay(render::OverlayList& out) const {
  out.clear();
  overlayDirty_ = false;
  if (!initialised_) return;
  for (const auto& [layer, drawer] : drawers_)
    drawer(*this, out);
}

// --- The editor's canvas ---------------------------------------------------------

CanvasController* getCanvasController(const editor::Editor& editor) {
  auto found = controllers().find(&editor);
  return found == controllers().end() ? nullptr : found->second;
}

void registerCanvasController(const editor::Editor& editor, CanvasController* controller) {
  controllers()[&editor] = controller;
}

void unregisterCanvasController(const editor::Editor& editor, const CanvasController* controller) {
  auto found = controllers().find(&editor);
  if (found != controllers().end() && found->second == controller) controllers().erase(found);
}

void zoomTo(editor::Editor& editor, double zoom) {
  if (CanvasController* controller = getCanvasController(editor))
    controller->zoomTo(zoom);
  else
    editor.setView(Value::object({{"zoom", clampZoom(zoom)}}));
}

void fitPage(editor::Editor& editor) {
  if (CanvasController* controller = getCanvasController(editor)) controller->fit(FitMode::Page);
}

void fitWidth(editor::Editor& editor) {
  if (CanvasController* controller = getCanvasController(editor)) controller->fit(FitMode::Width);
}

bool nudgeSelection(editor::Editor& editor, int dx, int dy, std::string_view step) {
  NudgeSteps steps = DEFAULT_NUDGE;
  CanvasController* controller = getCanvasController(editor);
  if (controller) steps = controller->options().nudgeSteps;
  double size = step == "fine" ? steps.fine : step == "coarse" ? steps.coarse : steps.normal;
  return nudgeItems(editor, dx * size, dy * size);
}

Point getZeroPoint(const editor::Editor& editor) {
  CanvasController* controller = getCanvasController(editor);
  return controller ? controller->zeroPoint() : Point{};
}

}  // namespace brisle::canvas
