/*
 * Builds the command records that the groups register, and supplies the predicates and selection
 * edits they share. All builders end in `command`; the host-bound ones add a predicate that asks
 * the CommandHost each time and an effect that calls its `perform`. The edit helpers read the
 * selection first and open a transaction only if something matched, so a command with no target
 * leaves no step behind.
 */
#include "catalogue_support.h"

#include "brisle/editor/text_editing.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/items.h"

namespace brisle::editor::catalogue {

// Fields without a parameter here keep their defaults. A caller that needs another value, as
// edit.delete does for whileEditingText, changes the record before adding it.
CommandRecord command(std::string id, std::string label, std::vector<std::string> shortcut,
                      std::string category, Predicate isEnabled, Effect run) {
  CommandRecord record;
  record.id = std::move(id);
  record.label = std::move(label);
  record.shortcut = std::move(shortcut);
  record.category = std::move(category);
  record.isEnabled = std::move(isEnabled);
  record.run = std::move(run);
  return record;
}

CommandRecord toggle(std::string id, std::string label, std::vector<std::string> shortcut,
                     std::string category, Predicate isEnabled, Predicate isChecked, Effect run) {
  CommandRecord record = command(std::move(id), std::move(label), std::move(shortcut),
                                 std::move(category), std::move(isEnabled), std::move(run));
  record.isChecked = std::move(isChecked);
  return record;
}

// The predicate is constantly false and `run` stays empty, so the record must not be run without
// checking that it is enabled.
CommandRecord unavailable(std::string id, std::string label, std::vector<std::string> shortcut,
                          std::string category) {
  return command(std::move(id), std::move(label), std::move(shortcut), std::move(category),
                 [](const Editor&) { return false; });
}

void addUnavailable(const Context& context, const std::vector<UnavailableRecord>& records) {
  for (const UnavailableRecord& record : records)
    context.add(unavailable(record.id, record.label, record.shortcut, record.category));
}

CommandRecord shellAction(const Context& context, std::string id, std::string label,
                          std::vector<std::string> shortcut, std::string category,
                          std::string action, Value argument, Predicate isEnabled) {
  // Captured by value so the record shares ownership of the host and does not refer to the
  // context, which may be gone when the command runs.
  std::shared_ptr<CommandHost> host = context.host;
  auto enabled = [host, action, isEnabled](const Editor& editor) {
    // The order matters: the host is tested before it is used, and an empty isEnabled means no
    // further condition. Calling an empty std::function would throw.
    return host && host->performs(action) && (!isEnabled || isEnabled(editor));
  };
  auto run = [host, action, argument](Editor&, const Value& given) {
    // A non-null value from the caller replaces the preset argument entirely; the two are not
    // merged. The host is used without a test, so this relies on `enabled` having held.
    host->perform(action, given.isNull() ? argument : given);
  };
  return command(std::move(id), std::move(label), std::move(shortcut), std::move(category),
                 std::move(enabled), std::move(run));
}

CommandRecord dialogCommand(const Context& context, std::string id, std::string label,
                            std::vector<std::string> shortcut, std::string category,
                            std::string dialog, Value props, Predicate isEnabled) {
  std::shared_ptr<CommandHost> host = context.host;
  // The host is asked with the bare dialog id but performs the prefixed action: "find" here
  // becomes "dialog:find" below.
  auto enabled = [host, dialog, isEnabled](const Editor& editor) {
    return host && host->draws(dialog) && (!isEnabled || isEnabled(editor));
  };
  // The caller's value is ignored, unlike in shellAction; a dialog always receives the props fixed
  // at registration.
  auto run = [host, dialog, props](Editor&, const Value&) {
    host->perform("dialog:" + dialog, props);
  };
  return command(std::move(id), std::move(label), std::move(shortcut), std::move(category),
                 std::move(enabled), std::move(run));
}

bool editing(const Editor& editor) {
  return isEditingText(editor);
}

bool items(const Editor& editor) {
  return !editing(editor) && !editor.selection()["itemIds"].empty();
}

// Returns copies, so the result stays usable while a later transaction changes the document. An
// empty type matches every item.
std::vector<Value> selectedOfType(const Editor& editor, std::string_view type) {
  std::vector<Value> found;
  for (const Value& item : editor.selectedItems())
    if (type.empty() || item["type"].asStringView() == type) found.push_back(item);
  return found;
}

std::size_t selectionCount(const Editor& editor) {
  return editor.selection()["itemIds"].size();
}

bool text(const Editor& editor) {
  if (editing(editor)) return true;
  for (const Value& item : editor.selectedItems()) {
    std::string_view type = item["type"].asStringView();
    if (type == "text" || type == "table") return true;
  }
  return false;
}

// A text selection takes precedence over selected items. If its frameId leads to something other
// than a text frame, the answer is none, with no fallback to the item selection. Without a text
// selection the first selected text frame is used, even if several are selected.
std::optional<Value> frame(const Editor& editor) {
  const Value& textSelection = editor.selection()["text"];
  if (textSelection.isObject()) {
    Value shown = model::getItem(editor.doc(), textSelection["frameId"].asStringView());
    if (shown["type"].asStringView() == "text") return shown;
    return std::nullopt;
  }
  std::vector<Value> frames = selectedOfType(editor, "text");
  if (frames.empty()) return std::nullopt;
  return frames.front();
}

bool hasFrame(const Editor& editor) {
  return frame(editor).has_value();
}

std::vector<std::string> selectedIds(const Editor& editor) {
  std::vector<std::string> ids;
  for (const Value& id : editor.selection()["itemIds"].elements())
    ids.push_back(id.asString());
  return ids;
}

// The ids are collected before the transaction starts, so the change works on the selection as it
// was when the command was called.
void changeSelected(
    Editor& editor, const std::string& label,
    const std::function<void(model::Draft&, const std::vector<std::string>&)>& change) {
  std::vector<std::string> ids = selectedIds(editor);
  if (ids.empty()) return;
  editor.apply(label, [&](model::Draft& draft) { change(draft, ids); });
}

// Filters by type before opening the transaction, so a selection without a matching item changes
// nothing. All matches receive the same partial in one step.
void updateSelected(Editor& editor, const std::string& label, std::string_view type,
                    const Value& partial) {
  std::vector<std::string> ids;
  for (const Value& item : selectedOfType(editor, type))
    ids.push_back(item["id"].asString());
  if (ids.empty()) return;
  editor.apply(label, [&](model::Draft& draft) {
    for (const std::string& id : ids)
      model::updateItem(draft, id, partial);
  });
}

bool allSelectedHave(const Editor& editor, std::string_view type, const model::Path& key,
                     const Value& value) {
  std::vector<Value> found = selectedOfType(editor, type);
  // No match counts as false, not as vacuously true; otherwise a toggle based on this would appear
  // checked with nothing selected.
  if (found.empty()) return false;
  for (const Value& item : found)
    if (model::getIn(item, key) != value) return false;
  return true;
}

// Sets "text" to null explicitly, so that no text selection stays beside the items. For the ids a
// and b the result is itemIds [a, b] and text null.
Value itemSelection(const std::vector<std::string>& ids) {
  std::vector<Value> list(ids.begin(), ids.end());
  return Value::object({{"itemIds", Value::array(std::move(list))}, {"text", nullptr}});
}

}  // namespace brisle::editor::catalogue
