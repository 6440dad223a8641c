/*
 * Turns the selected unlocked items by the rotate handle. The angle is the pointer's direction
 * from the centre now, less its direction at the press, so it does not depend on the moves in
 * between. A move previews the turn through the edit session; release commits it together with
 * rehoming, or cancels when the items would end up as they began.
 */
#include <cmath>
#include <numbers>

#include "brisle/editor/editor.h"
#include "brisle/model/arrange_ops.h"
#include "overlay/readouts.h"
#include "tools/rehoming.h"
#include "tools/select/select_states.h"

namespace brisle::canvas {

using model::Point;
using model::Value;

namespace {

constexpr double SHIFT_STEP = 15;  // degrees

// In degrees from -180 to 180; as y grows down the page, positive angles run clockwise.
double angleOf(Point centre, Point at) {
  return std::atan2(at.y - centre.y, at.x - centre.x) * 180 / std::numbers::pi;
}

// The rotate handle dragged: a single item turns about its own centre,
// several about the selection box's centre; previewed and committed as
// "Rotate".
class Rotating final : public Gesture {
 public:
  Rotating(CanvasController& canvas, const CanvasEvent& press, const SelectionBox& box)
      : ids_(unlockedSelection(canvas.editor())),
        start_(canvas.toPage(press.screen)),
        single_(ids_.size() == 1) {
    centre_ = model::applyToPoint(box.toPage, {box.width / 2, box.height / 2});
    std::vector<Value> selected = canvas.selectedItems();
    if (single_ && !selected.empty()) {
      const Value& item = selected.front();
      // Groups hold their turn under a different key from other items. The value is needed only
      // for the Shift steps.
      rotation_ = item["type"].asStringView() == "group" ? item["angle"].asNumber(0)
                                                         : item["rotation"].asNumber(0);
    }
  }

  GestureKind kind() const override { return GestureKind::Rotate; }

  void onPointerMove(CanvasController& canvas, const CanvasEvent& event) override {
    Point page = canvas.toPage(event.screen);
    // Crossing the ±180° seam shifts the result by a full turn: from 170° to -170° gives -340,
    // which places the items just as 20 would.
    double delta = angleOf(centre_, page) - angleOf(centre_, start_);
    if (event.modifiers.shift)
      delta = std::round((rotation_ + delta) / SHIFT_STEP) * SHIFT_STEP - rotation_;
    delta_ = delta;
    std::optional<Point> pivot;
    if (!single_) pivot = centre_;
    // The procedure gets its own copy of the ids, so it does not refer back to the gesture.
    std::vector<std::string> ids = ids_;
    procedure_ = [ids, delta, pivot](model::Draft& draft) {
      model::rotateItems(draft, ids, delta, pivot);
    };
    canvas.editor().session().preview(procedure_);
    canvas.invalidate(true);
  }

  void onPointerUp(CanvasController& canvas, const CanvasEvent&) override {
    model::EditSession& session = canvas.editor().session();
    if (!session.isPreviewing()) return;
    // Catches full turns as well as zero: under Shift, a raw delta of -358 from rotation 0 rounds
    // to -360. Cancelling avoids a "Rotate" edit that changes nothing.
    if (std::fmod(delta_, 360) == 0) {
      session.cancelPreview();
      return;
    }
    session.commitPreview("Rotate", [this](model::Draft& draft) {
      procedure_(draft);
      rehomeAcrossSpine(draft, ids_);
    });
  }

  void onCancel(CanvasController& canvas) override {
    if (canvas.editor().session().isPreviewing()) canvas.editor().session().cancelPreview();
  }

  void drawOverlay(const CanvasController& canvas, render::OverlayList& out) const override {
    std::vector<Value> items = canvas.selectedItems();
    std::vector<std::string> lines = itemsReadout(canvas, items, {0, 0});
    // Several items have no single rotation to read out, so the turn since the press is added as a
    // line of its own.
    if (!single_) lines.push_back("\xE2\x88\xA0 " + formatReadout(delta_, "pt") + "\xC2\xB0");
    drawPositionReadout(canvas, out, lines);
  }

  std::string cursor() const override { return "grabbing"; }

 private:
  std::vector<std::string> ids_;
  Point start_;
  // Declared after ids_ because its initialiser counts them, and members are initialised in order
  // of declaration.
  bool single_;
  Point centre_;
  double rotation_ = 0;
  double delta_ = 0;
  model::ChangeProcedure procedure_;
};

}  // namespace

std::unique_ptr<Gesture> makeRotating(CanvasController& canvas, const CanvasEvent& press) {
  std::optional<SelectionBox> box = canvas.handleBox();
  if (!box) return nullptr;
  return std::make_unique<Rotating>(canvas, press, *box);
}

}  // namespace brisle::canvas
