/*
 * Moves, resizes, rotates and mirrors items. Each operation computes a new item value from the old
 * one with a pure helper, and the result is put back with replaceItem. Locked and unknown items
 * are left alone. Groups are handled by recursion: the change is applied to the children in the
 * same coordinates as the group, and the group's box is then derived from them again.
 */
#include <algorithm>
#include <vector>

#include "brisle/model/arrange_ops.h"
#include "brisle/model/schema.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

Point centreOf(const Rect& box) {
  return {box.x + box.width / 2, box.y + box.height / 2};
}

// The pivot an item turns about when no centre is given: the box centre,
// or for a group the mean centre of the items inside it (groups excluded),
// which does not drift as the group's box changes with its rotation.
Point ownPivot(const Value& item) {
  if (!isGroup(item)) return centreOf(itemBox(item));
  double sumX = 0;
  double sumY = 0;
  std::size_t count = 0;
  for (const Value& descendant : flattenItems(item["children"])) {
    if (isGroup(descendant)) continue;
    Point centre = centreOf(itemBox(descendant));
    sumX += centre.x;
    sumY += centre.y;
    ++count;
  }
  // A group with no plain item inside has no mean centre, and dividing by a zero count must be
  // avoided, so its own box centre serves.
  if (count == 0) return centreOf(itemBox(item));
  return {sumX / static_cast<double>(count), sumY / static_cast<double>(count)};
}

Value withChildren(const Value& group, std::vector<Value> children) {
  return group.with("children", Value::array(std::move(children)));
}

// The item with the new box and its contents scaled to it.
Value withBox(const Value& item, Rect box) {
  // Negative sizes are cut to zero here, so the scale factors below can't turn negative for a box
  // of positive size.
  box.width = std::max(0.0, box.width);
  box.height = std::max(0.0, box.height);
  Rect old = itemBox(item);
  // An old side of zero has no ratio to scale by, so the contents keep their size along that side.
  double sx = old.width == 0 ? 1 : box.width / old.width;
  double sy = old.height == 0 ? 1 : box.height / old.height;
  ObjectBuilder next(item);
  if (isGroup(item) && item["children"].isArray()) {
    std::vector<Value> children;
    // Each child keeps its relative place. When a group at x 0, 100 wide, goes to x 50, 200 wide,
    // a child at 10 that is 20 wide lands at 50 + 10 * 2 = 70 and becomes 40 wide.
    for (const Value& child : item["children"].elements()) {
      Rect childBox = itemBox(child);
      children.push_back(
          withBox(child, {box.x + (childBox.x - old.x) * sx, box.y + (childBox.y - old.y) * sy,
                          childBox.width * sx, childBox.height * sy}));
    }
    next.set("children", Value::array(std::move(children)));
  } else if (isItemType(item, ItemType::Image) && item["content"].isObject()) {
    // The picture's offset and size are only multiplied, without adding the box origin, because
    // they are kept relative to the frame.
    const Value& content = item["content"];
    next.set("content", content.with("x", content["x"].asNumber() * sx)
                            .with("y", content["y"].asNumber() * sy)
                            .with("width", content["width"].asNumber() * sx)
                            .with("height", content["height"].asNumber() * sy));
  } else if (isItemType(item, ItemType::Table)) {
    // Row heights follow the vertical factor and column widths the horizontal one, so their sums
    // stay in step with the new box.
    std::vector<Value> rows;
    for (const Value& row : item["rows"].elements())
      rows.push_back(row.with("height", row["height"].asNumber() * sy));
    std::vector<Value> cols;
    for (const Value& col : item["cols"].elements())
      cols.push_back(col.with("width", col["width"].asNumber() * sx));
    next.set("rows", Value::array(std::move(rows))).set("cols", Value::array(std::move(cols)));
  }
  next.set("x", box.x).set("y", box.y).set("width", box.width).set("height", box.height);
  // Scaling rotated children does not scale their rotated bounds alike, so
  // a group's box is taken from its children again.
  return withGroupBounds(std::move(next).build());
}

// Turns an item by delta about pivot. A plain item's centre travels round the pivot while its own
// rotation grows by delta; with the pivot at its centre the offset is zero and only the rotation
// changes.
Value rotatedAbout(const Value& item, Point pivot, double delta) {
  if (isGroup(item)) {
    std::vector<Value> children;
    // The same pivot is handed down to every level, which makes the group turn as one rigid body.
    for (const Value& child : item["children"].elements())
      children.push_back(rotatedAbout(child, pivot, delta));
    Value group = withGroupBounds(withChildren(item, std::move(children)));
    return group.with("angle", normalizedAngle(item["angle"].asNumber(0) + delta));
  }
  Rect box = itemBox(item);
  Point centre = centreOf(box);
  Point offset = applyToPoint(rotation(delta), {centre.x - pivot.x, centre.y - pivot.y});
  return item.with("x", pivot.x + offset.x - box.width / 2)
      .with("y", pivot.y + offset.y - box.height / 2)
      .with("rotation", normalizedAngle(item["rotation"].asNumber(0) + delta));
}

