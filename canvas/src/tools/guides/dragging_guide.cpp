/*
 * Carries a ruler guide from press to release. The gesture gathers its snap targets once at the
 * start, and each pointer move then updates only its own position and whether the pointer is over
 * the ruler. The document is first touched on release, as a single edit that adds, moves or
 * removes the guide, so a cancelled drag has nothing to undo.
 */
#include <algorithm>

#include "brisle/editor/editor.h"
#include "brisle/model/guide_ops.h"
#include "brisle/render/overlays.h"
#include "tools/gestures.h"

namespace brisle::canvas {

using model::Value;

namespace {

constexpr double GUIDE_SNAP_PX = 5;

// A ruler guide being dragged: a new one out of a ruler band, or an
// existing one grabbed on the page. Guides snap to everything but other
// guides, along their own axis only; dropping one over its ruler discards
// it.
class DraggingGuide final : public Gesture {
 public:
  DraggingGuide(CanvasController& canvas, std::string axis, long index)
      : axis_(std::move(axis)), index_(index) {
    const Placement* placement = canvas.activePlacement();
    // Without an active placement the id stays empty, and the release then makes no edit.
    if (placement) containerId_ = canvas.containerId(*placement);
    SnapSettings settings = snapSettingsFromView(canvas.editor().view());
    settings.showGuides = false;
    targets_ = collectSnapTargets(canvas.snapScope(), settings, {});
    // Filters the collected list as well as switching guides off in the settings, so a dragged
    // guide cannot catch on its own old position.
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [](const SnapTarget& t) { return t.kind == SnapKind::Guide; }),
                   targets_.end());
    if (index_ >= 0 && placement) {
      // The index is used again on release, so it must still name the same guide of this container
      // then.
      const Value& guide =
          canvas.containerRecord(*placement)["guides"][static_cast<std::size_t>(index_)];
      position_ = guide["position"].asNumber();
    }
  }

  GestureKind kind() const override { return GestureKind::Guide; }

  void onPointerMove(CanvasController& canvas, const CanvasEvent& event) override {
    model::Point page = canvas.toPage(event.screen);
    bool vertical = axis_ == "x";
    // The snap distance is fixed on screen and so shrinks on the page as the zoom grows: at zoom
    // 2, 5 pixels are 2.5 page units.
    double tolerance = GUIDE_SNAP_PX / canvas.viewport().zoom;
    SnapResult snap = snapPoint(page, targets_, tolerance, {vertical, !vertical});
    position_ = vertical ? page.x + snap.dx : page.y + snap.dy;
    double inset = canvas.viewport().inset;
    // Tested on the raw pointer, not the snapped position: with an inset of 20, a vertical guide
    // is over its ruler while the pointer's x is below 20.
    overRuler_ = vertical ? event.screen.x < inset : event.screen.y < inset;
    moved_ = true;
  }

  void onPointerUp(CanvasController& canvas, const CanvasEvent& event) override {
    // A press and release without any move in between leaves an existing guide alone and adds no
    // new one.
    if (!moved_ || containerId_.empty()) return;
    onPointerMove(canvas, event);
    editor::Editor& editor = canvas.editor();
    if (index_ < 0) {
      // A new guide let go over the ruler was never in the document, so there is nothing to
      // remove.
      if (overRuler_) return;
      Value guide = Value::object({{"axis", axis_}, {"position", position_}});
      editor.apply("Add guide",
                   [&](model::Draft& draft) { model::addGuide(draft, containerId_, guide); });
      return;
    }
    auto index = static_cast<std::size_t>(index_);
    if (overRuler_)
      editor.apply("Remove guide",
                   [&](model::Draft& draft) { model::removeGuide(draft, containerId_, index); });
    else
      editor.apply("Move guide", [&](model::Draft& draft) {
        model::moveGuide(draft, containerId_, index, position_);
      });
  }

  void onCancel(CanvasController&) override {}

  void drawOverlay(const CanvasController& canvas, render::OverlayList& out) const override {
    // A new guide vanishes while over the ruler, but an existing one stays drawn there, with the
    // cursor showing that it would be dropped.
    if (!moved_ || (index_ < 0 && overRuler_)) return;
    const Viewport& vp = canvas.viewport();
    // The position stands in for both coordinates because only the one along the guide's axis is
    // read below.
    model::Point screen = canvas.toScreen({position_, position_});
    render::OverlayStroke style{render::overlay_colors::GUIDE_ACTIVE, 1, {}};
    if (axis_ == "x") {
      double x = render::pixelCentre(screen.x);
      out.line({x, 0}, {x, vp.height}, style);
    } else {
      double y = render::pixelCentre(screen.y);
      out.line({0, y}, {vp.width, y}, style);
    }
  }

  std::string cursor() const override {
    if (index_ >= 0 && overRuler_) return "not-allowed";
    return axis_ == "x" ? "col-resize" : "row-resize";
  }

 private:
  std::string axis_;
  long index_;
  std::string containerId_;
  std::vector<SnapTarget> targets_;
  double position_ = 0;
  bool overRuler_ = false;
  bool moved_ = false;
};

}  // namespace

std::unique_ptr<Gesture> makeGuideGesture(CanvasController& canvas, std::string axis, long index,
                                          const CanvasEvent&) {
  return std::make_unique<DraggingGuide>(canvas, std::move(axis), index);
}

}  // namespace brisle::canvas
