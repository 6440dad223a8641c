#pragma once

// What a drag reports next to the pointer: the position and size of what is
// moving, and the distances from its sides to the nearest snap targets.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brisle/canvas/canvas_controller.h"

namespace brisle::canvas {

// The publication's unit and its number of decimals on screen.
std::string displayUnit(const model::Value& doc);
std::string formatReadout(double points, std::string_view unit);

// "X … Y … unit", "W … H … unit", and the angle when given.
std::vector<std::string> positionReadout(const CanvasController& canvas, const model::Rect& bounds,
                                         model::Size size, std::optional<double> angle);
void drawPositionReadout(const CanvasController& canvas, render::OverlayList& out,
                         std::span<const std::string> lines);
void drawDistances(const CanvasController& canvas, render::OverlayList& out, const model::Rect& box,
                   std::span<const SnapTarget> targets);
// The read-out of a selection of items: a single item's own size and angle.
std::vector<std::string> itemsReadout(const CanvasController& canvas,
                                      std::span<const model::Value> items, model::Point offset);

}  // namespace brisle::canvas