Value mirrored(const Value& item, Axis axis, Point centre) {
  if (isGroup(item)) {
    std::vector<Value> children;
    for (const Value& child : item["children"].elements())
      children.push_back(mirrored(child, axis, centre));
    // The group gets no flip flag of its own; the flags sit on the plain items inside it.
    Value group = withGroupBounds(withChildren(item, std::move(children)));
    double angle = item["angle"].asNumber(0);
    return angle != 0 ? group.with("angle", normalizedAngle(360 - angle)) : group;
  }
  Rect box = itemBox(item);
  Value next = axis == Axis::Horizontal ? item.with("x", 2 * centre.x - (box.x + box.width))
                                              .with("flipH", !item["flipH"].isTrue())
                                        : item.with("y", 2 * centre.y - (box.y + box.height))
                                              .with("flipV", !item["flipV"].isTrue());
  // Mirroring reverses the sense of a turn, so 30 degrees becomes 330. An unrotated item skips
  // this and gains no rotation entry.
  double rotation = item["rotation"].asNumber(0);
  return rotation != 0 ? next.with("rotation", normalizedAngle(360 - rotation)) : next;
}

// Applies `change` to each unlocked item named in `ids`, looking each one up
// afresh so that earlier changes to shared groups are seen.
template <typename Change>
void changeUnlocked(Draft& doc, std::span<const std::string> ids, Change change) {
  // An id listed twice is changed twice.
  for (const std::string& id : ids) {
    std::optional<ItemLocation> location = locate(doc, id);
    if (!location || isLocked(location->item)) continue;
    replaceItem(doc, *location, change(location->item));
  }
}

}  // namespace

void moveItems(Draft& doc, std::span<const std::string> ids, double dx, double dy) {
  changeUnlocked(doc, ids, [&](const Value& item) { return translated(item, dx, dy); });
}

void moveItemsTo(Draft& doc, std::span<const std::string> ids, std::string_view anchor,
                 std::optional<double> x, std::optional<double> y) {
  // Only unlocked items count, so the anchor is measured on just those that moveItems will shift.
  std::vector<Rect> bounds;
  for (const std::string& id : ids) {
    std::optional<ItemLocation> location = locate(doc, id);
    if (location && !isLocked(location->item)) bounds.push_back(itemBounds(location->item));
  }
  if (bounds.empty()) return;
  Point from = anchorPoint(unionBounds(bounds), anchor);
  // An axis without a value gets a shift of 0 and stays where it is.
  moveItems(doc, ids, x ? *x - from.x : 0, y ? *y - from.y : 0);
}

void resizeItem(Draft& doc, std::string_view id, const Rect& box) {
  // changeUnlocked takes a span of strings, so the id needs an owned string that lives until the
  // call returns.
  std::string key(id);
  changeUnlocked(doc, std::span<const std::string>(&key, 1),
                 [&](const Value& item) { return withBox(item, box); });
}

void setItemSize(Draft& doc, std::string_view id, std::string_view anchor,
                 std::optional<double> width, std::optional<double> height, bool keepAspect) {
  std::optional<ItemLocation> location = locate(doc, id);
  if (!location || isLocked(location->item)) return;
  const Value& item = location->item;
  Rect old = itemBox(item);
  double newWidth = width.value_or(old.width);
  double newHeight = height.value_or(old.height);
  // Applies only when exactly one side is given. A 100 by 50 item set to width 200 gets height 200
  // * 50 / 100 = 100. With both sides given, keepAspect has no effect.
  if (keepAspect && width && !height && old.width != 0) newHeight = *width * old.height / old.width;
  if (keepAspect && height && !width && old.height != 0)
    newWidth = *height * old.width / old.height;
  newWidth = std::max(0.0, newWidth);
  newHeight = std::max(0.0, newHeight);
  if (newWidth == old.width && newHeight == old.height) return;

  // The anchor is measured on the bounds, not the box. The item is resized about its centre first,
  // and the distance its anchor point moved is then taken back by the translation at the end.
  Point before = anchorPoint(itemBounds(item), anchor);
  Point centre = centreOf(old);
  Value next =
      withBox(item, {centre.x - newWidth / 2, centre.y - newHeight / 2, newWidth, newHeight});
  Point after = anchorPoint(itemBounds(next), anchor);
  replaceItem(doc, *location, translated(next, before.x - after.x, before.y - after.y));
}

void rotateItems(Draft& doc, std::span<const std::string> ids, double delta,
                 std::optional<Point> centre) {
  changeUnlocked(doc, ids, [&](const Value& item) {
    // Without a given centre each item turns about its own pivot, so several items don't revolve
    // round a common point.
    return rotatedAbout(item, centre.value_or(ownPivot(item)), delta);
  });
}

void setRotation(Draft& doc, std::string_view id, double angle) {
  std::string key(id);
  double target = normalizedAngle(angle);
  changeUnlocked(doc, std::span<const std::string>(&key, 1), [&](const Value& item) {
    if (!isGroup(item)) return item.with("rotation", target);
    // A group is turned by the difference only, because its children carry their own rotations
    // that must change along with it.
    double difference = target - normalizedAngle(item["angle"].asNumber(0));
    Value group = difference != 0 ? rotatedAbout(item, ownPivot(item), difference) : item;
    // Stores the exact target in place of the summed angle, which could be off by a rounding
    // error.
    return group.with("angle", target);
  });
}

void flipItems(Draft& doc, std::span<const std::string> ids, Axis axis) {
  // Each item is mirrored about its own box centre, so the items don't trade places with one
  // another.
  changeUnlocked(doc, ids,
                 [&](const Value& item) { return mirrored(item, axis, centreOf(itemBox(item))); });
}

}  // namespace brisle::model
