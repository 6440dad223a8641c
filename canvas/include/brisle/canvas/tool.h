#pragma once

// Tools and gestures are small state machines registered with the
// controller, not branches of one big switch.
//
// A Tool is what the toolbar selects ("select", "text", "rect", …). The
// controller asks the active tool what a press means once its own concerns
// (rulers, panning, other placements, text editing hooks, handles and
// guides) have passed on it. A tool answers by starting a Gesture, or by
// doing something at once.
//
// A Gesture is one phase of a drag: pointing at an item, translating,
// resizing, rotating, brushing a marquee, creating, dragging a guide. It
// owns the live state of that phase, gets every move and the release, and
// can hand over to the next phase (`CanvasController::beginGesture`). A
// gesture that changed the publication through the editor's preview must
// cancel that preview in `onCancel`, so Escape or a lost pointer always
// restores the publication exactly.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "brisle/canvas/canvas_event.h"
#include "brisle/model/geometry.h"

namespace brisle::render {
class OverlayList;
}  // namespace brisle::render

namespace brisle::canvas {

class CanvasController;

enum class GestureKind : std::uint8_t {
  None,
  Pan,
  Zero,
  Guide,
  Marquee,
  Pointing,  // pressed on an item, not moved far enough to move it yet
  Move,
  Resize,
  Rotate,
  LineEnd,
  Create,
  Text,
};

// Page-space matrices by item id, painted outside each item's own
// transform: how a move is shown without touching the publication.
using ItemOverrides = std::map<std::string, model::Matrix, std::less<>>;

class Gesture {
 public:
  virtual ~Gesture() = default;
  virtual GestureKind kind() const = 0;
  virtual void onPointerMove(CanvasController& canvas, const CanvasEvent& event) = 0;
  virtual void onPointerUp(CanvasController& canvas, const CanvasEvent& event) = 0;
  // Escape, pointer cancel or lost capture: undo every live effect.
  virtual void onCancel(CanvasController& canvas) = 0;
  // Shift or Alt pressed or released during the drag; by default the
  // gesture is re-applied at the last pointer position.
  virtual void onModifiersChanged(CanvasController& canvas, const CanvasEvent& event);
  virtual void drawOverlay(const CanvasController& canvas, render::OverlayList& out) const;
  virtual const ItemOverrides* itemOverrides() const { return nullptr; }
  // How far the selection is being dragged (its outlines follow).
  virtual std::optional<model::Point> dragOffset() const { return std::nullopt; }
  // While duplicating: the dragged items painted once more, translucent,
  // through these matrices (the originals stay where they are).
  virtual const ItemOverrides* duplicateOverrides() const { return nullptr; }
  virtual std::string cursor() const { return "default"; }
};

class Tool {
 public:
  virtual ~Tool() = default;
  // True when the press was handled (a gesture may have begun).
  virtual bool onPointerDown(CanvasController& canvas, const CanvasEvent& event) = 0;
  // The cursor over the canvas when no gesture runs.
  virtual std::string cursor(const CanvasController& canvas, const CanvasEvent& event) const;
};

}  // namespace brisle::canvas
