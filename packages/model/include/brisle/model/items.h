#pragma once

// Finding and walking the items of a publication. Items live in item lists:
// each page's `items`, each master's `items` and the `items` of a two-page
// master's `left` side; groups nest further lists in their `children`.
// Every list is in stacking order, back to front.
//
// Because the publication is immutable, a location carries the path of the
// item from the publication root besides the records themselves; edit
// operations use it to build the next version.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::model {

enum class ContainerKind : std::uint8_t { Page, Master };
// Which list of a master: its own items or the left side of a two-page
// master.
enum class MasterSideKind : std::uint8_t { Own, Left };

// Suffix of the container id that names the left side of a two-page master.
inline constexpr std::string_view LEFT_SIDE_SUFFIX = "#left";

// One item list of the publication.
struct ContainerRef {
  ContainerKind kind = ContainerKind::Page;
  std::size_t index = 0;  // in `pages` or `masters`
  MasterSideKind side = MasterSideKind::Own;
  Value page;    // kind Page
  Value master;  // kind Master

  // The page, the master, or the master's `left` record.
  const Value& record() const;
  const Value& items() const { return record()["items"]; }
  // The container id: page id, master id, or master id + "#left".
  std::string id() const;
  Path recordPath() const;
  Path itemsPath() const;
};

struct ItemLocation {
  Value item;
  ContainerRef container;
  Value siblings;  // the array that holds the item
  std::size_t index = 0;
  std::vector<Value> ancestors;  // enclosing groups, outermost first
  Path path;                     // of the item from the publication root

  // Paths of the enclosing groups, outermost first.
  std::vector<Path> ancestorPaths() const;
  Path siblingsPath() const;
};

// Called for every item in pre-order; returning true stops the walk.
using ItemVisitor = std::function<bool(const Value& item, const Value& siblings, std::size_t index,
                                       std::span<const Value> ancestors)>;

// Returns whether the visitor stopped the walk.
bool walkItems(const Value& items, const ItemVisitor& visit);

// Pages in order, then each master's own items followed by its left side;
// the first match wins.
std::optional<ItemLocation> findItem(const Value& doc, std::string_view id);
// All of the ids that exist, found in one walk.
std::unordered_map<std::string, ItemLocation> findItems(const Value& doc,
                                                        std::span<const std::string> ids);
// The item, or null.
Value getItem(const Value& doc, std::string_view id);
// The index of the page holding the item; -1 on a master or when absent.
std::ptrdiff_t pageIndexOfItem(const Value& doc, std::string_view id);

// Every item, groups and their descendants included, in pre-order.
std::vector<Value> flattenItems(const Value& items);

// Every item list: each page in order, then each master followed by its left
// side when it has one.
std::vector<ContainerRef> itemLists(const Value& doc);

// The page, master or left side named by a container id.
std::optional<ContainerRef> containerById(const Value& doc, std::string_view containerId);
std::string leftSideId(std::string_view masterId);

}  // namespace brisle::model
