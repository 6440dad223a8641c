// Spelling in the browser build: the shell lists the dictionaries its bundle
// ships (spellingSetAvailable), the state record says which of them the
// story being edited needs ("spelling.needed"), the shell downloads those
// and hands them over (spellingDeliver). The canvas draws the marks itself;
// a right-click asks for the word under the pointer and what to offer for it
// (spellingMenuAt), and the menu's choices come back as spellingReplace and
// spellingAddWord.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

#include "brisle/canvas/canvas_controller.h"
#include "brisle/canvas/text_canvas.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/spelling.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/json.h"
#include "core_context.h"
#include "import_transfer.h"

namespace brisle::web {
namespace {

using model::Value;

editor::SpellChecker* checker() {
  editor::Editor* e = coreContext().editor;
  return e ? e->services().spelling.get() : nullptr;
}

// The marks changed: the overlay is drawn again (the page layer is not).
void repaintMarks() {
  editor::Editor* e = coreContext().editor;
  if (!e) return;
  if (canvas::CanvasController* controller = canvas::getCanvasController(*e))
    controller->invalidate();
  e->notify();
}

Value stringList(const std::vector<std::string>& items) {
  std::vector<Value> values(items.begin(), items.end());
  return Value::array(std::move(values));
}

void setAvailable(const std::string& keysJson) {
  editor::SpellChecker* spelling = checker();
  if (!spelling) return;
  std::set<std::string> keys;
  const Value list = model::parseJson(keysJson);
  for (const Value& key : list.elements())
    if (key.isString()) keys.insert(key.asString());
  spelling->setAvailable(std::move(keys));
  notifyShell();
}

bool deliver(const std::string& key, const emscripten::val& aff, const emscripten::val& dic) {
  editor::SpellChecker* spelling = checker();
  const bool ok = spelling && spelling->loadBytes(key, bytesOf(aff), bytesOf(dic));
  if (ok) repaintMarks();
  return ok;
}

// {word, dictionary, para, from, to, suggestions} for the misspelled word
// of the edited story under the screen point (CSS pixels of the canvas), or
// null.
std::string menuAt(double x, double y) {
  editor::Editor* e = coreContext().editor;
  editor::SpellChecker* spelling = checker();
  canvas::CanvasController* controller = e ? canvas::getCanvasController(*e) : nullptr;
  canvas::TextCanvas* text = controller ? canvas::textCanvasOf(*controller) : nullptr;
  if (!spelling || !text || !editor::isEditingText(*e)) return "null";
  const std::optional<canvas::TextHit> hit = canvas::hitTestContainers(
      text->shownText().containers, e->doc(), controller->toPage(model::Point{x, y}));
  if (!hit) return "null";
  for (const editor::MisspelledWord& word :
       editor::misspelledWords(e->doc(), editor::editedStory(*e), *spelling)) {
    if (word.para != hit->position.para || hit->position.offset < word.from ||
        hit->position.offset > word.to)
      continue;
    return model::toJson(Value::object(
        {{"word", word.word},
         {"dictionary", word.dictionary},
         {"para", static_cast<double>(word.para)},
         {"from", static_cast<double>(word.from)},
         {"to", static_cast<double>(word.to)},
         {"suggestions", stringList(spelling->suggestions(word.word, word.dictionary))}}));
  }
  return "null";
}

// Replaces the word in the edited story with the chosen suggestion, as its
// own step in the history.
bool replace(double para, double from, double to, const std::string& replacement) {
  editor::Editor* e = coreContext().editor;
  if (!e || !editor::isEditingText(*e) || replacement.empty()) return false;
  const auto at = [](double value) { return static_cast<std::size_t>(value); };
  editor::setTextSelection(*e, {at(para), at(from)}, model::TextPosition{at(para), at(to)});
  return editor::typeText(*e, replacement);
}

void addWord(const std::string& word) {
  editor::SpellChecker* spelling = checker();
  if (!spelling || word.empty()) return;
  spelling->addUserWord(word);
  repaintMarks();
}

struct RegisterSection {
  RegisterSection() {
    addStateSection("spelling", [](const editor::Editor& e) {
      const Value story = editor::editedStory(e);
      const editor::SpellChecker* spelling = e.services().spelling.get();
      std::vector<std::string> needed, loaded;
      if (story.isObject() && spelling)
        needed = editor::dictionariesNeeded(e.doc(), story, *spelling);
      if (spelling)
        for (const std::string& key : spelling->available())
          if (spelling->loaded(key)) loaded.push_back(key);
      return Value::object({{"needed", stringList(needed)}, {"loaded", stringList(loaded)}});
    });
  }
};

}  // namespace

EMSCRIPTEN_BINDINGS(brisle_spelling) {
  static RegisterSection section;
  emscripten::function("spellingSetAvailable", &setAvailable);
  emscripten::function("spellingDeliver", &deliver);
  emscripten::function("spellingMenuAt", &menuAt);
  emscripten::function("spellingReplace", &replace);
  emscripten::function("spellingAddWord", &addWord);
}

}  // namespace brisle::web
