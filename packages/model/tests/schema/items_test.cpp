/*
 * Exercises traversal and lookup of items nested in pages and masters: the pre-order walk,
 * searches for one or several ids, flattening, and the item lists that pages, masters and left
 * sides hold. The tests share one constant document, so changing its ids or nesting shifts
 * expected paths, counts and orders in several of them. Locations are checked by resolving their
 * paths against that document again.
 */
#include "brisle/model/items.h"

#include <gtest/gtest.h>

#include "brisle/model/json.h"

namespace brisle::model {
namespace {

// Item c sits in h, which sits in g, giving two levels of groups. The id "a" is used twice, on a
// page and on a left side, to make search order visible. One master has a left side and the other
// has null there.
const Value DOC = parseJson(R"({
  "pages": [
    {"id": "page_1", "items": [
      {"id": "a", "type": "shape"},
      {"id": "g", "type": "group", "children": [
        {"id": "b", "type": "text"},
        {"id": "h", "type": "group", "children": [{"id": "c", "type": "image"}]}
      ]}
    ]},
    {"id": "page_2", "items": [{"id": "d", "type": "mystery"}]}
  ],
  "masters": [
    {"id": "master_a", "items": [{"id": "e", "type": "shape"}],
     "left": {"items": [{"id": "f", "type": "shape"}, {"id": "a", "type": "shape"}], "guides": []}},
    {"id": "master_b", "items": [], "left": null}
  ]
})");

TEST(WalkItems, VisitsPreOrderWithAncestorsAndStops) {
  std::vector<std::string> seen;
  std::vector<std::size_t> depths;
  // The callback steers the walk: false continues, true stops it, and walkItems returns whether it
  // was stopped.
  bool stopped =
      walkItems(DOC["pages"][0]["items"], [&](const Value& item, const Value& siblings,
                                              std::size_t index, std::span<const Value> ancestors) {
        // The siblings and index passed to the callback belong together, inside groups as well as
        // at the top level, so siblings[index] is the visited item.
        EXPECT_TRUE(siblings[index].sameNode(item));
        seen.push_back(item["id"].asString());
        depths.push_back(ancestors.size());
        return false;
      });
  EXPECT_FALSE(stopped);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "g", "b", "h", "c"}));
  // Depth is the number of enclosing groups: b and h are inside g, and c is inside both g and h.
  EXPECT_EQ(depths, (std::vector<std::size_t>{0, 0, 1, 1, 2}));

  std::size_t visits = 0;
  EXPECT_TRUE(walkItems(DOC["pages"][0]["items"],
                        [&](const Value& item, const Value&, std::size_t, std::span<const Value>) {
                          ++visits;
                          return item["id"].asStringView() == "b";
                        }));
  // Visits run a, g, b; returning true at b leaves h and c unvisited.
  EXPECT_EQ(visits, 3u);
}

TEST(FindItem, LocatesNestedItemsWithTheirPaths) {
  std::optional<ItemLocation> c = findItem(DOC, "c");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->container.kind, ContainerKind::Page);
  EXPECT_EQ(c->container.index, 0u);
  EXPECT_EQ(c->index, 0u);
  // Ancestors are listed from the outermost group inwards, g before h.
  ASSERT_EQ(c->ancestors.size(), 2u);
  EXPECT_EQ(c->ancestors[0]["id"].asString(), "g");
  EXPECT_EQ(pathToString(c->path), "/pages/0/items/1/children/1/children/0");
  // The path leads back to the very item that was found, so location and document agree.
  EXPECT_TRUE(getIn(DOC, c->path).sameNode(c->item));
  // This is the item's path without its last index.
  EXPECT_EQ(pathToString(c->siblingsPath()), "/pages/0/items/1/children/1/children");
  // These paths follow the order of ancestors and resolve to the groups themselves.
  std::vector<Path> groups = c->ancestorPaths();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(getIn(DOC, groups[0])["id"].asString(), "g");
  EXPECT_EQ(getIn(DOC, groups[1])["id"].asString(), "h");
}

