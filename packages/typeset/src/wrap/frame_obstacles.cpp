// Which items push a frame's text, and the polygons they push it with.

#include <stdexcept>
#include <string_view>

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
  std::vector<StackedItem> stacked;
  appendStacked(container.items(), stacked);
  if (container.kind == model::ContainerKind::Master && pageIndex) {
    appendStacked(doc["pages"][*pageIndex]["items"], stacked);
  }

  const std::string& frameId = frame["id"].asString();
  std::size_t framePosition = stacked.size();
  for (std::size_t i = 0; i < stacked.size(); ++i) {
    if (stacked[i].item["id"].asString() == frameId) {
      framePosition = i;
      break;
    }
  }
  if (framePosition == stacked.size()) return {};

  model::Matrix toFrame;
  try {
    toFrame = model::invert(model::itemTransform(frame));
  } catch (const std::domain_error&) {
    return {};
  }

  std::vector<WrapObstacle> obstacles;
  for (std::size_t i = framePosition + 1; i < stacked.size(); ++i) {
    if (stacked[i].hidden) continue;
    if (auto obstacle = itemObstacle(stacked[i].item, toFrame, customOutlines)) {
      obstacles.push_back(std::move(*obstacle));
    }
  }
  if (pageIndex) appendPartnerObstacles(doc, *pageIndex, toFrame, customOutlines, obstacles);
  return obstacles;
}

}  // namespace brisle::typeset
