/*
 * Encodes overlay drawing as one flat run of doubles plus a table of strings. A stroke, fill or
 * text call appends its op code and then its operands in a fixed order, with colours, fonts and
 * texts given as numbers from intern. Lines, rectangles, circles and quads are first built as
 * paths and then go through stroke or fill. The run holds no separators, so a reader has to walk
 * it in exactly the order written here. The free functions at the end supply the pixel snapping
 * and item corners that the page guides draw with.
 */
#include <cmath>

#include "brisle/render/overlays.h"

namespace brisle::render {

using model::PathCommands;
using model::Point;

// Writes the number of commands, then for each one its op and its x, y pairs. The operand count is
// not written, so a reader must derive it from the op as pathOperandCount does. A move and a line
// with one point each become 2, op, x, y, op, x, y.
void OverlayList::path(const PathCommands& commands) {
  commands_.push_back(static_cast<double>(commands.size()));
  for (const model::PathCommand& command : commands) {
    commands_.push_back(static_cast<double>(command.op));
    int operands = model::pathOperandCount(command.op);
    for (int i = 0; i < operands; ++i) {
      commands_.push_back(command.points[static_cast<std::size_t>(i)].x);
      commands_.push_back(command.points[static_cast<std::size_t>(i)].y);
    }
  }
}

double OverlayList::intern(std::string_view text) {
  auto found = index_.find(text);
  if (found != index_.end()) return found->second;
  // The size before the append is the index the new string will get, so the first one is 0. Taken
  // after emplace_back it would point one too far.
  double number = static_cast<double>(strings_.size());
  strings_.emplace_back(text);
  index_.emplace(std::string(text), number);
  return number;
}

void OverlayList::stroke(const PathCommands& commands, const OverlayStroke& style) {
  // Returns before the op is written, so an empty path leaves no half record behind.
  if (commands.empty()) return;
  commands_.push_back(static_cast<double>(OverlayOp::Stroke));
  commands_.push_back(intern(style.color));
  commands_.push_back(style.width);
  // The dash length varies, so its count goes first: {4, 3} is written as 2, 4, 3 and a solid line
  // as a single 0.
  commands_.push_back(static_cast<double>(style.dash.size()));
  commands_.insert(commands_.end(), style.dash.begin(), style.dash.end());
  path(commands);
}

void OverlayList::fill(const PathCommands& commands, std::string_view color) {
  if (commands.empty()) return;
  commands_.push_back(static_cast<double>(OverlayOp::Fill));
  commands_.push_back(intern(color));
  path(commands);
}

void OverlayList::text(Point at, std::string_view text, std::string_view font,
                       std::string_view color, TextAlign align, double angle) {
  // Checked before font and colour are interned, so an empty text adds nothing to either table.
  // Any other text makes a record of eight numbers.
  if (text.empty()) return;
  commands_.push_back(static_cast<double>(OverlayOp::Text));
  commands_.push_back(at.x);
  commands_.push_back(at.y);
  commands_.push_back(intern(font));
  commands_.push_back(intern(color));
  commands_.push_back(intern(text));
  commands_.push_back(static_cast<double>(align));
  commands_.push_back(angle);
}

void OverlayList::line(Point from, Point to, const OverlayStroke& style) {
  stroke({model::moveTo(from.x, from.y), model::lineTo(to.x, to.y)}, style);
}

namespace {

PathCommands rectPath(const model::Rect& rect) {
  return {model::moveTo(rect.x, rect.y), model::lineTo(rect.x + rect.width, rect.y),
          model::lineTo(rect.x + rect.width, rect.y + rect.height),
          model::lineTo(rect.x, rect.y + rect.height), model::closePath()};
}

}  // namespace

void OverlayList::strokeRect(const model::Rect& rect, const OverlayStroke& style) {
  stroke(rectPath(rect), style);
}

void OverlayList::fillRect(const model::Rect& rect, std::string_view color) {
  fill(rectPath(rect), color);
}

void OverlayList::circle(Point centre, double radius, std::string_view fillColor,
                         const OverlayStroke& style) {
  // Four cubic quarters, as the model draws ellipses.
  double k = model::BEZIER_CIRCLE * radius;
  double x = centre.x;
  double y = centre.y;
  double r = radius;
  // Starts at the rightmost point and passes (x, y + r), (x - r, y) and (x, y - r). The control
  // points on both sides of a joint lie k away on the same tangent, which keeps the joints smooth.
  PathCommands path{model::moveTo(x + r, y),
                    model::cubicTo(x + r, y + k, x + k, y + r, x, y + r),
                    model::cubicTo(x - k, y + r, x - r, y + k, x - r, y),
                    model::cubicTo(x - r, y - k, x - k, y - r, x, y - r),
                    model::cubicTo(x + k, y - r, x + r, y - k, x + r, y),
                    model::closePath()};
  // An empty colour switches that part off; stroke and fill do not test for it themselves. The
  // fill goes first so that the outline lies over it.
  if (!fillColor.empty()) fill(path, fillColor);
  if (!style.color.empty()) stroke(path, style);
}

// The three are emptied together because index_ holds positions in strings_. Were the index kept,
// intern would hand out numbers of strings that are gone.
void OverlayList::clear() {
  commands_.clear();
  strings_.clear();
  index_.clear();
}

double pixelCentre(double value) {
  return std::round(value) + 0.5;
}

PathCommands snappedRectPath(Point a, Point b) {
  // Both corners are snapped and the size is their difference, so the far edges land on pixel
  // centres too. From 10.3 to 20.6 gives 10.5 to 21.5, a width of 11.
  return rectPath({pixelCentre(a.x), pixelCentre(a.y), pixelCentre(b.x) - pixelCentre(a.x),
                   pixelCentre(b.y) - pixelCentre(a.y)});
}

void strokeQuad(OverlayList& out, std::span<const Point, 4> points, const OverlayStroke& style) {
  out.stroke({model::moveTo(points[0].x, points[0].y), model::lineTo(points[1].x, points[1].y),
              model::lineTo(points[2].x, points[2].y), model::lineTo(points[3].x, points[3].y),
              model::closePath()},
             style);
}

std::array<Point, 4> itemScreenQuad(const OverlayContext& context, const model::Value& item) {
  model::Matrix toScreen = model::multiply(context.toScreen, model::itemTransform(item));
  model::Rect box = model::itemBox(item);
  // The box is laid out from 0, 0 in the item's own space; its place on the page comes from the
  // item's transform. The corners are left unsnapped for the caller.
  std::array<Point, 4> corners = model::rectCorners({0, 0, box.width, box.height});
  for (Point& corner : corners)
    corner = model::applyToPoint(toScreen, corner);
  return corners;
}

}  // namespace brisle::render
