/*
 * Lookups, bounds upkeep and small value helpers that the edit operations build on. After an edit
 * below a group, control passes to `refreshEnclosingGroups`, which walks outwards and rewrites
 * each group with the bounds that `withGroupBounds` computes. It reads the draft, so the edit
 * itself must be written first.
 */
#include "operations/operation_support.h"

#include <cmath>
#include <vector>

#include "brisle/model/item_ops.h"
#include "brisle/model/schema.h"

namespace brisle::model::operations {

std::optional<ItemLocation> locate(const Draft& draft, std::string_view id) {
  return findItem(draft.current(), id);
}

bool isLocked(const Value& item) {
  return item["locked"].isTrue();
}

bool isGroup(const Value& item) {
  return isItemType(item, ItemType::Group);
}

// -90 gives 270 and 725 gives 5, while infinities and NaN give 0. A tiny negative such as -1e-12
// lands next to 360 after the addition, which is why the check for 360 comes after it.
double normalizedAngle(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  double angle = std::fmod(degrees, 360.0);
  if (angle < 0) angle += 360.0;
  if (std::fabs(angle) < 1e-9 || std::fabs(angle - 360.0) < 1e-9) return 0;
  return angle;
}

Value withGroupBounds(const Value& group) {
  if (!isGroup(group) || group["children"].empty()) return group;
  Rect bounds = itemBounds(group);
  ObjectBuilder next(group);
  next.set("x", bounds.x)
      .set("y", bounds.y)
      .set("width", bounds.width)
      .set("height", bounds.height)
      .set("rotation", 0)
      .set("flipH", false)
      .set("flipV", false);
  return std::move(next).build();
}

void refreshEnclosingGroups(Draft& draft, const ItemLocation& location) {
  std::vector<Path> groups = location.ancestorPaths();
  // Innermost first, because an outer group's bounds depend on those of the groups inside it. A
  // group that comes back as the same node is not written.
  for (auto path = groups.rbegin(); path != groups.rend(); ++path) {
    Value group = draft.get(*path);
    Value next = withGroupBounds(group);
    if (!next.sameNode(group)) draft.set(*path, next);
  }
}

Value translated(const Value& item, double dx, double dy) {
  ObjectBuilder next(item);
  next.set("x", item["x"].asNumber() + dx).set("y", item["y"].asNumber() + dy);
  // Children hold positions in the same coordinates as their group, not relative to it, so each
  // must move by the same offset.
  if (isGroup(item) && item["children"].isArray()) {
    std::vector<Value> children;
    for (const Value& child : item["children"].elements())
      children.push_back(translated(child, dx, dy));
    next.set("children", Value::array(std::move(children)));
  }
  return std::move(next).build();
}

void replaceItem(Draft& draft, const ItemLocation& location, const Value& item) {
  draft.set(location.path, item);
  refreshEnclosingGroups(draft, location);
}

ContainerRef requireContainer(const Value& doc, std::string_view containerId) {
  std::optional<ContainerRef> container = containerById(doc, containerId);
  // Callers can use the result without a check, since an unknown id throws here.
  if (!container) throw OperationError(noContainerMessage(containerId));
  return *container;
}

}  // namespace brisle::model::operations
