/*
 * Checks text frame chains: which two frames may be joined, what joining and cutting do to frames
 * and stories, and how neighbours and story text are looked up. The tests start from one value
 * built by linkDocument and run edits through runChange or edited, so the starting value stays
 * usable for comparison. A chain is held twice, as the ordered frameIds of a story and as the
 * storyId on each frame, and an edit has to keep both in step. That is why the tests that change
 * links finish with brokenInvariants, while refused edits are checked through Change::changed().
 */
#include <gtest/gtest.h>

#include "brisle/model/chain_ops.h"
#include "fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// Page 0: chain a1 → a2 → a3 of story_a ("alpha"), frame b1 of story_b
// ("beta"), frame e1 of the empty story_e and shape s. Page 1: frame p of
// story_p. The master holds m1 (story_m) on its own side and m2 (story_n)
// on its left side. A 1 × 1 table sits on page 1.
Value linkDocument() {
  // Frames only name their story here. The value is inconsistent until the withStory calls below
  // add the stories whose frameIds list these frames.
  Value doc = withItems(
      twoPageDocument(), 0,
      {frame("a1", "story_a", 0, 0), frame("a2", "story_a", 0, 100), frame("a3", "story_a", 0, 200),
       frame("b1", "story_b", 200, 0), frame("e1", "story_e", 200, 100), shape("s", 0, 0, 10, 10)});
  NewTable table = createTable({0, 0, 50, 20}, 1, 1);
  // The fixed id replaces the one from the factory, so tests can fetch the table by name.
  doc = withItems(doc, 1, {frame("p", "story_p", 0, 0), table.table.with("id", "table_t")});
  // createTable returns the cell stories apart from the table, so they must be added by hand. A 1
  // × 1 table has just one.
  doc = withStory(doc, table.stories[0]);
  doc = setIn(doc, {std::string("masters"), std::size_t{0}, std::string("items")},
              Value::array({frame("m1", "story_m", 0, 0)}));
  doc = setIn(doc, {std::string("masters"), std::size_t{0}, std::string("left")},
              Value::object({{"items", Value::array({frame("m2", "story_n", 0, 0)})},
                             {"guides", Value::array()}}));
  // The order of the ids is the order of the chain, so a1 is its head and a3 its tail.
  doc = withStory(doc, storyOf("story_a", "alpha", {"a1", "a2", "a3"}));
  doc = withStory(doc, storyOf("story_b", "beta", {"b1"}));
  doc = withStory(doc, storyOf("story_e", "", {"e1"}));
  // The empty stories belong to possible link targets that have no text to move, which lets a link
  // to them succeed without a confirmation.
  doc = withStory(doc, storyOf("story_p", "", {"p"}));
  doc = withStory(doc, storyOf("story_m", "", {"m1"}));
  doc = withStory(doc, storyOf("story_n", "", {"m2"}));
  return doc;
}

TEST(CanLink, AppliesTheRulesInOrder) {
  Value doc = linkDocument();
  // A text frame showing a cell's story.
  std::string cellStory = getItem(doc, "table_t")["cells"][0][0]["storyId"].asString();
  // withItems replaces the whole list of page 1, so p and the table are passed again. Without the
  // table, cellStory would no longer belong to a cell and the in-table case would lose its ground.
  doc = withItems(
      doc, 1, {frame("p", "story_p", 0, 0), getItem(doc, "table_t"), frame("c", cellStory, 0, 0)});
  struct Case {
    std::string from;
    std::string to;
    std::string reason;
    bool targetHasText;
  };
  // Several pairs break more than one rule, and the expected reason shows which is tested first.
  // Linking a1 to itself also stays within one story but reports not-text, and a3 → a1 shares a
  // story too but reports cycle. An empty reason means the link is allowed. Page 0 to page 1 is
  // allowed, as is one side of a master to its other side, but page to master is not. For b1 → a2
  // targetHasText is false although story_a has text, because a2 is not the head and the text
  // stays behind with a1.
  const Case cases[] = {
      {"a1", "a1", "not-text", false},
      {"a1", "s", "not-text", false},
      {"missing", "b1", "not-text", false},
      {"a1", "c", "in-table", false},
      {"a3", "m1", "master-page", false},
      {"m1", "p", "master-page", false},
      {"a3", "a1", "cycle", false},
      {"a1", "a3", "same-story", false},
      {"a3", "b1", "", true},
      {"a3", "e1", "", false},
      {"a3", "p", "", false},
      {"m1", "m2", "", false},
      {"b1", "a2", "", false},
  };
  for (const Case& c : cases) {
    LinkCheck check = canLink(doc, c.from, c.to);
    EXPECT_EQ(check.ok, c.reason.empty()) << c.from << " → " << c.to;
    EXPECT_EQ(check.reason, c.reason) << c.from << " → " << c.to;
    EXPECT_EQ(check.targetHasText, c.targetHasText) << c.from << " → " << c.to;
  }
}

