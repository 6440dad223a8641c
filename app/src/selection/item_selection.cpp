/*
 * Reads and changes which items are selected, and updates or deletes them. The selection lives in
 * the editor as a list of ids under "itemIds"; the functions here take a copy of the ids, then
 * write a new selection or run one edit over them.
 */
#include "brisle/editor/item_selection.h"

#include <algorithm>

#include "brisle/editor/editor.h"
#include "brisle/model/item_ops.h"

namespace brisle::editor {

using model::Value;

SelectMode selectModeFromName(std::string_view name) {
  if (name == "add") return SelectMode::Add;
  if (name == "toggle") return SelectMode::Toggle;
  return SelectMode::Replace;
}

std::vector<std::string> selectedItemIds(const Editor& editor) {
  std::vector<std::string> ids;
  for (const Value& id : editor.selection()["itemIds"].elements())
    ids.push_back(id.asString());
  return ids;
}

// From [a, b], toggling [b, c] gives [a, c], and adding [b, c] gives [a, b, c]. Replace starts
// from an empty list, yet repeated ids still enter only once.
void selectItems(Editor& editor, std::span<const std::string> ids, SelectMode mode) {
  std::vector<std::string> next;
  if (mode != SelectMode::Replace) next = selectedItemIds(editor);
  for (const std::string& id : ids) {
    auto found = std::find(next.begin(), next.end(), id);
    if (found == next.end())
      next.push_back(id);
    else if (mode == SelectMode::Toggle)
      next.erase(found);
  }
  std::vector<Value> list(next.begin(), next.end());
  // Pending formatting and the text selection are dropped, so neither carries over to the newly
  // selected items.
  editor.setPendingFormat(Value());
  editor.setPendingCharStyleId(std::nullopt);
  editor.select(Value::object({{"itemIds", Value::array(std::move(list))}, {"text", nullptr}}));
}

bool updateSelectedItems(Editor& editor, const Value& partial, const std::string& label) {
  std::vector<std::string> ids = selectedItemIds(editor);
  if (ids.empty()) return false;
  // One edit covers all the items, under a single label.
  return editor.apply(label, [&](model::Draft& draft) {
    for (const std::string& id : ids)
      model::updateItem(draft, id, partial);
  });
}

bool deleteSelection(Editor& editor) {
  std::vector<std::string> ids;
  // Locked items are left in place; when all selected items are locked, no edit is made and the
  // result is false.
  for (const Value& item : editor.selectedItems())
    if (!item["locked"].isTrue()) ids.push_back(item["id"].asString());
  if (ids.empty()) return false;
  return editor.apply("Delete", [&](model::Draft& draft) { model::deleteItems(draft, ids); });
}

}  // namespace brisle::editor
