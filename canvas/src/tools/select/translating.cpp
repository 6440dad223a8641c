/*
 * Carries the offset of an item drag from press to drop. A move measures the pointer from the
 * press point, holds it to one axis under Shift, snaps the items' common bounds, and writes the
 * resulting translation into either the move map or the copy map, which the page layer reads while
 * painting. Release applies the last offset to the document as one edit, without the session
 * preview that the handle gestures use.
 */
#include <cmath>

#include "brisle/editor/editor.h"
#include "brisle/editor/item_selection.h"
#include "brisle/model/arrange_ops.h"
#include "brisle/model/copy_ops.h"
#include "brisle/render/overlays.h"
#include "overlay/readouts.h"
#include "tools/rehoming.h"
#include "tools/select/select_states.h"

namespace brisle::canvas {

using model::Point;
using model::Value;

namespace {

// Moving (or, with Alt, duplicating) the selected unlocked items. Nothing
// changes in the publication until the drop: the page layer paints the
// moved items through matrix overrides, and the drop commits one "Move" or
// "Duplicate".
class Translating final : public Gesture {
 public:
  Translating(CanvasController& canvas, const CanvasEvent& press, std::vector<std::string> ids)
      : ids_(std::move(ids)), start_(canvas.toPage(press.screen)) {
    // The parameter has been moved from by now, so the test reads ids_. The items are kept as they
    // were at the press, which is why the readout is given the offset separately.
    for (const Value& item : canvas.selectedItems())
      if (std::find(ids_.begin(), ids_.end(), item["id"].asString()) != ids_.end())
        items_.push_back(item);
    std::vector<model::Rect> boxes;
    for (const Value& item : items_)
      boxes.push_back(model::itemBounds(item));
    // Snapping the union as one box yields a single offset for all items, so the spacing between
    // them is preserved.
    bounds_ = model::unionBounds(boxes);
    targets_ = canvas.snapTargets(ids_);
    // Read at the press already, so that cursor() is right before the first move.
    duplicate_ = press.modifiers.alt;
  }

  GestureKind kind() const override { return GestureKind::Move; }

  void onPointerMove(CanvasController& canvas, const CanvasEvent& event) override {
    Point page = canvas.toPage(event.screen);
    double dx = page.x - start_.x;
    double dy = page.y - start_.y;
    SnapAxes axes;
    if (event.modifiers.shift) {
      // Only the larger component moves, and only that axis snaps.
      if (std::abs(dx) >= std::abs(dy)) {
        dy = 0;
        // A snap on y would push the items off the straight line again. Travel of (40, -12)
        // becomes (40, 0), and a tie goes to the horizontal.
        axes.y = false;
      } else {
        dx = 0;
        axes.x = false;
      }
    }
    model::Rect moved{bounds_.x + dx, bounds_.y + dy, bounds_.width, bounds_.height};
    SnapResult snap = snapBox(moved, targets_, canvas.snapTolerance(), axes);
    // The snap result is a correction on top of the travel: with dx at 40 and a target 3 further
    // on, dx_ becomes 43.
    dx_ = dx + snap.dx;
    dy_ = dy + snap.dy;
    // Alt may change during the drag. The state at the last move decides what release does, as
    // onPointerUp does not look at its event.
    duplicate_ = event.modifiers.alt;
    canvas.setSnapLines(std::move(snap.lines));
    // Both maps are emptied, so switching Alt moves the ids from one map to the other and never
    // leaves them in both.
    overrides_.clear();
    copies_.clear();
    for (const std::string& id : ids_)
      (duplicate_ ? copies_ : overrides_)[id] = model::translation(dx_, dy_);
  }

  void onPointerUp(CanvasController& canvas, const CanvasEvent&) override {
    // Covers a drag brought back to its start; with Alt it also prevents a copy lying exactly over
    // its original.
    if (dx_ == 0 && dy_ == 0) return;
    editor::Editor& editor = canvas.editor();
    double dx = dx_;
    double dy = dy_;
    if (duplicate_) {
      // Filled with the new ids inside the edit and read after it, to select the copies in place
      // of the originals.
      std::vector<std::string> copies;
      editor.apply("Duplicate", [&](model::Draft& draft) {
        copies = model::duplicateItems(draft, ids_, dx, dy);
        rehomeAcrossSpine(draft, copies);
      });
      editor::selectItems(editor, copies);
      return;
    }
    editor.apply("Move", [&](model::Draft& draft) {
      model::moveItems(draft, ids_, dx, dy);
      rehomeAcrossSpine(draft, ids_);
    });
  }

  // The document has not been touched yet, so clearing the maps is all it takes to show the items
  // in their old place.
  void onCancel(CanvasController&) override {
    overrides_.clear();
    copies_.clear();
  }

  void drawOverlay(const CanvasController& canvas, render::OverlayList& out) const override {
    model::Rect moved{bounds_.x + dx_, bounds_.y + dy_, bounds_.width, bounds_.height};
    drawDistances(canvas, out, moved, targets_);
    std::vector<std::string> lines = itemsReadout(canvas, items_, {dx_, dy_});
    drawPositionReadout(canvas, out, lines);
  }

  // Points into the gesture, so it is valid only while the gesture lives. The map may be empty,
  // which the page layer treats as no overrides.
  const ItemOverrides* itemOverrides() const override { return &overrides_; }
  const ItemOverrides* duplicateOverrides() const override { return &copies_; }
  std::string cursor() const override { return duplicate_ ? "copy" : "move"; }

  std::optional<Point> dragOffset() const override { return Point{dx_, dy_}; }

 private:
  std::vector<std::string> ids_;
  std::vector<Value> items_;
  Point start_;
  model::Rect bounds_;
  std::vector<SnapTarget> targets_;
  double dx_ = 0;
  double dy_ = 0;
  bool duplicate_ = false;
  ItemOverrides overrides_;
  ItemOverrides copies_;
};

}  // namespace

std::unique_ptr<Gesture> makeTranslating(CanvasController& canvas, const CanvasEvent& press,
                                         std::vector<std::string> ids) {
  return std::make_unique<Translating>(canvas, press, std::move(ids));
}

}  // namespace brisle::canvas
