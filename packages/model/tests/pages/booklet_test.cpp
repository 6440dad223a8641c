/*
 * Checks booklet planning and the two ways to get a booklet: creating a new document or converting
 * an existing one. Planning turns a sheet, a binding and a wished page count into a folded page
 * size and a count that fills the sheets. Creation and conversion must arrive at matching setups,
 * so the tests read the resulting setup values and page counts. Conversion must also deal with
 * existing items and margins.
 */
#include <gtest/gtest.h>

#include "brisle/model/booklet.h"
#include "brisle/model/spreads.h"
#include "page_fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// Saddle binding rounds up to a multiple of 4 and side binding to a multiple of 2, with one such
// unit as the minimum for zero or negative input. A sheet carries four pages, so 6 side-bound
// pages need 6 / 4, rounded up to 2 sheets.
TEST(PlanBooklet, RoundsThePageCountForTheBinding) {
  struct Case {
    const char* binding;
    double pages;
    int count;
    bool rounded;
    int sheets;
  };
  const Case cases[] = {{"saddle", 5, 8, true, 2},  {"side", 5, 6, true, 2},
                        {"saddle", 8, 8, false, 2}, {"saddle", 0, 4, true, 1},
                        {"side", 1, 2, true, 1},    {"saddle", 9.4, 12, true, 3},
                        {"side", -3, 2, true, 1}};
  for (const Case& c : cases) {
    std::optional<BookletPlan> plan = planBooklet("iso-a4", c.binding, c.pages);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->pageCount, c.count) << c.binding << " " << c.pages;
    EXPECT_EQ(plan->rounded, c.rounded) << c.binding << " " << c.pages;
    EXPECT_EQ(plan->sheets, c.sheets) << c.binding << " " << c.pages;
  }
  EXPECT_FALSE(planBooklet("no-such-paper", "saddle", 8));
}

TEST(PlanBooklet, TheFoldedPageIsHalfTheSheet) {
  // The sheet lies on its long side and is folded across it: 841.89 / 2 = 420.94. That is slightly
  // wider than A5, but close enough for the plan to name A5.
  std::optional<BookletPlan> a4 = planBooklet("iso-a4", "saddle", 8);
  EXPECT_EQ(a4->pagePaperId.value_or(""), "iso-a5");
  EXPECT_NEAR(a4->page.width, 420.94, 0.01);
  EXPECT_NEAR(a4->page.height, 595.28, 0.01);
  EXPECT_NEAR(a4->sheet.width, 841.89, 0.01);
  std::optional<BookletPlan> letter = planBooklet("us-letter", "saddle", 8);
  // Half of 792 pt is exactly 396, so the size can be compared without a tolerance.
  EXPECT_EQ(letter->page, (Size{396, 612}));
  EXPECT_EQ(letter->pagePaperId.value_or(""), "us-statement");
}

TEST(CreateBookletDocument, MakesAFacingBoundPublicationOfThePlannedPages) {
  BookletSettings settings;
  // Five pages are padded to eight, and a creep of 99 is cut down to the allowed maximum. No sheet
  // is set here, so us-letter comes from the en-US locale.
  settings.pages = 5;
  settings.creep = 99;
  std::optional<Value> doc = createBookletDocument(settings, "en-US", std::string("mm"));
  ASSERT_TRUE(doc);
  const Value& setup = (*doc)["setup"];
  EXPECT_EQ((*doc)["pages"].size(), 8u);
  EXPECT_EQ(setup["paperId"].asString(), "us-statement");
  EXPECT_EQ(setup["binding"].asString(), "saddle");
  EXPECT_TRUE(setup["facingPages"].isTrue());
  EXPECT_EQ(setup["booklet"]["sheetPaperId"].asString(), "us-letter");
  EXPECT_EQ(setup["booklet"]["creep"].asNumber(), BOOKLET_MAX_CREEP);
  EXPECT_EQ(setup["margins"]["outside"].asNumber(), 27);
  EXPECT_EQ((*doc)["units"].asString(), "mm");
  EXPECT_TRUE(brokenInvariants(*doc).empty());
  // An absurd page count is limited to the maximum and not refused.
  settings.pages = 1e9;
  EXPECT_EQ((*createBookletDocument(settings, "de-DE"))["pages"].size(),
            std::size_t(BOOKLET_MAX_PAGES));
  // The region decides, not the language: both locales are Spanish but get different sheets.
  EXPECT_EQ(defaultBookletSheet("es-MX"), "us-letter");
  EXPECT_EQ(defaultBookletSheet("es-CL"), "iso-a4");
}

