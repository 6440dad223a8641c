/*
 * Sets the ruler's zero point by dragging. Moves keep a snapped page position inside the gesture
 * and the overlay draws it as a crosshair; the canvas takes it over only on release, so cancelling
 * leaves the old zero point in place.
 */
#include "brisle/render/overlays.h"
#include "tools/gestures.h"

namespace brisle::canvas {

namespace {

// Dragging from the ruler corner: the zero point follows the pointer
// (snapping like object edges) and is set on release.
class MovingZeroPoint final : public Gesture {
 public:
  GestureKind kind() const override { return GestureKind::Zero; }
  void onPointerMove(CanvasController& canvas, const CanvasEvent& event) override {
    model::Point page = canvas.toPage(event.screen);
    // Collected on the first move, as the gesture is made without a canvas. An empty result is
    // collected again on the next move.
    if (targets_.empty()) targets_ = canvas.snapTargets({});
    SnapResult snap = snapPoint(page, targets_, canvas.snapTolerance());
    at_ = model::Point{page.x + snap.dx, page.y + snap.dy};
  }
  void onPointerUp(CanvasController& canvas, const CanvasEvent&) override {
    // Without a move there is no position, so a mere click on the corner changes nothing.
    if (at_) canvas.setZeroPoint(*at_);
  }
  void onCancel(CanvasController&) override {}
  void drawOverlay(const CanvasController& canvas, render::OverlayList& out) const override {
    if (!at_) return;
    model::Point screen = canvas.toScreen(*at_);
    const Viewport& vp = canvas.viewport();
    render::OverlayStroke dashed{render::overlay_colors::SELECTION, 1, {4, 3}};
    double x = render::pixelCentre(screen.x);
    double y = render::pixelCentre(screen.y);
    out.line({x, 0}, {x, vp.height}, dashed);
    out.line({0, y}, {vp.width, y}, dashed);
  }
  std::string cursor() const override { return "crosshair"; }

 private:
  std::vector<SnapTarget> targets_;
  std::optional<model::Point> at_;
};

}  // namespace

std::unique_ptr<Gesture> makeZeroGesture(const CanvasEvent&) {
  return std::make_unique<MovingZeroPoint>();
}

}  // namespace brisle::canvas
