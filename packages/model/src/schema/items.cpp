/*
 * Finds items, the lists that hold them and the paths that lead to them. itemLists sets the search
 * order, pages first and then each master followed by its left side, and walkPublication runs
 * walkList over each list in turn. findItem and findItems record where a match sits, and getItem
 * and pageIndexOfItem cut that answer down. walkItems and flattenItems use the same walk on a
 * single list, without a publication.
 */
#include "brisle/model/items.h"

#include <unordered_set>

#include "brisle/model/schema.h"

namespace brisle::model {

namespace {

// The walk behind every lookup: pre-order over an item list and the children
// of its groups, keeping the enclosing groups and the path of the current
// item. `visit` returns true to stop.
template <typename Visit>
bool walkList(const Value& items, std::vector<Value>& ancestors, Path& path, Visit& visit) {
  const auto elements = items.elements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Value& item = elements[i];
    // Pushed before the visit, so the visitor gets the full path of the item, its own index
    // included.
    path.emplace_back(i);
    // Stopping leaves the path and ancestors partly filled. That does no harm, as both callers own
    // them as locals and drop them when the walk ends.
    if (visit(item, items, i, ancestors, path)) return true;
    // Only groups are entered, and one without a children array is treated as a plain item.
    if (isItemType(item, ItemType::Group) && item["children"].isArray()) {
      // Ancestors run from the outermost group inward, and a group is among them only while its
      // children are visited.
      ancestors.push_back(item);
      path.emplace_back(std::string("children"));
      bool stopped = walkList(item["children"], ancestors, path, visit);
      path.pop_back();
      ancestors.pop_back();
      if (stopped) return true;
    }
    path.pop_back();
  }
  return false;
}

// Walks every item list of the publication in search order.
template <typename Visit>
bool walkPublication(const Value& doc, Visit& visitInContainer) {
  for (const ContainerRef& container : itemLists(doc)) {
    std::vector<Value> ancestors;
    Path path = container.itemsPath();
    auto visit = [&](const Value& item, const Value& siblings, std::size_t index,
                     const std::vector<Value>& enclosing, const Path& itemPath) {
      return visitInContainer(container, item, siblings, index, enclosing, itemPath);
    };
    if (walkList(container.items(), ancestors, path, visit)) return true;
  }
  return false;
}

ContainerRef pageContainer(const Value& page, std::size_t index) {
  ContainerRef ref;
  ref.kind = ContainerKind::Page;
  ref.index = index;
  ref.page = page;
  return ref;
}

// Keeps the whole master even for its left side, because id() needs the master's id and record()
// picks out the left part.
ContainerRef masterContainer(const Value& master, std::size_t index, MasterSideKind side) {
  ContainerRef ref;
  ref.kind = ContainerKind::Master;
  ref.index = index;
  ref.side = side;
  ref.master = master;
  return ref;
}

}  // namespace

// The reference leads into the values held by this ContainerRef, so it must not outlive it.
const Value& ContainerRef::record() const {
  if (kind == ContainerKind::Page) return page;
  return side == MasterSideKind::Left ? master["left"] : master;
}

std::string ContainerRef::id() const {
  if (kind == ContainerKind::Page) return page["id"].asString();
  std::string masterId = master["id"].asString();
  return side == MasterSideKind::Left ? leftSideId(masterId) : masterId;
}

// Gives for example pages/3, masters/1 or masters/1/left.
Path ContainerRef::recordPath() const {
  if (kind == ContainerKind::Page) return {std::string("pages"), index};
  Path path{std::string("masters"), index};
  if (side == MasterSideKind::Left) path.emplace_back(std::string("left"));
  return path;
}

Path ContainerRef::itemsPath() const {
  Path path = recordPath();
  path.emplace_back(std::string("items"));
  return path;
}

std::vector<Path> ItemLocation::ancestorPaths() const {
  // Each enclosing group adds an index and "children" to the path.
  std::vector<Path> paths;
  // Covers the path up to the outermost item. For pages/2/items/0/children/4 the length is 3 + 1 =
  // 4, which gives the group at pages/2/items/0; a group nested inside it would need 6.
  std::size_t length = container.itemsPath().size() + 1;
  for (std::size_t i = 0; i < ancestors.size(); ++i) {
    paths.emplace_back(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(length));
    length += 2;
  }
  return paths;
}

// The last element is the item's own index. An item's path always ends in one, so there is
// something to drop.
Path ItemLocation::siblingsPath() const {
  return Path(path.begin(), path.end() - 1);
}

