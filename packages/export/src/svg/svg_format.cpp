// Numbers, colours, text, matrices and paths as SVG writes them.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "brisle/export/export_svg.h"
#include "brisle/render/scene_paint.h"

namespace brisle::exporter {
namespace {

// Beyond this the thousandths no longer fit a 64-bit integer exactly.
constexpr double EXACT_THOUSANDTHS_LIMIT = 9e15;

// Maps 0 to 1 onto 0 to 255, with values outside pulled to the nearest end; 0.5 gives 127.5, which
// rounds to 128, or "80" in hex.
int channel(double value) {
  return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

}  // namespace

std::string svgNumber(double value) {
  if (!std::isfinite(value)) return "0";
  const double thousandths = std::round(value * 1000);
  // Tested after rounding, so that -0.0004 gives "0" and not "-0".
  if (thousandths == 0) return "0";
  char buffer[64];
  if (!(std::fabs(thousandths) < EXACT_THOUSANDTHS_LIMIT)) {
    // %.0f writes no decimal point, so the locale cannot change it.
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
  }
  const auto magnitude = static_cast<unsigned long long>(std::fabs(thousandths));
  const unsigned long long whole = magnitude / 1000;
  unsigned long long fraction = magnitude % 1000;
  std::string out = thousandths < 0 ? "-" : "";
  std::snprintf(buffer, sizeof buffer, "%llu", whole);
  out += buffer;
  if (fraction != 0) {
    // The digit count falls with each zero removed, which preserves leading zeros: 2.05 has the
    // fraction 050, reduced to 5 with two digits and printed as ".05".
    int digits = 3;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    std::snprintf(buffer, sizeof buffer, ".%0*llu", digits, fraction);
    out += buffer;
  }
  return out;
}

// Alpha is not part of the result, so callers must write it as a separate opacity attribute.
std::string svgColor(const render::ResolvedColor& color) {
  const render::RgbaColor rgb = render::toRgbaColor(color);
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", channel(rgb.r), channel(rgb.g),
                channel(rgb.b));
  return buffer;
}

// Single quotes pass through unchanged, so an attribute holding the result must be delimited by
// double quotes.
std::string escapeSvgText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string svgMatrix(const model::Matrix& m) {
  return "matrix(" + svgNumber(m.a) + " " + svgNumber(m.b) + " " + svgNumber(m.c) + " " +
         svgNumber(m.d) + " " + svgNumber(m.e) + " " + svgNumber(m.f) + ")";
}

// Each operator is followed by its points as x y pairs. A command without operands leaves just its
// operator.
std::string svgPathData(const model::PathCommands& path) {
  std::string out;
  for (const model::PathCommand& command : path) {
    if (!out.empty()) out += ' ';
    out += model::pathOperator(command.op);
    const int operands = model::pathOperandCount(command.op);
    for (int i = 0; i < operands; ++i) {
      const model::Point& point = command.points[static_cast<std::size_t>(i)];
      out += ' ';
      out += svgNumber(point.x);
      out += ' ';
      out += svgNumber(point.y);
    }
  }
  return out;
}

}  // namespace brisle::exporter
