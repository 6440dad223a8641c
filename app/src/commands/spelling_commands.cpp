// Check Spelling: selects the next word after the caret (or from the start
// of the selected text box's story) that the dictionaries do not know,
// going round to the start once.

#include <algorithm>

#include "brisle/editor/application_state.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/editor/spelling.h"
#include "brisle/editor/text_editing.h"
#include "catalogue_support.h"

namespace brisle::editor {

namespace catalogue {

namespace {

bool before(const MisspelledWord& word, model::TextPosition position) {
  return word.para < position.para || (word.para == position.para && word.from < position.offset);
}

}  // namespace

void checkSpelling(Editor& editor, ApplicationState* app) {
  if (!isEditingText(editor)) {
    const std::optional<Value> selected = frame(editor);
    if (!selected ||
        !beginTextEdit(editor, (*selected)["id"].asStringView(), model::TextPosition{}))
      return;
  }
  const std::optional<TextSelection> selection = textSelection(editor);
  const std::shared_ptr<SpellChecker>& checker = editor.services().spelling;
  if (!selection || !checker) return;
  const Value story = editedStory(editor);
  if (!dictionariesNeeded(editor.doc(), story, *checker).empty()) {
    // The browser build is still downloading a dictionary this text needs.
    if (app) app->notify(t("toast.dictionaryLoading"), NoticeKind::Info);
    return;
  }
  const auto& keys = checker->available();
  if (std::none_of(keys.begin(), keys.end(),
                   [&](const std::string& key) { return checker->loaded(key); })) {
    if (app) app->notify(t("toast.noDictionary"), NoticeKind::Warning);
    return;
  }
  const std::vector<MisspelledWord> words = misspelledWords(editor.doc(), story, *checker);
  if (words.empty()) {
    if (app) app->notify(t("toast.noMisspellings"), NoticeKind::Success);
    return;
  }
  const model::TextPosition caret = selection->range().end;
  const MisspelledWord* next = &words.front();
  for (const MisspelledWord& word : words)
    if (!before(word, caret)) {
      next = &word;
      break;
    }
  setTextSelection(editor, {next->para, next->from}, model::TextPosition{next->para, next->to});
}

void registerSpellingCommands(const Context& context) {
  ApplicationState* app = context.app;
  context.add(command("tools.checkSpelling", "Check Spelling", {"F7"}, "tools", text,
                      [app](Editor& e, const Value&) { checkSpelling(e, app); }));
}

}  // namespace catalogue

}  // namespace brisle::editor
