#pragma once

// The item half of the editor's selection: choosing items by id with the
// modes a click with or without modifiers needs, and the operations that
// apply to whatever items are selected. The text half (a caret or range in
// one story) lives with text editing; choosing items always ends it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::editor {

class Editor;

enum class SelectMode : std::uint8_t {
  Replace,  // exactly these ids
  Add,      // the existing ids, then the new ones not yet present
  Toggle,   // each id removed if present, added at the end otherwise
};

// "replace", "add" or "toggle"; anything else is Replace.
SelectMode selectModeFromName(std::string_view name);

// Clears the text selection and the pending formatting, seals the history
// and notifies.
void selectItems(Editor& editor, std::span<const std::string> ids,
                 SelectMode mode = SelectMode::Replace);
std::vector<std::string> selectedItemIds(const Editor& editor);

// One transaction over every selected item (locked ones included: the
// properties panel may unlock them); false when nothing is selected.
bool updateSelectedItems(Editor& editor, const model::Value& partial,
                         const std::string& label = "Change properties");
// Deletes the selected unlocked items as "Delete"; the selection becomes
// what is left of it.
bool deleteSelection(Editor& editor);

}  // namespace brisle::editor