TEST(FindItem, SearchesPagesThenMastersAndTheirLeftSides) {
  // The left side of master_a also has an item "a", but pages are searched first and so the page's
  // item is returned.
  std::optional<ItemLocation> a = findItem(DOC, "a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->container.kind, ContainerKind::Page) << "the first match wins";
  std::optional<ItemLocation> f = findItem(DOC, "f");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->container.kind, ContainerKind::Master);
  EXPECT_EQ(f->container.side, MasterSideKind::Left);
  EXPECT_EQ(f->container.id(), "master_a#left");
  EXPECT_EQ(pathToString(f->path), "/masters/0/left/items/0");
  EXPECT_FALSE(findItem(DOC, "zzz"));
  // For an unknown id getItem gives a null value, where findItem gives an empty optional.
  EXPECT_TRUE(getItem(DOC, "zzz").isNull());
  EXPECT_EQ(getItem(DOC, "d")["type"].asString(), "mystery");
}

TEST(FindItems, FindsAllPresentIdsInOneWalk) {
  // The result is keyed by id, so the repeated "c" counts once and "nope" gets no entry, which
  // leaves c and e.
  std::vector<std::string> wanted{"c", "e", "nope", "c"};
  auto found = findItems(DOC, wanted);
  EXPECT_EQ(found.size(), 2u);
  EXPECT_EQ(found.at("e").container.id(), "master_a");
}

TEST(PageIndexOfItem, IsMinusOneOnMastersAndForMissingItems) {
  EXPECT_EQ(pageIndexOfItem(DOC, "c"), 0);
  EXPECT_EQ(pageIndexOfItem(DOC, "d"), 1);
  // Index 0 is a real page, so -1 has to signal failure. It covers both an item on a master and an
  // unknown id, and the result alone cannot tell them apart.
  EXPECT_EQ(pageIndexOfItem(DOC, "e"), -1);
  EXPECT_EQ(pageIndexOfItem(DOC, "zzz"), -1);
}

TEST(FlattenItems, IncludesGroupsAndDescendants) {
  // The five are a, g, b, h and c, groups counted next to their contents.
  EXPECT_EQ(flattenItems(DOC["pages"][0]["items"]).size(), 5u);
  // A null value in place of a list counts as having no items.
  EXPECT_TRUE(flattenItems(Value()).empty());
}

TEST(ItemLists, ListsPagesThenMastersWithLeftSides) {
  std::vector<std::string> ids;
  for (const ContainerRef& list : itemLists(DOC))
    ids.push_back(list.id());
  // A left side follows directly after its own master, and the null left side of master_b adds no
  // entry.
  EXPECT_EQ(
      ids, (std::vector<std::string>{"page_1", "page_2", "master_a", "master_a#left", "master_b"}));
}

TEST(ContainerById, NamesPagesMastersAndLeftSides) {
  EXPECT_EQ(leftSideId("master_a"), "master_a#left");
  std::optional<ContainerRef> left = containerById(DOC, "master_a#left");
  ASSERT_TRUE(left);
  // The left side has its own list, here f and a, apart from the single item of master_a.
  EXPECT_EQ(left->items().size(), 2u);
  EXPECT_EQ(pathToString(left->itemsPath()), "/masters/0/left/items");
  ASSERT_TRUE(containerById(DOC, "page_2"));
  EXPECT_EQ(pathToString(containerById(DOC, "page_2")->itemsPath()), "/pages/1/items");
  EXPECT_TRUE(containerById(DOC, "master_b"));
  EXPECT_FALSE(containerById(DOC, "master_b#left")) << "a one-page master has no left side";
  EXPECT_FALSE(containerById(DOC, "page_9"));
}

}  // namespace
}  // namespace brisle::model
