/*
 * Parses a view box and computes the matrix that fits it into a viewport. viewBoxTransform divides
 * by the box's width and height and relies on parseViewBox having let only positive ones through.
 */
#include "svg/svg_viewport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "markup/css_number.h"
#include "svg/svg_text_utils.h"

namespace brisle::import::svg {

std::optional<model::Rect> parseViewBox(const std::string* text) {
  if (!text) return std::nullopt;
  std::vector<double> numbers;
  for (std::string_view part : splitList(*text)) {
    const std::optional<double> number = parseCssNumber(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  // Written as !(x > 0) so that a NaN is refused too.
  if (numbers.size() != 4 || !(numbers[2] > 0) || !(numbers[3] > 0)) return std::nullopt;
  return model::Rect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

model::Matrix viewBoxTransform(const std::optional<model::Rect>& viewBox,
                               std::string_view preserveAspectRatio, const model::Rect& viewport) {
  if (!viewBox) return model::translation(viewport.x, viewport.y);
  double sx = viewport.width / viewBox->width;
  double sy = viewport.height / viewBox->height;
  std::vector<std::string_view> words = splitList(preserveAspectRatio);
  if (!words.empty() && words.front() == "defer") words.erase(words.begin());
  // A missing value means centred and fitted whole, the SVG default.
  const std::string align = words.empty() ? std::string("xMidYMid") : std::string(words[0]);
  const bool slice = words.size() > 1 && words[1] == "slice";
  double alignX = 0.5;
  double alignY = 0.5;
  if (align != "none") {
    // For a 100 x 50 box in a 200 x 200 viewport, sx is 2 and sy is 4. Meet takes 2 and leaves 100
    // free in height, 50 above when centred. Slice takes 4, so the box becomes 400 wide, freeX is
    // -200 and the content sticks out by 100 on either side.
    const double scale = slice ? std::max(sx, sy) : std::min(sx, sy);
    sx = sy = scale;
    if (align.find("xMin") != std::string::npos) alignX = 0;
    if (align.find("xMax") != std::string::npos) alignX = 1;
    if (align.find("YMin") != std::string::npos) alignY = 0;
    if (align.find("YMax") != std::string::npos) alignY = 1;
  }
  const double freeX = align == "none" ? 0 : viewport.width - viewBox->width * sx;
  const double freeY = align == "none" ? 0 : viewport.height - viewBox->height * sy;
  // Subtracting the scaled origin puts the box's own corner, not the user space's zero point, at
  // the aligned position.
  const double tx = viewport.x + freeX * alignX - viewBox->x * sx;
  const double ty = viewport.y + freeY * alignY - viewBox->y * sy;
  return model::Matrix{sx, 0, 0, sy, tx, ty};
}

}  // namespace brisle::import::svg
