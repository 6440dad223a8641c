#pragma once

// The ports of text frames and linking frames by clicking them. A text
// frame shows an out port at its bottom-right corner (the overflow marker
// when its text does not fit) and, when it is not the first of its chain,
// an in port at its top-left corner. The in port selects the previous
// frame; the out port of a chain's last frame starts link mode, that of
// any other frame selects the next one. In link mode a press on another
// text frame links it after the source, with the model's rules and
// messages; any other press leaves link mode.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "brisle/canvas/canvas_event.h"
#include "brisle/canvas/text_canvas.h"
#include "brisle/model/geometry.h"

namespace brisle::render {
class OverlayList;
}  // namespace brisle::render

namespace brisle::canvas {

class CanvasController;

inline constexpr double PORT_HIT_SLOP_PX = 2;

enum class PortKind : unsigned char { In, Out, Overflow, Linked };

struct FramePort {
  std::string frameId;
  PortKind kind = PortKind::Out;
  model::Rect rect;  // screen
};

// The ports of the text frames on the active placement: overflow markers
// of every overflowing frame, and every port of the selected or edited
// frame.
std::vector<FramePort> framePorts(const CanvasController& canvas);
void drawFramePorts(const CanvasController& canvas, render::OverlayList& out);

// A press on a port or in link mode; true when handled.
bool pressOnPorts(CanvasController& canvas, const CanvasEvent& event,
                  const LinkCallbacks& callbacks);

}  // namespace brisle::canvas
