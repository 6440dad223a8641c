// Which items push a frame's text, and the polygons they push it with.

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "brisle/model/spreads.h"
#include "brisle/typeset/wrap/wrap_obstacles.h"

namespace brisle::typeset {
namespace {

using model::Point;
using model::Value;

constexpr double CONTOUR_TOLERANCE = 1.0;

std::optional<WrapMode> wrapModeOf(const Value& item) {
  std::string_view mode = item["wrap"]["mode"].asStringView();
  if (mode == "box") return WrapMode::Box;
  if (mode == "contour") return WrapMode::Contour;
  if (mode == "jump") return WrapMode::Jump;
  return std::nullopt;
}

double wrapOffsetOf(const Value& item) {
  double offset = item["wrap"]["offset"].asNumber(0);
  return offset > 0 ? offset : 0;
}

model::PathCommands boxOutline(double width, double height) {
  return {model::moveTo(0, 0), model::lineTo(width, 0), model::lineTo(width, height),
          model::lineTo(0, height), model::closePath()};
}

// The item's outline in its own space, as path command lists.
std::vector<model::PathCommands> itemOutlines(const Value& item, WrapMode mode,
                                              const CustomItemOutlines& customOutlines) {
  model::Rect box = model::itemBox(item);
  if (mode == WrapMode::Contour) {
    std::string_view type = item["type"].asStringView();
    if (type == "shape") return {model::shapeOutline(item["geometry"], box.width, box.height)};
    if (type == "image") return {model::shapeOutline(item["clip"], box.width, box.height)};
    if (type == "custom" && customOutlines) return customOutlines(item);
  }
  return {boxOutline(box.width, box.height)};
}

// An item of a flattened list, with whether it or a group around it is hidden.
struct StackedItem {
  Value item;
  bool hidden = false;
};

// Appends the items of a list in stacking order, descending into groups; the
// groups themselves are not listed.
void appendStacked(const Value& items, std::vector<StackedItem>& out) {
  model::walkItems(
      items, [&](const Value& item, const Value&, std::size_t, std::span<const Value> ancestors) {
        if (item["type"].asStringView() == "group") return false;
        bool hidden = item["hidden"].isTrue();
        for (const Value& group : ancestors)
          hidden = hidden || group["hidden"].isTrue();
        out.push_back({item, hidden});
        return false;
      });
}

// A container's items in stacking order (after them a page's own, for a
// frame on its master), where each id first stands, and which items wrap.
// Every frame of a container asks for the same stack, so the last one built
// is kept, known by the identity of the item lists it came from (values
// never change, and the copies held here keep those identities from being
// reused): a page of thousands of text frames, as a metafile with many text
// records gives, would otherwise walk all of its items once per frame.
struct Stack {
  Value items;
  Value pageItems;
  std::vector<StackedItem> stacked;
  std::unordered_map<std::string, std::size_t> positions;
  std::vector<std::size_t> wrapping;  // positions of the visible items that wrap text
};

const Stack& stackOf(const Value& items, const Value& pageItems) {
  thread_local std::optional<Stack> last;
  if (last && last->items.identity() == items.identity() &&
      last->pageItems.identity() == pageItems.identity())
    return *last;
  Stack stack{items, pageItems, {}, {}, {}};
  appendStacked(items, stack.stacked);
  appendStacked(pageItems, stack.stacked);
  for (std::size_t i = 0; i < stack.stacked.size(); ++i) {
    const StackedItem& entry = stack.stacked[i];
    stack.positions.emplace(entry.item["id"].asString(), i);
    if (!entry.hidden && wrapModeOf(entry.item)) stack.wrapping.push_back(i);
  }
  last = std::move(stack);
  return *last;
}

void appendPartnerObstacles(const Value& doc, std::size_t pageIndex, const model::Matrix& toFrame,
                            const CustomItemOutlines& customOutlines,
                            std::vector<WrapObstacle>& out) {
  std::optional<model::SpreadPartner> partner = model::spreadPartner(doc, pageIndex);
  if (!partner) return;
  const Value& partnerPage = doc["pages"][partner->partnerIndex];
  if (!partnerPage.isObject()) return;
  model::Rect page{0, 0, doc["setup"]["width"].asNumber(0), doc["setup"]["height"].asNumber(0)};
  model::Matrix shifted = model::multiply(toFrame, model::translation(partner->dx, 0));
  std::vector<StackedItem> items;
  appendStacked(partnerPage["items"], items);
  for (const StackedItem& entry : items) {
    if (entry.hidden || !wrapModeOf(entry.item)) continue;
    double offset = wrapOffsetOf(entry.item);
    model::Rect bounds = model::itemBounds(entry.item);
    model::Rect reach{bounds.x + partner->dx - offset, bounds.y - offset, bounds.width + 2 * offset,
                      bounds.height + 2 * offset};
    if (!model::rectsIntersect(reach, page)) continue;
    if (auto obstacle = itemObstacle(entry.item, shifted, customOutlines)) {
      out.push_back(std::move(*obstacle));
    }
  }
}

}  // namespace

std::optional<WrapObstacle> itemObstacle(const Value& item, const model::Matrix& toFrame,
                                         const CustomItemOutlines& customOutlines) {
  std::optional<WrapMode> mode = wrapModeOf(item);
  if (!mode) return std::nullopt;
  model::Matrix toSpace = model::multiply(toFrame, model::itemTransform(item));
  WrapObstacle obstacle;
  obstacle.itemId = item["id"].asString();
  obstacle.mode = *mode;
  obstacle.offset = wrapOffsetOf(item);
  bool anyPoint = false;
  for (const model::PathCommands& outline : itemOutlines(item, *mode, customOutlines)) {
    for (model::Polyline& polyline : model::flattenPath(outline, CONTOUR_TOLERANCE)) {
      if (polyline.empty()) continue;
      for (Point& point : polyline) {
        point = model::applyToPoint(toSpace, point);
        if (!anyPoint) {
          obstacle.top = obstacle.bottom = point.y;
          anyPoint = true;
        }
        obstacle.top = std::min(obstacle.top, point.y);
        obstacle.bottom = std::max(obstacle.bottom, point.y);
      }
      obstacle.polygons.push_back(std::move(polyline));
    }
  }
  if (!anyPoint) return std::nullopt;
  return obstacle;
}

std::vector<WrapObstacle> frameObstacles(const Value& doc, const Value& frame,
                                         const model::ContainerRef& container,
                                         std::optional<std::size_t> pageIndex,
                                         const CustomItemOutlines& customOutlines) {
  if (frame["ignoreWrap"].isTrue()) return {};

  // Master items lie beneath every item of the page they are shown behind.
  const bool onMaster = container.kind == model::ContainerKind::Master && pageIndex;
  const Stack& stack =
      stackOf(container.items(), onMaster ? doc["pages"][*pageIndex]["items"] : Value());
  const auto found = stack.positions.find(frame["id"].asString());
  if (found == stack.positions.end()) return {};
  const std::size_t framePosition = found->second;

  model::Matrix toFrame;
  try {
    toFrame = model::invert(model::itemTransform(frame));
  } catch (const std::domain_error&) {
    return {};
  }

  std::vector<WrapObstacle> obstacles;
  const auto above = std::upper_bound(stack.wrapping.begin(), stack.wrapping.end(), framePosition);
  for (auto it = above; it != stack.wrapping.end(); ++it) {
    if (auto obstacle = itemObstacle(stack.stacked[*it].item, toFrame, customOutlines)) {
      obstacles.push_back(std::move(*obstacle));
    }
  }
  if (pageIndex) appendPartnerObstacles(doc, *pageIndex, toFrame, customOutlines, obstacles);
  return obstacles;
}

}  // namespace brisle::typeset
