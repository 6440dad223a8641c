/*
 * Applies character and paragraph formatting to the selection and reports the formatting it has in
 * common. formattingTargets turns the selection into story ranges, either the selected text or the
 * whole stories of selected text frames and tables, and both the setters and getSelectionFormat
 * work from that list. The setters edit the targets' stories in one transaction through
 * formatTargets. Character formatting at a collapsed caret goes to formatAtCaret instead, which in
 * a paragraph with text keeps it as the editor's pending format; getSelectionFormat lays that
 * format over what it finds.
 */
#include "brisle/editor/text_formatting.h"

#include <set>

#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/story_ops.h"
#include "brisle/model/styles.h"
#include "editing/editing_support.h"

namespace brisle::editor {

using namespace editing_detail;

namespace {

void addWholeStory(const Value& doc, const std::string& storyId, std::set<std::string>& seen,
                   std::vector<FormattingTarget>& out) {
  const Value& story = storyById(doc, storyId);
  // Linked frames share a story, so selecting two frames of a chain would list it twice; the set
  // lets it through once. A missing story is skipped.
  if (!story.isObject() || !seen.insert(storyId).second) return;
  out.push_back({storyId, {0, 0}, model::storyEnd(story)});
}

model::PropsUpdate updateOf(const Value& props) {
  model::PropsUpdate update;
  // Props that are not an object give an update that sets nothing.
  if (props.isObject()) update.set = props;
  return update;
}

// One transaction applying `edit` to the story of every target.
bool formatTargets(Editor& editor, std::string_view label,
                   const std::function<void(Value& story, const FormattingTarget&)>& edit) {
  std::vector<FormattingTarget> targets = formattingTargets(editor);
  // Returns before a transaction is opened when nothing can be formatted.
  if (targets.empty()) return false;
  return editor.apply(std::string(label), [&](model::Draft& d) {
    for (const FormattingTarget& target : targets) {
      // Read from the draft and written back whole; the edit works on a copy and changes nothing
      // until the set.
      Value story = d.get({"stories", target.storyId});
      edit(story, target);
      d.set({"stories", target.storyId}, story);
    }
  });
}

Value mergedOver(Value base, const Value& over) {
  for (const model::Member& member : over.members())
    base = base.with(member.key, member.value);
  return base;
}

// With a collapsed caret, character formatting waits for the next typed
// text, except in an empty paragraph, which takes it now.
bool formatAtCaret(Editor& editor, const TextSelection& selection, const Value& props,
                   const std::optional<Value>& charStyleId) {
  const Value& paragraph =
      storyById(editor.doc(), selection.storyId)["paragraphs"][selection.focus.para];
  // An empty paragraph has no text to take the format from later, so its run is changed in the
  // document. The path below needs that paragraph to hold a run at index 0.
  if (model::paragraphLength(paragraph) == 0) {
    const std::size_t para = selection.focus.para;
    return editor.apply(std::string(FORMAT_LABEL), [&](model::Draft& d) {
      model::Path runPath{"stories", selection.storyId, "paragraphs", para, "runs", std::size_t{0}};
      Value run = d.get(runPath);
      run = run.with("props",
                     mergedOver(run["props"].isObject() ? run["props"] : Value::object(), props));
      if (charStyleId) run = run.with("styleId", *charStyleId);
      d.set(runPath, run);
    });
  }
  // New choices are merged over earlier ones, so Bold followed by a font leaves both pending.
  Value pending = editor.pendingFormat().isObject() ? editor.pendingFormat() : Value::object();
  // Set only if a style was passed; a change of props alone leaves an earlier pending style in
  // force.
  if (charStyleId) editor.setPendingCharStyleId(*charStyleId);
  editor.setPendingFormat(mergedOver(pending, props));
  // False because the document has not changed, although the pending format has.
  return false;
}

}  // namespace

std::vector<FormattingTarget> formattingTargets(const Editor& editor) {
  std::vector<FormattingTarget> targets;
  // A text selection takes precedence over selected items. A collapsed one gives a target whose
  // two ends are equal, which is still enough to name a paragraph.
  if (std::optional<TextSelection> selection = textSelection(editor)) {
    model::OrderedPositions range = selection->range();
    targets.push_back({selection->storyId, range.start, range.end});
    return targets;
  }
  std::set<std::string> seen;
  for (const Value& item : editor.selectedItems()) {
    std::string_view type = item["type"].asStringView();
    if (type == "text") {
      addWholeStory(editor.doc(), item["storyId"].asString(), seen, targets);
    } else if (type == "table") {
      // Goes cell by cell; merged cells and cells without a story yield no id and are left out.
      for (std::size_t row = 0; row < item["cells"].size(); ++row)
        for (std::size_t col = 0; col < item["cells"][row].size(); ++col)
          if (std::optional<std::string> storyId = cellStoryId(item, row, col))
            addWholeStory(editor.doc(), *storyId, seen, targets);
    }
  }
  return targets;
}

bool setCharProps(Editor& editor, const Value& props, const std::optional<Value>& charStyleId) {
  std::optional<TextSelection> selection = textSelection(editor);
  // A caret is handled apart because its target would be an empty range with no run to format.
  if (selection && selection->collapsed())
    return formatAtCaret(editor, *selection, props, charStyleId);
  model::PropsUpdate update = updateOf(props);
  return formatTargets(editor, FORMAT_TEXT_LABEL,
                       [&](Value& story, const FormattingTarget& target) {
                         model::setRunProps(story, target.from, target.to, update, charStyleId);
                       });
}

bool setParagraphProps(Editor& editor, const Value& props) {
  model::PropsUpdate update = updateOf(props);
  return formatTargets(editor, FORMAT_PARAGRAPH_LABEL,
                       [&](Value& story, const FormattingTarget& target) {
                         // Offsets play no part: a selection from {1, 4} to {3, 0} passes
                         // paragraphs 1 and 3, although no text of paragraph 3 is selected.
                         model::setParagraphProps(story, target.from.para, target.to.para, update);
                       });
}

bool applyParagraphStyle(Editor& editor, const Value& styleId) {
  return formatTargets(editor, APPLY_STYLE_LABEL,
                       [&](Value& story, const FormattingTarget& target) {
                         model::setParagraphStyle(story, target.from.para, target.to.para, styleId);
                       });
}

bool applyCharacterStyle(Editor& editor, const Value& styleId) {
  // The empty object changes no property, so the style travels alone; at a caret in a paragraph
  // with text it becomes the pending style.
  return setCharProps(editor, Value::object(), styleId);
}

// Gathers the resolved properties of the paragraphs and runs the targets cover, then lets
// commonProps reduce them to what they share.
Value getSelectionFormat(const Editor& editor) {
  const Value& doc = editor.doc();
  std::vector<Value> charProps;
  std::vector<Value> paraProps;
  std::set<std::string> styleIds;
  for (const FormattingTarget& target : formattingTargets(editor)) {
    const Value& paragraphs = storyById(doc, target.storyId)["paragraphs"];
    for (std::size_t p = target.from.para; p <= target.to.para && p < paragraphs.size(); ++p) {
      const Value& paragraph = paragraphs[p];
      paraProps.push_back(model::toValue(model::resolveParagraphProps(doc, paragraph)));
      const Value& own = paragraph["styleId"];
      styleIds.insert((own.isNull() ? doc["defaultParagraphStyleId"] : own).asString());
      const model::CharProps base = model::resolveParagraphCharProps(doc, paragraph);
      // Narrows the target to this paragraph. From {1, 4} to {3, 2}, paragraph 1 gives 4 to its
      // length, paragraph 2 its whole length and paragraph 3 gives 0 to 2.
      const std::size_t from = p == target.from.para ? target.from.offset : 0;
      const std::size_t to =
          p == target.to.para ? target.to.offset : model::paragraphLength(paragraph);
      // A caret, an empty paragraph or a range that ends at offset 0 covers no text here. The run
      // at that offset stands in, so that the paragraph still contributes character properties.
      if (from >= to) {
        charProps.push_back(
            model::toValue(model::resolveRunProps(doc, base, model::runAt(paragraph, from))));
        continue;
      }
      std::size_t start = 0;
      for (const Value& run : paragraph["runs"].elements()) {
        const std::size_t end = start + model::utf16Length(run["text"].asStringView());
        // Runs that merely touch the range do not count. With runs 0 to 5 and 5 to 9 and a range
        // of 5 to 7, the first fails end > from and the second is taken.
        if (start < to && end > from)
          charProps.push_back(model::toValue(model::resolveRunProps(doc, base, run)));
        start = end;
      }
    }
  }
  // Pending values replace the common ones, so the answer shows a choice made at the caret before
  // any text carries it.
  Value format =
      Value::object({{"char", mergedOver(model::commonProps(charProps), editor.pendingFormat())},
                     {"para", model::commonProps(paraProps)}});
  // Left out when the paragraphs differ in style or there are no targets. A paragraph without a
  // style of its own counts under the default style's id.
  if (styleIds.size() == 1) format = format.with("paragraphStyleId", *styleIds.begin());
  return format;
}

}  // namespace brisle::editor
