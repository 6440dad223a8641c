#pragma once

#include "brisle/canvas/canvas_controller.h"

namespace brisle::canvas {

// The select tool, the insert tools, and the overlays every canvas draws.
void registerStandardTools(CanvasController& canvas);
void registerStandardOverlays(CanvasController& canvas);

}  // namespace brisle::canvas
