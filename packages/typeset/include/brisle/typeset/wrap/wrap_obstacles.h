#pragma once

// Text wrap: the items that push a text frame's text aside, as polygons in
// the frame's own space, and the two questions frame flow asks of them for
// a band of text — which stretches of a column stay free, and how far down
// the flow must skip when nothing does.
//
// Obstacles are collected once per frame and layout pass. Every outline is
// taken through the item's transform onto the page and back through the
// inverse of the frame's transform, so rotated items and rotated frames
// need no special cases downstream: a band test only walks polygon vertices
// and edges, linear in their number. Curves are flattened with a 1 pt
// tolerance, which keeps contours small without letting text visibly touch
// them.
//
// A band blocks whatever the widened band [y0 - offset, y1 + offset] meets
// of a polygon, horizontally grown by the offset again; "jump" obstacles
// block the whole width. Lengths are points, y grows downwards.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "brisle/model/geometry.h"
#include "brisle/model/items.h"
#include "brisle/model/value.h"

namespace brisle::typeset {

enum class WrapMode : unsigned char { Box, Contour, Jump };

struct WrapObstacle {
  std::string itemId;
  WrapMode mode = WrapMode::Box;
  double offset = 0;  // at least 0
  // Closed polygons (the first point is not repeated) in frame space.
  std::vector<std::vector<model::Point>> polygons;
  double top = 0;  // smallest and largest y over all polygon points
  double bottom = 0;

  friend bool operator==(const WrapObstacle&, const WrapObstacle&) = default;
};

// A free stretch [left, right] of a band.
struct FreeInterval {
  double left = 0;
  double right = 0;

  friend bool operator==(const FreeInterval&, const FreeInterval&) = default;
};

// The outlines (path command lists in item space) a custom item draws. The
// item kinds are registered above the engine, so frame flow passes them in;
// without one, custom items wrap as their box.
using CustomItemOutlines =
    std::function<std::vector<model::PathCommands>(const model::Value& item)>;

// The obstacles for `frame` laid out in `container`: a page, or a master side
// on its own, or a master side shown behind the page `pageIndex`. For a page
// container `pageIndex` is that page's index. Whenever the frame is laid out
// on a page, the facing page's items that reach across the spine push it as
// well.
std::vector<WrapObstacle> frameObstacles(const model::Value& doc, const model::Value& frame,
                                         const model::ContainerRef& container,
                                         std::optional<std::size_t> pageIndex,
                                         const CustomItemOutlines& customOutlines = {});

// The obstacle an item makes, in the space that `toFrame` maps page
// coordinates into; none for wrap mode "none" or an outline without points.
std::optional<WrapObstacle> itemObstacle(const model::Value& item, const model::Matrix& toFrame,
                                         const CustomItemOutlines& customOutlines = {});

// What the obstacle blocks of the band [y0, y1], or none.
std::optional<FreeInterval> blockedInterval(const WrapObstacle& obstacle, double y0, double y1);

// The parts of [x0, x1] that no obstacle blocks over the band [y0, y1], left
// to right, each at least `minimumWidth` wide.
std::vector<FreeInterval> freeIntervals(double x0, double x1, double y0, double y1,
                                        const std::vector<WrapObstacle>& obstacles,
                                        double minimumWidth);

// The y at which the band [y, y + height) stops meeting obstacles: the
// smallest grown bottom among those it meets, or none.
std::optional<double> clearanceBelow(double y, double height,
                                     const std::vector<WrapObstacle>& obstacles);

}  // namespace brisle::typeset
