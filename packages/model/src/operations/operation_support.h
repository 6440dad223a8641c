#pragma once

// Helpers shared by the structural edit operations. The operations read the
// draft's current tree with the item lookups of items.h, compute the next
// records as values and write them back at the paths the lookups report.
// Paths go stale when a list changes length, so an operation that removes
// or inserts items looks the next item up again instead of reusing a path.

#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/draft.h"
#include "brisle/model/geometry.h"
#include "brisle/model/items.h"
#include "brisle/model/value.h"

namespace brisle::model::operations {

inline Path keyPath(std::string_view key) {
  return {std::string(key)};
}

inline Path childPath(Path path, PathSegment segment) {
  path.push_back(std::move(segment));
  return path;
}

inline Path storyPath(std::string_view storyId) {
  return {std::string("stories"), std::string(storyId)};
}

std::optional<ItemLocation> locate(const Draft& draft, std::string_view id);

bool isLocked(const Value& item);
bool isGroup(const Value& item);

// Angles after edits: a mod 360 in [0, 360), with values within 1e-9 of 0 or
// 360 taken as 0 so that rounding noise never shows as 359.999999999.
double normalizedAngle(double degrees);

// A group with children takes the union of its children's rotated bounds
// and loses any rotation or flip of its own; an empty group is returned as
// it is.
Value withGroupBounds(const Value& group);

// Recomputes the enclosing groups of the item at `location`, innermost
// first, from what the draft holds now.
void refreshEnclosingGroups(Draft& draft, const ItemLocation& location);

// The item and all its descendants moved by (dx, dy).
Value translated(const Value& item, double dx, double dy);

// Replaces an item by its next version and recomputes its enclosing groups.
void replaceItem(Draft& draft, const ItemLocation& location, const Value& item);

// The item list that a container id names, or a refusal
// "No page or master " + id.
ContainerRef requireContainer(const Value& doc, std::string_view containerId);

}  // namespace brisle::model::operations
