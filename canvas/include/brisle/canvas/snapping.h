#pragma once

// Smart snapping. At the start of a gesture the canvas collects every line
// the moving thing may snap to (page edges and centre, margins, column
// gutters, ruler guides, the grid, the baseline grid, other objects' edges
// and centres, the spine); during the drag only the three candidate edges
// per axis are compared with that list, so a move costs no more with fifty
// objects on the page than with one.
//
// Positions are page points of the active placement; the tolerance is the
// snap distance in screen pixels divided by the zoom, so snapping feels the
// same at every zoom.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::canvas {

enum class SnapAxis : std::uint8_t { X, Y };  // X: vertical lines at an x
enum class SnapKind : std::uint8_t {
  Page,
  PageCenter,
  Margin,
  Column,
  Guide,
  Spine,
  Grid,
  Baseline,
  Object,
  ObjectCenter,
};

struct Span {
  double from = 0;
  double to = 0;
};

struct SnapTarget {
  SnapAxis axis = SnapAxis::X;
  double pos = 0;
  SnapKind kind = SnapKind::Page;
  std::optional<Span> span;  // extent along the other axis
};

struct SnapLine {
  SnapAxis axis = SnapAxis::X;
  double pos = 0;
  double from = 0;
  double to = 0;
  SnapKind kind = SnapKind::Object;
};

struct SnapSettings {
  bool guides = true;
  bool objects = true;
  bool grid = false;
  bool baseline = false;
  bool showGuides = true;  // ruler guides snap only while shown
  double gridX = 18;
  double gridY = 18;
};
// From the editor's view record.
SnapSettings snapSettingsFromView(const model::Value& view);

// The page or master side a gesture works on.
struct SnapScope {
  const model::Value* doc = nullptr;
  model::Value items;   // of the container
  model::Value guides;  // of the container, then of its master
  long pageIndex = 0;   // the margin side; −1 for a master
  double width = 0;
  double height = 0;
  // The partner page of a spread and its offset, when shown.
  model::Value partnerItems;
  model::Value partnerGuides;
  long partnerIndex = -1;
  double partnerDx = 0;
};

std::vector<SnapTarget> collectSnapTargets(const SnapScope& scope, const SnapSettings& settings,
                                           std::span<const std::string> excludedIds);

// Which of a box's edges on an axis take part.
struct SnapEdges {
  bool min = true;
  bool centre = true;
  bool max = true;
};

struct SnapResult {
  double dx = 0;
  double dy = 0;
  std::vector<SnapLine> lines;
};

struct SnapAxes {
  bool x = true;
  bool y = true;
};

SnapResult snapBox(const model::Rect& box, std::span<const SnapTarget> targets, double tolerance,
                   SnapAxes axes = {}, SnapEdges edges = {});
SnapResult snapPoint(model::Point point, std::span<const SnapTarget> targets, double tolerance,
                     SnapAxes axes = {});

// A measured gap from a side of the box to the nearest target beyond it.
struct DistanceMark {
  SnapAxis axis = SnapAxis::X;  // X: a horizontal measure
  double from = 0;
  double to = 0;
  double across = 0;  // where the measure runs, on the other axis
};
std::vector<DistanceMark> snapDistances(const model::Rect& box,
                                        std::span<const SnapTarget> targets);

}  // namespace brisle::canvas
