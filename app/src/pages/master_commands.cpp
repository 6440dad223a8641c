/*
 * Provides the editor's commands for master pages. Changes to the document go through editor.apply
 * under a label, while the master being edited is view state, held in editingMasterId and switched
 * by editMaster and leaveMasterEditing. Both clear the selection when they switch, so it doesn't
 * carry over between pages and masters.
 */
#include "brisle/editor/editor.h"
#include "brisle/editor/pages.h"

namespace brisle::editor {

namespace {

bool hasMaster(const Value& doc, std::string_view id) {
  for (const Value& master : doc["masters"].elements())
    if (master["id"].asStringView() == id) return true;
  return false;
}

}  // namespace

bool newMaster(Editor& editor, std::optional<std::string> name) {
  // Declared outside the edit so that the new master's id is at hand for editMaster afterwards.
  Value master;
  bool changed =
      editor.apply("New master page", [&](model::Draft& d) { master = model::addMaster(d, name); });
  // Has to follow the edit, as editMaster looks the id up in the document and refuses one it can't
  // find.
  if (changed) editMaster(editor, master["id"].asStringView());
  return changed;
}

bool deleteMasterById(Editor& editor, std::string_view id) {
  if (!hasMaster(editor.doc(), id)) return false;
  // Leave before deleting, or editingMasterId would name a master that is gone.
  if (editor.view()["editingMasterId"].asStringView() == id) leaveMasterEditing(editor);
  return editor.apply("Delete master", [&](model::Draft& d) { model::deleteMaster(d, id); });
}

bool renameMasterById(Editor& editor, std::string_view id, std::string_view name) {
  return editor.apply("Rename master", [&](model::Draft& d) { model::renameMaster(d, id, name); });
}

bool setMasterLeftMode(Editor& editor, std::string_view id, model::MasterLeftMode mode) {
  const char* label =
      mode == model::MasterLeftMode::SingleSided ? "Single-sided master" : "Two-page master";
  return editor.apply(label, [&](model::Draft& d) { model::setMasterLeft(d, id, mode); });
}

bool editMaster(Editor& editor, std::string_view masterId) {
  if (!hasMaster(editor.doc(), masterId)) return false;
  // Items selected on a page are not on the master: start with nothing
  // selected, as when the active page changes.
  editor.clearSelection();
  editor.setView(Value::object({{"editingMasterId", masterId}}));
  return true;
}

void leaveMasterEditing(Editor& editor) {
  // Outside master editing this does nothing, which keeps the selection on the page.
  if (editor.view()["editingMasterId"].isNull()) return;
  editor.clearSelection();
  editor.setView(Value::object({{"editingMasterId", nullptr}}));
}

}  // namespace brisle::editor
