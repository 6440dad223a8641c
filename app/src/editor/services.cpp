/*
 * Builds the functions through which the editor reaches typesetting, text geometry and spelling,
 * and lists the languages a document uses. Geometry queries are passed straight on to the
 * typesetter with the layout they are given. Layout needs fonts: with a registry it comes from one
 * shared engine, without one it is the empty layout, and the rest of the editor works the same in
 * both cases.
 */
#include "brisle/editor/services.h"

#include "brisle/editor/spelling.h"

#include "brisle/editor/vector_pictures.h"
#include "brisle/typeset/layout/typeset_engine.h"

namespace brisle::editor {

// All callers share one immutable object, so this costs no allocation after the first call and the
// result is never null.
LayoutResult emptyLayout() {
  static const LayoutResult EMPTY = std::make_shared<const typeset::DocumentLayout>();
  return EMPTY;
}

namespace {

// The queries read nothing but the layout and the publication, so the
// services answer with them whether or not an engine exists.
void bindTextGeometry(Services& services) {
  services.caretInfo = [](const typeset::DocumentLayout& layout, const Value& doc,
                          std::string_view storyId, model::TextPosition position) {
    return typeset::caretInfo(layout, doc, storyId, position);
  };
  services.hitTest = [](const typeset::FrameLayout& frame, double x, double y, const Value& doc) {
    return typeset::hitTest(frame, x, y, doc);
  };
  services.selectionRects = [](const typeset::DocumentLayout& layout, const Value& doc,
                               std::string_view storyId, model::TextPosition from,
                               model::TextPosition to) {
    return typeset::selectionRects(layout, doc, storyId, from, to);
  };
  services.moveVertical = [](const typeset::DocumentLayout& layout, const Value& doc,
                             std::string_view storyId, model::TextPosition position, int direction,
                             std::optional<double> preferredX) {
    return typeset::moveVertical(layout, doc, storyId, position, direction, preferredX);
  };
  services.lineBoundary = [](const typeset::DocumentLayout& layout, const Value& doc,
                             std::string_view storyId, model::TextPosition position,
                             typeset::LineSide which) {
    return typeset::lineBoundary(layout, doc, storyId, position, which);
  };
}

}  // namespace

Services createServices(const typeset::HbFontRegistry* registry) {
  Services services;
  bindTextGeometry(services);
  services.spelling = std::make_shared<SpellChecker>();
  // engine stays unset here, which makes Editor::pageLayout fall back to layoutResult.
  if (!registry) {
    services.layout = [](const Value&) { return emptyLayout(); };
    return services;
  }
  // One engine for the editor's life: its caches, keyed by content, make
  // the layout of a version after a small edit cheap.
  auto engine = std::make_shared<typeset::TypesetEngine>(*registry);
  // The editor needs the engine itself to begin page-by-page passes and to clear its caches.
  services.engine = engine;
  // The engine serves as the sign that the fonts are still there: the expander uses the registry
  // pointer only while the engine lives. The registry must therefore outlive every copy of these
  // services.
  drawVectorPictures(registry, engine);
  // The function shares ownership of the engine, so a copy of it keeps working after the Services
  // object is gone. Each result is a separate object that callers may hold across later layouts.
  services.layout = [engine](const Value& doc) -> LayoutResult {
    return std::make_shared<const typeset::DocumentLayout>(engine->layout(doc));
  };
  return services;
}

namespace {

void addLang(std::set<std::string>& out, const Value& props) {
  const Value* lang = props.find("lang");
  // A missing, non-string or empty language adds nothing.
  if (lang && lang->isString() && !lang->asString().empty()) out.insert(lang->asString());
}

void addStyleLangs(std::set<std::string>& out, const Value& styles) {
  auto visit = [&](const Value& style) { addLang(out, style["char"]); };
  // Styles may come as a list or as an object keyed by id; both are read alike.
  if (styles.isArray()) {
    for (const Value& style : styles.elements())
      visit(style);
  } else {
    for (const auto& member : styles.members())
      visit(member.value);
  }
}

}  // namespace

// Gathers languages from the metadata, both kinds of styles and the runs' own properties, each
// once and sorted. A style's language counts even if no text uses that style.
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
