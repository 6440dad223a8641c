#pragma once

// How the controller and the tools start each other's gestures, without
// knowing the classes behind them.

#include <memory>
#include <string>
#include <vector>

#include "brisle/canvas/canvas_controller.h"

namespace brisle::canvas {

// The selected items that may move, resize or rotate.
std::vector<std::string> unlockedSelection(const editor::Editor& editor);
// Moves them as "Nudge"; consecutive nudges coalesce into one undo step.
bool nudgeItems(editor::Editor& editor, double dx, double dy);

std::unique_ptr<Gesture> makePanGesture(const CanvasEvent& press);
std::unique_ptr<Gesture> makeZeroGesture(const CanvasEvent& press);
// `index` −1 makes a new guide on `axis` ("x" vertical, "y" horizontal).
std::unique_ptr<Gesture> makeGuideGesture(CanvasController& canvas, std::string axis, long index,
                                          const CanvasEvent& press);
// Resize, rotate or line-end; null when the selection cannot take it.
std::unique_ptr<Gesture> makeHandleGesture(CanvasController& canvas, HandleId handle,
                                           const CanvasEvent& press);

std::unique_ptr<Tool> makeSelectTool();
std::unique_ptr<Tool> makeInsertTool(std::string toolId);

}  // namespace brisle::canvas
