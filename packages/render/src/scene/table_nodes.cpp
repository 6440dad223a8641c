// Tables in the scene. The grid comes from the table layout when there is
// one and from the stored row heights and column widths otherwise; an owner
// grid tells which anchor cell covers every grid position, so that borders
// are drawn only along table edges and between different cells, never
// through a merged area.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "brisle/render/scene_paint.h"
#include "scene/scene_building.h"

namespace brisle::render {

namespace {

// Segment ends closer than this are the same point.
constexpr double SEGMENT_TOUCH = 1e-9;

struct Segment {
  double from = 0;
  double to = 0;
};

// Returns one more entry than there are sizes, so cell i spans result[i] to result[i + 1] and the
// last entry is the total: 10 and 20 give 0, 10, 30.
std::vector<double> offsets(const std::vector<double>& sizes) {
  std::vector<double> result(sizes.size() + 1, 0.0);
  for (std::size_t i = 0; i < sizes.size(); ++i)
    result[i + 1] = result[i] + sizes[i];
  return result;
}

std::vector<double> storedSizes(const model::Value& list, std::string_view field) {
  std::vector<double> sizes;
  // An entry without a size counts as 0 but keeps its place, so indexes still match the rows or
  // columns.
  for (const model::Value& entry : list.elements())
    sizes.push_back(entry[field].asNumber(0));
  return sizes;
}

std::size_t spanOf(const model::Value& cell, std::string_view field, std::size_t remaining) {
  double span = cell[field].asNumber(1);
  // Fractions are cut off, so 2.7 spans 2; values below 1, NaN and infinity span 1. The cap to the
  // remaining cells keeps the span, and with it the owner indexes, inside the grid.
  std::size_t whole = span >= 1 && std::isfinite(span) ? static_cast<std::size_t>(span) : 1;
  return std::min(whole, remaining);
}

// Compares each segment only with the one before, so the input must be in ascending order, as
// tableNodes builds it. Segments 0 to 10, 10 to 30 and 40 to 50 become 0 to 30 and 40 to 50, so a
// border along several cells is one line.
std::vector<Segment> mergeTouching(const std::vector<Segment>& segments) {
  std::vector<Segment> merged;
  for (const Segment& segment : segments) {
    if (!merged.empty() && std::abs(merged.back().to - segment.from) <= SEGMENT_TOUCH)
      merged.back().to = segment.to;
    else
      merged.push_back(segment);
  }
  return merged;
}

// One stroked path per rule; `horizontal` lines run along x at `position`.
void emitBorder(SceneNodes& out, const model::Value& rule, const std::vector<Segment>& segments,
                double position, bool horizontal, const model::Value& doc) {
  double width = rule["width"].asNumber(0);
  if (!rule["color"].isObject() || !(width > 0) || segments.empty()) return;
  StrokeStyle style;
  style.color = resolveSceneColor(rule["color"], doc);
  style.width = width;
  style.join = LineJoin::Miter;
  // Square caps run half a width past each end, so borders that meet at a corner fill it without a
  // notch.
  style.cap = LineCap::Square;
  PathNode node;
  for (const Segment& segment : mergeTouching(segments)) {
    if (horizontal) {
      node.path.push_back(model::moveTo(segment.from, position));
      node.path.push_back(model::lineTo(segment.to, position));
    } else {
      node.path.push_back(model::moveTo(position, segment.from));
      node.path.push_back(model::lineTo(position, segment.to));
    }
  }
  node.stroke = std::move(style);
  out.push_back(SceneNode{std::move(node)});
}

}  // namespace

// Works in passes: settle the grid, find the anchor cells and their owners, then paint the fills,
// the texts and the borders. The sizes must come first, since the spans, boxes and border
// positions all depend on them.
void tableNodes(const model::Value& doc, const typeset::DocumentLayout* layout,
                const model::Value& table, SceneNodes& out) {
  const typeset::TableLayout* laidOut = nullptr;
  if (layout) {
    auto found = layout->tables.find(table["id"].asStringView());
    if (found != layout->tables.end()) laidOut = &found->second;
  }
  std::vector<double> rowHeights =
      laidOut ? laidOut->rowHeights : storedSizes(table["rows"], "height");
  std::vector<double> colWidths =
      laidOut ? laidOut->colWidths : storedSizes(table["cols"], "width");
  const std::size_t rows = rowHeights.size();
  const std::size_t cols = colWidths.size();
  std::vector<double> rowTops = offsets(rowHeights);
  std::vector<double> colLefts = offsets(colWidths);
  const model::Value& cells = table["cells"];

  std::map<std::pair<std::size_t, std::size_t>, const typeset::CellLayout*> laidOutCells;
  if (laidOut)
    for (const typeset::CellLayout& cell : laidOut->cells)
      laidOutCells[{cell.row, cell.col}] = &cell;

  // Every grid position starts as its own owner, so positions that no cell
  // covers still get their borders.
  std::vector<std::ptrdiff_t> owner(rows * cols);
  for (std::size_t i = 0; i < owner.size(); ++i)
    owner[i] = static_cast<std::ptrdiff_t>(i);

  // Pointers here lead into the table value and the layout, which both outlive this call.
  struct Anchor {
    std::size_t row, col;
    model::Rect box;
    const model::Value* cell;
    const typeset::CellLayout* laidOut;
  };
  std::vector<Anchor> anchors;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      const model::Value& cell = cells[r][c];
      // A merged cell has no anchor and paints nothing itself; the anchor whose span covers it
      // takes over its grid position.
      if (cell["merged"].isTrue()) continue;
      std::size_t rowSpan = spanOf(cell, "rowSpan", rows - r);
      std::size_t colSpan = spanOf(cell, "colSpan", cols - c);
      // Claims the whole span for the anchor. In a grid of 3 columns, a cell at row 0, column 1
      // with colSpan 2 sets owner[1] and owner[2] to 1, so no vertical border is drawn between
      // columns 1 and 2 in that row.
      for (std::size_t rr = r; rr < r + rowSpan; ++rr)
        for (std::size_t cc = c; cc < c + colSpan; ++cc)
          owner[rr * cols + cc] = static_cast<std::ptrdiff_t>(r * cols + c);
      auto found = laidOutCells.find({r, c});
      const typeset::CellLayout* placed = found == laidOutCells.end() ? nullptr : found->second;
      // Without a laid-out cell the box comes from the offsets. With column edges 0, 50 and 120, a
      // cell in column 0 spanning two columns is 120 wide.
      model::Rect box =
          placed ? model::Rect{placed->x, placed->y, placed->width, placed->height}
                 : model::Rect{colLefts[c], rowTops[r], colLefts[c + colSpan] - colLefts[c],
                               rowTops[r + rowSpan] - rowTops[r]};
      anchors.push_back({r, c, box, &cell, placed});
    }
  }

  // All fills go out before the first text, so the fill of one cell can't cover text that runs
  // over from its neighbour.
  for (const Anchor& anchor : anchors) {
    SceneNodes fill;
    emitPathNode(fill, rectanglePath(0, 0, anchor.box.width, anchor.box.height), FillRule::NonZero,
                 (*anchor.cell)["fill"], model::Value(), anchor.box.width, anchor.box.height, doc);
    if (!fill.empty()) out.push_back(translatedGroup(anchor.box.x, anchor.box.y, std::move(fill)));
  }
  for (const Anchor& anchor : anchors) {
    // Stored sizes alone carry no lines, so a cell without a layout shows only its fill and
    // borders.
    if (!anchor.laidOut) continue;
    SceneNodes text;
    frameTextNodes(doc, anchor.laidOut->text.lines, text);
    if (!text.empty()) out.push_back(translatedGroup(anchor.box.x, anchor.box.y, std::move(text)));
  }

  const model::Value& borders = table["borders"];
  // There is one more rule than there are rows: rule i lies above row i, and the last one lies
  // below the table.
  for (std::size_t i = 0; i <= rows; ++i) {
    std::vector<Segment> segments;
    for (std::size_t c = 0; c < cols; ++c) {
      bool edge = i == 0 || i == rows;
      // The edge test must come first: on the outer rules one of the two owner indexes would fall
      // outside the grid. Inside, a segment is kept only where the cells above and below differ.
      if (edge || owner[(i - 1) * cols + c] != owner[i * cols + c])
        segments.push_back({colLefts[c], colLefts[c + 1]});
    }
    emitBorder(out, borders["horizontal"][i], segments, rowTops[i], true, doc);
  }
  // The same scheme turned by 90 degrees, with rule j to the left of column j. These come after
  // the horizontal rules and so paint over them where they cross.
  for (std::size_t j = 0; j <= cols; ++j) {
    std::vector<Segment> segments;
    for (std::size_t r = 0; r < rows; ++r) {
      bool edge = j == 0 || j == cols;
      if (edge || owner[r * cols + j - 1] != owner[r * cols + j])
        segments.push_back({rowTops[r], rowTops[r + 1]});
    }
    emitBorder(out, borders["vertical"][j], segments, colLefts[j], false, doc);
  }
}

}  // namespace brisle::render
