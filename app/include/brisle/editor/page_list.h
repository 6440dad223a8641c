#pragma once

// What the pages panel shows, computed in the core so that every front end
// shows the same: each page with its folio, side, master and the section
// starting on it; the spreads in screen order; the masters; and the
// binding badge.

#include "brisle/editor/pages.h"
#include "brisle/model/value.h"

namespace brisle::editor {

// {pages: [{index, id, folio, folioSuppressed, masterId, masterLabel, side,
// sectionId, sectionName}], spreads: [[index]], masters: [{id, name, label,
// twoPage}], facing, binding, direction ("LTR" or "RTL"), pageCount,
// needsMultipleOf4, pagesPerInsert}. `side` is "left", "right" or null on a
// single-sided publication; `label` is the part of a name before "-".
Value pageList(const Value& doc, const PageSettings& settings = {});

// The short name of a master shown on the page thumbnails.
std::string masterLabel(std::string_view name);

}  // namespace brisle::editor
