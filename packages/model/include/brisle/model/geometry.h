#pragma once

// Geometry shared by everything that measures, draws or hit-tests items:
// affine matrices, the transform of an item's box onto its page, bounds,
// anchor points, the outline of every shape kind and the flattening of
// curves into polylines. Layout, painting, PDF and SVG export, text wrap and
// the canvas all call these functions, so that they agree to the last bit on
// where an item is.
//
// Lengths are points, angles degrees (clockwise, because y grows downwards),
// and page coordinates start at the top-left of the trim box. Items and
// geometries are read straight from the publication's value tree; a field of
// the wrong type reads as its default.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::model {

// The control-point distance of a quarter circle of radius 1.
inline constexpr double BEZIER_CIRCLE = 0.5522847498307936;

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Maps (x, y) to (a·x + c·y + e, b·x + d·y + f).
struct Matrix {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double e = 0;
  double f = 0;
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// --- Matrices -------------------------------------------------------------

// The matrix that applies n first, then m.
Matrix multiply(const Matrix& m, const Matrix& n);
Matrix translation(double tx, double ty);
Matrix scaling(double sx);
Matrix scaling(double sx, double sy);
// Clockwise on the page (y down). Multiples of 90° are exact.
Matrix rotation(double degrees);
// Throws std::domain_error "Matrix not invertible" for a (nearly) singular
// matrix.
Matrix invert(const Matrix& m);
Point applyToPoint(const Matrix& m, Point point);

// --- Items, bounds and anchors --------------------------------------------

// From the item's local box (0..width × 0..height) to the coordinates of the
// page or master holding it: flips, then rotation, both about the box centre.
Matrix itemTransform(const Value& item);

// The unrotated box of an item as stored.
Rect itemBox(const Value& item);

// Top-left, top-right, bottom-right, bottom-left.
std::array<Point, 4> rectCorners(const Rect& rect);
// The smallest rect holding every point; a zero rect at the origin for none.
Rect boundsOfPoints(std::span<const Point> points);
// Page-space bounds of the rotated item; a group with children is the union
// of its children's bounds.
Rect itemBounds(const Value& item);
Rect unionBounds(std::span<const Rect> rects);
// Open rects: touching edges do not intersect.
bool rectsIntersect(const Rect& a, const Rect& b);

// The nine reference points of the position fields, in grid order.
inline constexpr std::array<std::string_view, 9> ANCHORS = {"tl", "t",  "tr", "l", "c",
                                                            "r",  "bl", "b",  "br"};
double anchorFractionX(std::string_view anchor);
double anchorFractionY(std::string_view anchor);
Point anchorPoint(const Rect& rect, std::string_view anchor);

// --- Paths and outlines ---------------------------------------------------

enum class PathOp : std::uint8_t { MoveTo, LineTo, CubicTo, QuadTo, Close };

// One command of a path. `points` holds the operands in order: the end point
// for MoveTo and LineTo, two controls and the end for CubicTo, one control
// and the end for QuadTo; Close has none.
struct PathCommand {
  PathOp op = PathOp::MoveTo;
  std::array<Point, 3> points{};
  friend bool operator==(const PathCommand&, const PathCommand&) = default;
};
using PathCommands = std::vector<PathCommand>;

PathCommand moveTo(double x, double y);
PathCommand lineTo(double x, double y);
PathCommand cubicTo(double x1, double y1, double x2, double y2, double x, double y);
PathCommand quadTo(double x1, double y1, double x, double y);
PathCommand closePath();

// "M", "L", "C", "Q" or "Z".
std::string_view pathOperator(PathOp op);
// Number of points an operator takes (1, 1, 3, 2, 0).
int pathOperandCount(PathOp op);

// The publication's form: a list of lists such as ["C", x1, y1, x2, y2, x, y].
// Commands with an unknown operator are skipped; missing or non-numeric
// operands read as 0.
PathCommands pathCommandsFromValue(const Value& commands);
Value pathCommandsToValue(const PathCommands& commands);

// The outline of a Geometry record ("rect", "ellipse", "line", "polygon",
// "star" or "path") scaled to a width × height box. Anything unreadable is a
// plain rectangle.
PathCommands shapeOutline(const Value& geometry, double width, double height);

// "M 0 0 L 12.5 3.333 Z": numbers rounded to 3 decimals in shortest form.
std::string pathToString(const PathCommands& commands);

using Polyline = std::vector<Point>;
// Curves become straight segments whose count grows with the length of the
// control polygon; subpaths become separate polylines, closed implicitly
// (the start point is not repeated).
std::vector<Polyline> flattenPath(const PathCommands& commands, double tolerance = 0.5);

// Even-odd rule.
bool pointInPolygon(Point point, std::span<const Point> polygon);

}  // namespace brisle::model
