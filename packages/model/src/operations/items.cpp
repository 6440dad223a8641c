/*
 * Adds, updates, deletes and restacks items, and keeps the records tied to them in step. Deleting
 * runs in two stages: items and the groups they leave empty are taken out of their lists and
 * collected, then the stories of all collected items are cleaned up together. Restacking handles
 * each affected list once, from a set of indexes read at the start. Edits that take item ids skip
 * those that are not found, while adding to an unknown container is an error.
 */
#include <algorithm>
#include <map>
#include <vector>

#include "brisle/model/item_ops.h"
#include "brisle/model/schema.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

// Removes the item, then its innermost enclosing group when that is left
// empty, and so on outwards; the first group that keeps children gets its
// bounds (and those of the groups around it) recomputed.
void removeWithEmptyGroups(Draft& doc, const ItemLocation& location, std::vector<Value>& removed) {
  doc.remove(location.path);
  // Flattened so that text frames and tables inside a removed group also reach `releaseStories`.
  for (const Value& item : flattenItems(Value::array({location.item})))
    removed.push_back(item);
  if (location.ancestors.empty()) return;
  Path parentPath = location.ancestorPaths().back();
  // Read after the removal, so it shows whether children are left. If the group is removed in
  // turn, it is already empty and the child is not collected twice.
  Value parent = doc.get(parentPath);
  if (!parent["children"].empty()) {
    refreshEnclosingGroups(doc, location);
    return;
  }
  // Describes the parent as `locate` would: its index is the last segment of its path, and its
  // ancestors are the child's without the innermost one.
  ItemLocation parentLocation;
  parentLocation.item = parent;
  parentLocation.container = location.container;
  parentLocation.index = std::get<std::size_t>(parentPath.back());
  parentLocation.ancestors.assign(location.ancestors.begin(), location.ancestors.end() - 1);
  parentLocation.path = parentPath;
  removeWithEmptyGroups(doc, parentLocation, removed);
}

// Takes removed frames out of their chains, deletes stories left without a
// frame, and deletes the stories of removed tables' cells.
void releaseStories(Draft& doc, const std::vector<Value>& removed) {
  if (!doc.get(keyPath("stories")).isObject()) return;
  for (const Value& item : removed) {
    if (isItemType(item, ItemType::Text)) {
      Path path = storyPath(item["storyId"].asStringView());
      Value story = doc.get(path);
      if (!story.isObject()) continue;
      std::vector<Value> frames;
      // Keeps the other frames in chain order. Removing a from [a, b] leaves [b] and the story;
      // removing b as well empties the list, and the story goes.
      for (const Value& frameId : story["frameIds"].elements()) {
        if (frameId.asStringView() != item["id"].asStringView()) frames.push_back(frameId);
      }
      if (frames.empty()) {
        doc.remove(path);
      } else {
        doc.set(childPath(path, std::string("frameIds")), Value::array(std::move(frames)));
      }
    } else if (isItemType(item, ItemType::Table)) {
      for (const Value& row : item["cells"].elements()) {
        for (const Value& cell : row.elements())
          doc.remove(storyPath(cell["storyId"].asStringView()));
      }
    }
  }
}

// The new order of one list; `chosen` marks the items being restacked.
void restack(std::vector<Value>& items, std::vector<bool>& chosen, StackOperation operation) {
  // The flags travel with the items, so that the next step of a Forward or Backward pass sees the
  // slot a chosen item has just left.
  std::size_t count = items.size();
  auto swapAt = [&](std::size_t i, std::size_t j) {
    std::swap(items[i], items[j]);
    bool chosenI = chosen[i];
    chosen[i] = chosen[j];
    chosen[j] = chosenI;
  };
  switch (operation) {
    case StackOperation::Front:
    case StackOperation::Back: {
      std::vector<Value> moving;
      std::vector<Value> staying;
      // Chosen items keep their order among themselves, and so do the others. Front puts the
      // chosen ones at the end of the list, Back at the start.
      for (std::size_t i = 0; i < count; ++i)
        (chosen[i] ? moving : staying).push_back(items[i]);
      std::vector<Value>& first = operation == StackOperation::Front ? staying : moving;
      std::vector<Value>& second = operation == StackOperation::Front ? moving : staying;
      items = first;
      items.insert(items.end(), second.begin(), second.end());
      break;
    }
    case StackOperation::Forward:
      // Runs from the end so that each chosen item moves at most one place and neighbours move
      // together. With A and B chosen, [A, B, C] becomes [A, C, B] and then [C, A, B]. A chosen
      // item already at the end stays, and so does a chosen one right before it.
      for (std::size_t i = count; i-- > 1;) {
        if (chosen[i - 1] && !chosen[i]) swapAt(i - 1, i);
      }
      break;
    case StackOperation::Backward:
      // The mirror of Forward: it runs from the start, for the same reason.
      for (std::size_t i = 1; i < count; ++i) {
        if (chosen[i] && !chosen[i - 1]) swapAt(i, i - 1);
      }
      break;
  }
}

}  // namespace

