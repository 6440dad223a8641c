/*
 * Builds and combines 2D affine matrices, and uses them to find where items lie on the page. A
 * point maps to (a x + c y + e, b x + d y + f), and the other functions depend on that layout.
 * Item placement goes from itemBox through itemTransform to the four moved corners, whose extremes
 * form the bounds; groups repeat this for their children and join the results.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "brisle/model/geometry.h"

namespace brisle::model {

// The result applies n first and then m. multiply(translation(10, 0), scaling(2)) takes x = 3 to 6
// and then to 16; swapping the arguments would give 26.
Matrix multiply(const Matrix& m, const Matrix& n) {
  return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,       m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d, m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

Matrix translation(double tx, double ty) {
  return {1, 0, 0, 1, tx, ty};
}

Matrix scaling(double sx) {
  return scaling(sx, sx);
}

Matrix scaling(double sx, double sy) {
  return {sx, 0, 0, sy, 0, 0};
}

Matrix rotation(double degrees) {
  // Quarter turns are common (rotated frames, imposed back sides); computing
  // them exactly keeps their bounds free of 1e-17 residues.
  double turns = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its input, so -90 is moved to 270 to match the exact cases below.
  if (turns < 0) turns += 360.0;
  double cosine;
  double sine;
  if (turns == 0) {
    cosine = 1, sine = 0;
  } else if (turns == 90) {
    cosine = 0, sine = 1;
  } else if (turns == 180) {
    cosine = -1, sine = 0;
  } else if (turns == 270) {
    cosine = 0, sine = -1;
  } else {
    double radians = degrees * std::numbers::pi / 180.0;
    cosine = std::cos(radians);
    sine = std::sin(radians);
  }
  return {cosine, sine, -sine, cosine, 0, 0};
}

Matrix invert(const Matrix& m) {
  double determinant = m.a * m.d - m.b * m.c;
  // Written as a negated >= so that a NaN determinant, for which every comparison is false, throws
  // as well.
  if (!(std::fabs(determinant) >= 1e-12)) throw std::domain_error("Matrix not invertible");
  double a = m.d / determinant;
  double b = -m.b / determinant;
  double c = -m.c / determinant;
  double d = m.a / determinant;
  // The offset is the old one passed through the inverted linear part and negated. For scale 2 and
  // e = 10 it is -5, so 16 maps back to 8 - 5 = 3.
  return {a, b, c, d, -(a * m.e + c * m.f), -(b * m.e + d * m.f)};
}

Point applyToPoint(const Matrix& m, Point point) {
  return {m.a * point.x + m.c * point.y + m.e, m.b * point.x + m.d * point.y + m.f};
}

Rect itemBox(const Value& item) {
  return {item["x"].asNumber(0), item["y"].asNumber(0), item["width"].asNumber(0),
          item["height"].asNumber(0)};
}

// Maps the item's local box, from (0, 0) to (width, height), to its place. Read from right to
// left: centre to origin, flip, rotate, move to the box centre. The centre therefore stays put;
// with x = 10, width 20 and flipH, local x = 0 goes to -10, 10 and then 30, the right edge.
Matrix itemTransform(const Value& item) {
  Rect box = itemBox(item);
  double halfWidth = box.width / 2;
  double halfHeight = box.height / 2;
  Matrix transform = translation(box.x + halfWidth, box.y + halfHeight);
  double degrees = item["rotation"].asNumber(0);
  if (degrees != 0) transform = multiply(transform, rotation(degrees));
  bool flipH = item["flipH"].isTrue();
  bool flipV = item["flipV"].isTrue();
  if (flipH || flipV) transform = multiply(transform, scaling(flipH ? -1 : 1, flipV ? -1 : 1));
  return multiply(transform, translation(-halfWidth, -halfHeight));
}

std::array<Point, 4> rectCorners(const Rect& rect) {
  double right = rect.x + rect.width;
  double bottom = rect.y + rect.height;
  return {Point{rect.x, rect.y}, Point{right, rect.y}, Point{right, bottom}, Point{rect.x, bottom}};
}

// Starts from the first point, not from zero, so that the origin is not pulled into the bounds. No
// points give a default Rect.
Rect boundsOfPoints(std::span<const Point> points) {
  if (points.empty()) return {};
  double left = points[0].x, top = points[0].y;
  double right = left, bottom = top;
  for (const Point& point : points) {
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
  }
  return {left, top, right - left, bottom - top};
}

// A group with children is measured by them alone; its own box counts only when it is empty.
Rect itemBounds(const Value& item) {
  const Value& children = item["children"];
  if (item["type"].asStringView() == "group" && !children.empty()) {
    std::vector<Rect> childBounds;
    childBounds.reserve(children.size());
    for (const Value& child : children.elements())
      childBounds.push_back(itemBounds(child));
    return unionBounds(childBounds);
  }
  Rect box = itemBox(item);
  Matrix transform = itemTransform(item);
  std::array<Point, 4> corners = rectCorners({0, 0, box.width, box.height});
  for (Point& corner : corners)
    corner = applyToPoint(transform, corner);
  return boundsOfPoints(corners);
}

// An empty rectangle still contributes its position, since its four corners are added like those
// of any other.
Rect unionBounds(std::span<const Rect> rects) {
  std::vector<Point> corners;
  corners.reserve(rects.size() * 4);
  for (const Rect& rect : rects) {
    for (const Point& corner : rectCorners(rect))
      corners.push_back(corner);
  }
  return boundsOfPoints(corners);
}

// Strict comparisons mean that boxes which only share an edge do not intersect: x ranges 0 to 10
// and 10 to 20 give false.
bool rectsIntersect(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

double anchorFractionX(std::string_view anchor) {
  if (anchor == "tl" || anchor == "l" || anchor == "bl") return 0;
  if (anchor == "tr" || anchor == "r" || anchor == "br") return 1;
  return 0.5;
}

double anchorFractionY(std::string_view anchor) {
  if (anchor == "tl" || anchor == "t" || anchor == "tr") return 0;
  if (anchor == "bl" || anchor == "b" || anchor == "br") return 1;
  return 0.5;
}

// An unknown anchor name gives 0.5 on both axes, the centre. For x = 10 and width 40, "br" gives x
// = 50.
Point anchorPoint(const Rect& rect, std::string_view anchor) {
  return {rect.x + rect.width * anchorFractionX(anchor),
          rect.y + rect.height * anchorFractionY(anchor)};
}

}  // namespace brisle::model
