/*
 * Lines items up on a shared edge or centre, or spaces them evenly along an axis. Both operations
 * first take a snapshot of the items' bounds, work out all shifts from it, and then move the items
 * one at a time through moveItems. Later shifts therefore don't depend on what earlier moves did
 * to the document.
 */
#include <algorithm>
#include <vector>

#include "brisle/model/arrange_ops.h"
#include "brisle/model/spreads.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

struct Placed {
  std::string id;
  Rect bounds;
};

// Ids that can't be found are dropped, so the result may be shorter than ids. It keeps the order
// of ids.
std::vector<Placed> placedItems(const Draft& doc, std::span<const std::string> ids,
                                bool unlockedOnly) {
  std::vector<Placed> placed;
  for (const std::string& id : ids) {
    std::optional<ItemLocation> location = locate(doc, id);
    if (!location || (unlockedOnly && isLocked(location->item))) continue;
    placed.push_back({id, itemBounds(location->item)});
  }
  return placed;
}

void moveOne(Draft& doc, const std::string& id, double dx, double dy) {
  // A zero shift returns early, which spares the document a write that changes nothing.
  if (dx == 0 && dy == 0) return;
  moveItems(doc, std::span<const std::string>(&id, 1), dx, dy);
}

std::optional<Rect> referenceBox(const Draft& doc, const std::vector<Placed>& items,
                                 AlignReference reference, std::size_t pageIndex) {
  // A single item would only be aligned to itself, so with fewer than two items the selection
  // falls through to the page box.
  if (reference == AlignReference::Selection && items.size() >= 2) {
    std::vector<Rect> bounds;
    for (const Placed& item : items)
      bounds.push_back(item.bounds);
    return unionBounds(bounds);
  }
  Value current = doc.current();
  // A page index past the end gives no box, and alignItems then leaves the document untouched.
  if (pageIndex >= current["pages"].size()) return std::nullopt;
  double width = current["setup"]["width"].asNumber();
  double height = current["setup"]["height"].asNumber();
  if (reference != AlignReference::Margins) return Rect{0, 0, width, height};
  PageMargins margins = pageMargins(current, pageIndex);
  return Rect{margins.left, margins.top, width - margins.left - margins.right,
              height - margins.top - margins.bottom};
}

}  // namespace

void alignItems(Draft& doc, std::span<const std::string> ids, AlignEdge edge,
                AlignReference reference, std::size_t pageIndex) {
  std::vector<Placed> items = placedItems(doc, ids, false);
  if (items.empty()) return;
  // Worked out once before any move, so the target can't shift while items are brought to it.
  std::optional<Rect> target = referenceBox(doc, items, reference, pageIndex);
  if (!target) return;
  for (const Placed& item : items) {
    const Rect& b = item.bounds;
    double dx = 0;
    double dy = 0;
    switch (edge) {
      case AlignEdge::Left:
        dx = target->x - b.x;
        break;
      case AlignEdge::CenterH:
        dx = (target->x + target->width / 2) - (b.x + b.width / 2);
        break;
      case AlignEdge::Right:
        dx = (target->x + target->width) - (b.x + b.width);
        break;
      case AlignEdge::Top:
        dy = target->y - b.y;
        break;
      case AlignEdge::Middle:
        dy = (target->y + target->height / 2) - (b.y + b.height / 2);
        break;
      case AlignEdge::Bottom:
        dy = (target->y + target->height) - (b.y + b.height);
        break;
    }
    // moveItems leaves locked items in place; they still count for the
    // reference box above.
    moveOne(doc, item.id, dx, dy);
  }
}

void distributeItems(Draft& doc, std::span<const std::string> ids, Axis axis) {
  std::vector<Placed> items = placedItems(doc, ids, true);
  // The first and last items keep their places, so there is something to move only from three
  // items on.
  if (items.size() < 3) return;
  bool horizontal = axis == Axis::Horizontal;
  auto nearEdge = [&](const Placed& item) { return horizontal ? item.bounds.x : item.bounds.y; };
  auto extent = [&](const Placed& item) {
    return horizontal ? item.bounds.width : item.bounds.height;
  };
  // Sorted by near edge, so the order of ids doesn't matter except between equal edges, where the
  // stable sort keeps it.
  std::stable_sort(items.begin(), items.end(),
                   [&](const Placed& a, const Placed& b) { return nearEdge(a) < nearEdge(b); });
  double total = 0;
  for (const Placed& item : items)
    total += extent(item);
  const Placed& first = items.front();
  const Placed& last = items.back();
  // Free space shared among the gaps. Items 10 wide at 0, 20 and 90 span 100 and fill 30, so each
  // of the two gaps is 35. The gap is negative when the items are wider together than their span,
  // and they then overlap evenly.
  double gap = (nearEdge(last) + extent(last) - nearEdge(first) - total) /
               static_cast<double>(items.size() - 1);
  double position = nearEdge(first) + extent(first) + gap;
  // Skips both end items. In the example the middle item goes to 0 + 10 + 35 = 45, and the next
  // position, 45 + 10 + 35 = 90, is where the last one already stands.
  for (std::size_t i = 1; i + 1 < items.size(); ++i) {
    double shift = position - nearEdge(items[i]);
    moveOne(doc, items[i].id, horizontal ? shift : 0, horizontal ? 0 : shift);
    position += extent(items[i]) + gap;
  }
}

}  // namespace brisle::model
