#pragma once

// What the editor needs of the typesetting engine: the layout of a whole
// publication and, once the engine offers them, the caret geometry
// functions. Without an engine every layout is empty (three empty maps), so
// the editor keeps working on the publication while nothing can be set.

#include <functional>
#include <set>
#include <string>

#include "brisle/model/value.h"

namespace brisle::typeset {
class HbFontRegistry;
}

namespace brisle::editor {

using model::Value;

struct Services {
  // Maps `frames`, `stories` and `tables` for a publication version.
  std::function<Value(const Value& doc)> layout;
};

// {"frames": {}, "stories": {}, "tables": {}}
Value emptyLayout();

// Services over the typesetting engine for a font registry; the empty
// layout when there is no registry.
Services createServices(const typeset::HbFontRegistry* registry);

// `meta.lang`, every `lang` in the character properties of the paragraph
// and character styles, and every `lang` in run properties.
std::set<std::string> documentLanguages(const Value& doc);

}  // namespace brisle::editor
