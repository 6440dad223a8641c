/*
 * Lists the built-in tools and makes each one known twice: as a tool of the editor's extensions
 * and as a "tool." command that switches to it. Both come from one table, so a new row gives both.
 */
#include "catalogue_support.h"

namespace brisle::editor {

const std::vector<ToolRecord>& builtInTools() {
  static const std::vector<ToolRecord> TOOLS = {
      {"select", "Select", "V", "default"},
      {"text", "Text Box", "T", "crosshair"},
      {"image", "Picture Frame", "F", "crosshair"},
      {"rect", "Rectangle", "R", "crosshair"},
      {"ellipse", "Oval", "O", "crosshair"},
      {"line", "Line", "L", "crosshair"},
      {"polygon", "Polygon", "P", "crosshair"},
      {"star", "Star", "S", "crosshair"},
      {"table", "Table", "B", "crosshair"},
      {"hand", "Hand", "H", "grab"},
      {"zoom", "Zoom", "Z", "zoom-in"},
  };
  return TOOLS;
}

namespace catalogue {

void registerToolCommands(const Context& context) {
  for (const ToolRecord& tool : builtInTools()) {
    context.editor.extensions().registerTool(tool);
    // The lambda captures this string by value, so it does not refer back to the table.
    std::string id = tool.id;
    CommandRecord record = command("tool." + tool.id, tool.label, {tool.shortcut}, "tools", {},
                                   [id](Editor& e, const Value&) { e.setTool(id); });
    // While text is edited the letters are typed.
    record.whileEditingText = false;
    context.add(std::move(record));
  }
}

}  // namespace catalogue

}  // namespace brisle::editor
