/*
 * Builds the list of positions that snapping can use, from page edges, margins, columns, guides,
 * items and grids, as far as the view settings allow. snapSettingsFromView turns the view into
 * switches and steps, which collectSnapTargets applies. containerTargets runs for the partner
 * page, if there is one, and then for the page itself. Partner positions are shifted by partnerDx,
 * so the whole list shares the coordinates of the page itself.
 */
#include <algorithm>
#include <cmath>

#include "brisle/canvas/snapping.h"
#include "brisle/model/spreads.h"

namespace brisle::canvas {

using model::Value;

namespace {

// Bounds each grid loop, so a tiny step cannot flood the list. The cap can end a grid early: with
// a step of 0.1 the last line is at 200.
constexpr double MAX_GRID_STEPS = 2000;

bool excluded(std::span<const std::string> ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Takes positions in a container's own coordinates and stores them shifted by dx. Containers
// differ only horizontally, so y positions stay as they are.
class TargetList {
 public:
  explicit TargetList(double dx) : dx_(dx) {}
  void x(double pos, SnapKind kind, std::optional<Span> span = std::nullopt) {
    list.push_back({SnapAxis::X, pos + dx_, kind, span});
  }
  void y(double pos, SnapKind kind, std::optional<Span> span = std::nullopt) {
    // The span of a Y target runs horizontally and has to move too: 0 to 600 with a dx of -600
    // becomes -600 to 0. The span of an X target is vertical and needs no shift.
    if (span) span = Span{span->from + dx_, span->to + dx_};
    list.push_back({SnapAxis::Y, pos, kind, span});
  }
  std::vector<SnapTarget> list;

 private:
  double dx_;
};

void containerTargets(TargetList& out, const Value& doc, const Value& items, const Value& guides,
                      long pageIndex, double width, double height, const SnapSettings& settings,
                      std::span<const std::string> excludedIds) {
  // Either switch is enough to offer the page edges and centres.
  if (settings.guides || settings.objects) {
    out.x(0, SnapKind::Page);
    out.x(width, SnapKind::Page);
    out.y(0, SnapKind::Page);
    out.y(height, SnapKind::Page);
    out.x(width / 2, SnapKind::PageCenter, Span{0, height});
    out.y(height / 2, SnapKind::PageCenter, Span{0, width});
  }
  if (settings.guides) {
    // Clamped before the cast, since a negative index would wrap to a huge unsigned number; it
    // takes the margins of index 0.
    std::size_t side = static_cast<std::size_t>(std::max(0L, pageIndex));
    model::PageMargins margins = model::pageMargins(doc, side);
    out.x(margins.left, SnapKind::Margin);
    out.x(width - margins.right, SnapKind::Margin);
    out.y(margins.top, SnapKind::Margin);
    out.y(height - margins.bottom, SnapKind::Margin);
    const Value& columns = doc["setup"]["columns"];
    double count = std::floor(columns["count"].asNumber(1));
    double gutter = columns["gutter"].asNumber(0);
    // A single column has no inner edges to offer, and a count above 1000 adds none at all.
    if (count > 1 && count <= 1000) {
      double column = (width - margins.left - margins.right - gutter * (count - 1)) / count;
      for (double i = 1; i < count; ++i) {
        // Each gutter gives two targets, one on either side. Width 620, margins of 50, 3 columns
        // and a gutter of 20 give columns of 160, with edges at 210 and 230, then 390 and 410.
        double edge = margins.left + i * column + (i - 1) * gutter;
        out.x(edge, SnapKind::Column);
        out.x(edge + gutter, SnapKind::Column);
      }
    }
    // Hidden guides do not attract, even while snapping to guides is on.
    if (settings.showGuides)
      for (const Value& guide : guides.elements()) {
        double position = guide["position"].asNumber();
        if (guide["axis"].asStringView() == "x")
          out.x(position, SnapKind::Guide);
        else
          out.y(position, SnapKind::Guide);
      }
  }
  if (settings.objects)
    for (const Value& item : items.elements()) {
      // An item being moved has to be among the excluded ids, or its own edges would be targets at
      // distance zero and hold it in place.
      if (item["hidden"].isTrue() || excluded(excludedIds, item["id"].asStringView())) continue;
      model::Rect b = model::itemBounds(item);
      Span down{b.y, b.y + b.height};
      Span across{b.x, b.x + b.width};
      out.x(b.x, SnapKind::Object, down);
      out.x(b.x + b.width, SnapKind::Object, down);
      out.x(b.x + b.width / 2, SnapKind::ObjectCenter, down);
      out.y(b.y, SnapKind::Object, across);
      out.y(b.y + b.height, SnapKind::Object, across);
      out.y(b.y + b.height / 2, SnapKind::ObjectCenter, across);
    }
}

}  // namespace

// Guides, objects and the showing of guides are on unless the view says otherwise; grid and
// baseline snapping have to be switched on explicitly.
SnapSettings snapSettingsFromView(const Value& view) {
  SnapSettings settings;
  settings.guides = view["snapToGuides"].asBool(true);
  settings.objects = view["snapToObjects"].asBool(true);
  settings.grid = view["snapToGrid"].isTrue();
  settings.baseline = view["snapToBaseline"].isTrue();
  settings.showGuides = view["showGuides"].asBool(true);
  const Value& grid = view["grid"];
  // A zero, negative or infinite step falls back to 18. With a step of zero the grid loop would
  // add the same position until its cap.
  auto valid = [](double step) { return std::isfinite(step) && step > 0 ? step : 18.0; };
  // The grid is either one number for both axes or an object with separate x and y steps.
  if (grid.isNumber()) {
    settings.gridX = settings.gridY = valid(grid.asNumber());
  } else {
    settings.gridX = valid(grid["x"].asNumber(18));
    settings.gridY = valid(grid["y"].asNumber(18));
  }
  return settings;
}

std::vector<SnapTarget> collectSnapTargets(const SnapScope& scope, const SnapSettings& settings,
                                           std::span<const std::string> excludedIds) {
  static const Value EMPTY_DOC = Value::object();
  const Value& doc = scope.doc ? *scope.doc : EMPTY_DOC;
  TargetList own(0);
  // A negative index stands for no partner. The partner is measured with the width and height of
  // the page itself.
  if (scope.partnerIndex >= 0) {
    TargetList partner(scope.partnerDx);
    containerTargets(partner, doc, scope.partnerItems, scope.partnerGuides, scope.partnerIndex,
                     scope.width, scope.height, settings, excludedIds);
    own.list = std::move(partner.list);
    // The spine is the edge shared with the partner: the left one when the partner lies at a
    // negative offset, otherwise the right one.
    if (settings.guides || settings.objects)
      own.x(scope.partnerDx < 0 ? 0 : scope.width, SnapKind::Spine);
  }
  if (settings.grid) {
    // The small allowance keeps a line that falls on the page edge when rounding puts it slightly
    // beyond.
    for (double i = 0; i <= MAX_GRID_STEPS && i * settings.gridX <= scope.width + 1e-9; ++i)
      own.x(i * settings.gridX, SnapKind::Grid);
    for (double i = 0; i <= MAX_GRID_STEPS && i * settings.gridY <= scope.height + 1e-9; ++i)
      own.y(i * settings.gridY, SnapKind::Grid);
  }
  const Value& baseline = doc["setup"]["baselineGrid"];
  double increment = baseline["increment"].asNumber(0);
  // An increment of zero or less is refused, as y would then never pass the page height.
  if (settings.baseline && increment > 0) {
    double y = baseline["start"].asNumber(0);
    for (double i = 0; i <= MAX_GRID_STEPS && y <= scope.height + 1e-9; ++i, y += increment)
      own.y(y, SnapKind::Baseline);
  }
  containerTargets(own, doc, scope.items, scope.guides, scope.pageIndex, scope.width, scope.height,
                   settings, excludedIds);
  // A member of a local object is not moved on return by itself; without std::move the list would
  // be copied.
  return std::move(own.list);
}

}  // namespace brisle::canvas