// A reason that is not known still gives a readable sentence, so a caller can show the result
// without checking it first.
TEST(LinkRefusalMessage, NamesEveryReason) {
  EXPECT_EQ(linkRefusalMessage("in-table"), "Table cells can\u2019t be linked.");
  EXPECT_EQ(linkRefusalMessage("cycle"),
            "That box comes earlier in this chain; linking it would create a loop.");
  EXPECT_EQ(linkRefusalMessage("whatever"), "Those boxes can\u2019t be linked.");
  EXPECT_EQ(linkResultName(LinkResult::NeedsConfirm), "needs-confirm");
}

// The link cuts story_a in front of a2 and moves a2 and a3 behind b1. Text stays with the head of
// each chain, so no confirmation is needed and both stories keep their words. The storyId of a3
// must change as well, though only a2 was named.
TEST(LinkFrames, TakesTheTargetAndItsFollowersFromTheMiddleOfAChain) {
  Value doc = linkDocument();
  LinkResult result = LinkResult::Invalid;
  Value next = edited(doc, [&](Draft& d) { result = linkFrames(d, "b1", "a2"); });
  EXPECT_EQ(result, LinkResult::Linked);
  EXPECT_EQ(frameIdsOf(next, "story_b"), (Ids{"b1", "a2", "a3"}));
  EXPECT_EQ(frameIdsOf(next, "story_a"), (Ids{"a1"}));
  EXPECT_EQ(storyText(next["stories"]["story_a"]), "alpha");
  EXPECT_EQ(storyText(next["stories"]["story_b"]), "beta");
  EXPECT_EQ(getItem(next, "a3")["storyId"].asString(), "story_b");
  EXPECT_TRUE(brokenInvariants(next).empty());
}

TEST(LinkFrames, AsksBeforeMovingTextAndThenAppendsIt) {
  Value doc = linkDocument();
  // Starts as a value the call must not return, so the check below proves that linkFrames set it.
  LinkResult result = LinkResult::Linked;
  // b1 is the head of a story with text, so linking it would merge two texts. The first call only
  // reports this and must leave the draft untouched.
  Change asked = runChange(doc, [&](Draft& d) { result = linkFrames(d, "a2", "b1"); });
  EXPECT_EQ(result, LinkResult::NeedsConfirm);
  EXPECT_FALSE(asked.changed());

  Value next =
      edited(doc, [&](Draft& d) { result = linkFrames(d, "a2", "b1", {.allowNonEmpty = true}); });
  EXPECT_EQ(result, LinkResult::Linked);
  // The new frame goes straight after a2, and the old follower a3 moves behind it. The text of
  // story_b is added at the end as a paragraph of its own, and story_b goes because no frame shows
  // it any more.
  EXPECT_EQ(frameIdsOf(next, "story_a"), (Ids{"a1", "a2", "b1", "a3"}));
  EXPECT_EQ(storyText(next["stories"]["story_a"]), "alpha\nbeta");
  EXPECT_FALSE(next["stories"].has("story_b"));
  EXPECT_TRUE(brokenInvariants(next).empty());
}

TEST(LinkFrames, MakesAStoryForASourceWithoutOne) {
  Value doc = linkDocument();
  // Removes the story record but leaves b1 naming it. The link must then create story_b under that
  // same id, or b1 would point at nothing.
  doc = setIn(doc, {std::string("stories")}, doc["stories"].without("story_b"));
  Value next = edited(doc, [&](Draft& d) { linkFrames(d, "b1", "e1"); });
  EXPECT_EQ(frameIdsOf(next, "story_b"), (Ids{"b1", "e1"}));
  EXPECT_FALSE(next["stories"].has("story_e"));
  EXPECT_TRUE(brokenInvariants(next).empty());
}

