#pragma once

// Which item is under the pointer. Items are tried from the top of the
// stack down, groups searched recursively; the answer names the whole path
// from the top-level item to the leaf, and the item a click should select
// from that path depends on what is already selected (a click inside an
// entered group stays among its siblings).
//
// Points are in the container's page space; the tolerance is 4 px divided
// by the zoom.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::canvas {

struct CellHit {
  std::string tableId;
  std::size_t row = 0;
  std::size_t col = 0;
};

struct HitResult {
  model::Value item;               // the item to select
  std::vector<model::Value> path;  // top-level item first, the leaf last
  long pageIndex = 0;
  model::Point point;  // in the placement's page space
  std::optional<CellHit> cell;
};

inline constexpr double HIT_TOLERANCE_PX = 4;

// Whether the (leaf) item is hit at the page point.
bool itemContainsPoint(const model::Value& item, model::Point point, double tolerance);

// The topmost hit among the list's items, or nothing.
std::optional<HitResult> hitTestItems(const model::Value& items, model::Point point,
                                      double tolerance, std::span<const std::string> selectedIds);

// The element of the path a click selects.
model::Value chooseFromPath(std::span<const model::Value> path,
                            std::span<const std::string> selectedIds);

// The table cell under a point in the table's page space.
std::optional<CellHit> tableCellAt(const model::Value& table, model::Point point);

}  // namespace brisle::canvas
