#include "tools/gestures.h"

namespace brisle::canvas {

namespace {

// The scroll follows the pointer while the middle button (or Space, or the
// hand tool) holds the page.
class Panning final : public Gesture {
 public:
  explicit Panning(model::Point start) : last_(start) {}
  GestureKind kind() const override { return GestureKind::Pan; }
  void onPointerMove(CanvasController& canvas, const CanvasEvent& event) override {
    canvas.scrollBy(last_.x - event.screen.x, last_.y - event.screen.y);
    last_ = event.screen;
  }
  void onPointerUp(CanvasController&, const CanvasEvent&) override {}
  void onCancel(CanvasController&) override {}
  void onModifiersChanged(CanvasController&, const CanvasEvent&) override {}
  std::string cursor() const override { return "grabbing"; }

 private:
  model::Point last_;
};

}  // namespace

std::unique_ptr<Gesture> makePanGesture(const CanvasEvent& press) {
  return std::make_unique<Panning>(press.screen);
}

}  // namespace brisle::canvas
