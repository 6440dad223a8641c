/*
 * Checks inserting, deleting, moving, duplicating and padding pages, along with the page settings
 * that depend on them. The structure cases form a table: each builds a chained publication, runs
 * one change and compares the first item of each page and the sequence of sides. The separate
 * tests below cover what such a row cannot show, such as copied stories, inherited masters and
 * sections. Nearly all edits go through changedAndUndoable, so undo and the invariants are checked
 * along the way; wouldFlipSides is a mere query and is called directly.
 */
#include <gtest/gtest.h>

#include "brisle/model/folio.h"
#include "brisle/model/page_ops.h"
#include "brisle/model/spreads.h"
#include "page_fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

using Indexes = std::vector<std::size_t>;

// Which pages are left pages, as 'L' and 'R' ('-' single-sided).
std::string sides(const Value& doc) {
  // The facing question comes first, so a single-sided publication gives dashes only. Four facing
  // pages give "RLRL", as the first page is a right page.
  std::string text;
  for (std::size_t i = 0; i < doc["pages"].size(); ++i)
    text += !isFacing(doc) ? '-' : isLeftPage(doc, i) ? 'L' : 'R';
  return text;
}

// One row of the table: the change runs on chainedDocument(pages, facing), where page i holds
// frame text_i. The name becomes part of the test name, so it may contain only letters and digits.
struct StructureCase {
  const char* name;
  int pages;
  bool facing;
  std::function<void(Draft&)> change;
  Ids expected;       // first item per page afterwards
  const char* sides;  // afterwards
};

class PageStructure : public ::testing::TestWithParam<StructureCase> {};

TEST_P(PageStructure, ChangesThePagesKeepsTheChainAndUndoes) {
  const StructureCase& c = GetParam();
  Value doc = chainedDocument(c.pages, c.facing);
  // Changes that are refused or do nothing pass through here too; the version must then simply
  // match the starting pages.
  Value next = changedAndUndoable(doc, c.change);
  EXPECT_EQ(firstItemPerPage(next), c.expected);
  EXPECT_EQ(sides(next), c.sides);
  // The chain keeps its reading order whatever happened to the pages.
  Ids chain = frameIdsOf(next, "story_body");
  // The expected chain is the old one without the deleted frames. In MoveForward the pages show
  // text_1, text_2, text_0, text_3, yet the story still runs text_0 to text_3.
  Ids remaining;
  for (const std::string& id : frameIdsOf(doc, "story_body"))
    if (getItem(next, id).isObject()) remaining.push_back(id);
  EXPECT_EQ(chain, remaining);
}

