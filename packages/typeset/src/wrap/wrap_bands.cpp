// Band queries over wrap obstacles: blocked and free intervals of a band of
// text, and the clearance below obstacles.

#include <algorithm>
#include <limits>

#include "brisle/typeset/wrap/wrap_obstacles.h"

namespace brisle::typeset {

// The x range the obstacle takes from the band y0 to y1, or nothing when they do not meet. The
// offset widens the band here and the found range at the end, so the polygons themselves stay as
// they are.
std::optional<FreeInterval> blockedInterval(const WrapObstacle& obstacle, double y0, double y1) {
  double top = y0 - obstacle.offset;
  double bottom = y1 + obstacle.offset;
  if (bottom < obstacle.top || top > obstacle.bottom) return std::nullopt;
  if (obstacle.mode == WrapMode::Jump) {
    return FreeInterval{-std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::infinity()};
  }

  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  auto take = [&](double x) {
    low = std::min(low, x);
    high = std::max(high, x);
  };
  for (const std::vector<model::Point>& polygon : obstacle.polygons) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const model::Point& p = polygon[i];
      const model::Point& q = polygon[(i + 1) % polygon.size()];
      if (p.y >= top && p.y <= bottom) take(p.x);
      // A level edge adds nothing beyond its end points, which the vertex test takes.
      if (p.y == q.y) continue;
      for (double line : {top, bottom}) {
        // Catches edges that cross a band border, even with both ends outside the band. From (0,
        // 0) to (10, 20), the border y = 5 is crossed at x = 0 + 10 * 5 / 20 = 2.5.
        if ((p.y - line) * (q.y - line) < 0) take(p.x + (q.x - p.x) * (line - p.y) / (q.y - p.y));
      }
    }
  }
  if (low > high) return std::nullopt;
  return FreeInterval{low - obstacle.offset, high + obstacle.offset};
}

std::vector<FreeInterval> freeIntervals(double x0, double x1, double y0, double y1,
                                        const std::vector<WrapObstacle>& obstacles,
                                        double minimumWidth) {
  std::vector<FreeInterval> free{{x0, x1}};
  for (const WrapObstacle& obstacle : obstacles) {
    std::optional<FreeInterval> blocked = blockedInterval(obstacle, y0, y1);
    if (!blocked) continue;
    std::vector<FreeInterval> remaining;
    for (const FreeInterval& interval : free) {
      // Blocking 50 to 80 in 0 to 200 leaves 0 to 50 and 80 to 200; a jump obstacle's infinite
      // range leaves nothing.
      if (interval.right < blocked->left || interval.left > blocked->right) {
        remaining.push_back(interval);
        continue;
      }
      if (blocked->left > interval.left) remaining.push_back({interval.left, blocked->left});
      if (blocked->right < interval.right) remaining.push_back({blocked->right, interval.right});
    }
    free = std::move(remaining);
  }
  // Narrow pieces go last, after every obstacle has made its cuts.
  std::erase_if(free, [&](const FreeInterval& interval) {
    return interval.right - interval.left < minimumWidth;
  });
  return free;
}

std::optional<double> clearanceBelow(double y, double height,
                                     const std::vector<WrapObstacle>& obstacles) {
  std::optional<double> clearance;
  for (const WrapObstacle& obstacle : obstacles) {
    double bottom = obstacle.bottom + obstacle.offset;
    // Both tests are strict, so a returned clearance lies below y. Of several bottoms the nearest
    // wins: 130 and 160 give 130, where the other obstacle may still be in the way.
    if (bottom > y && obstacle.top - obstacle.offset < y + height) {
      clearance = clearance ? std::min(*clearance, bottom) : bottom;
    }
  }
  return clearance;
}

}  // namespace brisle::typeset
