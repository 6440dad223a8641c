#pragma once

// Formatting either kind of selection, and reporting its format to the
// panels.
//
// A text selection formats its one range of the edited story; a selection
// of items formats the whole stories of its text frames and of the cells of
// its tables, each story once. Character formatting with a collapsed caret
// changes nothing in the publication: it becomes the editor's pending
// format, which the next typed text takes and any selection change drops
// — except in an empty paragraph, whose one run takes it at once so that
// it survives a caret move.
//
// The reported format holds only the members that are equal over the whole
// selection; a member that is absent means "mixed" to the panels.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/text.h"
#include "brisle/model/value.h"

namespace brisle::editor {

class Editor;

using model::Value;

struct FormattingTarget {
  std::string storyId;
  model::TextPosition from;
  model::TextPosition to;

  friend bool operator==(const FormattingTarget&, const FormattingTarget&) = default;
};

std::vector<FormattingTarget> formattingTargets(const Editor& editor);

// `props` is a partial CharProps record; `charStyleId`, when given, is a
// character style id or null. True when the publication changed.
bool setCharProps(Editor& editor, const Value& props,
                  const std::optional<Value>& charStyleId = std::nullopt);
bool setParagraphProps(Editor& editor, const Value& props);
// The style replaces the paragraphs' local paragraph properties.
bool applyParagraphStyle(Editor& editor, const Value& styleId);
bool applyCharacterStyle(Editor& editor, const Value& styleId);

// {"char": common CharProps with the pending format laid over them,
//  "para": common ParagraphProps, "paragraphStyleId": the common style id
//  (absent when the paragraphs differ)}; empty records without targets.
Value getSelectionFormat(const Editor& editor);

inline constexpr std::string_view FORMAT_LABEL = "Format";
inline constexpr std::string_view FORMAT_TEXT_LABEL = "Format text";
inline constexpr std::string_view FORMAT_PARAGRAPH_LABEL = "Format paragraph";
inline constexpr std::string_view APPLY_STYLE_LABEL = "Apply style";

}  // namespace brisle::editor
