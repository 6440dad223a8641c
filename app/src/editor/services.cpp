#include "brisle/editor/services.h"

namespace brisle::editor {

Value emptyLayout() {
  return Value::object(
      {{"frames", Value::object()}, {"stories", Value::object()}, {"tables", Value::object()}});
}

Services createServices(const typeset::HbFontRegistry*) {
  // The frame-flow engine is not part of the typesetting library yet; until
  // it is, every publication lays out empty.
  return Services{[](const Value&) { return emptyLayout(); }};
}

namespace {

void addLang(std::set<std::string>& out, const Value& props) {
  const Value* lang = props.find("lang");
  if (lang && lang->isString() && !lang->asString().empty()) out.insert(lang->asString());
}

void addStyleLangs(std::set<std::string>& out, const Value& styles) {
  auto visit = [&](const Value& style) { addLang(out, style["char"]); };
  if (styles.isArray()) {
    for (const Value& style : styles.elements())
      visit(style);
  } else {
    for (const auto& member : styles.members())
      visit(member.value);
  }
}

}  // namespace

std::set<std::string> documentLanguages(const Value& doc) {
  std::set<std::string> languages;
  addLang(languages, doc["meta"]);
  addStyleLangs(languages, doc["paragraphStyles"]);
  addStyleLangs(languages, doc["characterStyles"]);
  for (const auto& story : doc["stories"].members())
    for (const Value& paragraph : story.value["paragraphs"].elements())
      for (const Value& run : paragraph["runs"].elements())
        addLang(languages, run["props"]);
  return languages;
}

}  // namespace brisle::editor
