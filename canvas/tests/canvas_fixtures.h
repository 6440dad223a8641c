#pragma once

// Small publications for the canvas tests: one Letter page in points with
// 36 pt margins, and items placed by hand.

#include <string>

#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::canvas::testing {

// A 612 × 792 pt page, 36 pt margins, unit pt, no columns, `pageCount`
// pages, facing when asked.
model::Value letterDocument(int pageCount = 1, bool facing = false);
model::Value box(std::string id, const model::Rect& rect, double rotation = 0);
model::Value line(std::string id, model::Point from, model::Point to);
// The document with the items on page `pageIndex` (replacing what it held).
model::Value withItems(const model::Value& doc, std::vector<model::Value> items,
                       std::size_t pageIndex = 0);

}  // namespace brisle::canvas::testing
