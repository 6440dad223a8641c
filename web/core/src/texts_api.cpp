// The interface text catalogue for the shell: the active language with its
// direction, the list of languages, and lookups with placeholders filled.
// The shell keeps no texts of its own; it asks here.

#include <emscripten/bind.h>

#include <string>

#include "brisle/editor/interface_texts.h"
#include "brisle/model/json.h"
#include "core_context.h"

namespace brisle::web {

namespace {

using model::Value;

// Parameter values arrive as JSON strings or numbers; numbers are shown as
// JavaScript shows them.
editor::TextParameters parametersOf(const std::string& json) {
  editor::TextParameters parameters;
  if (json.empty()) return parameters;
  Value given;
  try {
    given = model::parseJson(json);
  } catch (const model::JsonError&) {
    return parameters;
  }
  for (const model::Member& member : given.members()) {
    if (member.value.isString())
      parameters.emplace(member.key, member.value.asString());
    else if (member.value.isNumber())
      parameters.emplace(member.key, model::formatJsonNumber(member.value.asNumber()));
  }
  return parameters;
}

std::string interfaceText(const std::string& key, const std::string& parametersJson) {
  return editor::t(key, parametersOf(parametersJson));
}

Value languageRecord(const editor::InterfaceLanguage& language) {
  return Value::object({{"id", language.id},
                        {"name", language.name},
                        {"dir", editor::textDirectionName(language.direction)}});
}

// [{id, name, dir}], English first.
std::string interfaceLanguageList() {
  std::vector<Value> list;
  for (const editor::InterfaceLanguage& language : editor::interfaceLanguages())
    list.push_back(languageRecord(language));
  return model::toJson(Value::array(std::move(list)));
}

// {id, name, dir} of the language now active (English for an unknown id).
std::string chooseInterfaceLanguage(const std::string& id) {
  editor::setInterfaceLanguage(id);
  notifyShell();
  return model::toJson(languageRecord(editor::interfaceLanguage()));
}

}  // namespace

EMSCRIPTEN_BINDINGS(brisle_texts) {
  emscripten::function("interfaceText", &interfaceText);
  emscripten::function("interfaceLanguages", &interfaceLanguageList);
  emscripten::function("setInterfaceLanguage", &chooseInterfaceLanguage);
}

}  // namespace brisle::web
