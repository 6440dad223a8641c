#pragma once

// The phases of the select tool. Idle (the tool itself) decides what a
// press means; PointingItem waits for the pointer to travel far enough to
// be a drag; Translating moves or duplicates; Resizing, Rotating and
// LineEnd follow the handles; Brushing draws the marquee.

#include <memory>
#include <string>
#include <vector>

#include "brisle/model/value.h"
#include "tools/gestures.h"

namespace brisle::canvas {

std::unique_ptr<Gesture> makePointingItem(CanvasController& canvas, const CanvasEvent& press,
                                          std::string clickId, bool toggleOnRelease,
                                          bool selectAloneOnRelease);
std::unique_ptr<Gesture> makeTranslating(CanvasController& canvas, const CanvasEvent& press,
                                         std::vector<std::string> ids);
std::unique_ptr<Gesture> makeBrushing(CanvasController& canvas, const CanvasEvent& press);
std::unique_ptr<Gesture> makeResizing(CanvasController& canvas, HandleId handle,
                                      const CanvasEvent& press);
std::unique_ptr<Gesture> makeRotating(CanvasController& canvas, const CanvasEvent& press);
std::unique_ptr<Gesture> makeLineEnd(CanvasController& canvas, HandleId handle,
                                     const CanvasEvent& press);

// Lines: the end constrained to 45° steps from the fixed end, and the item
// members of a line between two points (box, flips, no rotation).
model::Point constrainTo45(model::Point fixed, model::Point end);
model::Value lineBoxFor(model::Point start, model::Point end);

// The extent on screen of travel since the press.
double screenTravel(const CanvasEvent& press, const CanvasEvent& now);

}  // namespace brisle::canvas
