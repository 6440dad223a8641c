/*
 * Checks the page layout of facing-page documents: which pages share a spread, which side a page
 * is on, and the partner offset, margins and master items that follow from that side. Each test
 * builds a four-page document and varies only the facing flag, the binding and the binding edge.
 * With four pages the first and last stand alone and the middle two pair up, so single pages and a
 * full pair are both covered.
 */
#include "brisle/model/spreads.h"

#include <gtest/gtest.h>

#include "brisle/model/json.h"

namespace brisle::model {
namespace {

// Changed members come back as a new value from with, so the setup is rebuilt first and then put
// into the document. Pages p0 and p1 use the existing master, p2 names one that is absent and p3
// has none.
Value publication(bool facing, std::string_view binding, std::string_view edge) {
  Value doc = parseJson(R"({
    "setup": {"width": 400, "margins": {"top": 1, "bottom": 2, "inside": 30, "outside": 10}},
    "pages": [{"id":"p0","masterId":"m"},{"id":"p1","masterId":"m"},
              {"id":"p2","masterId":"gone"},{"id":"p3","masterId":null}],
    "masters": [{"id":"m","items":[{"id":"own"}],"guides":[],
                 "left":{"items":[{"id":"leftItem"}],"guides":[{"axis":"x","position":5}]}}]
  })");
  Value setup =
      doc["setup"].with("facingPages", facing).with("binding", binding).with("bindingEdge", edge);
  return doc.with("setup", setup);
}

using Indexes = std::vector<std::size_t>;

TEST(Spreads, PairPagesAroundTheSpine) {
  Value left = publication(true, "none", "left");
  EXPECT_EQ(spreadOf(left, 0), Indexes{0});
  EXPECT_EQ(spreadOf(left, 1), (Indexes{1, 2}));
  EXPECT_EQ(spreadOf(left, 2), (Indexes{1, 2}));
  // Page 3 would pair with page 4, which does not exist, so it stays alone.
  EXPECT_EQ(spreadOf(left, 3), Indexes{3});
  Value right = publication(true, "none", "right");
  // Indexes run from left to right across the spread, not in reading order, so right binding puts
  // page 2 ahead of page 1.
  EXPECT_EQ(spreadOf(right, 1), (Indexes{2, 1}));
  EXPECT_EQ(spreadOf(right, 2), (Indexes{2, 1}));
  EXPECT_EQ(spreadOf(right, 3), Indexes{3});
  EXPECT_EQ(spreadOf(publication(false, "none", "left"), 2), Indexes{2});
}

TEST(Spreads, LeftPagesDependOnTheBindingEdge) {
  Value left = publication(true, "none", "left");
  Value right = publication(true, "none", "right");
  EXPECT_FALSE(isLeftPage(left, 0));
  EXPECT_TRUE(isLeftPage(left, 1));
  // Right binding mirrors the sides, so the first page becomes a left page.
  EXPECT_TRUE(isLeftPage(right, 0));
  EXPECT_FALSE(isLeftPage(right, 1));
  // Binding implies facing pages even when the flag is off.
  EXPECT_TRUE(isFacing(publication(false, "saddle", "left")));
  // An odd index is not enough: with neither facing pages nor a binding, page 1 is not a left
  // page.
  EXPECT_FALSE(isLeftPage(publication(false, "none", "left"), 1));
}

TEST(Spreads, PartnerOffsetIsOnePageWidth) {
  Value left = publication(true, "none", "left");
  EXPECT_FALSE(spreadPartner(left, 0));
  EXPECT_FALSE(spreadPartner(left, 3));
  ASSERT_TRUE(spreadPartner(left, 1));
  EXPECT_EQ(spreadPartner(left, 1)->partnerIndex, 2u);
  // The offset goes from the page asked about to its partner: page 2 lies 400 to the right of page
  // 1, so asking from page 2 gives -400.
  EXPECT_EQ(spreadPartner(left, 1)->dx, 400);
  EXPECT_EQ(spreadPartner(left, 2)->dx, -400);
  Value right = publication(true, "none", "right");
  // Under right binding page 2 is on the left of page 1, which flips the sign.
  EXPECT_EQ(spreadPartner(right, 1)->dx, -400);
  EXPECT_FALSE(spreadPartner(publication(false, "none", "left"), 1));
}

TEST(PageMargins, SwapInsideAndOutsideOnLeftPages) {
  Value facing = publication(true, "none", "left");
  PageMargins leftPage = pageMargins(facing, 1);
  // The inside margin lies at the spine, which is the right edge of a left page. So right takes
  // the inside value 30 and left the outside value 10.
  EXPECT_EQ(leftPage.left, 10);
  EXPECT_EQ(leftPage.right, 30);
  EXPECT_EQ(pageMargins(facing, 2).left, 30);
  Value single = publication(false, "none", "left");
  // Without facing pages inside maps to left and outside to right, on odd and even indexes alike.
  for (std::size_t i = 0; i < 4; ++i) {
    PageMargins margins = pageMargins(single, i);
    EXPECT_EQ(margins.left, 30);
    EXPECT_EQ(margins.right, 10);
    EXPECT_EQ(margins.top, 1);
    EXPECT_EQ(margins.bottom, 2);
  }
}

TEST(MasterItemsFor, ShowsTheLeftSideOnLeftPagesOnly) {
  Value facing = publication(true, "none", "left");
  EXPECT_EQ(masterItemsFor(facing, 0)->items[0]["id"].asString(), "own");
  // A left page takes both items and guides from the left record. The master's own guide list is
  // empty, so the count of one below shows which record was used.
  EXPECT_EQ(masterItemsFor(facing, 1)->items[0]["id"].asString(), "leftItem");
  EXPECT_EQ(masterItemsFor(facing, 1)->guides.size(), 1u);
  // An id that matches no master and a null id both give an empty optional, so check the result
  // before using it.
  EXPECT_FALSE(masterItemsFor(facing, 2)) << "missing master";
  EXPECT_FALSE(masterItemsFor(facing, 3)) << "no master";
  // The same page gets the master's own items once pages no longer face each other.
  EXPECT_EQ(masterItemsFor(publication(false, "none", "left"), 1)->items[0]["id"].asString(),
            "own");
}

}  // namespace
}  // namespace brisle::model
