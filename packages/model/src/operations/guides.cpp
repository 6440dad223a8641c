/*
 * Adds, moves and removes the guides kept in the record of a page or master. Each edit first
 * resolves the container id to the path of the guides list and does nothing when the container is
 * unknown. A guide is addressed by its index in that list, so removing one shifts the indexes of
 * those after it.
 */
#include "brisle/model/guide_ops.h"
#include "brisle/model/items.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

std::optional<Path> guidesPath(const Draft& doc, std::string_view containerId) {
  std::optional<ContainerRef> container = containerById(doc.current(), containerId);
  if (!container) return std::nullopt;
  return childPath(container->recordPath(), std::string("guides"));
}

}  // namespace

void addGuide(Draft& doc, std::string_view containerId, const Value& guide) {
  std::optional<Path> path = guidesPath(doc, containerId);
  if (!path) return;
  if (doc.get(*path).isArray()) {
    doc.push(*path, guide);
  } else {
    // A record without a guides array gets one that holds just this guide.
    doc.set(*path, Value::array({guide}));
  }
}

void moveGuide(Draft& doc, std::string_view containerId, std::size_t index, double position) {
  std::optional<Path> path = guidesPath(doc, containerId);
  if (!path || !doc.get(*path)[index].isObject()) return;
  doc.set(childPath(childPath(*path, index), std::string("position")), position);
}

void removeGuide(Draft& doc, std::string_view containerId, std::size_t index) {
  std::optional<Path> path = guidesPath(doc, containerId);
  // An index at or past the end is ignored.
  if (!path || !doc.get(*path).isArray() || index >= doc.size(*path)) return;
  doc.remove(childPath(*path, index));
}

}  // namespace brisle::model
