// The one controller of an editor, and the view functions that commands
// call through it.

#include <unordered_map>

#include "brisle/canvas/canvas_controller.h"
#include "brisle/editor/editor.h"
#include "tools/gestures.h"

namespace brisle::canvas {

using model::Point;
using model::Value;

namespace {

// Created on first use, so it does not depend on the initialisation order of statics. The pointers
// are not owned; a controller's destructor takes its entry out.
std::unordered_map<const editor::Editor*, CanvasController*>& controllers() {
  static std::unordered_map<const editor::Editor*, CanvasController*> registered;
  return registered;
}

}  // namespace

// --- The editor's canvas ---------------------------------------------------------

CanvasController* getCanvasController(const editor::Editor& editor) {
  auto found = controllers().find(&editor);
  return found == controllers().end() ? nullptr : found->second;
}

// A second controller for the same editor replaces the first in the table.
void registerCanvasController(const editor::Editor& editor, CanvasController* controller) {
  controllers()[&editor] = controller;
}

void unregisterCanvasController(const editor::Editor& editor, const CanvasController* controller) {
  auto found = controllers().find(&editor);
  // If controller B has replaced A, destroying A must leave B's entry alone, so the pointer is
  // compared before erasing.
  if (found != controllers().end() && found->second == controller) controllers().erase(found);
}

// Without a controller the clamped zoom goes into the view record, where a controller created
// later picks it up.
void zoomTo(editor::Editor& editor, double zoom) {
  if (CanvasController* controller = getCanvasController(editor))
    controller->zoomTo(zoom);
  else
    editor.setView(Value::object({{"zoom", clampZoom(zoom)}}));
}

void fitPage(editor::Editor& editor) {
  if (CanvasController* controller = getCanvasController(editor)) controller->fit(FitMode::Page);
}

void fitWidth(editor::Editor& editor) {
  if (CanvasController* controller = getCanvasController(editor)) controller->fit(FitMode::Width);
}

// dx and dy count steps: -1 with "coarse" moves by minus the coarse step. An unknown step name
// counts as normal, and the default steps serve when there is no controller.
bool nudgeSelection(editor::Editor& editor, int dx, int dy, std::string_view step) {
  NudgeSteps steps = DEFAULT_NUDGE;
  CanvasController* controller = getCanvasController(editor);
  if (controller) steps = controller->options().nudgeSteps;
  double size = step == "fine" ? steps.fine : step == "coarse" ? steps.coarse : steps.normal;
  return nudgeItems(editor, dx * size, dy * size);
}

Point getZeroPoint(const editor::Editor& editor) {
  CanvasController* controller = getCanvasController(editor);
  return controller ? controller->zeroPoint() : Point{};
}

}  // namespace brisle::canvas
