/*
 * Finds the item, and for a table the cell, that lies under a point. Top-level items are tried
 * from last to first, and groups are searched recursively, which builds a path from the outermost
 * group down to the item that was hit. The current selection then decides which member of that
 * path is reported. The geometric test maps the point into the item's own frame, rejects it
 * against the box, and refines the answer for shapes and clipped images.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "brisle/canvas/hit_testing.h"

namespace brisle::canvas {

using model::Point;
using model::Value;

namespace {

constexpr double FLATNESS = 0.5;  // pt

bool isSelected(std::span<const std::string> ids, const Value& item) {
  std::string_view id = item["id"].asStringView();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Projects p onto the line through a and b and clamps the result to the segment, so a point past
// an end is measured to that end. With a (0,0), b (10,0) and p (13,4), t is 1.3, clamped to 1, and
// the distance is hypot(3,4) = 5.
double distanceToSegment(Point p, Point a, Point b) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  // This is the squared length, as the projection needs. It is zero when both ends coincide; t
  // then stays 0 and the distance to a is returned without a division by zero.
  double length = dx * dx + dy * dy;
  double t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distanceToOutline(Point p, const std::vector<model::Polyline>& polylines, bool closed) {
  // With no points at all the result stays infinite, so no finite tolerance accepts it.
  double best = INFINITY;
  for (const model::Polyline& line : polylines) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
      best = std::min(best, distanceToSegment(p, line[i], line[i + 1]));
    // Two points need no closing edge, since it would retrace the same segment.
    if (closed && line.size() > 2)
      best = std::min(best, distanceToSegment(p, line.back(), line[0]));
    if (line.size() == 1) best = std::min(best, std::hypot(p.x - line[0].x, p.y - line[0].y));
  }
  return best;
}

// Each polyline that contains the point flips the answer, so a point inside both an outer ring and
// a hole is flipped twice and counts as outside.
bool insideEvenOdd(Point p, const std::vector<model::Polyline>& polylines) {
  bool inside = false;
  for (const model::Polyline& line : polylines)
    if (line.size() > 2 && model::pointInPolygon(p, line)) inside = !inside;
  return inside;
}

double halfStroke(const Value& item) {
  const Value& stroke = item["stroke"];
  if (!stroke.isObject() || stroke["color"].isNull()) return 0;
  // The stroke is centred on the outline, so half its width lies on either side. A negative width
  // counts as zero.
  return std::max(0.0, stroke["width"].asNumber(0)) / 2;
}

bool hasFill(const Value& item) {
  const Value& fill = item["fill"];
  if (fill.isNull()) return false;
  if (fill.isObject() && fill["type"].asStringView() == "none") return false;
  return true;
}

bool shapeContains(const Value& item, Point local, double tolerance) {
  model::Rect box = model::itemBox(item);
  const Value& geometry = item["geometry"];
  std::vector<model::Polyline> outline =
      model::flattenPath(model::shapeOutline(geometry, box.width, box.height), FLATNESS);
  // A line has no interior. The second term gives thin lines a wider reach: with tolerance 4, a 2
  // pt stroke gives max(5, 6) = 6, while a 10 pt stroke gives max(9, 6) = 9.
  if (geometry["kind"].asStringView() == "line")
    return distanceToOutline(local, outline, false) <=
           std::max(tolerance + halfStroke(item), 1.5 * tolerance);
  // Without a fill the interior does not count, so a click inside an empty frame can reach the
  // items behind it.
  if (hasFill(item) && insideEvenOdd(local, outline)) return true;
  return distanceToOutline(local, outline, true) <= tolerance + halfStroke(item);
}

bool clippedPictureContains(const Value& item, Point local, double tolerance) {
  const Value& clip = item["clip"];
  // The caller has already tested the box, so an unclipped or rectangular picture needs no further
  // test.
  if (!clip.isObject() || clip["kind"].asStringView() == "rect") return true;
  model::Rect box = model::itemBox(item);
  std::vector<model::Polyline> outline =
      model::flattenPath(model::shapeOutline(clip, box.width, box.height), FLATNESS);
  return insideEvenOdd(local, outline) || distanceToOutline(local, outline, true) <= tolerance;
}

// Appends to path only on a hit and leaves it as it was on a miss. A hidden group hides its whole
// subtree. Children get the same point as their group, with no group transform applied.
bool hitRecursive(const Value& item, Point point, double tolerance, std::vector<Value>& path) {
  if (item["hidden"].isTrue()) return false;
  if (item["type"].asStringView() == "group") {
    const Value& children = item["children"];
    // Later children are tried first. Comparing before decrementing lets the unsigned index reach
    // 0 without wrapping.
    for (std::size_t i = children.size(); i-- > 0;) {
      path.push_back(item);
      if (hitRecursive(children[i], point, tolerance, path)) return true;
      path.pop_back();
    }
    return false;
  }
  if (!itemContainsPoint(item, point, tolerance)) return false;
  path.push_back(item);
  return true;
}

}  // namespace

bool itemContainsPoint(const Value& item, Point point, double tolerance) {
  model::Matrix inverse;
  try {
    inverse = model::invert(model::itemTransform(item));
  } catch (const std::domain_error&) {
    return false;
  }
  Point local = model::applyToPoint(inverse, point);
  model::Rect box = model::itemBox(item);
  if (local.x < -tolerance || local.y < -tolerance || local.x > box.width + tolerance ||
      local.y > box.height + tolerance)
    return false;
  std::string_view type = item["type"].asStringView();
  if (type == "shape") return shapeContains(item, local, tolerance);
  if (type == "image") return clippedPictureContains(item, local, tolerance);
  return true;
}

std::optional<HitResult> hitTestItems(const Value& items, Point point, double tolerance,
                                      std::span<const std::string> selectedIds) {
  for (std::size_t i = items.size(); i-- > 0;) {
    std::vector<Value> path;
    if (!hitRecursive(items[i], point, tolerance, path)) continue;
    HitResult hit;
    hit.path = std::move(path);
    hit.item = chooseFromPath(hit.path, selectedIds);
    hit.point = point;
    // This looks at the innermost item, not the chosen one, so a table inside a group still
    // reports its cell when hit.item is the group.
    if (hit.path.back()["type"].asStringView() == "table")
      hit.cell = tableCellAt(hit.path.back(), point);
    return hit;
  }
  return std::nullopt;
}

// For a path A, B, C: with nothing selected the result is A; with B selected it is B; with another
// child of B selected it is C. Selecting inside a group thus keeps later hits at that depth.
Value chooseFromPath(std::span<const Value> path, std::span<const std::string> selectedIds) {
  if (path.empty()) return Value();
  // Runs from the innermost item outwards, so the deepest selected one wins. The outermost is left
  // to the final return.
  for (std::size_t i = path.size(); i-- > 1;)
    if (isSelected(selectedIds, path[i])) return path[i];
  for (std::size_t i = 1; i < path.size(); ++i)
    for (const Value& sibling : path[i - 1]["children"].elements())
      if (isSelected(selectedIds, sibling)) return path[i];
  return path.front();
}

std::optional<CellHit> tableCellAt(const Value& table, Point point) {
  model::Matrix inverse;
  try {
    inverse = model::invert(model::itemTransform(table));
  } catch (const std::domain_error&) {
    return std::nullopt;
  }
  Point local = model::applyToPoint(inverse, point);
  const Value& rows = table["rows"];
  const Value& columns = table["cols"];
  if (rows.empty() || columns.empty()) return std::nullopt;
  // Adds up sizes until the running edge passes the position. With sizes 20, 30, 50, position 20
  // falls in index 1, because an edge belongs to the next entry. Positions before the start give 0
  // and those past the end give the last index, which relies on the check for empty lists above.
  auto locate = [](const Value& sizes, double at, const char* key) {
    double edge = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const Value& entry = sizes[i];
      edge += entry.isNumber() ? entry.asNumber() : entry[key].asNumber();
      if (at < edge) return i;
    }
    return sizes.size() - 1;
  };
  CellHit hit{table["id"].asString(), locate(rows, local.y, "height"),
              locate(columns, local.x, "width")};
  // A cell covered by a merge belongs to the anchor of the merged area:
  // walk up, then left, while the cell is marked as merged away.
  const Value& cells = table["cells"];
  auto covered = [&](std::size_t r, std::size_t c) { return cells[r][c]["merged"].isTrue(); };
  while (hit.row > 0 && covered(hit.row, hit.col))
    --hit.row;
  while (hit.col > 0 && covered(hit.row, hit.col))
    --hit.col;
  return hit;
}

}  // namespace brisle::canvas
