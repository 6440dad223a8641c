#pragma once

// What the editor needs of the typesetting engine: the layout of a whole
// publication and, once the engine offers them, the caret geometry
// functions. Without an engine every layout is empty (three empty maps), so
// the editor keeps working on the publication while nothing can be set.
//
// A layout is shared rather than copied: the painter's scene cache, the
// thumbnails and the exporters all read the one the editor made for a
// version, and hold it for as long as they draw from it.

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "brisle/model/value.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::typeset {
class HbFontRegistry;
class TypesetEngine;
}  // namespace brisle::typeset

namespace brisle::editor {

using model::Value;

using LayoutResult = std::shared_ptr<const typeset::DocumentLayout>;

struct Services {
  // Maps `frames`, `stories` and `tables` for a publication version.
  std::function<LayoutResult(const Value& doc)> layout;
  // The engine behind `layout`, for loading hyphenation data and clearing
  // its caches; null without one.
  std::shared_ptr<typeset::TypesetEngine> engine;
};

// A layout with three empty maps.
LayoutResult emptyLayout();

// Services over one TypesetEngine for a font registry, which must outlive
// them; the empty layout when there is no registry.
Services createServices(const typeset::HbFontRegistry* registry);

// `meta.lang`, every `lang` in the character properties of the paragraph
// and character styles, and every `lang` in run properties.
std::set<std::string> documentLanguages(const Value& doc);

}  // namespace brisle::editor
