/*
 * Keeps the current text selection as a plain record in the session's selection and converts
 * between that record and TextSelection. Other operations read it through textSelection, which
 * hands out a copy, or nothing when the story is gone; they change the copy and store it again.
 * beginTextEdit, beginCellEdit and setTextSelection clamp the positions to the story and then
 * commit, which stores the selection, seals the history and notifies. Selecting everything, a word
 * or a paragraph means working out a range and passing it to setTextSelection, so these need an
 * edit already in progress.
 */
#include <algorithm>

#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/items.h"
#include "brisle/model/styles.h"
#include "brisle/model/text_boundaries.h"
#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"
#include "editing/editing_support.h"

namespace brisle::editor {

using namespace editing_detail;

namespace editing_detail {

const Value& storyById(const Value& doc, std::string_view storyId) {
  return doc["stories"][storyId];
}

std::u16string paragraphText16(const Value& story, std::size_t para) {
  return model::unicode::utf8ToUtf16(model::paragraphText(story["paragraphs"][para]));
}

std::string_view documentLang(const Value& doc) {
  return doc["meta"]["lang"].asStringView();
}

std::optional<std::string> cellStoryId(const Value& table, std::size_t row, std::size_t col) {
  const Value& cell = table["cells"][row][col];
  // A merged cell is refused even if it still carries a storyId.
  if (!cell.isObject() || cell["merged"].isTrue() || !cell["storyId"].isString())
    return std::nullopt;
  return cell["storyId"].asString();
}

Value selectionValue(const TextSelection& selection) {
  // The container is listed as the selected item alongside the text. For a cell edit that id is
  // the table's.
  return Value::object({{"itemIds", Value::array({Value(selection.frameId)})},
                        {"text", textSelectionToValue(selection)}});
}

void storeSelection(Editor& editor, const TextSelection& selection, KeepPreferredX keep) {
  editor.clearPendingFormat();
  if (keep == KeepPreferredX::No) editor.setPreferredX(std::nullopt);
  editor.session().setSelection(selectionValue(selection));
  // Sealing ends the current history step, so typing after the caret has moved does not join the
  // typing before it.
  editor.history().seal();
}

}  // namespace editing_detail

namespace {

// Sets the selection and tells the listeners.
void commit(Editor& editor, const TextSelection& selection,
            KeepPreferredX keep = KeepPreferredX::No) {
  storeSelection(editor, selection, keep);
  editor.notify();
}

bool isRightToLeftScript(std::string_view script) {
  return script == "Arab" || script == "Hebr" || script == "Syrc" || script == "Thaa" ||
         script == "Nkoo";
}

// The frame or table shows the story: the frame is in its chain, or one of
// the table's cells holds it.
bool containerShowsStory(const Value& doc, const Value& story, std::string_view containerId) {
  // Chain membership is tested first, since it needs no item lookup; only tables go on to the
  // search of their cells.
  for (const Value& id : story["frameIds"].elements())
    if (id.asStringView() == containerId) return true;
  const Value item = model::getItem(doc, containerId);
  if (item["type"].asStringView() != "table") return false;
  for (const Value& row : item["cells"].elements())
    for (const Value& cell : row.elements())
      if (cell["storyId"] == story["id"]) return true;
  return false;
}

}  // namespace

Value positionToValue(const TextPosition& position) {
  return Value::object({{"para", position.para}, {"offset", position.offset}});
}

TextPosition positionFromValue(const Value& value) {
  auto index = [](const Value& v) {
    double n = v.asNumber(0);
    // Missing, negative and NaN values become 0, because converting a negative or NaN double to an
    // unsigned index is undefined. Fractions are cut off: 3.9 gives 3.
    return n > 0 ? static_cast<std::size_t>(n) : std::size_t{0};
  };
  return {index(value["para"]), index(value["offset"])};
}

Value textSelectionToValue(const TextSelection& selection) {
  return Value::object({{"storyId", selection.storyId},
                        {"frameId", selection.frameId},
                        {"anchor", positionToValue(selection.anchor)},
                        {"focus", positionToValue(selection.focus)}});
}

std::optional<TextSelection> textSelectionFromValue(const Value& text) {
  // Checks the shape alone. Whether the story exists and the positions lie inside it is left to
  // textSelection and sanitizeTextSelection.
  if (!text.isObject() || !text["storyId"].isString()) return std::nullopt;
  return TextSelection{text["storyId"].asString(), text["frameId"].asString(),
                       positionFromValue(text["anchor"]), positionFromValue(text["focus"])};
}

// Fits a stored selection to a document that may have changed since. The result is null if the
// story is gone or the container no longer shows it; otherwise positions beyond the text are
// clamped.
Value sanitizeTextSelection(const Value& doc, const Value& text) {
  std::optional<TextSelection> selection = textSelectionFromValue(text);
  if (!selection) return Value();
  const Value& story = storyById(doc, selection->storyId);
  if (!story.isObject() || !containerShowsStory(doc, story, selection->frameId)) return Value();
  selection->anchor = model::clampPosition(story, selection->anchor);
  selection->focus = model::clampPosition(story, selection->focus);
  // Rebuilding the record also drops members that textSelectionToValue does not write, so such a
  // record compares as changed.
  Value clean = textSelectionToValue(*selection);
  // Keep the very record when nothing changed, so that equality checks of
  // listeners stay cheap.
  return clean == text ? text : clean;
}

std::optional<CaretUnit> parseCaretUnit(std::string_view name) {
  static constexpr std::pair<std::string_view, CaretUnit> NAMES[] = {
      {"left", CaretUnit::Left},
      {"right", CaretUnit::Right},
      {"wordLeft", CaretUnit::WordLeft},
      {"wordRight", CaretUnit::WordRight},
      {"up", CaretUnit::Up},
      {"down", CaretUnit::Down},
      {"lineStart", CaretUnit::LineStart},
      {"lineEnd", CaretUnit::LineEnd},
      {"storyStart", CaretUnit::StoryStart},
      {"storyEnd", CaretUnit::StoryEnd},
  };
  // Names must match exactly, including case; an unknown one gives nothing.
  for (const auto& [text, unit] : NAMES)
    if (text == name) return unit;
  return std::nullopt;
}

std::optional<DeleteUnit> parseDeleteUnit(std::string_view name) {
  if (name == "char") return DeleteUnit::Char;
  if (name == "word") return DeleteUnit::Word;
  return std::nullopt;
}

bool isEditingText(const Editor& editor) {
  return textSelection(editor).has_value();
}

// Decodes the record anew on each call and checks that its story exists. It neither clamps the
// positions nor checks the container, so callers that need that do it themselves.
std::optional<TextSelection> textSelection(const Editor& editor) {
  std::optional<TextSelection> selection = textSelectionFromValue(editor.selection()["text"]);
  if (!selection || !storyById(editor.doc(), selection->storyId).isObject()) return std::nullopt;
  return selection;
}

std::optional<model::OrderedPositions> textRange(const Editor& editor) {
  std::optional<TextSelection> selection = textSelection(editor);
  if (!selection) return std::nullopt;
  // Ordered by place in the text, so a backward selection comes out with its start first.
  return selection->range();
}

Value editedStory(const Editor& editor) {
  std::optional<TextSelection> selection = textSelection(editor);
  // Returns the story by value, and null when no text is being edited; callers test isObject for
  // that.
  return selection ? storyById(editor.doc(), selection->storyId) : Value();
}

bool isRightToLeftParagraph(const Value& doc, const Value& paragraph) {
  model::TextDirection direction = model::resolveParagraphProps(doc, paragraph).direction;
  // An explicit direction settles it; the text is examined only for Auto.
  if (direction != model::TextDirection::Auto) return direction == model::TextDirection::Rtl;
  std::u16string text = model::unicode::utf8ToUtf16(model::paragraphText(paragraph));
  for (std::size_t i = 0; i < text.size();) {
    model::unicode::DecodedCodePoint cp = model::unicode::codePointAt(text, i);
    // The comparison relies on the letter categories coming first in the enum, up to Lo. Digits,
    // spaces and punctuation are skipped, so "12. " followed by a Hebrew letter reads right to
    // left. The first letter decides, whatever follows it.
    if (model::unicode::generalCategory(cp.cp) <= model::unicode::GeneralCategory::Lo)
      return isRightToLeftScript(model::unicode::scriptCode(cp.cp));
    // At least one unit is consumed each time, so a decoded length of 0 cannot stall the loop.
    i += std::max<std::size_t>(cp.length, 1);
  }
  // Text without letters, including an empty paragraph, reads left to right.
  return false;
}

// Starts editing in a text frame, at the given position or where the frame's visible text begins.
// Returns false and leaves the selection alone if the item is not a text frame or its story is
// missing.
bool beginTextEdit(Editor& editor, std::string_view frameId, std::optional<TextPosition> position) {
  const Value frame = model::getItem(editor.doc(), frameId);
  if (frame["type"].asStringView() != "text") return false;
  const std::string storyId = frame["storyId"].asString();
  const Value& story = storyById(editor.doc(), storyId);
  if (!story.isObject()) return false;
  TextPosition caret;
  if (position) {
    caret = *position;
  } else {
    // A frame found on a page uses that page's layout; a negative index falls back to the editor's
    // whole layout.
    std::ptrdiff_t page = model::pageIndexOfItem(editor.doc(), frameId);
    const typeset::DocumentLayout& layout =
        page >= 0 ? *editor.pageLayout(static_cast<std::size_t>(page)) : editor.layout();
    // A later frame of a chain starts partway through the story, so the caret goes to the first
    // position this frame shows. If the layout does not have the frame, the default position
    // stays.
    if (const typeset::FrameLayout* shown = typeset::getFrameLayout(layout, frameId))
      caret = shown->start;
  }
  // Covers a position from the caller as well as one from the layout, either of which may lie
  // outside the story.
  caret = model::clampPosition(story, caret);
  commit(editor, TextSelection{storyId, std::string(frameId), caret, caret});
  return true;
}

bool beginCellEdit(Editor& editor, std::string_view tableId, std::size_t row, std::size_t col,
                   std::optional<TextPosition> position) {
  const Value table = model::getItem(editor.doc(), tableId);
  if (table["type"].asStringView() != "table") return false;
  std::optional<std::string> storyId = cellStoryId(table, row, col);
  if (!storyId) return false;
  const Value& story = storyById(editor.doc(), *storyId);
  if (!story.isObject()) return false;
  // Without a position the caret takes the default one; a cell edit does not look at the layout.
  TextPosition caret = model::clampPosition(story, position.value_or(TextPosition{}));
  // The table's id stands in the frame's place, which is how containerShowsStory later recognises
  // a cell edit.
  commit(editor, TextSelection{*storyId, std::string(tableId), caret, caret});
  return true;
}

// Leaves the container selected as an item, so a frame or table can be acted on right after the
// edit. With no edit in progress it returns without notifying.
void endTextEdit(Editor& editor) {
  std::optional<TextSelection> selection = textSelection(editor);
  if (!selection) return;
  editor.clearPendingFormat();
  editor.setPreferredX(std::nullopt);
  editor.session().setSelection(
      Value::object({{"itemIds", Value::array({Value(selection->frameId)})}, {"text", nullptr}}));
  // Typing in a later edit must not coalesce with typing in this one.
  editor.history().seal();
  editor.notify();
}

void setTextSelection(Editor& editor, TextPosition anchor, std::optional<TextPosition> focus,
                      KeepPreferredX keep) {
  std::optional<TextSelection> selection = textSelection(editor);
  if (!selection) return;
  const Value& story = storyById(editor.doc(), selection->storyId);
  selection->anchor = model::clampPosition(story, anchor);
  // Without a focus both ends take the anchor, which gives a caret.
  selection->focus = model::clampPosition(story, focus.value_or(anchor));
  commit(editor, *selection, keep);
}

void selectAllText(Editor& editor) {
  const Value story = editedStory(editor);
  // Runs from the first position to the story's end, across all paragraphs.
  if (story.isObject()) setTextSelection(editor, {0, 0}, model::storyEnd(story));
}

void selectWordAt(Editor& editor, TextPosition position) {
  const Value story = editedStory(editor);
  if (!story.isObject()) return;
  // Clamped before use because position.para indexes the paragraphs just below.
  position = model::clampPosition(story, position);
  model::TextRange word = model::wordAt(paragraphText16(story, position.para), position.offset,
                                        documentLang(editor.doc()));
  // The word's bounds are offsets within one paragraph, so both ends share position.para.
  setTextSelection(editor, {position.para, word.start}, TextPosition{position.para, word.end});
}

void selectParagraphAt(Editor& editor, TextPosition position) {
  const Value story = editedStory(editor);
  if (!story.isObject()) return;
  position = model::clampPosition(story, position);
  std::size_t length = model::paragraphLength(story["paragraphs"][position.para]);
  // The range stops at the paragraph's length and leaves out the break after it, so typing over it
  // does not join the next paragraph.
  setTextSelection(editor, {position.para, 0}, TextPosition{position.para, length});
}

}  // namespace brisle::editor
