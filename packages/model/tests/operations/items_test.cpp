/*
 * Checks the edits on placed items: adding, updating, deleting, restacking, grouping and
 * ungrouping. The order of an item list is the stacking order, with the last entry on top, and
 * most expectations are lists of ids in that order. Edits on a child also reach outwards, since
 * the groups around it must be resized or, once empty, removed. Edits on text frames and tables
 * reach their stories, which the tests confirm through brokenInvariants.
 */
#include <gtest/gtest.h>

#include "brisle/model/item_ops.h"
#include "fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

Value pageWith(std::vector<Value> items) {
  return withItems(twoPageDocument(), 0, std::move(items));
}

TEST(AddItem, InsertsAtTheIndexOrOnTop) {
  Value doc = pageWith({shape("shape_a", 0, 0, 10, 10), shape("shape_b", 0, 0, 10, 10)});
  std::string page = pageId(doc, 0);
  Value next = edited(doc, [&](Draft& d) {
    // Index 1 puts shape_c between a and b. Without an index the item goes on top, and an index
    // past the end, such as 99, does the same instead of failing.
    addItem(d, page, shape("shape_c", 0, 0, 1, 1), 1);
    addItem(d, page, shape("shape_d", 0, 0, 1, 1));
    addItem(d, page, shape("shape_e", 0, 0, 1, 1), 99);
  });
  EXPECT_EQ(pageItemIds(next), (Ids{"shape_a", "shape_c", "shape_b", "shape_d", "shape_e"}));
}

TEST(AddItem, ReachesMastersAndTheirLeftSide) {
  Value doc = twoPageDocument();
  // The left side must exist before it can take items; the next test shows the same container id
  // refused on a master without one.
  doc = setIn(doc, {std::string("masters"), std::size_t{0}, std::string("left")},
              Value::object({{"items", Value::array()}, {"guides", Value::array()}}));
  Value next = edited(doc, [&](Draft& d) {
    addItem(d, "master_a", shape("shape_own", 0, 0, 1, 1));
    addItem(d, "master_a#left", shape("shape_left", 0, 0, 1, 1));
  });
  EXPECT_EQ(itemIds(next["masters"][0]["items"]), (Ids{"shape_own"}));
  EXPECT_EQ(itemIds(next["masters"][0]["left"]["items"]), (Ids{"shape_left"}));
}

TEST(AddItem, RefusesAMissingContainerWithoutChanging) {
  Value doc = twoPageDocument();
  // The second id names a real master that has no left side, so it must be refused like an unknown
  // page rather than have the side created.
  for (std::string id : {"page_missing", "master_a#left", ""}) {
    try {
      runChange(doc, [&](Draft& d) { addItem(d, id, shape("shape_a", 0, 0, 1, 1)); });
      ADD_FAILURE() << "no refusal for " << id;
    } catch (const OperationError& error) {
      EXPECT_EQ(std::string(error.what()), "No page or master " + id);
    }
  }
}

TEST(AddTextFrameWithStory, TiesFrameAndStory) {
  Value doc = twoPageDocument();
  Value next = edited(doc, [&](Draft& d) {
    // The frame comes with an empty storyId and the story without frames. The call must fill in
    // both, or the link would hold in one direction only.
    addTextFrameWithStory(d, pageId(doc, 1), frame("text_a", "", 0, 0),
                          storyOf("story_a", "Hello", {}));
  });
  EXPECT_EQ(next["pages"][1]["items"][0]["storyId"].asString(), "story_a");
  EXPECT_EQ(frameIdsOf(next, "story_a"), (Ids{"text_a"}));
  EXPECT_TRUE(brokenInvariants(next).empty());
  EXPECT_THROW(runChange(doc,
                         [&](Draft& d) {
                           addTextFrameWithStory(d, "nowhere", frame("text_a", "", 0, 0),
                                                 storyOf("story_a", "", {}));
                         }),
               OperationError);
}

// The id and type in the patch are ignored, because chains, selections and type-specific members
// depend on them. Other members are copied one by one without merging nested values.
TEST(UpdateItem, CopiesMembersButNotIdentityAndRefreshesGroups) {
  Value doc = pageWith(
      {groupOf("group_g", {shape("shape_a", 0, 0, 10, 10), shape("shape_b", 20, 0, 10, 10)})});
  Value next = edited(doc, [](Draft& d) {
    updateItem(d, "shape_b",
               Value::object({{"id", "other"},
                              {"type", "text"},
                              {"width", 30},
                              {"stroke", Value::object({{"width", 3}})},
                              {"name", "B"}}));
  });
  const Value& group = next["pages"][0]["items"][0];
  const Value& b = group["children"][1];
  EXPECT_EQ(b["id"].asString(), "shape_b");
  EXPECT_EQ(b["type"].asString(), "shape");
  EXPECT_EQ(b["name"].asString(), "B");
  EXPECT_EQ(b["stroke"], Value::object({{"width", 3}})) << "nested values are replaced whole";
  // shape_b starts at 20 and is now 30 wide, so the group reaches to 50.
  expectBox(group, {0, 0, 50, 10});
}

