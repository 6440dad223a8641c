/*
 * Checks a draft that records edits to an immutable value tree and then yields the next version.
 * Edits name their target by a path of keys and indexes, reads through the draft see earlier
 * edits, and freeze consumes the draft and returns the result. The new tree shares untouched nodes
 * with the base, and when the edits add up to no change the base itself comes back. Many checks
 * therefore compare node identity with sameNode, which is stricter than equal content.
 */
#include "brisle/model/draft.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "history_test_support.h"

namespace brisle::model {
namespace {

using testing::json;
using testing::path;

// The three paragraphs let a test change the middle one and check that the siblings on both sides
// stay shared.
const char* const STORY = R"({
  "meta": {"title": "T"},
  "stories": {"s1": {"paragraphs": [
    {"runs": [{"text": "one"}]},
    {"runs": [{"text": "two"}]},
    {"runs": [{"text": "three"}]}
  ]}},
  "pages": [{"id": "p1", "items": []}]
})";

TEST(Draft, SharesEverythingOffTheChangedPath) {
  Value base = json(STORY);
  Draft draft(base);
  draft.set(path("stories", "s1", "paragraphs", 1, "runs", 0, "text"), "TWO");
  // freeze is called on an rvalue, so the draft is spent afterwards and must not be edited or read
  // again.
  Value next = std::move(draft).freeze();

  EXPECT_EQ(getIn(next, path("stories", "s1", "paragraphs", 1, "runs", 0, "text")), Value("TWO"));
  EXPECT_EQ(getIn(base, path("stories", "s1", "paragraphs", 1, "runs", 0, "text")), Value("two"));
  EXPECT_TRUE(next["meta"].sameNode(base["meta"]));
  EXPECT_TRUE(next["pages"].sameNode(base["pages"]));
  auto paragraphs = path("stories", "s1", "paragraphs");
  // The array holding the changed paragraph must be a new node, because the base still refers to
  // the old one; its other elements are carried over by identity.
  EXPECT_FALSE(getIn(next, paragraphs).sameNode(getIn(base, paragraphs)));
  EXPECT_TRUE(getIn(next, path("stories", "s1", "paragraphs", 0))
                  .sameNode(getIn(base, path("stories", "s1", "paragraphs", 0))));
  EXPECT_TRUE(getIn(next, path("stories", "s1", "paragraphs", 2))
                  .sameNode(getIn(base, path("stories", "s1", "paragraphs", 2))));
}

// Procedures whose net effect is nothing must give back the base itself, so
// that the history records nothing and identity-keyed caches stay warm.
TEST(Draft, EditsWithoutNetEffectKeepTheBaseIdentity) {
  struct Case {
    const char* name;
    std::function<void(Draft&)> edit;
  };
  // Several cases change the tree for a while and then undo it, and others write a separately
  // parsed but equal value. Noticing that something was written is therefore not enough; the final
  // content has to be compared with the base.
  const Case cases[] = {
      {"nothing", [](Draft&) {}},
      {"same scalar", [](Draft& d) { d.set(path("meta", "title"), "T"); }},
      {"set and restore",
       [](Draft& d) {
         d.set(path("meta", "title"), "X");
         d.set(path("meta", "title"), "T");
       }},
      {"insert and remove",
       [](Draft& d) {
         d.insert(path("pages", 0), json(R"({"id":"p0"})"));
         d.remove(path("pages", 0));
       }},
      {"push and remove",
       [](Draft& d) {
         d.push(path("pages", 0, "items"), 1);
         d.remove(path("pages", 0, "items", 0));
       }},
      {"equal copy of a record",
       [](Draft& d) { d.set(path("pages", 0), json(R"({"id": "p1", "items": []})")); }},
      {"equal copy of the root", [](Draft& d) { d.set({}, json(STORY)); }},
      {"remove absent member", [](Draft& d) { d.remove(path("meta", "author")); }},
      {"add and remove member",
       [](Draft& d) {
         d.set(path("meta", "author"), "A");
         d.remove(path("meta", "author"));
       }},
  };
  Value base = json(STORY);
  // The cases share one base, which works because a draft leaves its base unchanged.
  for (const auto& c : cases) {
    Draft draft(base);
    c.edit(draft);
    EXPECT_TRUE(std::move(draft).freeze().sameNode(base)) << c.name;
  }
}

