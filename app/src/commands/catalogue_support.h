#pragma once

// What the catalogue's groups share: the context they register into, the
// enablement shorthands of the catalogue (items, text, editing, frame,
// pictures, shapes, cell) and small builders for records.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/editor/commands.h"
#include "brisle/editor/editor.h"
#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::editor::catalogue {

using model::Value;

struct Context {
  Editor& editor;
  std::shared_ptr<CommandHost> host;
  ApplicationState* app;

  void add(CommandRecord record) const { editor.extensions().registerCommand(std::move(record)); }
};

using Predicate = std::function<bool(const Editor&)>;
using Effect = std::function<void(Editor&, const Value&)>;

CommandRecord command(std::string id, std::string label, std::vector<std::string> shortcut,
                      std::string category, Predicate isEnabled = {}, Effect run = {});
// A toggle: `isChecked` gives its state.
CommandRecord toggle(std::string id, std::string label, std::vector<std::string> shortcut,
                     std::string category, Predicate isEnabled, Predicate isChecked, Effect run);
// A command whose effect is not part of this build yet: it keeps its place,
// label and shortcut (so its key is consumed instead of reaching the
// browser) and stays disabled.
CommandRecord unavailable(std::string id, std::string label, std::vector<std::string> shortcut,
                          std::string category);
struct UnavailableRecord {
  const char* id;
  const char* label;
  std::vector<std::string> shortcut;
  const char* category;
};
void addUnavailable(const Context& context, const std::vector<UnavailableRecord>& records);
// A command whose work the shell does (a dialog, a file picker): enabled
// while the shell performs `action` and `isEnabled` holds.
CommandRecord shellAction(const Context& context, std::string id, std::string label,
                          std::vector<std::string> shortcut, std::string category,
                          std::string action, Value argument = Value(), Predicate isEnabled = {});
// The same for a dialog of the shell ("dialog:" + id).
CommandRecord dialogCommand(const Context& context, std::string id, std::string label,
                            std::vector<std::string> shortcut, std::string category,
                            std::string dialog, Value props = Value(), Predicate isEnabled = {});

// Clear Formatting, registered with the application's dialog commands.
CommandRecord clearFormattingCommand();

// ---- Enablement shorthands

bool editing(const Editor& editor);
// At least one item selected and no text being edited.
bool items(const Editor& editor);
// Text is being edited, or a selected item is a text frame or a table.
bool text(const Editor& editor);
// The text frame that is selected or holds the caret.
std::optional<Value> frame(const Editor& editor);
bool hasFrame(const Editor& editor);
std::vector<Value> selectedOfType(const Editor& editor, std::string_view type);
std::size_t selectionCount(const Editor& editor);

// ---- Effects

// Ids of the selected items (the frame being edited while editing).
std::vector<std::string> selectedIds(const Editor& editor);
// One transaction over the selected items; the selection stays.
void changeSelected(
    Editor& editor, const std::string& label,
    const std::function<void(model::Draft&, const std::vector<std::string>&)>& change);
// Sets `partial` on every selected item of the given type ("" for any).
void updateSelected(Editor& editor, const std::string& label, std::string_view type,
                    const Value& partial);
// True when every selected item of the type has `key` equal to `value`.
bool allSelectedHave(const Editor& editor, std::string_view type, const model::Path& key,
                     const Value& value);
// Selects the items and records that as the step's selection.
Value itemSelection(const std::vector<std::string>& ids);

// The groups, in catalogue order.
void registerEditCommands(const Context& context);
void registerTextFormatCommands(const Context& context);
void registerInsertTextCommands(const Context& context);
void registerArrangeCommands(const Context& context);
void registerPageCommands(const Context& context);
void registerViewCommands(const Context& context);
void registerToolCommands(const Context& context);
void registerFileCommands(const Context& context);
void registerClipboardAndDialogCommands(const Context& context);
void registerObjectCommands(const Context& context);
void registerInsertItemCommands(const Context& context);
void registerApplicationPageCommands(const Context& context);
void registerApplicationViewCommands(const Context& context);

}  // namespace brisle::editor::catalogue
