#include "controller/standard_parts.h"

#include "brisle/editor/editor.h"
#include "tools/gestures.h"

namespace brisle::canvas {

using model::Value;

std::vector<std::string> unlockedSelection(const editor::Editor& editor) {
  std::vector<std::string> ids;
  for (const Value& item : editor.selectedItems())
    if (!item["locked"].isTrue()) ids.push_back(item["id"].asString());
  return ids;
}

void registerStandardTools(CanvasController& canvas) {
  canvas.registerTool("select", makeSelectTool());
  for (const char* id : {"text", "image", "table", "rect", "ellipse", "line", "polygon", "star"})
    canvas.registerTool(id, makeInsertTool(id));
}

}  // namespace brisle::canvas
