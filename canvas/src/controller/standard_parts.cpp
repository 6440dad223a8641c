/*
 * Moves the current selection in small steps as one edit, leaving locked items where they are, and
 * gives the canvas its select tool and one insert tool per item kind.
 */
#include "controller/standard_parts.h"

#include "brisle/editor/editor.h"
#include "brisle/model/arrange_ops.h"
#include "tools/gestures.h"
#include "tools/rehoming.h"

namespace brisle::canvas {

using model::Value;

std::vector<std::string> unlockedSelection(const editor::Editor& editor) {
  std::vector<std::string> ids;
  for (const Value& item : editor.selectedItems())
    if (!item["locked"].isTrue()) ids.push_back(item["id"].asString());
  return ids;
}

// False also means there was nothing to move: an empty or fully locked selection returns before
// any edit is made.
bool nudgeItems(editor::Editor& editor, double dx, double dy) {
  std::vector<std::string> ids = unlockedSelection(editor);
  if (ids.empty()) return false;
  model::EditOptions options;
  // Nudges in all directions carry this same key.
  options.coalesceKey = "nudge";
  return editor.apply(
      "Nudge",
      [&](model::Draft& draft) {
        model::moveItems(draft, ids, dx, dy);
        // Runs on the same draft after the move, so it works from the new positions.
        rehomeAcrossSpine(draft, ids);
      },
      options);
}

void registerStandardTools(CanvasController& canvas) {
  canvas.registerTool("select", makeSelectTool());
  for (const char* id : {"text", "image", "table", "rect", "ellipse", "line", "polygon", "star"})
    canvas.registerTool(id, makeInsertTool(id));
}

}  // namespace brisle::canvas
