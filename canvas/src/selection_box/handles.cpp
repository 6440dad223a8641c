/*
 * Turns the selected items into one box with a matrix to the page, places handles around it on the
 * screen, finds the handle under a pointer and works out the box that a drag on a handle gives.
 * The size and matrix from selectionBox feed selectionHandles, whose list hitHandle then searches
 * from the back. Resizing happens in the box's own coordinates, with its top left at 0,0, so the
 * pointer has to be brought into them before resizeLocalBox is called. Placing and resizing share
 * handleFraction, which gives a handle's position as fractions of the box.
 */
#include "brisle/canvas/handles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brisle::canvas {

using model::Point;
using model::Value;

namespace {

constexpr double MIN_SIZE = 1;  // pt

constexpr HandleId BOX_HANDLES[] = {HandleId::NW, HandleId::N, HandleId::NE, HandleId::E,
                                    HandleId::SE, HandleId::S, HandleId::SW, HandleId::W};

}  // namespace

bool isLineItem(const Value& item) {
  return item["type"].asStringView() == "shape" &&
         item["geometry"]["kind"].asStringView() == "line";
}

// A fraction of 0.5 also tells resizeLocalBox that the handle does not move that axis. Handles
// without a place on the box outline get the centre, and so move neither axis.
Point handleFraction(HandleId id) {
  switch (id) {
    case HandleId::NW:
      return {0, 0};
    case HandleId::N:
      return {0.5, 0};
    case HandleId::NE:
      return {1, 0};
    case HandleId::E:
      return {1, 0.5};
    case HandleId::SE:
      return {1, 1};
    case HandleId::S:
      return {0.5, 1};
    case HandleId::SW:
      return {0, 1};
    case HandleId::W:
      return {0, 0.5};
    default:
      return {0.5, 0.5};
  }
}

std::optional<SelectionBox> selectionBox(std::span<const Value> items) {
  if (items.empty()) return std::nullopt;
  SelectionBox box;
  // A single item other than a group keeps its own transform and stored size. A group or several
  // items get a box that is only translated on the page, around their joint bounds.
  if (items.size() == 1 && items[0]["type"].asStringView() != "group") {
    const Value& item = items[0];
    model::Rect stored = model::itemBox(item);
    box.toPage = model::itemTransform(item);
    box.width = stored.width;
    box.height = stored.height;
    box.single = true;
    box.item = item;
    // A line with a rotation is not marked as a line here, so it gets the box handles instead of
    // the two end handles.
    box.line = isLineItem(item) && item["rotation"].asNumber(0) == 0;
    return box;
  }
  std::vector<model::Rect> bounds;
  for (const Value& item : items)
    bounds.push_back(model::itemBounds(item));
  model::Rect all = model::unionBounds(bounds);
  box.toPage = model::translation(all.x, all.y);
  box.width = all.width;
  box.height = all.height;
  return box;
}

std::vector<Handle> selectionHandles(const SelectionBox& box, const model::Matrix& pageToScreen) {
  model::Matrix toScreen = model::multiply(pageToScreen, box.toPage);
  auto at = [&](double fx, double fy) {
    return model::applyToPoint(toScreen, {fx * box.width, fy * box.height});
  };
  std::vector<Handle> handles;
  if (box.line) {
    handles.push_back({HandleId::Start, at(0, 0)});
    handles.push_back({HandleId::End, at(1, 1)});
    return handles;
  }
  auto length = [](Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); };
  // Measured between mapped corners, so zoom counts: at zoom 2 an unscaled box 10 wide gives 20.
  double screenWidth = length(at(0, 0), at(1, 0));
  double screenHeight = length(at(0, 0), at(0, 1));
  for (HandleId id : BOX_HANDLES) {
    Point f = handleFraction(id);
    // True when just one fraction is 0.5, which holds for N, E, S and W. N and S need enough
    // width, E and W enough height.
    bool sideMiddle = (f.x == 0.5) != (f.y == 0.5);
    // A side-middle handle on a short side would sit on the corners.
    if (sideMiddle && f.x == 0.5 && screenWidth < MIN_SIDE_HANDLE_PX) continue;
    if (sideMiddle && f.y == 0.5 && screenHeight < MIN_SIDE_HANDLE_PX) continue;
    handles.push_back({id, at(f.x, f.y)});
  }
  Point centre = at(0.5, 0.5);
  Point top = at(0.5, 0);
  double dx = top.x - centre.x;
  double dy = top.y - centre.y;
  double distance = std::hypot(dx, dy);
  // With no height on screen the top and the centre coincide and give no direction; dividing would
  // yield NaN. The handle then goes straight up.
  if (distance < 1e-9) {
    dx = 0;
    dy = -1;
  } else {
    dx /= distance;
    dy /= distance;
  }
  // The offset is added after mapping, in screen pixels, so zoom does not change the handle's
  // distance from the box.
  handles.push_back(
      {HandleId::Rotate, {top.x + dx * ROTATE_HANDLE_PX, top.y + dy * ROTATE_HANDLE_PX}});
  return handles;
}

