/*
 * Holds a press on an item until it turns out to be a drag or a click. A drag is handed to the
 * translating gesture together with the original press; a click applies the selection change that
 * the caller settled on at press time.
 */
#include <cmath>

#include "brisle/editor/item_selection.h"
#include "tools/select/select_states.h"

namespace brisle::canvas {

namespace {

constexpr double MOVE_THRESHOLD_PX = 3;

// Pressed on an item: a drag once the pointer has travelled 3 px, else a
// click whose meaning is settled on release (toggling a selected item off
// with a modifier, or narrowing a multiple selection to the clicked item).
class PointingItem final : public Gesture {
 public:
  PointingItem(const CanvasEvent& press, std::string clickId, bool toggle, bool alone)
      : press_(press), clickId_(std::move(clickId)), toggle_(toggle), alone_(alone) {}

  GestureKind kind() const override { return GestureKind::Pointing; }

  void onPointerMove(CanvasController& canvas, const CanvasEvent& event) override {
    // Measured in screen pixels, so zoom does not alter the feel: travel of (2, 2) is 2.83 and
    // still a click, while (3, 0) starts the drag.
    if (std::hypot(event.screen.x - press_.screen.x, event.screen.y - press_.screen.y) <
        MOVE_THRESHOLD_PX)
      return;
    std::vector<std::string> ids = unlockedSelection(canvas.editor());
    // With nothing unlocked to move, the gesture stays as it is and release still counts as a
    // click.
    if (ids.empty()) return;
    CanvasEvent press = press_;
    std::unique_ptr<Gesture> next = makeTranslating(canvas, press, std::move(ids));
    // Taken before the move empties next. After beginGesture this object may already be replaced,
    // so only the pointer and the arguments are used from there on.
    Gesture* moving = next.get();
    canvas.beginGesture(std::move(next));
    // Passes on the move that crossed the threshold, so the items catch up with the pointer
    // without waiting for another event.
    moving->onPointerMove(canvas, event);
  }

  void onPointerUp(CanvasController& canvas, const CanvasEvent&) override {
    editor::Editor& editor = canvas.editor();
    // Toggle takes precedence over selecting alone; with neither flag set, the click leaves the
    // selection unchanged.
    if (toggle_)
      editor::selectItems(editor, std::span<const std::string>(&clickId_, 1),
                          editor::SelectMode::Toggle);
    else if (alone_)
      editor::selectItems(editor, std::span<const std::string>(&clickId_, 1));
  }

  void onCancel(CanvasController&) override {}
  void onModifiersChanged(CanvasController&, const CanvasEvent&) override {}
  std::string cursor() const override { return "move"; }

 private:
  CanvasEvent press_;
  std::string clickId_;
  bool toggle_;
  bool alone_;
};

}  // namespace

std::unique_ptr<Gesture> makePointingItem(CanvasController&, const CanvasEvent& press,
                                          std::string clickId, bool toggleOnRelease,
                                          bool selectAloneOnRelease) {
  return std::make_unique<PointingItem>(press, std::move(clickId), toggleOnRelease,
                                        selectAloneOnRelease);
}

}  // namespace brisle::canvas
