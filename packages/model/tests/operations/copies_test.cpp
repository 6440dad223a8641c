/*
 * Checks the three ways of copying items: duplicating in place, pasting from a clipboard and
 * cloning without placing. They share one hard part, which is that a copied text frame or table
 * cell must get its own story under a new id, with the frame ids rewritten to those of the copies.
 * The tests run an edit, use the returned ids to find the copies and then compare stories, boxes
 * and stacking with the source.
 */
#include <gtest/gtest.h>

#include "brisle/model/copy_ops.h"
#include "fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// A three-frame chain f1 → f2 → f3 of story_s on page 0, stacked f3, f1, f2.
Value chainDocument() {
  // The stacking order differs from the chain order on purpose. Code that took the order of the
  // chain from the page list would give f3, f1, f2 and fail.
  Value doc = withItems(twoPageDocument(), 0,
                        {frame("text_f3", "story_s", 0, 200), frame("text_f1", "story_s", 0, 0),
                         frame("text_f2", "story_s", 0, 100)});
  return withStory(doc, storyOf("story_s", "one\ntwo", {"text_f1", "text_f2", "text_f3"}));
}

std::string storyIdOf(const Value& doc, std::string_view itemId) {
  return getItem(doc, itemId)["storyId"].asString();
}

// The copy of a middle frame cannot stay in the old chain, so it becomes a chain of one with a
// copy of the full text, not just the part that f2 displays. The source chain keeps its three
// frames.
TEST(DuplicateItems, OneFrameOfAChainTakesTheWholeText) {
  Value doc = chainDocument();
  Ids copies;
  Value next = edited(doc, [&](Draft& d) {
    Ids ids{"text_f2"};
    copies = duplicateItems(d, ids);
  });
  ASSERT_EQ(copies.size(), 1u);
  // The copy lies on top of the page, which is the end of the list.
  EXPECT_EQ(pageItemIds(next), (Ids{"text_f3", "text_f1", "text_f2", copies[0]}));
  const Value& copy = next["pages"][0]["items"][3];
  EXPECT_TRUE(copy["id"].asStringView().starts_with("text_"));
  // Without explicit offsets a copy moves by 12 both ways: f2 at (0, 100) gives (12, 112).
  expectBox(copy, {12, 112, 100, 50});
  std::string storyId = copy["storyId"].asString();
  EXPECT_NE(storyId, "story_s");
  EXPECT_EQ(storyText(next["stories"][storyId]), "one\ntwo");
  EXPECT_EQ(frameIdsOf(next, storyId), copies);
  EXPECT_EQ(frameIdsOf(next, "story_s"), (Ids{"text_f1", "text_f2", "text_f3"}));
  EXPECT_TRUE(brokenInvariants(next).empty());
}

TEST(DuplicateItems, AWholeChainBecomesANewChainInOrder) {
  Value doc = chainDocument();
  Ids copies;
  Value next = edited(doc, [&](Draft& d) {
    Ids ids{"text_f3", "text_f1", "text_f2"};
    copies = duplicateItems(d, ids, 0, 0);
  });
  ASSERT_EQ(copies.size(), 3u);
  std::string storyId = storyIdOf(next, copies[0]);
  // The returned ids follow the request f3, f1, f2, so copies[1] is the new f1. In chain order
  // that reads copies[1], copies[2], copies[0].
  EXPECT_EQ(frameIdsOf(next, storyId), (Ids{copies[1], copies[2], copies[0]}));
  EXPECT_EQ(storyText(next["stories"][storyId]), "one\ntwo");
  // Exactly one story more: the three copies share it instead of getting one each.
  EXPECT_EQ(next["stories"].size(), doc["stories"].size() + 1);
  EXPECT_TRUE(brokenInvariants(next).empty());
}

