/*
 * Builds the text of a PDF content stream, one operator line at a time. Everything goes through
 * op, which appends to parts_ and returns the stream so that calls can be chained; toString joins
 * the lines at the end. Nothing is checked for balance or order, so callers must pair save with
 * restore and set a path before painting it.
 */
#include "brisle/export/content_stream.h"

#include "brisle/export/pdf_value.h"

namespace brisle::exporter {

// Any space other than "cmyk" is read as RGB.
DeviceColor DeviceColor::fromValue(const model::Value& color) {
  if (color["space"].asStringView() == "cmyk") {
    return cmyk(color["c"].asNumber(), color["m"].asNumber(), color["y"].asNumber(),
                color["k"].asNumber());
  }
  return rgb(color["r"].asNumber(), color["g"].asNumber(), color["b"].asNumber());
}

ContentStream& ContentStream::op(std::string_view line) {
  parts_.emplace_back(line);
  return *this;
}

ContentStream& ContentStream::save() {
  return op("q");
}

ContentStream& ContentStream::restore() {
  return op("Q");
}

// The identity changes nothing and is left out. The four linear coefficients get six decimals
// because their rounding error is multiplied by the coordinates they transform.
ContentStream& ContentStream::cm(const model::Matrix& m) {
  if (m == model::Matrix{}) return *this;
  return op(num(m.a, 6) + ' ' + num(m.b, 6) + ' ' + num(m.c, 6) + ' ' + num(m.d, 6) + ' ' +
            num(m.e) + ' ' + num(m.f) + " cm");
}

namespace {

std::string point(model::Point p) {
  return num(p.x) + ' ' + num(p.y);
}

}  // namespace

// Emits the path without painting it; the caller adds the fill, stroke or clip operator. PDF has
// no quadratic segment, so the current point is tracked for the conversion below.
ContentStream& ContentStream::path(const model::PathCommands& commands) {
  model::Point current{}, subpathStart{};
  for (const model::PathCommand& command : commands) {
    const auto& p = command.points;
    switch (command.op) {
      case model::PathOp::MoveTo:
        op(point(p[0]) + " m");
        current = subpathStart = p[0];
        break;
      case model::PathOp::LineTo:
        op(point(p[0]) + " l");
        current = p[0];
        break;
      case model::PathOp::CubicTo:
        op(point(p[0]) + ' ' + point(p[1]) + ' ' + point(p[2]) + " c");
        current = p[2];
        break;
      case model::PathOp::QuadTo: {
        // The cubic with the same curve: controls two thirds of the way
        // from each end towards the quadratic control point.
        const model::Point q = p[0], end = p[1];
        // From (0, 0) to (6, 0) with control point (3, 3), the cubic controls become (2, 2) and
        // (4, 2).
        const model::Point c1{current.x + 2.0 / 3.0 * (q.x - current.x),
                              current.y + 2.0 / 3.0 * (q.y - current.y)};
        const model::Point c2{end.x + 2.0 / 3.0 * (q.x - end.x), end.y + 2.0 / 3.0 * (q.y - end.y)};
        op(point(c1) + ' ' + point(c2) + ' ' + point(end) + " c");
        current = end;
        break;
      }
      case model::PathOp::Close:
        op("h");
        // Closing moves the current point back to the subpath's start, so a quadratic that follows
        // directly begins there.
        current = subpathStart;
        break;
    }
  }
  return *this;
}

ContentStream& ContentStream::rect(double x, double y, double width, double height) {
  return op(num(x) + ' ' + num(y) + ' ' + num(width) + ' ' + num(height) + " re");
}

// PDF uses upper case operators for stroking and lower case for filling; each also selects the
// matching device colour space.
ContentStream& ContentStream::color(const DeviceColor& color, bool stroke) {
  const auto& c = color.components;
  if (color.space == DeviceColor::Space::Cmyk) {
    return op(num(c[0]) + ' ' + num(c[1]) + ' ' + num(c[2]) + ' ' + num(c[3]) +
              (stroke ? " K" : " k"));
  }
  return op(num(c[0]) + ' ' + num(c[1]) + ' ' + num(c[2]) + (stroke ? " RG" : " rg"));
}

ContentStream& ContentStream::fillColor(const DeviceColor& color) {
  return this->color(color, false);
}

ContentStream& ContentStream::fillColor(const model::Value& color) {
  return this->color(DeviceColor::fromValue(color), false);
}

ContentStream& ContentStream::strokeColor(const DeviceColor& color) {
  return this->color(color, true);
}

ContentStream& ContentStream::strokeColor(const model::Value& color) {
  return this->color(DeviceColor::fromValue(color), true);
}

std::string ContentStream::toString() const {
  // Each part needs one extra byte, for its separator or the final line end. With no parts the
  // result is a single newline, which the additional byte in reserve covers.
  std::size_t size = 0;
  for (const std::string& part : parts_)
    size += part.size() + 1;
  std::string out;
  out.reserve(size + 1);
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (i > 0) out += '\n';
    out += parts_[i];
  }
  out += '\n';
  return out;
}

}  // namespace brisle::exporter