std::string noContainerMessage(std::string_view containerId) {
  return "No page or master " + std::string(containerId);
}

// Without an index the item is appended, and a larger index is cut to the end: 9 in a list of
// three inserts at 3.
void addItem(Draft& doc, std::string_view containerId, const Value& item,
             std::optional<std::size_t> index) {
  ContainerRef container = requireContainer(doc.current(), containerId);
  Path items = container.itemsPath();
  std::size_t end = doc.size(items);
  doc.insert(childPath(items, std::min(index.value_or(end), end)), item);
}

// Writes both ends of the link, replacing whatever `frameIds` and `storyId` the two values came
// with, so the story starts with this frame as its only one.
void addTextFrameWithStory(Draft& doc, std::string_view containerId, const Value& frame,
                           const Value& story) {
  ContainerRef container = requireContainer(doc.current(), containerId);
  Value storyId = story["id"];
  doc.set(storyPath(storyId.asStringView()), story.with("frameIds", Value::array({frame["id"]})));
  doc.push(container.itemsPath(), frame.with("storyId", storyId));
}

// Merges top-level keys only: a nested object in `partial` replaces the old one whole. The id and
// type cannot be changed this way.
void updateItem(Draft& doc, std::string_view id, const Value& partial) {
  std::optional<ItemLocation> location = locate(doc, id);
  if (!location) return;
  ObjectBuilder next(location->item);
  for (const Member& member : partial.members()) {
    if (member.key != "id" && member.key != "type") next.set(member.key, member.value);
  }
  replaceItem(doc, *location, std::move(next).build());
}

void deleteItems(Draft& doc, std::span<const std::string> ids) {
  std::vector<Value> removed;
  for (const std::string& id : ids) {
    // Each id is looked up afresh because the removals before it may have shifted paths. An id
    // that went away with its group is no longer found and is skipped.
    if (std::optional<ItemLocation> location = locate(doc, id))
      removeWithEmptyGroups(doc, *location, removed);
  }
  releaseStories(doc, removed);
}

void reorderItems(Draft& doc, std::span<const std::string> ids, StackOperation operation) {
  struct List {
    Path path;
    std::vector<std::size_t> chosen;
  };
  std::map<std::string, List> lists;
  // Collects the chosen indexes per list, keyed by the list's path as text, so items from several
  // pages or groups can be restacked in one call.
  for (const auto& [id, location] : findItems(doc.current(), ids)) {
    Path path = location.siblingsPath();
    List& list = lists[pathToString(path)];
    list.path = path;
    list.chosen.push_back(location.index);
  }
  // Deeper lists first: restacking a page list moves the groups on it, and
  // with them the paths of the lists they hold.
  std::vector<List*> order;
  for (auto& [key, list] : lists)
    order.push_back(&list);
  std::stable_sort(order.begin(), order.end(),
                   [](const List* a, const List* b) { return a->path.size() > b->path.size(); });
  // The stored indexes stay good throughout, as restacking keeps a list's length and each list is
  // rewritten once.
  for (const List* list : order) {
    Value current = doc.get(list->path);
    std::vector<Value> items(current.elements().begin(), current.elements().end());
    std::vector<bool> chosen(items.size(), false);
    for (std::size_t index : list->chosen)
      chosen[index] = true;
    restack(items, chosen, operation);
    doc.set(list->path, Value::array(std::move(items)));
  }
}

}  // namespace brisle::model
