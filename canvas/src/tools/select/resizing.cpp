/*
 * Resizes the selection by a box handle, and picks the gesture that a pressed handle starts. The
 * constructor keeps the selection box, the item boxes and the inverse matrix as they were at the
 * press. A move computes its rectangles from that state and not from the previous move, so errors
 * do not add up, and previews them. Release commits the same procedure followed by rehoming;
 * cancel drops the preview.
 */
#include <algorithm>
#include <stdexcept>

#include "brisle/editor/editor.h"
#include "brisle/model/arrange_ops.h"
#include "overlay/readouts.h"
#include "tools/rehoming.h"
#include "tools/select/select_states.h"

namespace brisle::canvas {

using model::Point;
using model::Rect;
using model::Value;

namespace {

// A box handle dragged: the selection box takes the new size, shown through
// the editor's preview and committed as "Resize". A single item resizes in
// its own rotated space; several items (or a group) resize their union,
// each item's stored box mapped proportionally.
class Resizing final : public Gesture {
 public:
  Resizing(CanvasController& canvas, HandleId handle, SelectionBox box)
      : handle_(handle), box_(std::move(box)), ids_(unlockedSelection(canvas.editor())) {
    // boxes_ runs parallel to the whole selection, locked items included, because onPointerMove
    // pairs the two by index.
    for (const Value& item : canvas.selectedItems()) {
      boxes_.push_back(model::itemBox(item));
      // One item with locked aspect is enough to hold the proportions of the entire selection.
      keepAspect_ = keepAspect_ || item["lockAspect"].isTrue();
    }
    // A turned box has no edges along the page axes to line up, so it gets no snap targets and
    // drawOverlay shows no distances for it.
    rotated_ = box_.single && box_.item["rotation"].asNumber(0) != 0;
    if (!rotated_) targets_ = canvas.snapTargets(ids_);
    try {
      fromPage_ = model::invert(box_.toPage);
    } catch (const std::domain_error&) {
      // A matrix without an inverse cannot bring the pointer into the box. Empty ids_ turn every
      // move into a no-op, so there is no preview and release commits nothing.
      ids_.clear();
    }
  }

  GestureKind kind() const override { return GestureKind::Resize; }

  void onPointerMove(CanvasController& canvas, const CanvasEvent& event) override {
    // This also guarantees that ids_[0] exists further down.
    if (ids_.empty()) return;
    Point page = canvas.toPage(event.screen);
    Point f = handleFraction(handle_);
    if (!rotated_) {
      // A fraction of 0.5 means the handle sits midway on that axis and does not resize along it,
      // so snapping there is switched off.
      SnapResult snap = snapPoint(page, targets_, canvas.snapTolerance(), {f.x != 0.5, f.y != 0.5});
      page = {page.x + snap.dx, page.y + snap.dy};
      canvas.setSnapLines(std::move(snap.lines));
    }
    Point local = model::applyToPoint(fromPage_, page);
    ResizeOptions options{event.modifiers.shift || keepAspect_, event.modifiers.alt};
    Rect next = resizeLocalBox(box_.width, box_.height, handle_, local, options);
    std::vector<std::pair<std::string, Rect>> boxes;
    if (box_.single) {
      // The item's rectangle is given unturned around its centre, so the centre is what has to be
      // mapped to the page. Take a 100 × 50 box turned by 90° about (200, 200) and widened to 140
      // at its far side: the centre moves 20 along page y to (200, 220), and the rectangle becomes
      // x 130, y 195, 140 × 50.
      Point centre =
          model::applyToPoint(box_.toPage, {next.x + next.width / 2, next.y + next.height / 2});
      boxes.push_back(
          {ids_[0],
           {centre.x - next.width / 2, centre.y - next.height / 2, next.width, next.height}});
      result_ = boxes.back().second;
    } else {
      // The box around several items is taken as unturned, so the matrix's translation is its page
      // position.
      Rect from{box_.toPage.e, box_.toPage.f, box_.width, box_.height};
      Rect to{from.x + next.x, from.y + next.y, next.width, next.height};
      // A selection without extent on an axis, such as level lines with height 0, keeps scale 1
      // instead of dividing by zero.
      double sx = from.width > 0 ? to.width / from.width : 1;
      double sy = from.height > 0 ? to.height / from.height : 1;
      std::vector<Value> items = canvas.selectedItems();
      for (std::size_t i = 0; i < items.size() && i < boxes_.size(); ++i) {
        const Rect& b = boxes_[i];
        std::string id = items[i]["id"].asString();
        // Locked items stay where they are although they are part of the selection.
        if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) continue;
        // With from.x and to.x at 100 and the width going from 200 to 300, sx is 1.5: an item at x
        // 150 and 40 wide moves to 175 and becomes 60 wide.
        boxes.push_back({id,
                         {to.x + (b.x - from.x) * sx, to.y + (b.y - from.y) * sy, b.width * sx,
                          b.height * sy}});
      }
      result_ = to;
    }
    procedure_ = [boxes](model::Draft& draft) {
      for (const auto& [id, rect] : boxes)
        model::resizeItem(draft, id, rect);
    };
    canvas.editor().session().preview(procedure_);
    canvas.invalidate(true);
  }

  void onPointerUp(CanvasController& canvas, const CanvasEvent&) override {
    model::EditSession& session = canvas.editor().session();
    if (!session.isPreviewing() || !procedure_) return;
    // Rehoming is left out of the preview and runs after the resize, when the items have their
    // final boxes.
    session.commitPreview("Resize", [this](model::Draft& draft) {
      procedure_(draft);
      rehomeAcrossSpine(draft, ids_);
    });
  }

  void onCancel(CanvasController& canvas) override {
    if (canvas.editor().session().isPreviewing()) canvas.editor().session().cancelPreview();
  }

  void drawOverlay(const CanvasController& canvas, render::OverlayList& out) const override {
    if (!result_) return;
    if (!rotated_) drawDistances(canvas, out, *result_, targets_);
    std::vector<std::string> lines = itemsReadout(canvas, canvas.selectedItems(), {0, 0});
    drawPositionReadout(canvas, out, lines);
  }

  std::string cursor() const override { return "nwse-resize"; }

 private:
  HandleId handle_;
  SelectionBox box_;
  std::vector<std::string> ids_;
  std::vector<Rect> boxes_;
  bool keepAspect_ = false;
  bool rotated_ = false;
  model::Matrix fromPage_;
  std::vector<SnapTarget> targets_;
  model::ChangeProcedure procedure_;
  std::optional<Rect> result_;
};

}  // namespace

std::unique_ptr<Gesture> makeResizing(CanvasController& canvas, HandleId handle,
                                      const CanvasEvent&) {
  std::optional<SelectionBox> box = canvas.handleBox();
  if (!box) return nullptr;
  return std::make_unique<Resizing>(canvas, handle, *box);
}

std::unique_ptr<Gesture> makeHandleGesture(CanvasController& canvas, HandleId handle,
                                           const CanvasEvent& press) {
  if (unlockedSelection(canvas.editor()).empty()) return nullptr;
  if (handle == HandleId::Rotate) return makeRotating(canvas, press);
  if (handle == HandleId::Start || handle == HandleId::End)
    return makeLineEnd(canvas, handle, press);
  return makeResizing(canvas, handle, press);
}

}  // namespace brisle::canvas
