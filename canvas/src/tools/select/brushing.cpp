/*
 * Selects items by dragging a rectangle over empty page. The modifiers at the press fix the mode
 * for the whole gesture, moves only follow the pointer, and the release tests the items of the
 * active container against the rectangle. Corners are kept in page coordinates, while the press is
 * also kept in screen pixels to tell a click from a drag.
 */
#include <algorithm>
#include <cmath>

#include "brisle/editor/editor.h"
#include "brisle/editor/item_selection.h"
#include "brisle/render/overlays.h"
#include "tools/select/select_states.h"

namespace brisle::canvas {

using model::Point;
using model::Rect;
using model::Value;

namespace {

constexpr double MIN_MARQUEE_PX = 2;

// Whether an item's bounds overlap the marquee; a zero-width or
// zero-height item (a straight line) counts when its line crosses it.
bool overlaps(const Rect& item, const Rect& marquee) {
  // A flat item gets its own test with inclusive edges, so a line that merely touches the marquee
  // counts as well.
  if (item.width > 0 && item.height > 0) return model::rectsIntersect(item, marquee);
  return item.x <= marquee.x + marquee.width && item.x + item.width >= marquee.x &&
         item.y <= marquee.y + marquee.height && item.y + item.height >= marquee.y;
}

// The marquee: Shift adds, Ctrl or Meta toggles, otherwise the selection is
// cleared at once and replaced on release.
class Brushing final : public Gesture {
 public:
  Brushing(CanvasController& canvas, const CanvasEvent& press)
      : start_(canvas.toPage(press.screen)), current_(start_), pressScreen_(press.screen) {
    const Modifiers& mods = press.modifiers;
    // Shift is looked at first, so Shift with Ctrl adds instead of toggling.
    mode_ = mods.shift                 ? editor::SelectMode::Add
            : (mods.ctrl || mods.meta) ? editor::SelectMode::Toggle
                                       : editor::SelectMode::Replace;
    if (mode_ == editor::SelectMode::Replace && !canvas.selectedIds().empty())
      canvas.editor().clearSelection();
  }

  GestureKind kind() const override { return GestureKind::Marquee; }

  void onPointerMove(CanvasController& canvas, const CanvasEvent& event) override {
    current_ = canvas.toPage(event.screen);
    screen_ = event.screen;
  }

  void onPointerUp(CanvasController& canvas, const CanvasEvent& event) override {
    current_ = canvas.toPage(event.screen);
    // Within 2 pixels on both axes it was a click, and the selection stays as the constructor left
    // it: emptied for a plain press, untouched with a modifier.
    if (std::abs(event.screen.x - pressScreen_.x) <= MIN_MARQUEE_PX &&
        std::abs(event.screen.y - pressScreen_.y) <= MIN_MARQUEE_PX)
      return;
    Rect marquee = rect();
    const Placement* placement = canvas.activePlacement();
    if (!placement) return;
    std::vector<std::string> ids;
    // Goes through the container's direct items only, so a group is tested by its bounds as a
    // whole and its members are never picked singly.
    for (const Value& item : canvas.containerRecord(*placement)["items"].elements()) {
      if (item["hidden"].isTrue() || item["locked"].isTrue()) continue;
      if (overlaps(model::itemBounds(item), marquee)) ids.push_back(item["id"].asString());
    }
    // An empty result still matters when replacing, since it must leave nothing selected. When
    // adding or toggling it would change nothing.
    if (!ids.empty() || mode_ == editor::SelectMode::Replace)
      editor::selectItems(canvas.editor(), ids, mode_);
  }

  void onCancel(CanvasController&) override {}
  void onModifiersChanged(CanvasController&, const CanvasEvent&) override {}

  void drawOverlay(const CanvasController& canvas, render::OverlayList& out) const override {
    Point a = canvas.toScreen({std::min(start_.x, current_.x), std::min(start_.y, current_.y)});
    Point b = canvas.toScreen({std::max(start_.x, current_.x), std::max(start_.y, current_.y)});
    Rect screen{a.x, a.y, b.x - a.x, b.y - a.y};
    out.fillRect(screen, "rgba(26,115,232,0.08)");
    out.stroke(render::snappedRectPath(a, b), {render::overlay_colors::SELECTION, 1, {3, 3}});
  }

 private:
  // The drag may run in any direction, so the smaller coordinates become the corner and the size
  // is never negative.
  Rect rect() const {
    return {std::min(start_.x, current_.x), std::min(start_.y, current_.y),
            std::abs(current_.x - start_.x), std::abs(current_.y - start_.y)};
  }

  Point start_;
  Point current_;
  Point pressScreen_;
  Point screen_;
  editor::SelectMode mode_;
};

}  // namespace

std::unique_ptr<Gesture> makeBrushing(CanvasController& canvas, const CanvasEvent& press) {
  return std::make_unique<Brushing>(canvas, press);
}

}  // namespace brisle::canvas
