// Typing, Enter, fields, Backspace and Delete. Each change runs the story
// operations on the edited story outside the transaction, so that the
// transaction records the caret that follows the change as its selection
// after; the history then diffs the story paragraph by paragraph.

#include <functional>

#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/story_ops.h"
#include "brisle/model/text_boundaries.h"
#include "editing/editing_support.h"

namespace brisle::editor {

using namespace editing_detail;

namespace {

// Changes the story in place and returns the caret position after it.
using StoryEdit = std::function<TextPosition(Value& story, const TextSelection& selection)>;

// Runs the edit on a copy of the edited story and puts the copy into the document in one
// transaction. The result is false when there is no text selection or the edit left the story
// equal.
bool changeStory(Editor& editor, std::string_view label, std::optional<std::string_view> key,
                 const StoryEdit& edit) {
  std::optional<TextSelection> selection = textSelection(editor);
  if (!selection) return false;
  const Value before = storyById(editor.doc(), selection->storyId);
  Value story = before;
  TextPosition caret = model::clampPosition(story, edit(story, *selection));
  // Edits signal "nothing to do" by leaving the story alone, as Backspace does at the story's
  // start. Returning here keeps such a key press out of the history and leaves the selection and
  // preferred x untouched.
  if (story == before) return false;
  // Both ends take the caret before selectionValue is called below, so the recorded selection is a
  // caret and not the old range.
  selection->anchor = selection->focus = caret;
  model::EditOptions options;
  // Typing and Enter share TYPING_KEY and both deletions share DELETE_KEY; an edit without a key
  // sets no coalescing at all.
  if (key) options.coalesceKey = std::string(*key);
  options.selectionAfter = selectionValue(*selection);
  // The column remembered for vertical moves belongs to the caret's old place.
  editor.setPreferredX(std::nullopt);
  const std::string storyId = selection->storyId;
  return editor.apply(
      std::string(label),
      [&](model::Draft& d) {
        d.set({"stories", storyId}, story);
      },
      options);
}

// The format typed text takes when Bold, a font or a character style was
// chosen with a collapsed caret: the neighbour's run with the pending
// choices laid over it. Nothing when nothing is pending.
std::optional<model::RunFormat> pendingRunFormat(const Editor& editor, const Value& story,
                                                 TextPosition at) {
  const Value& pending = editor.pendingFormat();
  const std::optional<Value>& pendingStyle = editor.pendingCharStyleId();
  if (pending.isNull() && !pendingStyle) return std::nullopt;
  const Value neighbour = model::runAt(story["paragraphs"][at.para], at.offset);
  model::RunFormat format;
  // A pending style that holds null still counts as a choice and replaces the neighbour's style;
  // the neighbour's is taken when no style is pending.
  format.styleId = pendingStyle ? *pendingStyle : neighbour["styleId"];
  Value props = neighbour["props"].isObject() ? neighbour["props"] : Value::object();
  // Pending values win over the neighbour's and the rest is kept: {a: 1, b: 2} with {b: 3} pending
  // gives {a: 1, b: 3}.
  for (const model::Member& member : pending.members())
    props = props.with(member.key, member.value);
  format.props = props;
  return format;
}

// The paragraph's style, or the publication's default style for null.
std::optional<std::string> nextStyleOf(const Value& doc, const Value& paragraph) {
  const Value& own = paragraph["styleId"];
  const Value& styleId = own.isNull() ? doc["defaultParagraphStyleId"] : own;
  const Value& next = doc["paragraphStyles"][styleId.asStringView()]["nextStyleId"];
  // A missing, non-string or empty nextStyleId gives nothing, which leaves the new paragraph's
  // style to splitParagraph.
  if (!next.isString() || next.asString().empty()) return std::nullopt;
  return next.asString();
}

// Anchor and focus are passed as they stand, and in a backward selection the focus comes first in
// the text, so deleteRange has to accept either order.
bool deleteSelectedRange(Editor& editor) {
  return changeStory(editor, DELETE_LABEL, DELETE_KEY, [](Value& story, const TextSelection& s) {
    return model::deleteRange(story, s.anchor, s.focus);
  });
}

}  // namespace

bool typeText(Editor& editor, std::string_view text) {
  // Without this test an empty string would still delete the selected range.
  if (text.empty()) return false;
  return changeStory(
      editor, TYPING_LABEL, TYPING_KEY, [&](Value& story, const TextSelection& selection) {
        // The position left by the deletion is where the text goes and where the neighbouring run
        // is looked up. The old anchor or focus might name a paragraph that the deletion has
        // merged away.
        TextPosition at = model::deleteRange(story, selection.anchor, selection.focus);
        return model::insertText(story, at, text, pendingRunFormat(editor, story, at));
      });
}

bool insertParagraphBreak(Editor& editor) {
  const Value& doc = editor.doc();
  return changeStory(
      editor, NEW_PARAGRAPH_LABEL, TYPING_KEY, [&](Value& story, const TextSelection& selection) {
        TextPosition at = model::deleteRange(story, selection.anchor, selection.focus);
        // The style comes from the paragraph as it stands after the deletion, while the style
        // table is read from the document. That document is still the one before the change,
        // because edits run ahead of editor.apply.
        return model::splitParagraph(story, at, nextStyleOf(doc, story["paragraphs"][at.para]));
      });
}

bool insertSpecial(Editor& editor, char32_t character) {
  // Going through typeText gives the character the pending format and lets it coalesce with the
  // typing around it.
  return typeText(editor, model::toUtf8(character));
}

bool insertField(Editor& editor, model::FieldKind kind) {
  return changeStory(
      editor, INSERT_FIELD_LABEL, std::nullopt, [&](Value& story, const TextSelection& selection) {
        TextPosition at = model::deleteRange(story, selection.anchor, selection.focus);
        return model::insertField(story, at, kind);
      });
}

bool deleteBackward(Editor& editor, DeleteUnit unit) {
  std::optional<TextSelection> selection = textSelection(editor);
  if (!selection) return false;
  // A range is deleted as it is, whatever the unit; Char and Word matter only for a caret.
  if (!selection->collapsed()) return deleteSelectedRange(editor);
  const std::string_view lang = documentLang(editor.doc());
  return changeStory(editor, DELETE_LABEL, DELETE_KEY, [&](Value& story, const TextSelection& s) {
    const TextPosition caret = s.focus;
    if (caret.offset == 0) {
      // An unchanged caret and story make changeStory return false.
      if (caret.para == 0) return caret;
      // Joins two paragraphs by deleting just the break between them: with the caret at {3, 0} and
      // 12 units in paragraph 2, the range is {2, 12} to {3, 0}. Word deletion does the same here
      // and takes no word from the paragraph before.
      TextPosition end{caret.para - 1, model::paragraphLength(story["paragraphs"][caret.para - 1])};
      return model::deleteRange(story, end, caret);
    }
    const std::u16string text = paragraphText16(story, caret.para);
    // Char uses deleteBackwardBoundary, not the previousGraphemeBoundary of caret motion, so
    // Backspace and a step back need not stop at the same offset.
    std::size_t from = unit == DeleteUnit::Word ? model::previousWordStart(text, caret.offset, lang)
                                                : model::deleteBackwardBoundary(text, caret.offset);
    return model::deleteRange(story, {caret.para, from}, caret);
  });
}

bool deleteForward(Editor& editor, DeleteUnit unit) {
  std::optional<TextSelection> selection = textSelection(editor);
  if (!selection) return false;
  if (!selection->collapsed()) return deleteSelectedRange(editor);
  const std::string_view lang = documentLang(editor.doc());
  return changeStory(editor, DELETE_LABEL, DELETE_KEY, [&](Value& story, const TextSelection& s) {
    const TextPosition caret = s.focus;
    const std::u16string text = paragraphText16(story, caret.para);
    if (caret.offset >= text.size()) {
      // At the story's end there is no break left to remove, and the untouched story ends the
      // change without a transaction.
      if (caret.para + 1 >= story["paragraphs"].size()) return caret;
      // Pulls the next paragraph up to the caret: from the end of paragraph 2 the range runs to
      // {3, 0}, again for either unit.
      return model::deleteRange(story, caret, {caret.para + 1, 0});
    }
    // These are the boundaries that stepWord and stepCluster use going forward, so Delete removes
    // what a forward move inside the paragraph would pass.
    std::size_t to = unit == DeleteUnit::Word ? model::nextWordEnd(text, caret.offset, lang)
                                              : model::nextGraphemeBoundary(text, caret.offset);
    return model::deleteRange(story, caret, {caret.para, to});
  });
}

}  // namespace brisle::editor
