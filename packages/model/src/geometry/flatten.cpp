/*
 * Turns paths with curves into straight-line polylines and tests whether a point lies in a
 * polygon. flattenPath tracks the current position and the subpath's start, and samples each curve
 * at evenly spaced parameters.
 */
#include <algorithm>
#include <cmath>

#include "brisle/model/geometry.h"

namespace brisle::model {

namespace {

double distance(Point a, Point b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// More segments for longer curves: the control polygon bounds the curve's
// length, so its length over the tolerance estimates the segments needed.
int segmentCount(double controlPolygonLength, double tolerance) {
  // A control length of 100 at tolerance 0.5 gives 100 / 0.5 / 4 = 50 segments. The floor of 0.01
  // prevents division by zero.
  double count = std::ceil(controlPolygonLength / std::max(tolerance, 0.01) / 4);
  return static_cast<int>(std::clamp(count, 2.0, 64.0));
}

Point quadraticAt(Point p0, Point p1, Point p2, double t) {
  double u = 1 - t;
  return {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
          u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
}

Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t) {
  double u = 1 - t;
  double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
  return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
          w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

}  // namespace

std::vector<Polyline> flattenPath(const PathCommands& commands, double tolerance) {
  std::vector<Polyline> polylines;
  Polyline current;
  Point position;
  Point subpathStart;
  auto finish = [&] {
    // A run of one point, such as a lone MoveTo, draws nothing and is dropped.
    if (current.size() > 1) polylines.push_back(std::move(current));
    current.clear();
  };
  for (const PathCommand& command : commands) {
    const auto& p = command.points;
    switch (command.op) {
      case PathOp::MoveTo:
        finish();
        position = subpathStart = p[0];
        current.push_back(position);
        break;
      case PathOp::LineTo:
        position = p[0];
        current.push_back(position);
        break;
      case PathOp::QuadTo: {
        int n = segmentCount(distance(position, p[0]) + distance(p[0], p[1]), tolerance);
        // Starts at 1 because the start point is already in the polyline.
        for (int i = 1; i <= n; ++i)
          current.push_back(quadraticAt(position, p[0], p[1], i / double(n)));
        position = p[1];
        break;
      }
      case PathOp::CubicTo: {
        int n = segmentCount(distance(position, p[0]) + distance(p[0], p[1]) + distance(p[1], p[2]),
                             tolerance);
        for (int i = 1; i <= n; ++i) {
          current.push_back(cubicAt(position, p[0], p[1], p[2], i / double(n)));
        }
        position = p[2];
        break;
      }
      case PathOp::Close:
        // The start point is not repeated at the end. It seeds a new run instead, for commands
        // that follow without a MoveTo.
        finish();
        position = subpathStart;
        current.push_back(position);
        break;
    }
  }
  finish();
  return polylines;
}

// Even-odd rule: each edge crossed to the right of the point flips the result. An empty polygon
// contains nothing.
bool pointInPolygon(Point point, std::span<const Point> polygon) {
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    // Edges with equal y values fail the first test, so the division never sees zero.
    if ((a.y > point.y) != (b.y > point.y) &&
        point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

}  // namespace brisle::model