// The rows include the limits: an insert index of 99 appends, a move target of 50 means the last
// place, and a move from page 7 of 3 changes nothing. Deletion does not refill a spread, so four
// facing pages less one give "RLR". Padding five pages to a multiple of 4 adds three empty ones at
// the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageStructure,
    ::testing::Values(StructureCase{"InsertAtTheFrontOfFacingOdd",
                                    3,
                                    true,
                                    [](Draft& d) { insertPage(d, 0); },
                                    {"-", "text_0", "text_1", "text_2"},
                                    "RLRL"},
                      StructureCase{"InsertTwoInsideFacingEven",
                                    4,
                                    true,
                                    [](Draft& d) { insertPages(d, 3, 2); },
                                    {"text_0", "text_1", "text_2", "-", "-", "text_3"},
                                    "RLRLRL"},
                      StructureCase{"AppendToSingleSided",
                                    2,
                                    false,
                                    [](Draft& d) { insertPage(d); },
                                    {"text_0", "text_1", "-"},
                                    "---"},
                      StructureCase{"InsertPastTheEndAppends",
                                    2,
                                    false,
                                    [](Draft& d) { insertPage(d, 99); },
                                    {"text_0", "text_1", "-"},
                                    "---"},
                      StructureCase{"DeleteTheLastPageOfASpread",
                                    4,
                                    true,
                                    [](Draft& d) { deletePages(d, Indexes{2}); },
                                    {"text_0", "text_1", "text_3"},
                                    "RLR"},
                      StructureCase{"DeleteAWholeSpreadOfFiveFacing",
                                    5,
                                    true,
                                    [](Draft& d) {
                                      // The indexes are unsorted, with 2 given twice and 9 out of
                                      // range. Pages 1 and 2 go, each once; deleting one after the
                                      // other by raw index would hit the wrong pages.
                                      deletePages(d, Indexes{2, 1, 2, 9});
                                    },
                                    {"text_0", "text_3", "text_4"},
                                    "RLR"},
                      StructureCase{"DeletingEveryPageIsRefused",
                                    2,
                                    true,
                                    [](Draft& d) {
                                      // A publication keeps at least one page, so a request that
                                      // covers all of them is dropped as a whole rather than
                                      // carried out in part.
                                      deletePages(d, Indexes{0, 1});
                                    },
                                    {"text_0", "text_1"},
                                    "RL"},
                      StructureCase{"MoveForward",
                                    4,
                                    true,
                                    [](Draft& d) { movePage(d, 0, 2); },
                                    {"text_1", "text_2", "text_0", "text_3"},
                                    "RLRL"},
                      StructureCase{"MoveBackwardClamped",
                                    3,
                                    false,
                                    [](Draft& d) { movePage(d, 0, 50); },
                                    {"text_1", "text_2", "text_0"},
                                    "---"},
                      StructureCase{"MoveFromOutOfRangeDoesNothing",
                                    3,
                                    false,
                                    [](Draft& d) { movePage(d, 7, 0); },
                                    {"text_0", "text_1", "text_2"},
                                    "---"},
                      StructureCase{
                          "PadFiveToEight",
                          5,
                          true,
                          [](Draft& d) { padToMultiple(d, 4); },
                          {"text_0", "text_1", "text_2", "text_3", "text_4", "-", "-", "-"},
                          "RLRLRLRL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DuplicatePage, CopiesItemsIntoNewStoriesAfterThePage) {
  Value doc = chainedDocument(2, true);
  // The folio flag and the guide are set on the source page so that the copy has something beyond
  // its items to take over.
  doc = setIn(doc, {std::string("pages"), std::size_t{0}, std::string("suppressFolio")}, true);
  doc = setIn(doc, {std::string("pages"), std::size_t{0}, std::string("guides")},
              Value::array({Value::object({{"axis", "x"}, {"position", 100}})}));
  // Filled from inside the change. The assertion below must come before the value is read, since
  // an empty optional cannot be dereferenced.
  std::optional<std::string> copyId;
  Value next = changedAndUndoable(doc, [&](Draft& d) { copyId = duplicatePage(d, 0); });
  ASSERT_TRUE(copyId);
  // The copy stands directly behind its source, at index 1, and moves the old second page to index
  // 2.
  const Value& copy = next["pages"][1];
  EXPECT_EQ(copy["id"].asString(), *copyId);
  EXPECT_EQ(copy["masterId"], doc["pages"][0]["masterId"]);
  EXPECT_TRUE(copy["suppressFolio"].isTrue());
  EXPECT_EQ(copy["guides"], doc["pages"][0]["guides"]);
  // The copied frame gets a new id and a story of its own. If it joined story_body, the chain
  // would hold a third frame and the text would flow through the copy.
  const Value& frameCopy = copy["items"][0];
  EXPECT_NE(frameCopy["id"].asString(), "text_0");
  EXPECT_NE(frameCopy["storyId"].asString(), "story_body");
  EXPECT_EQ(frameIdsOf(next, "story_body"), (Ids{"text_0", "text_1"}));
  EXPECT_EQ(next["pages"].size(), 3u);
}

TEST(DeletePages, RemovesStoriesLeftWithoutFrames) {
  // The second page holds a frame of the shared chain and one with a story of its own, so a single
  // deletion shows both outcomes.
  Value doc =
      withItems(chainedDocument(2, false), 1,
                {frame("text_1", "story_body", 0, 0), frame("text_own", "story_own", 0, 0)});
  doc = withStory(doc, storyOf("story_own", "alone", {"text_own"}));
  Value next = changedAndUndoable(doc, [](Draft& d) { deletePages(d, Indexes{1}); });
  // story_own loses its only frame and is removed with it; story_body still has text_0 and just
  // drops text_1 from its chain.
  EXPECT_FALSE(next["stories"].has("story_own"));
  EXPECT_EQ(frameIdsOf(next, "story_body"), (Ids{"text_0"}));
}

TEST(InsertPage, TakesTheMasterOfThePageBeforeElseTheFirstMaster) {
  Value doc = chainedDocument(2, false);
  doc = setIn(doc, {std::string("masters")},
              doc["masters"].pushed(createMaster("B-Master", "master_b")));
  doc = setIn(doc, {std::string("pages"), std::size_t{1}, std::string("masterId")}, "master_b");
  // The inserts build on one another, starting from a, b. Index 2 follows a page with b: a, b, b.
  // Index 0 has no page before it and takes the first master: a, a, b, b. The null passed for
  // index 1 is a choice of no master, not a request for the default: a, null, a, b, b.
  Value next = changedAndUndoable(doc, [](Draft& d) {
    insertPage(d, 2);
    insertPage(d, 0);
    insertPage(d, 1, Value());
  });
  std::vector<std::string> masters;
  for (const Value& page : next["pages"].elements())
    masters.push_back(page["masterId"].isNull() ? "null" : page["masterId"].asString());
  EXPECT_EQ(masters, (Ids{"master_a", "null", "master_a", "master_b", "master_b"}));
}

TEST(PageSettings, ApplyMasterAndSuppressFolioIgnoreIndexesOutOfRange) {
  Value doc = chainedDocument(3, false);
  // With three pages, indexes 9 and 5 are out of range and are skipped, while the valid indexes in
  // the same list still take effect.
  Value next = changedAndUndoable(doc, [](Draft& d) {
    applyMaster(d, Indexes{0, 2, 9}, Value());
    setSuppressFolio(d, Indexes{1, 5}, true);
  });
  EXPECT_TRUE(next["pages"][0]["masterId"].isNull());
  EXPECT_EQ(next["pages"][1]["masterId"].asString(), "master_a");
  EXPECT_TRUE(next["pages"][2]["masterId"].isNull());
  // A suppressed folio gives empty text, but the page still counts: the next one shows "3", not
  // "2".
  EXPECT_EQ(folioText(next, 1), "");
  EXPECT_EQ(folioText(next, 2), "3");
}

TEST(MovePage, ASectionMovesWithItsStartPage) {
  Value doc = chainedDocument(4, false);
  // The section refers to its start page by id, not by index, which is why it travels when that
  // page moves.
  Value section = Value::object({{"id", "section_x"},
                                 {"name", ""},
                                 {"startPageId", pageId(doc, 2)},
                                 {"prefix", "A-"},
                                 {"numberStart", 1},
                                 {"format", "decimal"}});
  doc = setIn(doc, {std::string("sections")}, Value::array({section}));
  // With its start page in front, the section governs all four pages and numbers them A-1 to A-4.
  Value next = changedAndUndoable(doc, [](Draft& d) { movePage(d, 2, 0); });
  std::vector<std::string> folios;
  for (std::size_t i = 0; i < 4; ++i)
    folios.push_back(folioText(next, i));
  EXPECT_EQ(folios, (Ids{"A-1", "A-2", "A-3", "A-4"}));
  // This move starts from doc again, not from the previous result. The section now covers just the
  // last page, and the pages before it count from 1 without a prefix.
  next = changedAndUndoable(doc, [](Draft& d) { movePage(d, 2, 3); });
  folios.clear();
  for (std::size_t i = 0; i < 4; ++i)
    folios.push_back(folioText(next, i));
  EXPECT_EQ(folios, (Ids{"1", "2", "3", "A-1"}));
}

TEST(WouldFlipSides, OnlyOddChangesBeforeTheEndOfAFacingPublication) {
  struct Case {
    bool facing;
    std::size_t index;
    long long delta;
    bool flips;
  };
  // With four pages, what matters is whether a page remains behind the change and shifts by an odd
  // number. Inserting one at 3 pushes the last page to index 4, which flips it; inserting at 4
  // pushes none. Removing one at 2 pulls page 3 to index 2, which flips it; removing three from 1
  // leaves nothing behind.
  const Case cases[] = {
      {false, 0, 1, false}, {true, 0, 2, false}, {true, 0, 1, true},
      {true, 4, 1, false},  {true, 3, 1, true},  {true, 3, -1, false},
      {true, 2, -1, true},  {true, 0, -3, true}, {true, 1, -3, false},
  };
  for (const Case& c : cases) {
    Value doc = chainedDocument(4, c.facing);
    EXPECT_EQ(wouldFlipSides(doc, c.index, c.delta), c.flips)
        << c.facing << " " << c.index << " " << c.delta;
  }
}

}  // namespace
}  // namespace brisle::model
