/*
 * Finds the smallest shift that brings an edge or centre of a box onto a target, separately for
 * each axis, and measures the gaps from a box to its neighbours. snapBox calls snapAxis for the
 * shift and the lines of an axis, and snapPoint goes through snapBox as a box without size. The
 * axes affect each other only in the extent of the lines, not in the shift chosen. snapDistances
 * does no snapping and measures the box just as it is passed.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "brisle/canvas/snapping.h"

namespace brisle::canvas {

namespace {

// Absorbs rounding once the shift is added: a target this close to an edge counts as met. In
// snapDistances a gap this small counts as touching and gets no mark.
constexpr double COINCIDENT = 0.000001;
// A later candidate must beat the best by this much, so ties go to the
// first edge found (the minimum edge before the centre before the maximum).
constexpr double TIE = 1e-9;
constexpr double MAX_DISTANCE = 144;  // pt, the farthest gap measured

struct AxisBox {
  double min = 0;
  double max = 0;
  double crossMin = 0;  // the box's extent along the other axis
  double crossMax = 0;
};

// The other kinds still attract an edge in snapAxis but add no line to the result.
bool linesDrawn(SnapKind kind) {
  return kind == SnapKind::Object || kind == SnapKind::ObjectCenter || kind == SnapKind::PageCenter;
}

// The shift of one axis and the lines of every target the shifted edges
// meet.
double snapAxis(SnapAxis axis, const AxisBox& box, std::span<const SnapTarget> targets,
                double tolerance, SnapEdges edges, std::vector<SnapLine>& lines) {
  double candidates[3] = {box.min, (box.min + box.max) / 2, box.max};
  bool enabled[3] = {edges.min, edges.centre, edges.max};
  std::optional<double> best;
  for (int i = 0; i < 3; ++i) {
    if (!enabled[i]) continue;
    for (const SnapTarget& target : targets) {
      if (target.axis != axis) continue;
      // Signed, so it can be added to the box directly. With edges at 0, 50 and 100, targets at 3
      // and 98 and a tolerance of 5, the shifts in reach are 3 and -2, and -2 wins.
      double shift = target.pos - candidates[i];
      if (std::abs(shift) > tolerance) continue;
      if (!best || std::abs(shift) < std::abs(*best) - TIE) best = shift;
    }
  }
  // No target in reach means no lines either. A best shift of 0 is a different case: the box is
  // already aligned and its lines are still collected.
  if (!best) return 0;
  // Lines at the same position (to 3 decimals) merge into one.
  std::map<long long, SnapLine> merged;
  double from = box.crossMin;
  double to = box.crossMax;
  for (int i = 0; i < 3; ++i) {
    if (!enabled[i]) continue;
    // The one chosen shift is tried on every enabled edge, so a single move can show lines for
    // several edges at once.
    double edge = candidates[i] + *best;
    for (const SnapTarget& target : targets) {
      if (target.axis != axis || std::abs(target.pos - edge) > COINCIDENT) continue;
      if (!linesDrawn(target.kind)) continue;
      double lineFrom = from;
      double lineTo = to;
      if (target.span) {
        lineFrom = std::min(lineFrom, target.span->from);
        lineTo = std::max(lineTo, target.span->to);
      }
      // An integer key makes equality exact and also hands the lines out in order of position.
      long long key = std::llround(target.pos * 1000);
      auto found = merged.find(key);
      if (found == merged.end()) {
        merged.emplace(key, SnapLine{axis, target.pos, lineFrom, lineTo, target.kind});
      } else {
        // The merged line covers both ranges but keeps the kind of the target found first.
        found->second.from = std::min(found->second.from, lineFrom);
        found->second.to = std::max(found->second.to, lineTo);
      }
    }
  }
  for (auto& [key, line] : merged)
    lines.push_back(line);
  return *best;
}

}  // namespace

SnapResult snapBox(const model::Rect& box, std::span<const SnapTarget> targets, double tolerance,
                   SnapAxes axes, SnapEdges edges) {
  SnapResult result;
  // Shift first, then draw the lines along the shifted box's extent.
  if (axes.x) {
    // Lines of X targets run along y, so their extent needs the y shift before the x shift is
    // looked for.
    AxisBox along{box.x, box.x + box.width, box.y, box.y + box.height};
    // This first Y pass serves only for its shift. Its lines are dropped because the x shift they
    // depend on is not known yet.
    std::vector<SnapLine> ignored;
    double dy = axes.y
                    ? snapAxis(SnapAxis::Y, {box.y, box.y + box.height, box.x, box.x + box.width},
                               targets, tolerance, edges, ignored)
                    : 0;
    along.crossMin += dy;
    along.crossMax += dy;
    result.dx = snapAxis(SnapAxis::X, along, targets, tolerance, edges, result.lines);
  }
  if (axes.y) {
    // The second Y pass finds the same shift as the first, since the cross extent plays no part in
    // choosing it, but now draws lines along the final x range.
    AxisBox across{box.y, box.y + box.height, box.x + result.dx, box.x + box.width + result.dx};
    result.dy = snapAxis(SnapAxis::Y, across, targets, tolerance, edges, result.lines);
  }
  return result;
}

SnapResult snapPoint(model::Point point, std::span<const SnapTarget> targets, double tolerance,
                     SnapAxes axes) {
  // All three edges of a box without size coincide, so testing the minimum alone is enough.
  return snapBox({point.x, point.y, 0, 0}, targets, tolerance, axes, {true, false, false});
}

std::vector<DistanceMark> snapDistances(const model::Rect& box,
                                        std::span<const SnapTarget> targets) {
  struct Side {
    SnapAxis axis;
    double edge;
    int direction;  // −1 looks towards smaller positions
    double crossMin, crossMax;
  };
  const Side sides[4] = {
      {SnapAxis::X, box.x, -1, box.y, box.y + box.height},
      {SnapAxis::X, box.x + box.width, 1, box.y, box.y + box.height},
      {SnapAxis::Y, box.y, -1, box.x, box.x + box.width},
      {SnapAxis::Y, box.y + box.height, 1, box.x, box.x + box.width},
  };
  std::vector<DistanceMark> marks;
  for (const Side& side : sides) {
    const SnapTarget* nearest = nullptr;
    double nearestGap = 0;
    double overlapMin = side.crossMin;
    double overlapMax = side.crossMax;
    for (const SnapTarget& target : targets) {
      if (target.axis != side.axis) continue;
      if (target.kind == SnapKind::ObjectCenter || target.kind == SnapKind::PageCenter) continue;
      // The direction makes gaps outside the box positive: a left edge at 20 and a target at 5
      // give 15. Targets behind the edge come out negative and are skipped.
      double gap = (target.pos - side.edge) * side.direction;
      if (gap <= COINCIDENT || gap > MAX_DISTANCE) continue;
      double lo = side.crossMin;
      double hi = side.crossMax;
      if (target.span) {
        // A target with a span must share some of the side's cross range, and touching at one
        // point is enough. One without a span counts along its whole length.
        lo = std::max(lo, target.span->from);
        hi = std::min(hi, target.span->to);
        if (hi < lo) continue;
      }
      if (!nearest || gap < nearestGap) {
        nearest = &target;
        nearestGap = gap;
        overlapMin = lo;
        overlapMax = hi;
      }
    }
    // The mark sits in the middle of the shared range: a side from 0 to 100 and a span from 60 to
    // 200 share 60 to 100, so it lies at 80.
    if (nearest)
      marks.push_back({side.axis, std::min(side.edge, nearest->pos),
                       std::max(side.edge, nearest->pos), (overlapMin + overlapMax) / 2});
  }
  return marks;
}

}  // namespace brisle::canvas
