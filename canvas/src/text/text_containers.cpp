// Where a story's text is shown and the geometry questions asked of it:
// the caret of a position, the position under a point.

#include <cmath>
#include <limits>

#include "brisle/canvas/text_canvas.h"
#include "brisle/model/items.h"
#include "brisle/model/styles.h"

namespace brisle::canvas {

namespace {

using model::Value;

// The table of a story that a cell holds, with the cell's indexes.
struct CellOfStory {
  model::ItemLocation table;
  std::size_t row = 0;
  std::size_t col = 0;
};

// Searches each item list of the document for a table cell with this story and stops at the first
// match. Returns nothing if no table holds it.
std::optional<CellOfStory> cellOfStory(const Value& doc, std::string_view storyId) {
  std::optional<CellOfStory> found;
  for (const model::ContainerRef& list : model::itemLists(doc)) {
    model::walkItems(
        list.items(), [&](const Value& item, const Value&, std::size_t, std::span<const Value>) {
          if (item["type"].asStringView() != "table") return false;
          const Value& rows = item["cells"];
          for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
              if (rows[r][c]["storyId"].asStringView() == storyId) {
                // The item is looked up again by its id because the walk gives the item but not
                // the container it lies in, which storyContainers needs.
                found = CellOfStory{*model::findItem(doc, item["id"].asStringView()), r, c};
                return true;
              }
          return false;
        });
    if (found) break;
  }
  return found;
}

// Distance from a point to a rectangle; 0 inside.
double distanceTo(const model::Rect& rect, model::Point point) {
  // Of the three values at most one is positive, the gap on the side where the point lies. For a
  // rectangle at 0, 0 of 100 by 50, the point 103, 54 gives gaps of 3 and 4 and a distance of 5.
  const double dx = std::max({rect.x - point.x, 0.0, point.x - (rect.x + rect.width)});
  const double dy = std::max({rect.y - point.y, 0.0, point.y - (rect.y + rect.height)});
  return std::hypot(dx, dy);
}

// The area that counts as inside when a press is matched to a container, in its own coordinates. A
// cell counts in full; a frame counts as the box around its columns, gaps included: columns at 0
// and 120, each 100 wide, give 0 to 220.
model::Rect containerArea(const TextContainer& container) {
  if (container.cell) return *container.cell;
  const auto& columns = container.frame->columns;
  if (columns.empty()) return {};
  double left = columns[0].x, top = columns[0].y;
  double right = left + columns[0].width, bottom = top + columns[0].height;
  for (const typeset::LayoutColumn& column : columns) {
    left = std::min(left, column.x);
    top = std::min(top, column.y);
    right = std::max(right, column.x + column.width);
    bottom = std::max(bottom, column.y + column.height);
  }
  return {left, top, right - left, bottom - top};
}

// Caret height where no laid out line supplies one: 1.2 times the paragraph's font size, so size
// 10 gives 12. A paragraph that does not exist gives 14.
double defaultCaretHeight(const Value& doc, std::string_view storyId,
                          model::TextPosition position) {
  const Value& paragraph = doc["stories"][storyId]["paragraphs"][position.para];
  if (!paragraph.isObject()) return 14;
  return model::resolveParagraphCharProps(doc, paragraph).fontSize * 1.2;
}

}  // namespace

// Lists the containers in the order of the story's frames, leaving out frames that are missing
// from the document or the layout. The containers point into the layout passed in, which must
// outlive them.
std::vector<TextContainer> storyContainers(const Value& doc, const typeset::DocumentLayout& layout,
                                           std::string_view storyId, std::string_view pageId) {
  std::vector<TextContainer> containers;
  const Value& story = doc["stories"][storyId];
  const Value& frameIds = story["frameIds"];
  for (std::size_t i = 0; i < frameIds.size(); ++i) {
    const std::string_view id = frameIds[i].asStringView();
    std::optional<model::ItemLocation> location = model::findItem(doc, id);
    if (!location) continue;
    const bool onPage = location->container.kind == model::ContainerKind::Page;
    // A frame on a page is laid out under its own id. Any other frame gets a key that includes the
    // page, since it can be laid out once per page; the plain id is tried next.
    std::string key = onPage ? std::string(id) : typeset::frameLayoutKey(id, pageId);
    const typeset::FrameLayout* frame = typeset::getFrameLayout(layout, key);
    if (!frame) {
      key = std::string(id);
      frame = typeset::getFrameLayout(layout, key);
    }
    if (!frame) continue;
    containers.push_back({std::string(id), key, frame, model::itemTransform(location->item),
                          onPage ? static_cast<long>(location->container.index) : -1L, i,
                          std::nullopt});
  }
  // Only a story without any frame ids is looked for in table cells. One whose frames are just not
  // laid out ends here with an empty list.
  if (!containers.empty() || !frameIds.empty()) return containers;
  std::optional<CellOfStory> cell = cellOfStory(doc, storyId);
  if (!cell) return containers;
  const std::string tableId = cell->table.item["id"].asString();
  const std::string key = typeset::cellFrameKey(tableId, cell->row, cell->col);
  auto table = layout.tables.find(tableId);
  if (table == layout.tables.end()) return containers;
  for (const typeset::CellLayout& laid : table->second.cells) {
    if (laid.row != cell->row || laid.col != cell->col) continue;
    const bool onPage = cell->table.container.kind == model::ContainerKind::Page;
    containers.push_back({tableId, key, &laid.text,
                          model::multiply(model::itemTransform(cell->table.item),
                                          model::translation(laid.x, laid.y)),
                          onPage ? static_cast<long>(cell->table.container.index) : -1L, 0,
                          model::Rect{0, 0, laid.width, laid.height}});
  }
  return containers;
}

// Gives the caret in the coordinates of one container and names it by its index in the list passed
// in. Only an empty list gives no result.
std::optional<CaretGeometry> caretGeometry(const std::vector<TextContainer>& containers,
                                           const typeset::DocumentLayout& layout, const Value& doc,
                                           std::string_view storyId, model::TextPosition position) {
  if (containers.empty()) return std::nullopt;
  if (std::optional<typeset::CaretInfo> caret =
          typeset::caretInfo(layout, doc, storyId, position)) {
    for (std::size_t i = 0; i < containers.size(); ++i)
      if (containers[i].frameKey == caret->frameId)
        return CaretGeometry{i, caret->x, caret->top, caret->height, caret->direction};
  }
  // No line shows the position: an empty frame (or cell) starting there.
  std::size_t chosen = 0;
  // If no empty frame starts at the position, the first container stays chosen and the caret
  // stands at the corner of its first column.
  for (std::size_t i = 0; i < containers.size(); ++i)
    if (containers[i].frame->lines.empty() && containers[i].frame->start == position) {
      chosen = i;
      break;
    }
  const TextContainer& container = containers[chosen];
  double x = 0, top = 0;
  if (!container.frame->columns.empty()) {
    x = container.frame->columns[0].x;
    top = container.frame->columns[0].y;
  }
  return CaretGeometry{chosen, x, top, defaultCaretHeight(doc, storyId, position),
                       typeset::Direction::Ltr};
}

// Finds the container nearest to the point, then the text position within it. A point outside them
// all still gets a position; only an empty list gives none.
std::optional<TextHit> hitTestContainers(const std::vector<TextContainer>& containers,
                                         const Value& doc, model::Point pagePoint) {
  std::optional<TextHit> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  model::Point bestLocal;
  for (std::size_t i = 0; i < containers.size(); ++i) {
    // The point is brought into the container's own coordinates, so rotated frames can be measured
    // as upright rectangles.
    model::Point local = model::applyToPoint(model::invert(containers[i].toPage), pagePoint);
    double distance = distanceTo(containerArea(containers[i]), local);
    // Strictly smaller, so at equal distance, such as 0 in two overlapping frames, the earlier
    // container wins.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = TextHit{i, {}};
      bestLocal = local;
    }
  }
  if (!best) return best;
  best->position =
      typeset::hitTest(*containers[best->container].frame, bestLocal.x, bestLocal.y, doc);
  return best;
}

}  // namespace brisle::canvas
