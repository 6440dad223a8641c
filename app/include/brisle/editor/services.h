#pragma once

// What the editor needs of the typesetting engine: the layout of a whole
// publication and the caret geometry over a layout (where the caret of a
// position is, which position a point hits, what a selection covers, where
// Up, Down, Home and End go). Without an engine every layout is empty
// (three empty maps), so the editor keeps working on the publication while
// nothing can be set; the geometry functions need no engine and answer from
// whatever layout they are given.
//
// A layout is shared rather than copied: the painter's scene cache, the
// thumbnails and the exporters all read the one the editor made for a
// version, and hold it for as long as they draw from it.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "brisle/model/text.h"
#include "brisle/model/value.h"
#include "brisle/typeset/geometry/text_geometry.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::typeset {
class HbFontRegistry;
class TypesetEngine;
}  // namespace brisle::typeset

namespace brisle::editor {

class SpellChecker;
using model::Value;

using LayoutResult = std::shared_ptr<const typeset::DocumentLayout>;

struct Services {
  // Maps `frames`, `stories` and `tables` for a publication version.
  std::function<LayoutResult(const Value& doc)> layout;
  // The engine behind `layout`, for loading hyphenation data and clearing
  // its caches; null without one.
  std::shared_ptr<typeset::TypesetEngine> engine;

  // Caret geometry in the space of the text container of a frame key.
  std::function<std::optional<typeset::CaretInfo>(const typeset::DocumentLayout& layout,
                                                  const Value& doc, std::string_view storyId,
                                                  model::TextPosition position)>
      caretInfo;
  // The position nearest to the point (x, y) of the frame layout's space.
  std::function<model::TextPosition(const typeset::FrameLayout& frameLayout, double x, double y,
                                    const Value& doc)>
      hitTest;
  std::function<typeset::SelectionRects(const typeset::DocumentLayout& layout, const Value& doc,
                                        std::string_view storyId, model::TextPosition from,
                                        model::TextPosition to)>
      selectionRects;
  // `direction` +1 is down, -1 up; `preferredX` the goal x kept across moves.
  std::function<model::TextPosition(const typeset::DocumentLayout& layout, const Value& doc,
                                    std::string_view storyId, model::TextPosition position,
                                    int direction, std::optional<double> preferredX)>
      moveVertical;
  std::function<model::TextPosition(const typeset::DocumentLayout& layout, const Value& doc,
                                    std::string_view storyId, model::TextPosition position,
                                    typeset::LineSide which)>
      lineBoundary;
  // The dictionaries of this window's spelling; never null from
  // createServices. Empty until dictionaries are loaded into it.
  std::shared_ptr<SpellChecker> spelling;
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
