// The keys of the hidden text input while text is edited. Handled keys are
// consumed; the others go on to the command catalogue (Ctrl+B, Ctrl+Z …)
// or to the browser.

#include "brisle/canvas/canvas_controller.h"
#include "brisle/canvas/text_canvas.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/items.h"

namespace brisle::canvas {

namespace {

using editor::CaretUnit;
using editor::DeleteUnit;
using editor::Extend;

// What a key does, decided from the key and its modifiers alone.
enum class KeyAction : unsigned char {
  // The key is not consumed: handleKey returns false for it.
  None,
  Move,
  DeleteBackward,
  DeleteToLineStart,
  DeleteForward,
  ParagraphBreak,
  LineBreak,
  Tab,
  NextCell,
  PreviousCell,
  // Consumes the key without changing the text.
  Swallow,
  Leave,
};

// The unit matters only for Move, and deleteUnit only for DeleteBackward and DeleteForward. A
// default decision means the key is not handled.
struct KeyDecision {
  KeyAction action = KeyAction::None;
  CaretUnit unit = CaretUnit::Left;
  DeleteUnit deleteUnit = DeleteUnit::Char;
};

// Shift is not looked at for caret moves, since handleKey turns it into extending the selection.
// Character keys fall through to the end undecided, and their text comes as an input event.
KeyDecision decide(const CanvasEvent& event, KeyPlatform platform, bool inCell) {
  const Modifiers& m = event.modifiers;
  const bool apple = platform == KeyPlatform::Apple;
  // Apple uses Alt for words and Meta for commands; elsewhere Ctrl does both, and the key decides
  // which is meant.
  const bool word = apple ? m.alt : m.ctrl;
  const bool command = apple ? m.meta : m.ctrl;
  const std::string& key = event.key;
  auto move = [](CaretUnit unit) { return KeyDecision{KeyAction::Move, unit}; };
  if (key == "ArrowLeft" || key == "ArrowRight") {
    const bool left = key == "ArrowLeft";
    if (apple && m.meta) return move(left ? CaretUnit::LineStart : CaretUnit::LineEnd);
    // Must come before the Ctrl test below: Ctrl+Left is a word move on other platforms, while on
    // Apple it falls through to that test and is left unhandled.
    if (word) return move(left ? CaretUnit::WordLeft : CaretUnit::WordRight);
    if (m.ctrl || m.meta) return {};
    return move(left ? CaretUnit::Left : CaretUnit::Right);
  }
  if (key == "ArrowUp" || key == "ArrowDown") {
    const bool up = key == "ArrowUp";
    if (apple && m.meta) return move(up ? CaretUnit::StoryStart : CaretUnit::StoryEnd);
    if (m.ctrl || m.meta) return {};
    return move(up ? CaretUnit::Up : CaretUnit::Down);
  }
  if (key == "Home" || key == "End") {
    const bool home = key == "Home";
    // Either modifier works on both platforms, unlike with the arrow keys.
    if (m.ctrl || m.meta) return move(home ? CaretUnit::StoryStart : CaretUnit::StoryEnd);
    return move(home ? CaretUnit::LineStart : CaretUnit::LineEnd);
  }
  if (key == "Backspace") {
    if (apple && m.meta) return {KeyAction::DeleteToLineStart};
    return {KeyAction::DeleteBackward, CaretUnit::Left, word ? DeleteUnit::Word : DeleteUnit::Char};
  }
  if (key == "Delete")
    return {KeyAction::DeleteForward, CaretUnit::Left, word ? DeleteUnit::Word : DeleteUnit::Char};
  if (key == "Enter") {
    // Only the platform's command key leaves Enter to others; on Apple, Ctrl+Enter still breaks
    // the paragraph.
    if (command) return {};
    return {m.shift ? KeyAction::LineBreak : KeyAction::ParagraphBreak};
  }
  if (key == "Tab") {
    if (command || m.alt) return {};
    if (inCell) return {m.shift ? KeyAction::PreviousCell : KeyAction::NextCell};
    // Shift+Tab has no meaning outside a cell but is consumed all the same, as the browser would
    // otherwise move the focus out of the input.
    return {m.shift ? KeyAction::Swallow : KeyAction::Tab};
  }
  if (key == "Escape") return {KeyAction::Leave};
  return {};
}

// While a cell is edited, the selection's frame id is the id of its table.
bool editingCell(const editor::Editor& editor) {
  std::optional<editor::TextSelection> selection = editor::textSelection(editor);
  return selection &&
         model::getItem(editor.doc(), selection->frameId)["type"].asStringView() == "table";
}

}  // namespace

bool TextCanvas::handleKey(const CanvasEvent& event) {
  editor::Editor& editor = canvas_.editor();
  // An input method owns the keys while it composes ("Process" is the key
  // of keyCode 229).
  if (composition_ || event.key == "Process" || !editor::isEditingText(editor)) return false;
  const KeyDecision decision = decide(event, platform_, editingCell(editor));
  const Extend extend = event.modifiers.shift ? Extend::Yes : Extend::No;
  switch (decision.action) {
    case KeyAction::None:
      return false;
    case KeyAction::Move:
      editor::moveCaret(editor, decision.unit, extend);
      break;
    case KeyAction::DeleteBackward:
      editor::deleteBackward(editor, decision.deleteUnit);
      break;
    case KeyAction::DeleteToLineStart:
      // Extending the selection to the line start first lets a single backward deletion remove
      // that whole range.
      editor::moveCaret(editor, CaretUnit::LineStart, Extend::Yes);
      editor::deleteBackward(editor);
      break;
    case KeyAction::DeleteForward:
      editor::deleteForward(editor, decision.deleteUnit);
      break;
    case KeyAction::ParagraphBreak:
      editor::insertParagraphBreak(editor);
      break;
    case KeyAction::LineBreak:
      editor::insertSpecial(editor, model::LINE_BREAK);
      break;
    case KeyAction::Tab:
      editor::insertSpecial(editor, model::TAB);
      break;
    case KeyAction::NextCell:
    case KeyAction::PreviousCell:
      // The result is ignored on purpose of the key: Tab in the last cell moves nowhere but still
      // counts as handled.
      moveToCell(decision.action == KeyAction::NextCell ? 1 : -1);
      break;
    case KeyAction::Swallow:
      break;
    case KeyAction::Leave:
      // Returns early because no caret is left to blink or scroll to; only the repaint is needed.
      editor::endTextEdit(editor);
      canvas_.invalidate();
      return true;
  }
  restartBlink(event.timeMs);
  afterCaretChange();
  return true;
}

// Moves the editing by step cells and selects the text of the new cell. Returns false, with the
// editing unchanged, at either end of the table; it does not wrap round.
bool TextCanvas::moveToCell(int step) {
  editor::Editor& editor = canvas_.editor();
  std::optional<editor::TextSelection> selection = editor::textSelection(editor);
  if (!selection) return false;
  const model::Value table = model::getItem(editor.doc(), selection->frameId);
  const model::Value& rows = table["cells"];
  // Cells in row-major order, without the covered ones.
  std::vector<std::pair<std::size_t, std::size_t>> cells;
  std::ptrdiff_t current = -1;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const model::Value& cell = rows[r][c];
      // Covered cells are left out before counting. In a 2 by 2 table with cell 0, 1 covered the
      // list is 0, 0 then 1, 0 then 1, 1, so a step of 1 from the first cell goes to 1, 0.
      if (cell["merged"].isTrue()) continue;
      if (cell["storyId"].asStringView() == selection->storyId)
        current = static_cast<std::ptrdiff_t>(cells.size());
      cells.emplace_back(r, c);
    }
  const std::ptrdiff_t target = current + step;
  // A negative current means the edited story was not found in the cells. Without that test a step
  // of 1 would give target 0 and jump to the first cell.
  if (current < 0 || target < 0 || target >= static_cast<std::ptrdiff_t>(cells.size()))
    return false;
  const auto [row, col] = cells[static_cast<std::size_t>(target)];
  if (!editor::beginCellEdit(editor, selection->frameId, row, col)) return false;
  editor::selectAllText(editor);
  return true;
}

}  // namespace brisle::canvas