std::optional<HandleId> hitHandle(std::span<const Handle> handles, Point screen) {
  // The rotate and end handles lie on top; look at the last drawn first.
  for (auto it = handles.rbegin(); it != handles.rend(); ++it)
    if (std::abs(it->screen.x - screen.x) <= HANDLE_HIT_PX &&
        std::abs(it->screen.y - screen.y) <= HANDLE_HIT_PX)
      return it->id;
  return std::nullopt;
}

std::string resizeCursor(Point centre, Point handle) {
  double angle = std::atan2(handle.y - centre.y, handle.x - centre.x) * 180 / std::numbers::pi;
  // Opposite handles share a cursor, so angles fold into half a turn. Adding 360 first keeps fmod
  // from returning a negative value: a handle up and to the left at -135 becomes 225, then 45,
  // which is step 1, "nwse-resize".
  angle = std::fmod(angle + 360, 180);
  // Angles near 180 round to step 4, and the remainder brings them back to 0, "ew-resize".
  long step = std::lround(angle / 45) % 4;
  static const char* CURSORS[] = {"ew-resize", "nwse-resize", "ns-resize", "nesw-resize"};
  return CURSORS[step];
}

model::Rect resizeLocalBox(double width, double height, HandleId handle, Point local,
                           ResizeOptions options) {
  Point f = handleFraction(handle);
  bool horizontal = f.x != 0.5;
  bool vertical = f.y != 0.5;
  double left = 0, right = width, top = 0, bottom = height;
  auto moveAxis = [&](double fraction, double pointer, double size, double& lo, double& hi) {
    if (options.aboutCentre) {
      double centre = size / 2;
      // The half size never drops below 0.5, so the whole stays at least 1. Width 100 with the
      // left edge dragged to -10 gives a half of 60 and edges at -10 and 110.
      double half = std::max(0.5, fraction == 1 ? pointer - centre : centre - pointer);
      lo = centre - half;
      hi = centre + half;
    } else if (fraction == 1) {
      // The dragged edge stops MIN_SIZE short of the opposite one, so the box cannot flip over.
      hi = std::max(pointer, lo + MIN_SIZE);
    } else {
      lo = std::min(pointer, hi - MIN_SIZE);
    }
  };
  if (horizontal) moveAxis(f.x, local.x, width, left, right);
  if (vertical) moveAxis(f.y, local.y, height, top, bottom);
  if (!options.keepAspect) return {left, top, right - left, bottom - top};

  double sx = width > 0 ? (right - left) / width : 1;
  double sy = height > 0 ? (bottom - top) / height : 1;
  // A corner follows the axis that grew more: 100 by 50 dragged to 150, 60 has scales 1.5 and 1.2
  // and becomes 150 by 75. A side handle applies its own scale to both axes.
  double scale = horizontal && vertical ? std::max(sx, sy) : horizontal ? sx : sy;
  double newWidth = std::max(MIN_SIZE, width * scale);
  double newHeight = std::max(MIN_SIZE, height * scale);
  // The fixed point: the centre, the middle of an axis the handle does not
  // move, or the opposite edge.
  auto place = [&](double fraction, bool moves, double size, double extent) {
    if (options.aboutCentre || !moves) return size / 2 - extent / 2;
    // Dragging the left edge of a 100 wide box out to a width of 150 gives 100 - 150 = -50, so the
    // right edge stays at 100.
    return fraction == 1 ? 0.0 : size - extent;
  };
  return {place(f.x, horizontal, width, newWidth), place(f.y, vertical, height, newHeight),
          newWidth, newHeight};
}

}  // namespace brisle::canvas