TEST(ConvertToBooklet, AnA4PublicationBecomesAnA5SaddleBookletPaddedToFour) {
  Value doc = chainedDocument(5, false);
  long long added = 0;
  // The page count comes out of the callback through a captured variable, since the edit itself
  // returns the new document.
  Value next = changedAndUndoable(doc, [&](Draft& d) {
    BookletConversion options;
    options.sheetPaperId = "iso-a4";
    added = convertToBooklet(d, options);
  });
  EXPECT_EQ(added, 3);
  const Value& setup = next["setup"];
  // Half an A4 sheet is A5 within 2 pt, too far apart to be recorded as A5.
  EXPECT_EQ(setup["paperId"].asString(), "custom");
  EXPECT_EQ(findPaperSize(setup["width"].asNumber(), setup["height"].asNumber(), 2)->id, "iso-a5");
  EXPECT_TRUE(isFacing(next));
  EXPECT_EQ(setup["binding"].asString(), "saddle");
  EXPECT_EQ(next["pages"].size(), 8u);
  // The last of the three added pages has no items; "-" marks an empty page.
  EXPECT_EQ(firstItemPerPage(next)[7], "-");
  // Scaled from A4 to A5: everything by 1/√2.
  double ratio = setup["width"].asNumber() / doc["setup"]["width"].asNumber();
  EXPECT_NEAR(ratio, 0.7071, 1e-3);
  // Width and height are scaled by separate ratios, so the expected box uses each along its own
  // axis.
  double heightRatio = setup["height"].asNumber() / doc["setup"]["height"].asNumber();
  expectBox(next["pages"][0]["items"][0],
            {36 * ratio, 36 * heightRatio, 100 * ratio, 50 * heightRatio});
  EXPECT_NEAR(setup["margins"]["inside"].asNumber(), 36 * ratio, 1e-9);
  EXPECT_EQ(setup["booklet"]["creep"].asNumber(), 0);
}

TEST(ConvertToBooklet, KeepsMarginsWithinThePageAndRefusesUnknownSheets) {
  Value doc = chainedDocument(6, false);
  // Inside and outside add up to 400 pt, more than the new page of about 421 pt can spare. They
  // are reduced to 80 percent of the width, about 337 pt, and top and bottom likewise to 80
  // percent of the height.
  doc = setIn(doc, {std::string("setup"), std::string("margins")},
              Value::object({{"top", 300}, {"bottom", 300}, {"inside", 200}, {"outside", 200}}));
  doc = setIn(doc, {std::string("setup"), std::string("booklet")}, Value::object({{"creep", 4}}));
  Value next = changedAndUndoable(doc, [](Draft& d) {
    BookletConversion options;
    options.sheetPaperId = "iso-a4";
    options.binding = "side";
    options.edge = "right";
    // With scaling off, the items keep their old positions and sizes on the smaller page.
    options.scaleItems = false;
    // Six pages already suit side binding, so nothing is added and the result is 0; an unknown
    // sheet gives -1 instead.
    EXPECT_EQ(convertToBooklet(d, options), 0);
  });
  const Value& setup = next["setup"];
  const Value& margins = setup["margins"];
  EXPECT_NEAR(margins["inside"].asNumber() + margins["outside"].asNumber(),
              0.8 * setup["width"].asNumber(), 1e-9);
  EXPECT_NEAR(margins["top"].asNumber() + margins["bottom"].asNumber(),
              0.8 * setup["height"].asNumber(), 1e-9);
  EXPECT_EQ(setup["bindingEdge"].asString(), "right");
  // The options set no creep, so the value already in the document is kept.
  EXPECT_EQ(setup["booklet"]["creep"].asNumber(), 4);
  EXPECT_EQ(next["pages"].size(), 6u);
  expectBox(next["pages"][0]["items"][0], {36, 36, 100, 50});

  Change refused = runChange(doc, [](Draft& d) {
    BookletConversion options;
    options.sheetPaperId = "nope";
    EXPECT_EQ(convertToBooklet(d, options), -1);
  });
  EXPECT_FALSE(refused.changed());
}

}  // namespace
}  // namespace brisle::model
