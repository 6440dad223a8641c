/*
 * Drags one end of a line item while the other end stays put. The constructor works out both ends
 * in page space; a pointer move then turns the fixed end and the constrained or snapped pointer
 * into a new item box and previews it through the edit session. The last previewed procedure is
 * kept, so release commits the same change and cancel drops it.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "brisle/editor/editor.h"
#include "brisle/model/item_ops.h"
#include "overlay/readouts.h"
#include "tools/select/select_states.h"

namespace brisle::canvas {

using model::Point;
using model::Value;

namespace {

// Keeps trigonometric noise out of the coordinates: cos(90°) computes as about 6e-17 rather than
// 0, and six decimals round that away.
double round6(double value) {
  return std::round(value * 1e6) / 1e6;
}

}  // namespace

// One end of a line in 45° steps from the other (Shift), as a drawn line
// runs: on diagonals the length becomes the larger extent times √2.
Point constrainTo45(Point fixed, Point end) {
  double dx = end.x - fixed.x;
  double dy = end.y - fixed.y;
  double angle = std::round(std::atan2(dy, dx) / (std::numbers::pi / 4)) * (std::numbers::pi / 4);
  // Runs from -4 to 4, and odd values are diagonals. Comparing the remainder with 0 works for
  // negative octants too, since -3 % 2 is -1.
  long octant = std::lround(angle / (std::numbers::pi / 4));
  // From (0, 0), a pointer at (10, 8) rounds to octant 1 and gives length 10√2, so the end lands
  // on (10, 10). A pointer at (10, 2) rounds to octant 0 and keeps its full distance, ending at
  // (10.198039, 0).
  double length =
      octant % 2 == 0 ? std::hypot(dx, dy) : std::max(std::abs(dx), std::abs(dy)) * std::sqrt(2.0);
  return {round6(fixed.x + std::cos(angle) * length), round6(fixed.y + std::sin(angle) * length)};
}

// The line item's record members for a line from `start` to `end`.
Value lineBoxFor(Point start, Point end) {
  // A box alone does not say which diagonal the line follows, so the flips carry its direction.
  // From (30, 10) to (10, 40) gives x 10, y 10, width 20, height 30, flipH true and flipV false.
  // Rotation goes to 0 because the two points already contain any turn.
  return Value::object({{"x", std::min(start.x, end.x)},
                        {"y", std::min(start.y, end.y)},
                        {"width", std::abs(end.x - start.x)},
                        {"height", std::abs(end.y - start.y)},
                        {"rotation", 0},
                        {"flipH", start.x > end.x},
                        {"flipV", start.y > end.y}});
}

namespace {

// An end handle of a line dragged; committed as "Resize".
class LineEnd final : public Gesture {
 public:
  LineEnd(CanvasController& canvas, HandleId which, const SelectionBox& box)
      : which_(which), id_(box.item["id"].asString()) {
    // In local space the line runs from the box's origin to its far corner; toPage brings both to
    // the page together with any turn it holds.
    Point start = model::applyToPoint(box.toPage, {0, 0});
    Point end = model::applyToPoint(box.toPage, {box.width, box.height});
    fixed_ = which == HandleId::Start ? end : start;
    targets_ = canvas.snapTargets(std::span<const std::string>(&id_, 1));
  }

  GestureKind kind() const override { return GestureKind::LineEnd; }

  void onPointerMove(CanvasController& canvas, const CanvasEvent& event) override {
    Point page = canvas.toPage(event.screen);
    if (event.modifiers.shift) {
      page = constrainTo45(fixed_, page);
      // Shift bypasses snapping, so guide lines left by an earlier move have to be cleared.
      canvas.setSnapLines({});
    } else {
      SnapResult snap = snapPoint(page, targets_, canvas.snapTolerance());
      page = {page.x + snap.dx, page.y + snap.dy};
      canvas.setSnapLines(std::move(snap.lines));
    }
    // The dragged end keeps its role even when it crosses the fixed one; only the flips change.
    Value partial = which_ == HandleId::Start ? lineBoxFor(page, fixed_) : lineBoxFor(fixed_, page);
    std::string id = id_;
    procedure_ = [id, partial](model::Draft& draft) { model::updateItem(draft, id, partial); };
    canvas.editor().session().preview(procedure_);
    canvas.invalidate(true);
  }

  void onPointerUp(CanvasController& canvas, const CanvasEvent&) override {
    model::EditSession& session = canvas.editor().session();
    // A press released without a move has neither preview nor procedure, so nothing is committed.
    if (session.isPreviewing() && procedure_) session.commitPreview("Resize", procedure_);
  }

  void onCancel(CanvasController& canvas) override {
    if (canvas.editor().session().isPreviewing()) canvas.editor().session().cancelPreview();
  }

  void drawOverlay(const CanvasController& canvas, render::OverlayList& out) const override {
    std::vector<std::string> lines = itemsReadout(canvas, canvas.selectedItems(), {0, 0});
    drawPositionReadout(canvas, out, lines);
  }

  std::string cursor() const override { return "crosshair"; }

 private:
  HandleId which_;
  std::string id_;
  Point fixed_;
  std::vector<SnapTarget> targets_;
  model::ChangeProcedure procedure_;
};

}  // namespace

std::unique_ptr<Gesture> makeLineEnd(CanvasController& canvas, HandleId handle,
                                     const CanvasEvent&) {
  std::optional<SelectionBox> box = canvas.handleBox();
  if (!box || !box->line || box->item["locked"].isTrue()) return nullptr;
  return std::make_unique<LineEnd>(canvas, handle, *box);
}

}  // namespace brisle::canvas
