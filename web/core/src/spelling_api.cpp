// Spelling in the browser build: the shell lists the dictionaries its bundle
// ships (spellingSetAvailable), the state record says which of them the
// story being edited needs ("spelling.needed"), the shell downloads those and
// hands them over (spellingDeliver), and the canvas asks for the misspelled
// words of the edited story (spellingMisspelled), computed once per version
// of the story and set of dictionaries.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

#include "brisle/editor/editor.h"
#include "brisle/editor/spelling.h"
#include "brisle/model/json.h"
#include "core_context.h"
#include "import_transfer.h"

namespace brisle::web {
namespace {

using model::Value;

struct SpellingState {
  editor::SpellChecker checker;
  // The last answer of spellingMisspelled and what it was computed from.
  Value story;
  std::size_t dictionaries = 0;
  std::size_t userWords = 0;
  std::string misspelledJson = "[]";
};

SpellingState& spelling() {
  static SpellingState state;
  return state;
}

// The story of the text selection, or null.
Value editedStory(const editor::Editor& e) {
  const Value& text = e.selection()["text"];
  if (!text.isObject()) return Value();
  return e.doc()["stories"][text["storyId"].asStringView()];
}

Value stringList(const std::vector<std::string>& items) {
  std::vector<Value> values(items.begin(), items.end());
  return Value::array(std::move(values));
}

void setAvailable(const std::string& keysJson) {
  std::set<std::string> keys;
  for (const Value& key : model::parseJson(keysJson).elements())
    if (key.isString()) keys.insert(key.asString());
  spelling().checker.setAvailable(std::move(keys));
  notifyShell();
}

bool deliver(const std::string& key, const emscripten::val& aff, const emscripten::val& dic) {
  const bool ok = spelling().checker.loadBytes(key, bytesOf(aff), bytesOf(dic));
  if (ok) notifyShell();
  return ok;
}

// [{para, from, to, word, dictionary}] of the edited story; [] without one.
std::string misspelled() {
  editor::Editor* e = coreContext().editor;
  SpellingState& state = spelling();
  const Value story = e ? editedStory(*e) : Value();
  if (!story.isObject()) return "[]";
  std::size_t loaded = 0;
  for (const std::string& key : state.checker.available())
    loaded += state.checker.loaded(key) ? 1 : 0;
  if (!story.sameNode(state.story) || loaded != state.dictionaries ||
      state.checker.userWords().size() != state.userWords) {
    std::vector<Value> words;
    for (const editor::MisspelledWord& word :
         editor::misspelledWords(e->doc(), story, state.checker))
      words.push_back(Value::object({{"para", static_cast<double>(word.para)},
                                     {"from", static_cast<double>(word.from)},
                                     {"to", static_cast<double>(word.to)},
                                     {"word", word.word},
                                     {"dictionary", word.dictionary}}));
    state.misspelledJson = model::toJson(Value::array(std::move(words)));
    state.story = story;
    state.dictionaries = loaded;
    state.userWords = state.checker.userWords().size();
  }
  return state.misspelledJson;
}

std::string suggestions(const std::string& word, const std::string& dictionary) {
  return model::toJson(stringList(spelling().checker.suggestions(word, dictionary)));
}

void addWord(const std::string& word) {
  if (word.empty()) return;
  spelling().checker.addUserWord(word);
  notifyShell();
}

struct RegisterSection {
  RegisterSection() {
    addStateSection("spelling", [](const editor::Editor& e) {
      const Value story = editedStory(e);
      std::vector<std::string> needed;
      if (story.isObject()) needed = editor::dictionariesNeeded(e.doc(), story, spelling().checker);
      return Value::object({{"needed", stringList(needed)}});
    });
  }
};

}  // namespace

EMSCRIPTEN_BINDINGS(brisle_spelling) {
  static RegisterSection section;
  emscripten::function("spellingSetAvailable", &setAvailable);
  emscripten::function("spellingDeliver", &deliver);
  emscripten::function("spellingMisspelled", &misspelled);
  emscripten::function("spellingSuggestions", &suggestions);
  emscripten::function("spellingAddWord", &addWord);
}

}  // namespace brisle::web