TEST(DuplicateItems, CopiesGroupsAndTablesDeeplyAndRefreshesGroups) {
  NewTable table = createTable({0, 0, 40, 20}, 1, 2);
  Value doc =
      withItems(twoPageDocument(), 0,
                {groupOf("group_g", {table.table.with("id", "table_t"),
                                     shape("shape_s", 50, 0, 10, 10).with("locked", true)})});
  // The cell stories must be in the value before the edit, since the copy of the table needs their
  // text and brokenInvariants reports a cell without a story.
  for (const Value& story : table.stories)
    doc = withStory(doc, story);
  Ids copies;
  Value next = edited(doc, [&](Draft& d) {
    // The shape is named both directly and through its group, so it is copied by itself inside
    // group_g as well as within the copy of the group. The unknown id is skipped.
    Ids ids{"shape_s", "group_g", "missing"};
    copies = duplicateItems(d, ids, 10, 0);
  });
  ASSERT_EQ(copies.size(), 2u) << "locked items are duplicated too";
  EXPECT_EQ(pageItemIds(next), (Ids{"group_g", copies[1]}));
  const Value& group = next["pages"][0]["items"][0];
  EXPECT_EQ(itemIds(group["children"]), (Ids{"table_t", "shape_s", copies[0]}));
  // The shape spans 50 to 60 and its copy, moved by 10, spans 60 to 70. The group must therefore
  // grow from 60 to 70 wide.
  expectBox(group, {0, 0, 70, 20});
  const Value& groupCopy = next["pages"][0]["items"][1];
  EXPECT_NE(groupCopy["children"][0]["id"].asString(), "table_t");
  EXPECT_TRUE(brokenInvariants(next).empty()) << "cell stories are copied, never shared";
}

TEST(PasteItems, UsesTheClipboardStoriesAndAddsOnlyNewOnes) {
  Value doc = twoPageDocument();
  Value clipboardStories = Value::object({{"story_c", storyOf("story_c", "pasted", {"text_c"})}});
  // The second frame names a story found neither in the publication nor on the clipboard.
  Value items[] = {frame("text_c", "story_c", 10, 10), frame("text_lost", "story_gone", 0, 0)};
  Ids pasted;
  Value next = edited(doc, [&](Draft& d) {
    pasted = pasteItems(d, pageId(doc, 1), items, clipboardStories, 5, 5);
  });
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(pageItemIds(next, 1), pasted);
  // The pasted story gets a new id, so the clipboard id must not turn up in the publication.
  // Pasting twice could otherwise tie two frames to one story by accident.
  EXPECT_FALSE(next["stories"].has("story_c"));
  EXPECT_EQ(storyText(next["stories"][storyIdOf(next, pasted[0])]), "pasted");
  EXPECT_EQ(storyText(next["stories"][storyIdOf(next, pasted[1])]), "")
      << "a frame whose story is missing gets an empty one";
  expectBox(next["pages"][1]["items"][0], {15, 15, 100, 50});
  EXPECT_TRUE(brokenInvariants(next).empty());

  // An unknown page gives an empty list instead of an exception, and no stories may be left behind
  // from the attempt.
  Change nowhere = runChange(doc, [&](Draft& d) {
    EXPECT_TRUE(pasteItems(d, "page_missing", items, clipboardStories).empty());
  });
  EXPECT_FALSE(nowhere.changed());
}

// cloneItems adds the copied stories to the draft but puts no item on a page and moves nothing.
// Until the caller places the copies, their stories list frames that are not there, so
// brokenInvariants would complain here and is not called.
TEST(CloneItems, LeavesTheCopiesUnplaced) {
  Value doc = chainDocument();
  std::vector<Value> copies;
  Value items[] = {getItem(doc, "text_f1")};
  Value next = edited(doc, [&](Draft& d) { copies = cloneItems(d, items); });
  ASSERT_EQ(copies.size(), 1u);
  expectBox(copies[0], {0, 0, 100, 50});
  EXPECT_EQ(pageItemIds(next), pageItemIds(doc));
  EXPECT_EQ(frameIdsOf(next, copies[0]["storyId"].asString()), (Ids{copies[0]["id"].asString()}));
}

}  // namespace
}  // namespace brisle::model
