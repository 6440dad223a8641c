// Arcs as cubics, transformed paths and exact path bounds.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brisle/import/svg/svg_geometry.h"

namespace brisle::import {
namespace {

using model::PathCommands;
using model::PathOp;
using model::Point;

// The signed angle from u to v, within -pi to pi, from their cross and dot products. The vectors
// need not have unit length.
double angleBetween(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// The parameters in (0, 1) where one coordinate of a cubic has an extremum.
void cubicExtremaParameters(double p0, double p1, double p2, double p3, double (&out)[2],
                            int& count) {
  count = 0;
  // a, b and c are the coefficients of the derivative divided by 3, a*t^2 + b*t + c. For 0, 1, 1,
  // 0 they are 0, -2 and 1, which gives t = 0.5, where the curve reaches 0.75.
  const double a = p3 - 3 * p2 + 3 * p1 - p0;
  const double b = 2 * (p2 - 2 * p1 + p0);
  const double c = p1 - p0;
  const auto keep = [&](double t) {
    if (t > 0 && t < 1) out[count++] = t;
  };
  // Without a square term the equation is linear, and dividing by 2a would fail. If b vanishes
  // too, the slope is constant and there is no inner extremum.
  if (std::abs(a) < 1e-12) {
    if (std::abs(b) > 1e-12) keep(-c / b);
    return;
  }
  const double discriminant = b * b - 4 * a * c;
  if (discriminant < 0) return;
  const double root = std::sqrt(discriminant);
  keep((-b + root) / (2 * a));
  keep((-b - root) / (2 * a));
}

double cubicAt(double p0, double p1, double p2, double p3, double t) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// The any_ flag keeps the zeros of the fields out of the box; without it each box would include
// the origin.
class BoundsCollector {
 public:
  void add(Point p) {
    if (!any_) {
      minX_ = maxX_ = p.x;
      minY_ = maxY_ = p.y;
      any_ = true;
      return;
    }
    minX_ = std::min(minX_, p.x);
    maxX_ = std::max(maxX_, p.x);
    minY_ = std::min(minY_, p.y);
    maxY_ = std::max(maxY_, p.y);
  }
  // Adds the end point and the inner extrema, not p0, which the caller must have added. Control
  // points are left out, since the curve need not reach them.
  void addCubic(Point p0, Point p1, Point p2, Point p3) {
    add(p3);
    double ts[2];
    int count = 0;
    cubicExtremaParameters(p0.x, p1.x, p2.x, p3.x, ts, count);
    for (int i = 0; i < count; ++i)
      add({cubicAt(p0.x, p1.x, p2.x, p3.x, ts[i]), cubicAt(p0.y, p1.y, p2.y, p3.y, ts[i])});
    cubicExtremaParameters(p0.y, p1.y, p2.y, p3.y, ts, count);
    // Both coordinates are evaluated at each parameter; the point lies on the curve, so it cannot
    // make the box too large.
    for (int i = 0; i < count; ++i)
      add({cubicAt(p0.x, p1.x, p2.x, p3.x, ts[i]), cubicAt(p0.y, p1.y, p2.y, p3.y, ts[i])});
  }
  std::optional<model::Rect> rect() const {
    if (!any_) return std::nullopt;
    return model::Rect{minX_, minY_, maxX_ - minX_, maxY_ - minY_};
  }

 private:
  bool any_ = false;
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

}  // namespace

// Gives no commands for coinciding ends, a line for a zero radius and otherwise up to four cubics,
// as the angle is at most a full turn.
PathCommands arcToCubics(double x0, double y0, double rx, double ry, double rotation, bool largeArc,
                         bool sweep, double x, double y) {
  if (x0 == x && y0 == y) return {};
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (rx == 0 || ry == 0) return {model::lineTo(x, y)};

  // The endpoint-to-centre conversion of the SVG implementation notes.
  const double phi = rotation * std::numbers::pi / 180;
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  const double dx2 = (x0 - x) / 2;
  const double dy2 = (y0 - y) / 2;
  const double x1p = cosPhi * dx2 + sinPhi * dy2;
  const double y1p = -sinPhi * dx2 + cosPhi * dy2;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // The radii are too small to span the ends and are enlarged until they just do. From (0, 0) to
  // (10, 0) with radii 3, lambda is 25/9, so both become 5.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double numerator = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double denominator = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // After scaling, the numerator should be zero but may round to slightly below it; the maximum
  // keeps the square root from giving NaN.
  double coefficient = denominator > 0 ? std::sqrt(std::max(0.0, numerator / denominator)) : 0.0;
  // Two ellipses pass through both ends; the sign picks the centre that suits the flags.
  if (largeArc == sweep) coefficient = -coefficient;
  const double cxp = coefficient * rx * y1p / ry;
  const double cyp = -coefficient * ry * x1p / rx;
  const double cx = cosPhi * cxp - sinPhi * cyp + (x0 + x) / 2;
  const double cy = sinPhi * cxp + cosPhi * cyp + (y0 + y) / 2;
  const double ux = (x1p - cxp) / rx;
  const double uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx;
  const double vy = (-y1p - cyp) / ry;
  const double startAngle = angleBetween(1, 0, ux, uy);
  double sweepAngle = angleBetween(ux, uy, vx, vy);
  // atan2 yields the shorter way round; a full turn is added or taken off when the sweep flag asks
  // for the other direction, so -90 degrees become 270.
  if (!sweep && sweepAngle > 0) sweepAngle -= 2 * std::numbers::pi;
  if (sweep && sweepAngle < 0) sweepAngle += 2 * std::numbers::pi;

  // Each piece spans at most a quarter turn, where a cubic follows the ellipse closely. The 1e-9
  // stops rounding from adding a piece to an exact quarter.
  const int pieces = std::max(
      1, static_cast<int>(std::ceil(std::abs(sweepAngle) / (std::numbers::pi / 2) - 1e-9)));
  const double piece = sweepAngle / pieces;
  // The standard handle length for a circular arc, about 0.5523 for a quarter. It is negative for
  // a negative angle, which turns the tangents into the direction of travel.
  const double handle = 4.0 / 3.0 * std::tan(piece / 4);
  const auto pointAt = [&](double angle) {
    const double ex = rx * std::cos(angle);
    const double ey = ry * std::sin(angle);
    return Point{cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey};
  };
  const auto tangentAt = [&](double angle) {
    const double ex = -rx * std::sin(angle);
    const double ey = ry * std::cos(angle);
    return Point{cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey};
  };

  PathCommands cubics;
  cubics.reserve(static_cast<std::size_t>(pieces));
  Point from{x0, y0};
  for (int i = 0; i < pieces; ++i) {
    const double a1 = startAngle + i * piece;
    const double a2 = a1 + piece;
    // The last piece takes the given end itself, so rounding leaves no gap before the next
    // command.
    const Point to = i == pieces - 1 ? Point{x, y} : pointAt(a2);
    const Point t1 = tangentAt(a1);
    const Point t2 = tangentAt(a2);
    cubics.push_back(model::cubicTo(from.x + handle * t1.x, from.y + handle * t1.y,
                                    to.x - handle * t2.x, to.y - handle * t2.y, to.x, to.y));
    from = to;
  }
  return cubics;
}

// Moving the control points is enough, because an affine map of a Bézier curve is the curve of the
// mapped points. Only the points that the command uses are touched.
PathCommands transformPath(const PathCommands& commands, const model::Matrix& matrix) {
  PathCommands transformed = commands;
  for (model::PathCommand& command : transformed) {
    const int count = model::pathOperandCount(command.op);
    for (int i = 0; i < count; ++i)
      command.points[static_cast<std::size_t>(i)] =
          model::applyToPoint(matrix, command.points[static_cast<std::size_t>(i)]);
  }
  return transformed;
}

// Covers the geometry without any stroke width. Without points there is no result, while a lone
// moveto gives a rectangle of zero size.
std::optional<model::Rect> pathBounds(const PathCommands& commands) {
  BoundsCollector bounds;
  Point current;
  Point start;
  for (const model::PathCommand& command : commands) {
    switch (command.op) {
      case PathOp::MoveTo:
        current = start = command.points[0];
        bounds.add(current);
        break;
      case PathOp::LineTo:
        current = command.points[0];
        bounds.add(current);
        break;
      case PathOp::CubicTo:
        bounds.addCubic(current, command.points[0], command.points[1], command.points[2]);
        current = command.points[2];
        break;
      case PathOp::QuadTo: {
        // Raised to a cubic, whose extrema are the quadratic's.
        const Point q = command.points[0];
        const Point end = command.points[1];
        const Point c1{current.x + 2.0 / 3.0 * (q.x - current.x),
                       current.y + 2.0 / 3.0 * (q.y - current.y)};
        const Point c2{end.x + 2.0 / 3.0 * (q.x - end.x), end.y + 2.0 / 3.0 * (q.y - end.y)};
        bounds.addCubic(current, c1, c2, end);
        current = end;
        break;
      }
      case PathOp::Close:
        // The closing line ends at a point already added, so only the current point changes.
        current = start;
        break;
    }
  }
  return bounds.rect();
}

}  // namespace brisle::import