TEST(DeleteItems, EmptyGroupsGoAndOthersShrink) {
  // A group with a single child, so deleting that child empties it.
  Value inner = groupOf("group_inner", {shape("shape_only", 50, 50, 10, 10)});
  Value doc = pageWith({groupOf("group_outer", {inner, shape("shape_b", 0, 0, 10, 10)}),
                        groupOf("group_pair", {shape("shape_c", 0, 100, 10, 10),
                                               shape("shape_d", 100, 100, 20, 20)})});
  Value next = edited(doc, [](Draft& d) {
    Ids ids{"shape_only", "shape_d", "missing"};
    deleteItems(d, ids);
  });
  const Value& items = next["pages"][0]["items"];
  ASSERT_EQ(items.size(), 2u);
  // Removing shape_only empties group_inner, which goes in turn, and group_outer shrinks from 60
  // to the 10 × 10 of shape_b. A group left with one child stays a group, as group_pair shows.
  EXPECT_EQ(itemIds(items[0]["children"]), (Ids{"shape_b"}))
      << "the emptied inner group is deleted too";
  expectBox(items[0], {0, 0, 10, 10});
  expectBox(items[1], {0, 100, 10, 10});

  // Two nested groups around one shape: emptying must be followed up through more than one level,
  // until the page itself is empty.
  Value lone = pageWith({groupOf("group_a", {groupOf("group_b", {shape("shape_x", 0, 0, 1, 1)})})});
  Value cleared = edited(lone, [](Draft& d) {
    Ids ids{"shape_x"};
    deleteItems(d, ids);
  });
  EXPECT_TRUE(cleared["pages"][0]["items"].empty()) << "empty groups are deleted outwards";
}

TEST(DeleteItems, ReleasesChainsAndStories) {
  Value doc = pageWith({frame("text_1", "story_s", 0, 0), frame("text_2", "story_s", 0, 100),
                        frame("text_3", "story_s", 0, 200), frame("text_solo", "story_t", 0, 300)});
  doc = withStory(doc, storyOf("story_s", "chain", {"text_1", "text_2", "text_3"}));
  doc = withStory(doc, storyOf("story_t", "solo", {"text_solo"}));
  NewTable table = createTable({0, 400, 100, 40}, 2, 2);
  doc = setIn(doc, {std::string("pages"), std::size_t{1}, std::string("items")},
              Value::array({table.table}));
  for (const Value& story : table.stories)
    doc = withStory(doc, story);

  Value next = edited(doc, [&](Draft& d) {
    // Three kinds of release in one call: a middle frame leaves its chain, a lone frame takes its
    // story along and a table takes its four cell stories. The table keeps its factory id, so it
    // is read from the value.
    Ids ids{"text_2", "text_solo", table.table["id"].asString()};
    deleteItems(d, ids);
  });
  // The chain closes over the gap and the story stays, since two frames still show it.
  EXPECT_EQ(frameIdsOf(next, "story_s"), (Ids{"text_1", "text_3"}));
  EXPECT_FALSE(next["stories"].has("story_t")) << "the last frame takes its story";
  for (const Value& story : table.stories)
    EXPECT_FALSE(next["stories"].has(story["id"].asString()));
  EXPECT_TRUE(brokenInvariants(next).empty());
}

TEST(ReorderItems, FollowsEachOperation) {
  struct Case {
    StackOperation operation;
    Ids chosen;
    Ids expected;
  };
  // The start is a, b, c, d from bottom to top. Chosen items keep their stacking order whatever
  // the order of the request, so Front with b, a gives a below b. Forward moves each chosen item
  // past one unchosen neighbour: a and c give b, a, d, c. Chosen items already at the end stay put
  // instead of trading places with each other.
  const Case cases[] = {
      {StackOperation::Front, {"b", "a"}, {"c", "d", "a", "b"}},
      {StackOperation::Back, {"d", "c"}, {"c", "d", "a", "b"}},
      {StackOperation::Forward, {"a", "c"}, {"b", "a", "d", "c"}},
      {StackOperation::Forward, {"c", "d"}, {"a", "b", "c", "d"}},
      {StackOperation::Backward, {"b", "d"}, {"b", "a", "d", "c"}},
      {StackOperation::Backward, {"a", "b"}, {"a", "b", "c", "d"}},
  };
  Value doc = pageWith({shape("a", 0, 0, 1, 1), shape("b", 0, 0, 1, 1), shape("c", 0, 0, 1, 1),
                        shape("d", 0, 0, 1, 1)});
  for (const Case& c : cases) {
    Change change = runChange(doc, [&](Draft& d) { reorderItems(d, c.chosen, c.operation); });
    EXPECT_EQ(pageItemIds(change.version), c.expected);
    // A step that alters no order must not count as a change at all.
    EXPECT_EQ(change.changed(), c.expected != pageItemIds(doc));
  }
}

