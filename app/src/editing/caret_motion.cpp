// Moving the caret: by grapheme cluster and word within the paragraph's
// reading direction, by line through the layout's text geometry, and to
// the story's ends; then following the caret into the frame that shows it.

#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/items.h"
#include "brisle/model/text_boundaries.h"
#include "editing/editing_support.h"

namespace brisle::editor {

using namespace editing_detail;

namespace {

// One cluster forward or back; across a paragraph boundary it goes to the
// neighbour paragraph's end or start, and stays at the story's ends.
TextPosition stepCluster(const Value& story, TextPosition at, bool forward) {
  // Offsets here index this UTF-16 string, so the size tests below compare like with like.
  const std::u16string text = paragraphText16(story, at.para);
  if (forward) {
    if (at.offset < text.size()) return {at.para, model::nextGraphemeBoundary(text, at.offset)};
    // Crossing a paragraph break is a step of its own. At the end of paragraph 2 a forward step
    // gives {3, 0}, and the first cluster of paragraph 3 is passed on the step after that.
    if (at.para + 1 < story["paragraphs"].size()) return {at.para + 1, 0};
    return at;
  }
  if (at.offset > 0) return {at.para, model::previousGraphemeBoundary(text, at.offset)};
  if (at.para > 0) return {at.para - 1, model::paragraphLength(story["paragraphs"][at.para - 1])};
  return at;
}

// Inside a paragraph a word step stays within it. At the paragraph's edge it hands over to
// stepCluster, so from the end of paragraph 2 a forward step lands on {3, 0} and not after the
// first word there.
TextPosition stepWord(const Value& story, TextPosition at, bool forward, std::string_view lang) {
  const std::u16string text = paragraphText16(story, at.para);
  if (forward) {
    if (at.offset >= text.size()) return stepCluster(story, at, true);
    return {at.para, model::nextWordEnd(text, at.offset, lang)};
  }
  if (at.offset == 0) return stepCluster(story, at, false);
  return {at.para, model::previousWordStart(text, at.offset, lang)};
}

// Where a vertical move goes without a layout: the start of the
// neighbouring paragraph.
TextPosition paragraphNeighbour(const Value& story, TextPosition at, int direction) {
  if (direction < 0) return {at.para > 0 ? at.para - 1 : 0, 0};
  // Needs a story with at least one paragraph, since 0 - 1 would wrap round in an unsigned index.
  // In the last paragraph a move down goes to that paragraph's own start.
  std::size_t last = story["paragraphs"].size() - 1;
  return {std::min(at.para + 1, last), 0};
}

// The layout can lack an entry for a story; moveLine and lineSide then work from the paragraphs
// alone.
bool hasLayoutOf(Editor& editor, std::string_view storyId) {
  return editor.layout().stories.count(std::string(storyId)) > 0;
}

TextPosition moveLine(Editor& editor, const TextSelection& selection, const Value& story,
                      int direction) {
  const Services& services = editor.services();
  if (!services.moveVertical || !hasLayoutOf(editor, selection.storyId))
    return paragraphNeighbour(story, selection.focus, direction);
  const typeset::DocumentLayout& layout = editor.layout();
  // The first vertical move records the caret's x, and later ones find it set and reuse it. If the
  // caret starts at x 80 and lands at 30 on a short line, the next move still asks for 80. Moves
  // that store the selection with KeepPreferredX::No clear it again.
  if (!editor.preferredX() && services.caretInfo) {
    if (auto caret = services.caretInfo(layout, editor.doc(), selection.storyId, selection.focus))
      editor.setPreferredX(caret->x);
  }
  return services.moveVertical(layout, editor.doc(), selection.storyId, selection.focus, direction,
                               editor.preferredX());
}

TextPosition lineSide(Editor& editor, const TextSelection& selection, const Value& story,
                      typeset::LineSide side) {
  const Services& services = editor.services();
  if (!services.lineBoundary || !hasLayoutOf(editor, selection.storyId)) {
    // Without line geometry the whole paragraph counts as one line.
    std::size_t length = model::paragraphLength(story["paragraphs"][selection.focus.para]);
    return {selection.focus.para, side == typeset::LineSide::Start ? 0 : length};
  }
  return services.lineBoundary(editor.layout(), editor.doc(), selection.storyId, selection.focus,
                               side);
}

// A frame key names a document frame of its own: master frames shown on a
// page carry "/", table cells "#".
bool isPlainFrameKey(std::string_view key) {
  return key.find('/') == std::string_view::npos && key.find('#') == std::string_view::npos;
}

}  // namespace

// Works out a new focus for the unit, clamps it, stores the selection and lets followCaretFrame
// move the selection to the frame that shows the caret. Without a text selection nothing happens,
// not even a notification.
void moveCaret(Editor& editor, CaretUnit unit, Extend extend) {
  std::optional<TextSelection> selection = textSelection(editor);
  if (!selection) return;
  const Value& doc = editor.doc();
  const Value story = storyById(doc, selection->storyId);
  const std::string_view lang = documentLang(doc);
  // The paragraph holding the focus sets the direction, even when the selection spans paragraphs
  // that read the other way.
  const bool rtl = isRightToLeftParagraph(doc, story["paragraphs"][selection->focus.para]);
  const bool extending = extend == Extend::Yes;
  KeepPreferredX keep = KeepPreferredX::No;
  TextPosition focus = selection->focus;
  switch (unit) {
    case CaretUnit::Left:
    case CaretUnit::Right: {
      // Turns a visual direction into a logical one. Right in a right-to-left paragraph gives true
      // != true, so the caret goes back to a smaller offset; Left there gives false != true and
      // goes forward.
      const bool forward = (unit == CaretUnit::Right) != rtl;
      // An arrow without extending collapses a range to its edge and takes no further step: with
      // offsets 3 to 8 selected in left-to-right text, Right gives 8 and Left gives 3. Word moves
      // skip this rule and step from the focus.
      if (!extending && !selection->collapsed())
        focus = forward ? selection->range().end : selection->range().start;
      else
        focus = stepCluster(story, focus, forward);
      break;
    }
    case CaretUnit::WordLeft:
    case CaretUnit::WordRight:
      focus = stepWord(story, focus, (unit == CaretUnit::WordRight) != rtl, lang);
      break;
    case CaretUnit::Up:
    case CaretUnit::Down:
      focus = moveLine(editor, *selection, story, unit == CaretUnit::Down ? 1 : -1);
      // The column has to survive this store, or the next Up or Down would start from wherever the
      // caret landed.
      keep = KeepPreferredX::Yes;
      break;
    case CaretUnit::LineStart:
    case CaretUnit::LineEnd:
      focus = lineSide(
          editor, *selection, story,
          unit == CaretUnit::LineStart ? typeset::LineSide::Start : typeset::LineSide::End);
      break;
    case CaretUnit::StoryStart:
      focus = {0, 0};
      break;
    case CaretUnit::StoryEnd:
      focus = model::storyEnd(story);
      break;
  }
  selection->focus = model::clampPosition(story, focus);
  // Copied after clamping, so that both ends are equal and the selection counts as collapsed. When
  // extending, the anchor stays where it was.
  if (!extending) selection->anchor = selection->focus;
  // Storing does not notify; followCaretFrame does so once the frame and page have settled.
  storeSelection(editor, *selection, keep);
  followCaretFrame(editor);
}

// Expects the new selection to be stored already, since it reads it back from the editor. Each
// path ends in one notify, including those that leave the frame as it is.
void followCaretFrame(Editor& editor) {
  std::optional<TextSelection> selection = textSelection(editor);
  const Services& services = editor.services();
  if (!selection || !services.caretInfo) {
    editor.notify();
    return;
  }
  const Value& doc = editor.doc();
  const Value& story = storyById(doc, selection->storyId);
  std::optional<typeset::CaretInfo> caret =
      services.caretInfo(editor.layout(), doc, selection->storyId, selection->focus);
  bool inChain = false;
  // Another frame is accepted only if the story's own chain lists it. A caret in a table cell
  // therefore keeps the table as its container.
  if (caret && caret->frameId != selection->frameId && isPlainFrameKey(caret->frameId))
    for (const Value& id : story["frameIds"].elements())
      inChain = inChain || id.asStringView() == caret->frameId;
  if (inChain) {
    std::ptrdiff_t page = model::pageIndexOfItem(doc, caret->frameId);
    const bool editingMaster = editor.view()["editingMasterId"].isString();
    // A missing activePage reads as -1, which cannot equal a page index of 0 or more, so the page
    // is then set. While a master is edited the view stays put, but the selection below still
    // takes the new frame.
    if (page >= 0 && !editingMaster && page != editor.view()["activePage"].asNumber(-1))
      editor.setView(Value::object({{"activePage", page}}));
    selection->frameId = caret->frameId;
    // Set directly and not through storeSelection, which would drop the pending format and could
    // clear the preferred x that a run of vertical moves needs when it crosses into another frame.
    editor.session().setSelection(selectionValue(*selection));
  }
  editor.notify();
}

}  // namespace brisle::editor
