// How the controller reads input: what every tool shares (the wheel and
// pinch, panning, the rulers and guides, other placements, handles, keys),
// then the active tool.

#include <algorithm>
#include <cmath>

#include "brisle/canvas/canvas_controller.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/item_selection.h"
#include "tools/gestures.h"

namespace brisle::canvas {

using model::Point;
using model::Value;

namespace {

constexpr double DOUBLE_CLICK_MS = 450;
// Measured in screen pixels between one press and the next.
constexpr double DOUBLE_CLICK_PX = 5;
// In screen pixels; guideAt divides it by the zoom, so a guide is as easy to grab at any zoom.
constexpr double GUIDE_GRAB_PX = 3;

bool isArrowKey(std::string_view key) {
  return key == "ArrowLeft" || key == "ArrowRight" || key == "ArrowUp" || key == "ArrowDown";
}

// The keys that make a running gesture apply itself again; Ctrl and Meta do not.
bool isModifierKey(std::string_view key) {
  return key == "Shift" || key == "Alt";
}

}  // namespace

// sync comes first, so that every position below is read against the current placements and zoom.
// Gesture handlers may end or replace the gesture, which is why gesture_ is tested again after
// calling them.
void CanvasController::handleEvent(const CanvasEvent& event) {
  sync();
  bool pointerEvent = event.kind == EventKind::PointerDown ||
                      event.kind == EventKind::PointerMove || event.kind == EventKind::PointerUp;
  // Feeds autoscrollStep; wheel and key events leave it alone.
  if (pointerEvent) pointer_ = event.screen;
  switch (event.kind) {
    case EventKind::PointerDown:
      lastEvent_ = event;
      pointerDown(event);
      break;
    case EventKind::PointerMove:
      // A mouse that reports no buttons has been released outside.
      if (gesture_ && event.buttons == 0) {
        // The missed release is made up from this move, so the drag finishes normally instead of
        // being cancelled.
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
        // The handler may have ended the gesture itself; whatever is left is ended here.
        if (gesture_) endGesture();
      }
      // The cursor was the gesture's until now and has to be worked out again for what lies under
      // the pointer.
      updateHover(event);
      break;
    case EventKind::PointerCancel:
    case EventKind::Blur:
      // The release of the space bar may go elsewhere once focus is lost, and the next press would
      // then pan.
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
      // The scale is relative to the start of the pinch: from zoom 1.5, a scale of 2 gives 3.
      // Multiplying the current zoom instead would compound with each event.
      zoomTo(pinchStartZoom_ * event.scale, event.screen);
      break;
    case EventKind::KeyDown:
      keyDown(event);
      break;
    case EventKind::Frame:
      // True only while a gesture runs, so gesture_ can be used below without a test.
      if (autoscrolling()) {
        const Point step = autoscrollStep();
        scrollBy(step.x, step.y);
        // The pointer has not moved on screen, but the page has moved under it; replaying the last
        // event lets the drag reach the newly shown part.
        CanvasEvent again = lastEvent_;
        again.timeMs = event.timeMs;
        gesture_->onPointerMove(*this, again);
        invalidate();
      }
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
  // One line counts as 16 pixels, so 3 lines scroll 48.
  if (event.deltaMode == WheelDeltaMode::Line) scale = 16;
  double dx = event.deltaX * scale;
  double dy = event.deltaY * scale;
  // Page deltas count whole views, so 1 scrolls by the full width or height.
  if (event.deltaMode == WheelDeltaMode::Page) {
    dx = event.deltaX * viewport_.width;
    dy = event.deltaY * viewport_.height;
  }
  if (event.modifiers.ctrl || event.modifiers.meta) {
    zoomTo(viewport_.zoom * wheelZoomFactor(dy), event.screen);
    return;
  }
  // Shift turns a vertical wheel sideways, but only if the device reported no sideways movement of
  // its own: (0, 48) becomes (48, 0).
  if (event.modifiers.shift && dx == 0) std::swap(dx, dy);
  scrollBy(dx, dy);
}

// A running gesture takes every key, then text editing does; the canvas's own keys come last.
// Escape therefore cancels a drag before anything else can see it.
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
    // Repeats are ignored so that a key still held after a blur does not switch panning on again.
    if (!event.repeat) spaceDown_ = true;
    cursor_ = "grab";
    return;
  }
  bool command = event.modifiers.ctrl || event.modifiers.meta;
  if (command) return;  // left to the command catalogue
  if (isArrowKey(event.key)) {
    const NudgeSteps& steps = options_.nudgeSteps;
    // Shift wins when both modifiers are held.
    double step = event.modifiers.shift ? steps.coarse
                  : event.modifiers.alt ? steps.fine
                                        : steps.normal;
    // A configured step that is zero, negative, NaN or infinite gives way to the default of the
    // same kind.
    if (!(step > 0) || !std::isfinite(step))
      step = event.modifiers.shift ? DEFAULT_NUDGE.coarse
             : event.modifiers.alt ? DEFAULT_NUDGE.fine
                                   : DEFAULT_NUDGE.normal;
    double dx = event.key == "ArrowLeft" ? -step : event.key == "ArrowRight" ? step : 0;
    // Page y grows downwards, so up is negative.
    double dy = event.key == "ArrowUp" ? -step : event.key == "ArrowDown" ? step : 0;
    nudge(dx, dy);
    return;
  }
  if (event.key == "Enter") {
    std::vector<Value> items = selectedItems();
    // Enter opens an editor for exactly one unlocked item; a table opens at its first cell.
    if (items.size() != 1 || items[0]["locked"].isTrue()) return;
    std::string_view type = items[0]["type"].asStringView();
    if (type == "text" && text_.beginTextEdit)
      text_.beginTextEdit(*this, items[0]["id"].asString(), std::nullopt);
    else if (type == "table" && text_.beginCellEdit)
      text_.beginCellEdit(*this, {items[0]["id"].asString(), 0, 0});
  }
}

