#pragma once

// Editing aids drawn above the painted pages: margins, column guides, the
// baseline grid, ruler guides, frame edges, selection outlines, handles,
// snap lines and read-outs. None of this ever reaches an export, so it is
// not drawn through the page scene and the DrawingSurface at all: the
// canvas collects it into an OverlayList, a flat record of strokes, fills
// and short texts in CSS pixels, which the shell replays on a transparent
// layer of its own after scaling by the device pixel ratio once.
//
// Keeping the overlay apart from the page layer is what makes a pointer
// move cheap: the overlay holds a few dozen lines and boxes and is rebuilt
// in full on every move, while the page layer stays untouched.
//
// The stream (numbers, like the page's command buffer; colours, fonts and
// texts are indexes into `strings`):
//
//   STROKE color width dashCount dash… path
//   FILL color path
//   TEXT x y font color text align angle    align 0 left, 1 centre, 2 right;
//                                            angle in degrees about (x, y)
//   path = count, then per command its PathOp and its operand points
//
// Horizontal and vertical hairlines are snapped to pixel centres (a
// coordinate v is drawn at round(v) + 0.5) so they stay one pixel wide at
// every zoom.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::render {

enum class OverlayOp : std::uint8_t { Stroke = 1, Fill = 2, Text = 3 };
enum class TextAlign : std::uint8_t { Left = 0, Center = 1, Right = 2 };

namespace overlay_colors {
inline constexpr std::string_view MARGIN = "rgba(222, 60, 160, 0.75)";
inline constexpr std::string_view COLUMN = "rgba(222, 60, 160, 0.45)";
inline constexpr std::string_view GUIDE = "rgba(0, 170, 200, 0.95)";
inline constexpr std::string_view GUIDE_ACTIVE = "rgba(0, 120, 255, 1)";
inline constexpr std::string_view MASTER_GUIDE = "rgba(0,170,200,0.55)";
inline constexpr std::string_view BASELINE = "rgba(80, 160, 230, 0.35)";
inline constexpr std::string_view FRAME_EDGE = "rgba(120, 130, 145, 0.75)";
inline constexpr std::string_view SELECTION = "#1a73e8";
inline constexpr std::string_view HOVER = "rgba(26, 115, 232, 0.7)";
inline constexpr std::string_view OVERFLOW = "#d93025";
inline constexpr std::string_view TEXT_SELECTION = "rgba(26, 115, 232, 0.28)";
inline constexpr std::string_view CARET = "#111";
inline constexpr std::string_view SPECIAL = "rgba(40, 110, 220, 0.85)";
inline constexpr std::string_view SMART_GUIDE = "#e8178a";
inline constexpr std::string_view CHAIN = "rgba(26, 115, 232, 0.8)";
}  // namespace overlay_colors

inline constexpr double OVERFLOW_MARKER_SIZE = 12;  // px

struct OverlayStroke {
  std::string_view color;
  double width = 1;
  std::vector<double> dash;  // empty: solid
};

class OverlayList {
 public:
  void stroke(const model::PathCommands& path, const OverlayStroke& style);
  void fill(const model::PathCommands& path, std::string_view color);
  void text(model::Point at, std::string_view text, std::string_view font, std::string_view color,
            TextAlign align = TextAlign::Left, double angle = 0);

  // Conveniences over stroke and fill, all in CSS pixels.
  void line(model::Point from, model::Point to, const OverlayStroke& style);
  void strokeRect(const model::Rect& rect, const OverlayStroke& style);
  void fillRect(const model::Rect& rect, std::string_view color);
  void circle(model::Point centre, double radius, std::string_view fillColor,
              const OverlayStroke& style);

  const std::vector<double>& commands() const noexcept { return commands_; }
  const std::vector<std::string>& strings() const noexcept { return strings_; }
  bool empty() const noexcept { return commands_.empty(); }
  void clear();

 private:
  double intern(std::string_view text);
  void path(const model::PathCommands& path);

  std::vector<double> commands_;
  std::vector<std::string> strings_;
  std::map<std::string, double, std::less<>> index_;
};

// Where overlays of one placement are drawn: `toScreen` maps page points to
// CSS pixels (the placement's page matrix).
struct OverlayContext {
  OverlayList& out;
  model::Matrix toScreen;
  double zoom = 1;
};

// round(v) + 0.5: a hairline on a pixel centre.
double pixelCentre(double value);

// The outline of a rectangle, each edge on a pixel centre.
model::PathCommands snappedRectPath(model::Point a, model::Point b);
void strokeQuad(OverlayList& out, std::span<const model::Point, 4> points,
                const OverlayStroke& style);
// The item's transformed box on screen: top-left, top-right, bottom-right,
// bottom-left of its local box.
std::array<model::Point, 4> itemScreenQuad(const OverlayContext& context, const model::Value& item);

// Page margins of the side that `marginIndex` (a page index) decides.
void drawMargins(const OverlayContext& context, const model::Value& doc, std::size_t marginIndex);
// Both edges of every gutter of the publication's columns (page points).
std::vector<double> columnGuidePositions(const model::Value& doc, std::size_t marginIndex);
void drawColumnGuides(const OverlayContext& context, const model::Value& doc,
                      std::size_t marginIndex);
void drawBaselineGrid(const OverlayContext& context, const model::Value& doc,
                      std::size_t marginIndex);
// Every guide across the whole viewport; the one at `activeIndex` in
// GUIDE_ACTIVE.
void drawRulerGuides(const OverlayContext& context, const model::Value& guides,
                     model::Size viewport, long activeIndex = -1,
                     std::string_view color = overlay_colors::GUIDE);
// Text frames, picture frames and tables of the list, into groups,
// skipping hidden items and the given ids.
void drawFrameEdges(const OverlayContext& context, const model::Value& items,
                    std::span<const std::string> skipIds);

}  // namespace brisle::render
