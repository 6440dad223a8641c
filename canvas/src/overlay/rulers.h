#pragma once

#include <vector>

#include "brisle/canvas/canvas_controller.h"

namespace brisle::canvas {

// The major step of a ruler in the publication's unit, for a zoom in CSS
// pixels per point, and how many parts each step is divided into.
struct RulerScale {
  double major = 1;  // units
  int subdivisions = 1;
};
RulerScale rulerScale(std::string_view unit, double pixelsPerUnit);

// The bands along the top and the left, their ticks and labels, the
// pointer's marks and the corner box.
void drawRulers(const CanvasController& canvas, render::OverlayList& out);

}  // namespace brisle::canvas