// Offers the press to one taker after another, and the first that handles it ends the search. The
// order is the priority, so moving a step changes what a press means where things overlap.
void CanvasController::pointerDown(const CanvasEvent& event) {
  // A press during a drag, such as a second button, undoes the drag before starting anything new.
  if (gesture_) {
    gesture_->onCancel(*this);
    endGesture();
  }
  // Each press is compared with the one before it, not with the first: presses at 1000, 1300 and
  // 1700 ms on one spot count 1, 2 and 3, as both gaps are under 450.
  bool repeated = event.timeMs - click_.timeMs < DOUBLE_CLICK_MS &&
                  std::hypot(event.screen.x - click_.screen.x, event.screen.y - click_.screen.y) <
                      DOUBLE_CLICK_PX;
  click_ = {event.timeMs, event.screen, repeated ? click_.count + 1 : 1};

  bool hand = editor_.tool() == "hand";
  // The middle button pans with any tool; the left one needs the space bar or the hand tool.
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
      // Only an unselected item replaces the selection; a right-click on one of several selected
      // items keeps them all.
      if (std::find(selected.begin(), selected.end(), id) == selected.end())
        editor::selectItems(editor_, std::span<const std::string>(&id, 1));
    }
    return;
  }
  if (event.button != 0) return;
  // The rulers lie over the pages, so they are asked before anything on a page.
  if (pressOnRulers(event)) return;
  if (text_.pointerDownOnPorts && text_.pointerDownOnPorts(*this, event)) return;
  if (editor_.tool() == "zoom") {
    zoomTo(nextPresetZoom(viewport_.zoom, event.modifiers.alt), event.screen);
    return;
  }
  // Must come before handles, guides and tools, which work on the active placement that this call
  // may change.
  if (pressOnOtherPlacement(event)) return;
  if (isEditingText() && text_.pointerDownWhileEditing &&
      text_.pointerDownWhileEditing(*this, event))
    return;
  std::string toolId = editor_.tool();
  // Other tools get the press without handles or guides in the way; an id with no registered tool
  // ignores it.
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
  // The top band makes guides on the y axis and the left band guides on the x axis; the corner, in
  // both, belongs to the zero point.
  bool top = event.screen.y < viewport_.inset;
  bool left = event.screen.x < viewport_.inset;
  if (!top && !left) return false;
  if (top && left) {
    // pointerDown has already counted this press, so the second press of a double click arrives
    // here as 2.
    if (click_.count >= 2)
      resetZeroPoint();
    else
      beginGesture(makeZeroGesture(event));
    return true;
  }
  // Index -1 means no existing guide; pressOnGuide passes a real index.
  beginGesture(makeGuideGesture(*this, top ? "y" : "x", -1, event));
  return true;
}