TEST(ReorderItems, WorksPerListAndInsideGroupsThatMove) {
  Value doc = pageWith(
      {groupOf("g", {shape("x", 0, 0, 1, 1), shape("y", 0, 0, 1, 1)}), shape("a", 0, 0, 1, 1)});
  Value next = edited(doc, [](Draft& d) {
    // A child and its own group are both chosen. Each moves within its own list, so x rises above
    // y inside g while g rises above a on the page.
    Ids ids{"x", "g"};
    reorderItems(d, ids, StackOperation::Front);
  });
  EXPECT_EQ(pageItemIds(next), (Ids{"a", "g"}));
  EXPECT_EQ(itemIds(next["pages"][0]["items"][1]["children"]), (Ids{"y", "x"}));
}

TEST(GroupItems, GroupsWhereTheTopItemWas) {
  // The turned shapes are squares, so a rotation of 90 leaves their bounds as they are and the
  // expected group box stays easy to work out.
  Value doc = pageWith({shape("a", 0, 0, 10, 10), shape("b", 50, 0, 10, 10).with("rotation", 90),
                        shape("c", 0, 0, 1, 1), shape("d", 0, 50, 10, 10).with("rotation", 90)});
  std::optional<std::string> id;
  Value next = edited(doc, [&](Draft& d) {
    Ids ids{"d", "b"};
    id = groupItems(d, ids);
  });
  ASSERT_TRUE(id);
  // The group takes the place of d, the topmost chosen item, and so lies above c. At the place of
  // b it would have slipped below it.
  EXPECT_EQ(pageItemIds(next), (Ids{"a", "c", *id}));
  const Value& group = next["pages"][0]["items"][2];
  EXPECT_EQ(itemIds(group["children"]), (Ids{"b", "d"})) << "stacking order kept";
  // The angle is stored apart from rotation, which must stay 0 on a group; brokenInvariants below
  // checks that.
  EXPECT_EQ(group["angle"].asNumber(), 90) << "the common rotation becomes the group's angle";
  EXPECT_EQ(group["name"].asString(), "");
  expectBox(group, {0, 0, 60, 60});
  EXPECT_TRUE(brokenInvariants(next).empty());
}

TEST(GroupItems, RefusesMixedListsAndSingleItems) {
  Value doc = pageWith({groupOf("g1", {shape("a", 0, 0, 1, 1), shape("b", 0, 0, 1, 1)}),
                        groupOf("g2", {shape("c", 0, 0, 1, 1), shape("d", 0, 0, 1, 1)})});
  doc = withItems(doc, 1, {shape("e", 0, 0, 1, 1)});
  // Children of two groups, a child with another group, one item alone, one item beside an unknown
  // id, and items from two pages. Grouping needs at least two items from the same list.
  for (Ids ids : {Ids{"a", "c"}, Ids{"a", "g2"}, Ids{"a"}, Ids{"a", "missing"}, Ids{"e", "g1"}}) {
    // Starts filled, so the empty result below must come from groupItems.
    std::optional<std::string> id = std::string("unset");
    Change change = runChange(doc, [&](Draft& d) { id = groupItems(d, ids); });
    EXPECT_FALSE(id);
    EXPECT_FALSE(change.changed());
  }
}

TEST(UngroupItem, PutsTheChildrenInItsPlace) {
  // Gives the group settings of its own to show that they are dropped with it.
  Value group = groupOf("g", {shape("x", 0, 0, 10, 10), shape("y", 20, 0, 10, 10)})
                    .with("opacity", 0.5)
                    .with("altText", "logo");
  Value doc = pageWith({shape("a", 0, 0, 1, 1), group, shape("b", 0, 0, 1, 1)});
  Ids children;
  Value next = edited(doc, [&](Draft& d) { children = ungroupItem(d, "g"); });
  EXPECT_EQ(children, (Ids{"x", "y"}));
  // The children take the position of the group between a and b, in their own order, so nothing
  // else changes its place in the stack.
  EXPECT_EQ(pageItemIds(next), (Ids{"a", "x", "y", "b"}));
  EXPECT_EQ(next["pages"][0]["items"][1]["opacity"].asNumber(), 1);
  // An item that is not a group gives no children. The Draft is made on the heap and dereferenced
  // because ungroupItem needs a modifiable object, which a plain temporary could not be bound to.
  EXPECT_TRUE(ungroupItem(*std::make_unique<Draft>(doc), "a").empty());
}

}  // namespace
}  // namespace brisle::model