TEST(LinkFrames, RefusesWithoutChanging) {
  Value doc = linkDocument();
  // One pair each for not-text, master-page and cycle. All three give the same Invalid result, and
  // the reason itself is available only from canLink.
  for (auto link : {std::pair{"a1", "s"}, std::pair{"a3", "m1"}, std::pair{"a3", "a1"}}) {
    LinkResult result = LinkResult::Linked;
    Change change =
        runChange(doc, [&](Draft& d) { result = linkFrames(d, link.first, link.second); });
    EXPECT_EQ(result, LinkResult::Invalid);
    EXPECT_FALSE(change.changed());
  }
}

TEST(BreakLinks, SplitsTheChainAndKeepsTheTextInFront) {
  Value doc = linkDocument();
  // Gives the only paragraph a style of its own, so the test can tell whether the story made by
  // the split takes the style over.
  doc = setIn(doc,
              {std::string("stories"), std::string("story_a"), std::string("paragraphs"),
               std::size_t{0}, std::string("styleId")},
              "ps_h1");
  Value forward = edited(doc, [](Draft& d) { breakForwardLink(d, "a1"); });
  EXPECT_EQ(frameIdsOf(forward, "story_a"), (Ids{"a1"}));
  // The frames behind the cut get a story with a generated id, so it has to be read from a2. It
  // has no text, since the whole text stays with a1, but it still needs a styled paragraph.
  std::string rest = getItem(forward, "a2")["storyId"].asString();
  EXPECT_EQ(frameIdsOf(forward, rest), (Ids{"a2", "a3"}));
  EXPECT_EQ(storyText(forward["stories"][rest]), "");
  EXPECT_EQ(forward["stories"][rest]["paragraphs"][0]["styleId"].asString(), "ps_h1");
  EXPECT_TRUE(brokenInvariants(forward).empty());

  // Cutting backward from a3 separates it from a2, the same cut as a forward break at a2.
  Value backward = edited(doc, [](Draft& d) { breakBackwardLink(d, "a3"); });
  EXPECT_EQ(frameIdsOf(backward, "story_a"), (Ids{"a1", "a2"}));
  // Nothing to cut: a3 is the tail, a1 is the head and so is tried backward, b1 stands alone, s is
  // not a text frame and the last id does not exist. Each must be a silent no-op.
  for (const char* id : {"a3", "a1", "b1", "s", "missing"}) {
    Change nothing = runChange(doc, [&](Draft& d) {
      if (std::string_view(id) == "a1") {
        breakBackwardLink(d, id);
      } else {
        breakForwardLink(d, id);
      }
    });
    EXPECT_FALSE(nothing.changed()) << id;
  }
}

// The ends of a chain, items other than text frames and unknown ids all give an empty result, so
// callers need no check of their own beforehand.
TEST(NeighbourFrames, FollowTheChain) {
  Value doc = linkDocument();
  EXPECT_EQ(nextFrame(doc, "a1"), "a2");
  EXPECT_EQ(previousFrame(doc, "a3"), "a2");
  EXPECT_FALSE(nextFrame(doc, "a3"));
  EXPECT_FALSE(previousFrame(doc, "a1"));
  EXPECT_FALSE(nextFrame(doc, "s"));
  EXPECT_FALSE(nextFrame(doc, "missing"));
}

TEST(StoryHasText, CountsFieldsAsText) {
  Value field = Value::object({{"text", FIELD_TEXT},
                               {"styleId", nullptr},
                               {"props", Value::object()},
                               {"field", "pageNumber"}});
  // The line break makes two paragraphs without characters, so paragraphs alone do not count as
  // text. The field is then put into the second one, which shows that the search goes past the
  // first paragraph.
  Value empty = createStory("\n");
  EXPECT_FALSE(storyHasText(empty));
  EXPECT_TRUE(storyHasText(createStory("x")));
  EXPECT_TRUE(storyHasText(
      setIn(empty, {std::string("paragraphs"), std::size_t{1}, std::string("runs"), std::size_t{0}},
            field)));
  Value doc = linkDocument();
  std::string cellStory = getItem(doc, "table_t")["cells"][0][0]["storyId"].asString();
  EXPECT_TRUE(isTableStory(doc, cellStory));
  EXPECT_FALSE(isTableStory(doc, "story_a"));
}

}  // namespace
}  // namespace brisle::model
