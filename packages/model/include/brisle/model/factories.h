#pragma once

// New records: stories and items at the defaults of their kind. Each item
// gets a fresh id whose prefix is its type. The factories only build
// records; the caller adds them to a publication inside an edit transaction.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::model {

// A story with no frames whose paragraphs are the lines of `text` (split at
// U+000A), each with the given paragraph style and one unstyled run. An
// empty id means a new one with the prefix "story".
Value createStory(std::string_view text = "", const Value& styleId = nullptr,
                  const std::string& id = {});

Value createTextFrame(const Rect& box, std::string_view storyId);
// A null asset id is an empty picture placeholder.
Value createPictureFrame(const Rect& box, const Value& assetId = nullptr);
// Lines get no fill and a black stroke; other geometries the default
// blue fill and stroke. A null geometry means a rectangle without rounding.
Value createShape(const Rect& box, const Value& geometry = nullptr);
// `bounds` must be the union of the children's rotated bounds.
Value createGroup(const Value& children, const Rect& bounds);

struct NewTable {
  Value table;
  // One empty story per cell, row by row; the caller adds them to `stories`.
  std::vector<Value> stories;
};

// Rows and columns share the box evenly; counts below 1 count as 1.
NewTable createTable(const Rect& box, std::size_t rowCount, std::size_t colCount);

}  // namespace brisle::model
