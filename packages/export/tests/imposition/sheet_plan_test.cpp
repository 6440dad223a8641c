// Sheet plans of reader and printer spreads.

#include <gtest/gtest.h>

#include <vector>

#include "brisle/export/imposition.h"
#include "brisle/model/defaults.h"
#include "imposition_test_support.h"

namespace brisle::exporter {
namespace {

// Reduces plans to their slots, so that a failure prints page numbers without the other plan
// fields.
std::vector<std::vector<SlotPage>> slotsOf(const std::vector<SheetPlan>& plans) {
  std::vector<std::vector<SlotPage>> slots;
  for (const SheetPlan& plan : plans)
    slots.push_back(plan.slots);
  return slots;
}

TEST(PlanSheets, ReaderSpreadsFollowTheSelectionOncePerSpread) {
  const model::Value doc = testing::publication({.pages = 5, .facing = true});
  struct Case {
    std::vector<std::size_t> selection;
    std::vector<std::vector<SlotPage>> slots;
  };
  // Five facing pages form the spreads {0}, {1, 2} and {3, 4}. A selected page brings in its whole
  // spread, placed where the selection first touches it, and a later page of that spread adds
  // nothing. In {4, 3, 9} page 4 yields {3, 4}, 3 is already covered and 9 does not exist. Within
  // a spread the slots keep their left-to-right order, whatever the order of selection.
  const Case cases[] = {
      {{1, 2}, {{1, 2}}},
      {{0, 1, 2}, {{0}, {1, 2}}},
      {{2, 1, 0}, {{1, 2}, {0}}},
      {{4, 3, 9}, {{3, 4}}},  // out of range is ignored
  };
  for (const Case& c : cases) {
    const std::vector<SheetPlan> plans = planSheets(doc, SheetLayout::ReaderSpreads, c.selection);
    EXPECT_EQ(slotsOf(plans), c.slots);
    for (const SheetPlan& plan : plans) {
      EXPECT_EQ(plan.creep, 0);
      EXPECT_FALSE(plan.rotate180);
      EXPECT_EQ(plan.middle, SheetMiddle::Fold);
    }
  }
}

TEST(PlanSheets, ReaderSpreadsOfSinglePagesAndOfRightBinding) {
  const model::Value single = testing::publication({.pages = 3});
  EXPECT_EQ(slotsOf(planSheets(single, SheetLayout::ReaderSpreads, {0, 1, 2})),
            (std::vector<std::vector<SlotPage>>{{0}, {1}, {2}}));
  // The saddle binding makes publication() turn on facing pages. With the spine on the right the
  // lower page number stands on the right, so page 1 yields {2, 1}.
  const model::Value rightBound =
      testing::publication({.pages = 4, .binding = "saddle", .bindingEdge = "right"});
  EXPECT_EQ(slotsOf(planSheets(rightBound, SheetLayout::ReaderSpreads, {1})),
            (std::vector<std::vector<SlotPage>>{{2, 1}}));
}

TEST(PlanSheets, PrinterSpreadsImposeTheWholePublication) {
  const model::Value doc = testing::publication({.pages = 6, .binding = "saddle"});
  // The selection {2} has no effect: a booklet needs all its pages. Six pages are padded to eight
  // positions, and the two blanks fall on the outer sheet, beside pages 0 and 1.
  const std::vector<SheetPlan> plans = planSheets(doc, SheetLayout::PrinterSpreads, {2});
  EXPECT_EQ(slotsOf(plans), (std::vector<std::vector<SlotPage>>{
                                {std::nullopt, 0}, {1, std::nullopt}, {5, 2}, {3, 4}}));
  for (const SheetPlan& plan : plans)
    EXPECT_EQ(plan.middle, SheetMiddle::Fold);
}

TEST(PlanSheets, ImpositionComesFromTheOptionElseTheBinding) {
  const model::Value side = testing::publication({.pages = 8, .binding = "side"});
  const model::Value saddle = testing::publication({.pages = 8, .binding = "saddle"});
  const model::Value none = testing::publication({.pages = 8});
  // Side stitching pairs page 0 with page 4, half of the eight positions on, since the sheet is
  // cut into two stacks; that is also why its middle is a cut and not a fold.
  EXPECT_EQ(planSheets(side, SheetLayout::PrinterSpreads, {})[0].slots,
            (std::vector<SlotPage>{0, 4}));
  EXPECT_EQ(planSheets(side, SheetLayout::PrinterSpreads, {})[0].middle, SheetMiddle::Cut);
  EXPECT_EQ(planSheets(saddle, SheetLayout::PrinterSpreads, {})[0].slots,
            (std::vector<SlotPage>{7, 0}));
  // A publication without a binding falls back to saddle stitching.
  EXPECT_EQ(planSheets(none, SheetLayout::PrinterSpreads, {})[0].slots,
            (std::vector<SlotPage>{7, 0}));
  // The option overrides the publication's own binding, for the page order and the middle alike.
  const std::vector<SheetPlan> forced =
      planSheets(saddle, SheetLayout::PrinterSpreads, {}, {.imposition = Imposition::Side});
  EXPECT_EQ(forced[0].slots, (std::vector<SlotPage>{0, 4}));
  EXPECT_EQ(forced[0].middle, SheetMiddle::Cut);
}

// Gives one value per sheet side, so a sheet's creep appears twice in a row.
std::vector<double> creepsOf(const std::vector<SheetPlan>& plans) {
  std::vector<double> creeps;
  for (const SheetPlan& plan : plans)
    creeps.push_back(plan.creep);
  return creeps;
}

// Twelve pages make three sheets and six sides. Creep grows evenly from 0 on the outermost sheet
// to the maximum on the innermost: 2 gives 0, 1, 2 and the booklet's own 4 gives 0, 2, 4. The
// option goes before the booklet.
TEST(PlanSheets, CreepFromTheOptionElseTheBookletAndNeverForSideStitching) {
  const model::Value booklet =
      testing::withBooklet(testing::publication({.pages = 12, .binding = "saddle"}), 842, 595, 4);
  EXPECT_EQ(creepsOf(planSheets(booklet, SheetLayout::PrinterSpreads, {}, {.creep = 2})),
            (std::vector<double>{0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(creepsOf(planSheets(booklet, SheetLayout::PrinterSpreads, {})),
            (std::vector<double>{0, 0, 2, 2, 4, 4}));
  // Side-stitched sheets are not nested, so neither the option's 2 nor the booklet's 4 may have an
  // effect.
  EXPECT_EQ(creepsOf(planSheets(booklet, SheetLayout::PrinterSpreads, {},
                                {.imposition = Imposition::Side, .creep = 2})),
            (std::vector<double>(6, 0)));
  // With neither an option nor a booklet setup there is no creep.
  const model::Value plain = testing::publication({.pages = 12, .binding = "saddle"});
  EXPECT_EQ(creepsOf(planSheets(plain, SheetLayout::PrinterSpreads, {})),
            (std::vector<double>(6, 0)));
}

TEST(PlanSheets, FlippingTurnsEveryBackSideAndNoFront) {
  const model::Value doc = testing::publication({.pages = 8, .binding = "saddle"});
  for (const bool flip : {false, true}) {
    const std::vector<SheetPlan> plans =
        planSheets(doc, SheetLayout::PrinterSpreads, {}, {.flipBackSides = flip});
    ASSERT_EQ(plans.size(), 4u);
    for (std::size_t i = 0; i < plans.size(); ++i) {
      // Plans alternate front and back, so the odd indices are the back sides; with flipping off
      // none is turned.
      EXPECT_EQ(plans[i].rotate180, flip && i % 2 == 1) << i;
    }
  }
}

TEST(SheetSizeFor, TheRequestedSheetElseTheBookletsForPrinterSpreads) {
  const model::Value booklet =
      testing::withBooklet(testing::publication({.pages = 4, .binding = "saddle"}), 842, 595, 0);
  // Differs from the booklet's 842 × 595, so the check shows which of the two sources won.
  const model::Size a3{842, 1191};
  EXPECT_EQ(sheetSizeFor(booklet, SheetLayout::PrinterSpreads, a3), a3);
  EXPECT_EQ(sheetSizeFor(booklet, SheetLayout::PrinterSpreads, std::nullopt),
            (model::Size{842, 595}));
  // Reader spreads ignore the booklet's paper. An empty result leaves the sheet to be sized from
  // its content, as sheetGeometry does without a sheet.
  EXPECT_EQ(sheetSizeFor(booklet, SheetLayout::ReaderSpreads, std::nullopt), std::nullopt);
  EXPECT_EQ(
      sheetSizeFor(testing::publication({.pages = 4}), SheetLayout::PrinterSpreads, std::nullopt),
      std::nullopt);
}

}  // namespace
}  // namespace brisle::exporter