TEST(Draft, ReadsSeeTheDraftsOwnWrites) {
  Value base = json(STORY);
  Draft draft(base);
  draft.push(path("pages"), json(R"({"id": "p2", "items": []})"));
  EXPECT_EQ(draft.size(path("pages")), 2u);
  EXPECT_EQ(draft.get(path("pages", 1, "id")), Value("p2"));
  // The target is a record pushed a moment ago, so a write must also reach values that do not
  // exist in the base.
  draft.set(path("pages", 1, "id"), "p3");
  EXPECT_EQ(draft.get(path("pages", 1)), json(R"({"id": "p3", "items": []})"));
  draft.insert(path("stories", "s1", "paragraphs", 0), json(R"({"runs": []})"));
  EXPECT_EQ(draft.size(path("stories", "s1", "paragraphs")), 4u);
  // The insertion at index 0 moved the paragraph with the text one to index 1, and reads have to
  // use the shifted positions.
  EXPECT_EQ(draft.get(path("stories", "s1", "paragraphs", 1, "runs", 0, "text")), Value("one"));
  EXPECT_TRUE(draft.has(path("stories", "s1")));
  EXPECT_FALSE(draft.has(path("stories", "s2")));
  EXPECT_FALSE(draft.has(path("pages", 2)));
  // Reading with a key into an array gives null, whereas writing through the same kind of path
  // throws, as the refusal test below shows.
  EXPECT_TRUE(draft.get(path("pages", "x")).isNull());
  // An untouched subtree is read straight from the base.
  EXPECT_TRUE(draft.get(path("meta")).sameNode(base["meta"]));
  // The base itself never changes.
  EXPECT_EQ(base, json(STORY));
}

TEST(Draft, RefusesEditsThroughMissingOrMismatchedContainers) {
  struct Case {
    const char* name;
    std::function<void(Draft&)> edit;
  };
  // A path may create its last member but not the containers leading to it. The pages array holds
  // one element, so index 1 is already past the end for set and remove, and insert is refused at
  // 2.
  const Case cases[] = {
      {"missing member", [](Draft& d) { d.set(path("nothing", "x"), 1); }},
      {"index into record", [](Draft& d) { d.set(path("meta", 0), 1); }},
      {"key into array", [](Draft& d) { d.set(path("pages", "x"), 1); }},
      {"replace past end", [](Draft& d) { d.set(path("pages", 1), 1); }},
      {"insert past end", [](Draft& d) { d.insert(path("pages", 2), 1); }},
      {"insert with key", [](Draft& d) { d.insert(path("meta", "x"), 1); }},
      {"remove past end", [](Draft& d) { d.remove(path("pages", 1)); }},
      {"remove root", [](Draft& d) { d.remove({}); }},
      {"push onto record", [](Draft& d) { d.push(path("meta"), 1); }},
      {"into a scalar", [](Draft& d) { d.set(path("meta", "title", "x"), 1); }},
  };
  Value base = json(STORY);
  for (const auto& c : cases) {
    Draft draft(base);
    EXPECT_THROW(c.edit(draft), std::out_of_range) << c.name;
    // A refused edit leaves the draft as it was.
    EXPECT_TRUE(std::move(draft).freeze().sameNode(base)) << c.name;
  }
}

TEST(Draft, EditsInsideANewlySetValue) {
  Value base = json(STORY);
  Draft draft(base);
  draft.set(path("stories", "s2"), json(R"({"paragraphs": []})"));
  // The containers on this path came in with the set just above, so the draft has to edit inside a
  // value it was handed, not just inside base nodes.
  draft.push(path("stories", "s2", "paragraphs"), json(R"({"runs": [{"text": "x"}]})"));
  draft.set(path("stories", "s2", "paragraphs", 0, "runs", 0, "text"), "y");
  draft.set(path("setup"), json(R"({"width": 10})"));
  Value next = std::move(draft).freeze();
  EXPECT_EQ(next["stories"]["s2"], json(R"({"paragraphs": [{"runs": [{"text": "y"}]}]})"));
  // A new member goes to the end of the record, which keeps the order of the existing members.
  EXPECT_EQ(next.members().back().key, "setup");
  EXPECT_TRUE(next["stories"]["s1"].sameNode(base["stories"]["s1"]));
}

}  // namespace
}  // namespace brisle::model
