#pragma once

// A builder for the operator lines of one PDF content stream. Numbers are
// written with num(): matrix members a–d with 6 decimals, e–f and every
// other coordinate or colour component with 4.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::exporter {

// A colour as the device sees it; alpha is set through graphics states, not
// here.
struct DeviceColor {
  enum class Space { Rgb, Cmyk };
  Space space = Space::Rgb;
  std::array<double, 4> components{};  // r g b, or c m y k

  static DeviceColor rgb(double r, double g, double b) { return {Space::Rgb, {r, g, b, 0}}; }
  static DeviceColor cmyk(double c, double m, double y, double k) {
    return {Space::Cmyk, {c, m, y, k}};
  }
  // A resolved colour record: "cmyk" with c m y k, anything else r g b.
  static DeviceColor fromValue(const model::Value& color);
};

class ContentStream {
 public:
  // Appends one operator line, as given.
  ContentStream& op(std::string_view line);
  ContentStream& save();     // q
  ContentStream& restore();  // Q
  // Nothing for the identity matrix.
  ContentStream& cm(const model::Matrix& matrix);
  // One line per command; quadratic segments become cubics.
  ContentStream& path(const model::PathCommands& commands);
  ContentStream& rect(double x, double y, double width, double height);
  ContentStream& fillColor(const DeviceColor& color);
  ContentStream& fillColor(const model::Value& color);
  ContentStream& strokeColor(const DeviceColor& color);
  ContentStream& strokeColor(const model::Value& color);

  const std::vector<std::string>& parts() const { return parts_; }
  // The lines joined with LF, with a final LF (a lone LF for none).
  std::string toString() const;

 private:
  ContentStream& color(const DeviceColor& color, bool stroke);

  std::vector<std::string> parts_;
};

}  // namespace brisle::exporter
