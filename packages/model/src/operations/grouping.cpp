/*
 * Wraps sibling items in a new group and dissolves a group back into its list. Both directions
 * take items out of one list and put the result back at an index worked out from where they stood,
 * then have the groups around that list recomputed. Grouping changes nothing and returns no id
 * unless at least two items are found and all of them sit in the same list.
 */
#include <algorithm>
#include <vector>

#include "brisle/model/factories.h"
#include "brisle/model/item_ops.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

// The rotation an item shows as a whole: a group's `angle`, another item's
// `rotation`.
double shownRotation(const Value& item) {
  return isGroup(item) ? item["angle"].asNumber(0) : item["rotation"].asNumber(0);
}

}  // namespace

std::optional<std::string> groupItems(Draft& doc, std::span<const std::string> ids) {
  auto found = findItems(doc.current(), ids);
  if (found.size() < 2) return std::nullopt;
  std::vector<const ItemLocation*> members;
  for (const auto& [id, location] : found)
    members.push_back(&location);
  Path list = members.front()->siblingsPath();
  for (const ItemLocation* member : members) {
    if (member->siblingsPath() != list) return std::nullopt;
  }
  // Sorted by index so that the group's children keep their stacking order, whatever order the ids
  // came in.
  std::sort(members.begin(), members.end(),
            [](const ItemLocation* a, const ItemLocation* b) { return a->index < b->index; });

  std::vector<Value> children;
  std::vector<Rect> bounds;
  bool sameRotation = true;
  for (const ItemLocation* member : members) {
    children.push_back(member->item);
    bounds.push_back(itemBounds(member->item));
    sameRotation = sameRotation && shownRotation(member->item) == shownRotation(members[0]->item);
  }
  Value group = createGroup(Value::array(std::move(children)), unionBounds(bounds));
  if (sameRotation) group = group.with("angle", shownRotation(members[0]->item));

  // Where the top-most item ends up once the others are taken out.
  std::size_t position = members.back()->index - (members.size() - 1);
  // Highest index first, so that each removal leaves the paths of the remaining members valid.
  // With members at 1, 3 and 4, `position` is 4 - 2 = 2, just past the two items that stay below.
  for (auto member = members.rbegin(); member != members.rend(); ++member)
    doc.remove((*member)->path);
  doc.insert(childPath(list, position), group);
  refreshEnclosingGroups(doc, *members.front());
  return group["id"].asString();
}

std::vector<std::string> ungroupItem(Draft& doc, std::string_view id) {
  std::optional<ItemLocation> location = locate(doc, id);
  if (!location || !isGroup(location->item)) return {};
  const Value& children = location->item["children"];
  // An empty group has nothing to release, so it is deleted, which also clears enclosing groups
  // that this leaves empty.
  if (children.empty()) {
    std::string groupId(id);
    deleteItems(doc, std::span<const std::string>(&groupId, 1));
    return {};
  }
  std::vector<std::string> childIds;
  doc.remove(location->path);
  Path list = location->siblingsPath();
  std::size_t position = location->index;
  // A group at index 2 with three children puts them at 2, 3 and 4, so they take over its place in
  // the stack in their own order.
  for (const Value& child : children.elements()) {
    doc.insert(childPath(list, position++), child);
    childIds.push_back(child["id"].asString());
  }
  refreshEnclosingGroups(doc, *location);
  return childIds;
}

}  // namespace brisle::model
