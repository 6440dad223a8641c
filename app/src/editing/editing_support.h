#pragma once

// Helpers shared by the text-editing operations: finding the story and the
// container being edited, and storing a text selection without the
// side effects of the public selection functions.

#include <optional>
#include <string>
#include <string_view>

#include "brisle/editor/text_editing.h"
#include "brisle/model/value.h"

namespace brisle::editor {

class Editor;

namespace editing_detail {

// The story record, or null.
const Value& storyById(const Value& doc, std::string_view storyId);
// The paragraph text in UTF-16, the unit of every offset.
std::u16string paragraphText16(const Value& story, std::size_t para);
// `meta.lang`: caret stops and words follow the publication's language.
std::string_view documentLang(const Value& doc);
// The story of a table cell, or nothing for a missing or merged cell.
std::optional<std::string> cellStoryId(const Value& table, std::size_t row, std::size_t col);

// {"itemIds": [frameId], "text": ...}
Value selectionValue(const TextSelection& selection);
// Makes the text selection current: the pending formatting is dropped (and
// `preferredX` unless kept), the history sealed; nothing is notified.
void storeSelection(Editor& editor, const TextSelection& selection, KeepPreferredX keep);

}  // namespace editing_detail
}  // namespace brisle::editor