bool CanvasController::pressOnOtherPlacement(const CanvasEvent& event) {
  const Placement* under = placementAt(event.screen);
  const Placement* active = activePlacement();
  // Both pointers point into placements_, so comparing addresses is enough.
  if (!under || under == active) return false;
  std::optional<HitResult> hit = hitTest(*under, event.screen);
  std::vector<std::string> selected = selectedIds();
  bool keep = hit && std::find(selected.begin(), selected.end(), hit->item["id"].asString()) !=
                         selected.end();
  if (under->masterId) {
    // Both sides of a master have page index -1, so the side is what tells activePlacement which
    // one is meant.
    masterSide_ = under->masterSide;
    if (!keep) editor_.clearSelection();
  } else if (keep) {
    // The pressed item is already selected, so only the page is changed and the selection stays
    // for the press to act on.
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
  // Without a gesture for this handle, the press goes on to the guides and the select tool.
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
  // At zoom 2, 3 pixels are 1.5 points.
  double tolerance = GUIDE_GRAB_PX / viewport_.zoom;
  // Runs from the last guide to the first, so the later of two overlapping guides is taken.
  // Testing before decrementing keeps the unsigned index valid when the list is empty.
  for (std::size_t i = guides.size(); i-- > 0;) {
    const Value& guide = guides[i];
    // A guide on the x axis is a vertical line, so the distance is measured along x.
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
    // The move may have ended the gesture or handed over to another, whose cursor then applies.
    if (gesture_) cursor_ = gesture_->cursor();
    invalidate();
    return;
  }
  updateHover(event);
}

// Follows the order of pointerDown (handles, then guides, then items), so the cursor shows what a
// press would do.
void CanvasController::updateHover(const CanvasEvent& event) {
  std::optional<std::string> hovered;
  std::string cursor = spaceDown_ ? "grab" : "default";
  const Placement* placement = placementAt(event.screen);
  bool onRuler =
      viewport_.inset > 0 && (event.screen.x < viewport_.inset || event.screen.y < viewport_.inset);
  std::string toolId = editor_.tool();
  if (toolId == "hand" || toolId == "zoom") {
    cursor = toolId == "hand" ? "grab" : "zoom-in";
  } else if (!spaceDown_ && !onRuler) {
    // A handle found here proves that an active placement and a handle box exist, so both are used
    // below without a test.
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
        // The middle of the box goes through its own matrix and then the page matrix to reach the
        // screen, so the resize cursor follows the direction in which a rotated handle appears.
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
          // An item that is already selected gets no hover mark.
          if (std::find(selected.begin(), selected.end(), id) == selected.end()) hovered = id;
          cursor = hit->item["locked"].isTrue() ? "default" : "move";
        }
      } else if (Tool* active = tool(toolId)) {
        cursor = active->cursor(*this, event);
      }
    } else if (Tool* active = toolId == "select" ? nullptr : tool(toolId)) {
      // Off the pages, a tool other than select still chooses its own cursor.
      cursor = active->cursor(*this, event);
    }
  }
  // Compared before the new values are stored, so moves that change nothing cost no redraw.
  if (hovered != hoverId_ || cursor != cursor_) invalidate();
  hoverId_ = hovered;
  cursor_ = cursor;
}

Point CanvasController::autoscrollStep() const {
  // The step grows with the distance past the inner edge of the border band: 5 pixels in gives 5
  // times the rate, and it keeps growing outside the host. Towards low values it is negative.
  const auto along = [](double at, double low, double high) {
    if (at < low + AUTOSCROLL_EDGE) return -AUTOSCROLL_RATE * (low + AUTOSCROLL_EDGE - at);
    if (at > high - AUTOSCROLL_EDGE) return AUTOSCROLL_RATE * (at - (high - AUTOSCROLL_EDGE));
    return 0.0;
  };
  // The low border starts at the rulers, not at the host's edge.
  return {along(pointer_.x, viewport_.inset, viewport_.width),
          along(pointer_.y, viewport_.inset, viewport_.height)};
}

bool CanvasController::autoscrolling() const {
  const GestureKind kind = gestureKind();
  // Only these drags scroll the view; a resize or rotation near the border leaves it still.
  if (kind != GestureKind::Marquee && kind != GestureKind::Move && kind != GestureKind::Text)
    return false;
  const Point step = autoscrollStep();
  return step.x != 0 || step.y != 0;
}

}  // namespace brisle::canvas