// Returns true when the visitor stopped the walk. The path is left out of the call because here it
// would be relative to the given list.
bool walkItems(const Value& items, const ItemVisitor& visit) {
  std::vector<Value> ancestors;
  Path path;
  auto adapter = [&](const Value& item, const Value& siblings, std::size_t index,
                     const std::vector<Value>& enclosing,
                     const Path&) { return visit(item, siblings, index, enclosing); };
  return walkList(items, ancestors, path, adapter);
}

// The first match in search order wins, so an item on a page is found before one with the same id
// on a master.
std::optional<ItemLocation> findItem(const Value& doc, std::string_view id) {
  std::optional<ItemLocation> found;
  auto visit = [&](const ContainerRef& container, const Value& item, const Value& siblings,
                   std::size_t index, const std::vector<Value>& ancestors, const Path& path) {
    if (item["id"].asStringView() != id) return false;
    found = ItemLocation{item, container, siblings, index, ancestors, path};
    return true;
  };
  walkPublication(doc, visit);
  return found;
}

std::unordered_map<std::string, ItemLocation> findItems(const Value& doc,
                                                        std::span<const std::string> ids) {
  std::unordered_map<std::string, ItemLocation> found;
  // Repeated ids collapse in the set; otherwise the size test that ends the walk early could never
  // be met. The views point into ids, which outlives the set.
  std::unordered_set<std::string_view> wanted(ids.begin(), ids.end());
  if (wanted.empty()) return found;
  auto visit = [&](const ContainerRef& container, const Value& item, const Value& siblings,
                   std::size_t index, const std::vector<Value>& ancestors, const Path& path) {
    const std::string& itemId = item["id"].asString();
    // The first item in search order is kept when several share an id, as in findItem.
    if (wanted.count(itemId) && !found.count(itemId)) {
      found.emplace(itemId, ItemLocation{item, container, siblings, index, ancestors, path});
    }
    // Stops once every id is found. An id with no item costs a full walk and is just absent from
    // the result.
    return found.size() == wanted.size();
  };
  walkPublication(doc, visit);
  return found;
}

Value getItem(const Value& doc, std::string_view id) {
  std::optional<ItemLocation> location = findItem(doc, id);
  return location ? location->item : Value();
}

// Gives -1 both for an unknown id and for an item on a master. An item inside groups still reports
// the page that holds them.
std::ptrdiff_t pageIndexOfItem(const Value& doc, std::string_view id) {
  std::optional<ItemLocation> location = findItem(doc, id);
  if (!location || location->container.kind != ContainerKind::Page) return -1;
  return static_cast<std::ptrdiff_t>(location->container.index);
}

// Each group is listed itself, directly before its children. Returning false keeps the walk going
// to the end.
std::vector<Value> flattenItems(const Value& items) {
  std::vector<Value> all;
  walkItems(items, [&](const Value& item, const Value&, std::size_t, std::span<const Value>) {
    all.push_back(item);
    return false;
  });
  return all;
}

std::vector<ContainerRef> itemLists(const Value& doc) {
  std::vector<ContainerRef> lists;
  const auto pages = doc["pages"].elements();
  for (std::size_t i = 0; i < pages.size(); ++i)
    lists.push_back(pageContainer(pages[i], i));
  const auto masters = doc["masters"].elements();
  for (std::size_t i = 0; i < masters.size(); ++i) {
    lists.push_back(masterContainer(masters[i], i, MasterSideKind::Own));
    // A master without a left object adds one list, otherwise two, so positions in the result do
    // not match master indexes.
    if (masters[i]["left"].isObject()) {
      lists.push_back(masterContainer(masters[i], i, MasterSideKind::Left));
    }
  }
  return lists;
}

std::optional<ContainerRef> containerById(const Value& doc, std::string_view containerId) {
  const auto pages = doc["pages"].elements();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (pages[i]["id"].asStringView() == containerId) return pageContainer(pages[i], i);
  }
  const auto masters = doc["masters"].elements();
  for (std::size_t i = 0; i < masters.size(); ++i) {
    std::string_view masterId = masters[i]["id"].asStringView();
    if (masterId == containerId) return masterContainer(masters[i], i, MasterSideKind::Own);
    // Matches the ids that leftSideId builds, by comparing the two parts in place. The left object
    // must exist, or the id finds nothing.
    if (masters[i]["left"].isObject() && containerId.starts_with(masterId) &&
        containerId.substr(masterId.size()) == LEFT_SIDE_SUFFIX) {
      return masterContainer(masters[i], i, MasterSideKind::Left);
    }
  }
  return std::nullopt;
}

// containerById takes this form apart again, so the two must change together.
std::string leftSideId(std::string_view masterId) {
  return std::string(masterId) + std::string(LEFT_SIDE_SUFFIX);
}

}  // namespace brisle::model
