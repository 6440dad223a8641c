/*
 * Registers undo, redo, delete, duplicate, select all and deselect. Undo and redo go to the
 * editor's history, while the rest work on the selection, and select all and deselect first look
 * at whether text is being edited, because the same keys then act on the text.
 */
#include "brisle/editor/chain_editing.h"
#include "brisle/editor/clipboard.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/copy_ops.h"
#include "brisle/model/items.h"
#include "catalogue_support.h"

namespace brisle::editor::catalogue {

namespace {

using model::Value;

// Locked items stay; the selection is emptied either way.
void deleteSelected(Editor& editor) {
  if (!deleteSelectedContent(editor)) editor.clearSelection();
}

// Selecting the copies means that a repeated Duplicate starts from the latest copies, not from the
// originals.
void duplicateSelected(Editor& editor) {
  std::vector<std::string> ids = selectedIds(editor);
  std::vector<std::string> copies;
  editor.apply("Duplicate",
               [&](model::Draft& draft) { copies = model::duplicateItems(draft, ids, 12, 12); });
  if (!copies.empty()) editor.select(itemSelection(copies));
}

void selectAll(Editor& editor) {
  if (isEditingText(editor)) {
    selectAllText(editor);
    return;
  }
  // Gathers the items of the active container, leaving out locked and hidden ones: of five items
  // with one locked and one hidden, three are selected. If the container is not found the list
  // stays empty and so does the selection.
  std::vector<std::string> ids;
  if (auto container = model::containerById(editor.doc(), editor.activeContainerId()))
    for (const Value& item : container->items().elements())
      if (!item["locked"].isTrue() && !item["hidden"].isTrue())
        ids.push_back(item["id"].asString());
  editor.select(itemSelection(ids));
}

// Each call undoes one layer, innermost first. With a link pending during a text edit, the first
// Escape drops the link, the second ends the edit and a third clears the selection; testing in
// another order would end the edit with the link still pending.
void deselect(Editor& editor) {
  if (!editor.pendingLink().isNull()) {
    setPendingLink(editor, Value());
  } else if (isEditingText(editor)) {
    endTextEdit(editor);
  } else {
    editor.clearSelection();
  }
}

}  // namespace

void registerEditCommands(const Context& context) {
  context.add(command(
      "edit.undo", "Undo", {"Mod+Z"}, "edit", [](const Editor& e) { return e.history().canUndo(); },
      [](Editor& e, const Value&) { e.undo(); }));
  context.add(command(
      "edit.redo", "Redo", {"Mod+Shift+Z", "Mod+Y"}, "edit",
      [](const Editor& e) { return e.history().canRedo(); },
      [](Editor& e, const Value&) { e.redo(); }));
  // Held in a variable because whileEditingText is not a parameter of `command` and has to be set
  // before the record is moved into the registry.
  CommandRecord remove = command("edit.delete", "Delete", {"Delete", "Backspace"}, "edit", items,
                                 [](Editor& e, const Value&) { deleteSelected(e); });
  // While text is edited these keys delete characters.
  remove.whileEditingText = false;
  context.add(std::move(remove));
  context.add(command("edit.duplicate", "Duplicate", {"Mod+D"}, "edit", items,
                      [](Editor& e, const Value&) { duplicateSelected(e); }));
  context.add(command("edit.selectAll", "Select All", {"Mod+A"}, "edit", {},
                      [](Editor& e, const Value&) { selectAll(e); }));
  context.add(command("edit.deselect", "Deselect", {"Escape"}, "edit", {},
                      [](Editor& e, const Value&) { deselect(e); }));
}

}  // namespace brisle::editor::catalogue
