#pragma once

// Editing text on the page: the text half of the editor's one selection,
// caret movement, and the text changes behind typing, Enter, Backspace and
// Delete.
//
// While text is edited the selection's `text` member holds `storyId`,
// `frameId` (the text frame showing the caret, or the table whose cell is
// edited) and `anchor` and `focus` positions (`para`, `offset` in UTF-16
// code units); `itemIds` holds exactly the frame or table. Every function
// here works on that record of the editor and leaves the publication to
// edit transactions, so undo restores the caret with the text.
//
// Text changes compute the next version of the edited story first, with
// the model's story operations, and then record it in one transaction
// that already knows the caret after the change. The story is diffed
// paragraph by paragraph, so a keystroke costs the history the edited
// paragraph only, however long the story. Typing and Enter coalesce under
// the key "typing", Backspace and Delete under "delete"; any change of the
// selection seals the history, so a click or an arrow key starts a new
// step.
//
// Caret movement by line asks the layout (the editor's text geometry
// services); without a layout it falls back to paragraph starts, so the
// functions work in a headless editor too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/text.h"
#include "brisle/model/value.h"

namespace brisle::editor {

class Editor;

using model::TextPosition;
using model::Value;

// The text member of the selection, decoded.
struct TextSelection {
  std::string storyId;
  std::string frameId;  // text frame, or the table of an edited cell
  TextPosition anchor;
  TextPosition focus;  // where the caret is

  bool collapsed() const { return anchor == focus; }
  model::OrderedPositions range() const { return model::orderPositions(anchor, focus); }
};

// A record {"para", "offset"}; reading tolerates missing members (0).
Value positionToValue(const TextPosition& position);
TextPosition positionFromValue(const Value& value);
Value textSelectionToValue(const TextSelection& selection);
std::optional<TextSelection> textSelectionFromValue(const Value& text);

// The selection's text member when its story and frame (or table) still
// exist, with both positions clamped into the story; null otherwise. The
// editor runs this after every transaction, undo and redo.
Value sanitizeTextSelection(const Value& doc, const Value& text);

enum class CaretUnit : std::uint8_t {
  Left,
  Right,
  WordLeft,
  WordRight,
  Up,
  Down,
  LineStart,
  LineEnd,
  StoryStart,
  StoryEnd,
};
// "left", "right", "wordLeft", … "storyEnd"; nothing for another name.
std::optional<CaretUnit> parseCaretUnit(std::string_view name);

enum class Extend : std::uint8_t { No, Yes };
enum class KeepPreferredX : std::uint8_t { No, Yes };
enum class DeleteUnit : std::uint8_t { Char, Word };
std::optional<DeleteUnit> parseDeleteUnit(std::string_view name);

// --- Selection --------------------------------------------------------------

bool isEditingText(const Editor& editor);
std::optional<TextSelection> textSelection(const Editor& editor);
std::optional<model::OrderedPositions> textRange(const Editor& editor);
// The story being edited, or null.
Value editedStory(const Editor& editor);
// The paragraph's right-to-left: resolved direction "rtl", or "auto" with
// a first letter of Arabic, Hebrew, Syriac, Thaana or N'Ko.
bool isRightToLeftParagraph(const Value& doc, const Value& paragraph);

// Only a text frame: the caret goes to the position, else to the start of
// the text the frame shows in the layout, else to the story start.
bool beginTextEdit(Editor& editor, std::string_view frameId,
                   std::optional<TextPosition> position = std::nullopt);
// Only a table cell that is not covered by a merged one.
bool beginCellEdit(Editor& editor, std::string_view tableId, std::size_t row, std::size_t col,
                   std::optional<TextPosition> position = std::nullopt);
// The frame (or table) being edited stays selected.
void endTextEdit(Editor& editor);

void setTextSelection(Editor& editor, TextPosition anchor,
                      std::optional<TextPosition> focus = std::nullopt,
                      KeepPreferredX keep = KeepPreferredX::No);
void moveCaret(Editor& editor, CaretUnit unit, Extend extend = Extend::No);
void selectAllText(Editor& editor);
void selectWordAt(Editor& editor, TextPosition position);
void selectParagraphAt(Editor& editor, TextPosition position);

// After the caret moved: when another plain frame of the chain shows the
// caret, it becomes the edited and selected frame and its page the active
// one. Notifies.
void followCaretFrame(Editor& editor);

// --- Text changes -----------------------------------------------------------
// Each is one transaction; false when nothing changed.

bool typeText(Editor& editor, std::string_view text);
bool insertParagraphBreak(Editor& editor);
bool insertSpecial(Editor& editor, char32_t character);
bool insertField(Editor& editor, model::FieldKind kind);
bool deleteBackward(Editor& editor, DeleteUnit unit = DeleteUnit::Char);
bool deleteForward(Editor& editor, DeleteUnit unit = DeleteUnit::Char);

// Labels and coalescing keys of the text transactions.
inline constexpr std::string_view TYPING_LABEL = "Typing";
inline constexpr std::string_view NEW_PARAGRAPH_LABEL = "New paragraph";
inline constexpr std::string_view INSERT_FIELD_LABEL = "Insert field";
inline constexpr std::string_view DELETE_LABEL = "Delete";
inline constexpr std::string_view TYPING_KEY = "typing";
inline constexpr std::string_view DELETE_KEY = "delete";

}  // namespace brisle::editor
