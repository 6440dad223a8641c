// Sheet sizes, scaling, centring, turning and slot placement.

#include <gtest/gtest.h>

#include "brisle/export/imposition.h"
#include "imposition_test_support.h"

namespace brisle::exporter {
namespace {

using model::Matrix;
using model::Point;
using model::Rect;
using model::Size;

// Upright plans without creep, the baseline that the turning and creep tests copy and change.
const SheetPlan TWO_SLOTS{{0, 1}, 0, false, SheetMiddle::Fold};
const SheetPlan ONE_SLOT{{0}, 0, false, SheetMiddle::Fold};

// The bleed is set here, but it widens the sheet only once includeBleed or marks are asked for.
SheetGeometryOptions a5Pages() {
  SheetGeometryOptions options;
  options.pageWidth = 420;
  options.pageHeight = 595;
  options.bleed = 9;
  return options;
}

// Compares with a tolerance because the points have gone through matrix arithmetic.
void expectPoint(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(SheetGeometry, SheetSizesScalesAndOrigins) {
  struct Case {
    const char* name;
    SheetPlan plan;
    SheetMarks marks;
    bool includeBleed;
    std::optional<Size> sheet;
    bool scaleToFit;
    Size expectedSheet;
    double scale;
    Point origin;
  };
  // Room on each side once marks are wanted: 9 bleed, 3 gap, 18 mark length and 6 spare, 36 in
  // all. The bleed counts here even when includeBleed is false.
  const double g = 9 + 3 + 18 + 6;
  // The origin is half of what the sheet leaves over: 900 × 1000 turns to 1000 × 900, giving (1000
  // − 840) / 2 = 80 and (900 − 595) / 2 = 152.5. It goes negative when the content is larger than
  // an unscaled sheet. Scaling takes the tighter axis: 420 / 840 = 0.5 wins over 400 / 595. With
  // marks the height decides, (595 − 72) / 595, about 0.879, and a sheet that already fits is
  // never enlarged.
  const Case cases[] = {
      {"bare content", TWO_SLOTS, {}, false, std::nullopt, false, {840, 595}, 1, {0, 0}},
      {"bleed only", TWO_SLOTS, {}, true, std::nullopt, false, {858, 613}, 1, {9, 9}},
      {"marks",
       TWO_SLOTS,
       {.fold = true},
       false,
       std::nullopt,
       false,
       {840 + 2 * g, 595 + 2 * g},
       1,
       {g, g}},
      {"portrait sheet turned to landscape content",
       TWO_SLOTS,
       {},
       false,
       Size{900, 1000},
       false,
       {1000, 900},
       1,
       {80, 152.5}},
      {"landscape sheet turned to a portrait page",
       ONE_SLOT,
       {},
       false,
       Size{842, 595},
       false,
       {595, 842},
       1,
       {87.5, 123.5}},
      {"invalid sheet falls back",
       TWO_SLOTS,
       {},
       false,
       Size{0, 595},
       false,
       {840, 595},
       1,
       {0, 0}},
      {"too big and not scaled runs off",
       TWO_SLOTS,
       {},
       false,
       Size{800, 500},
       false,
       {800, 500},
       1,
       {-20, -47.5}},
      {"scaled to fit", TWO_SLOTS, {}, false, Size{420, 400}, true, {420, 400}, 0.5, {0, 51.25}},
      {"scaled with room for the marks",
       TWO_SLOTS,
       {.crop = true},
       false,
       Size{840 + 2 * g, 595},
       true,
       {840 + 2 * g, 595},
       (595 - 2 * g) / 595,
       {(840 + 2 * g - 840 * (595 - 2 * g) / 595) / 2, g}},
      {"fitting content is not scaled",
       TWO_SLOTS,
       {},
       false,
       Size{900, 700},
       true,
       {900, 700},
       1,
       {30, 52.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh options for each case, so that no setting carries over to the next one.
    SheetGeometryOptions options = a5Pages();
    options.marks = c.marks;
    options.includeBleed = c.includeBleed;
    options.sheet = c.sheet;
    options.scaleToFit = c.scaleToFit;
    const SheetGeometry geometry = sheetGeometry(c.plan, options);
    EXPECT_NEAR(geometry.sheetWidth, c.expectedSheet.width, 1e-9);
    EXPECT_NEAR(geometry.sheetHeight, c.expectedSheet.height, 1e-9);
    EXPECT_NEAR(geometry.scale, c.scale, 1e-9);
    EXPECT_NEAR(geometry.originX, c.origin.x, 1e-9);
    EXPECT_NEAR(geometry.originY, c.origin.y, 1e-9);
  }
}

// Two A5 pages exactly fill A4: with scaling on, the content shrinks so the
// marks stay on the paper.
TEST(SheetGeometry, ScalingKeepsMarksOnPaperThatTheContentExactlyFills) {
  SheetGeometryOptions options = a5Pages();
  options.sheet = Size{840, 595};
  options.marks.crop = true;
  options.scaleToFit = true;
  const SheetGeometry geometry = sheetGeometry(TWO_SLOTS, options);
  EXPECT_LT(geometry.scale, 1);
  const Rect box = geometry.contentBox();
  // The far end of a mark is markOffset + 18 from the content box, so a result of zero or more
  // means that it still lands on the sheet.
  EXPECT_GE(box.x - geometry.markOffset - 18, 0);
  EXPECT_GE(box.y - geometry.markOffset - 18, 0);
}

TEST(SheetGeometry, BoxesInPdfSpace) {
  SheetGeometryOptions options = a5Pages();
  options.includeBleed = true;
  options.marks.crop = true;
  const SheetGeometry geometry = sheetGeometry(TWO_SLOTS, options);
  // The sheet is 840 + 72 by 595 + 72. The bleed box grows the trim box by 9 on every side: 36 − 9
  // = 27 and 840 + 18 = 858. The mark offset is that bleed plus the gap of 3.
  EXPECT_EQ(geometry.mediaBox(), (Rect{0, 0, 912, 667}));
  EXPECT_EQ(geometry.trimBox(), (Rect{36, 36, 840, 595}));
  EXPECT_EQ(geometry.bleedBox(), (Rect{27, 27, 858, 613}));
  EXPECT_DOUBLE_EQ(geometry.markOffset, 12);

  // Without marks the bleed box is limited to the media box.
  options.marks = {};
  // includeBleed is still on, so the sheet is the content plus its bleed, 858 × 613, and both
  // boxes coincide.
  const SheetGeometry bare = sheetGeometry(TWO_SLOTS, options);
  EXPECT_EQ(bare.bleedBox(), bare.mediaBox());
}

TEST(SheetGeometry, TurnedSidesAreHalfATurnAboutTheSheetCentre) {
  SheetGeometryOptions options = a5Pages();
  SheetPlan turned = TWO_SLOTS;
  turned.rotate180 = true;
  const SheetGeometry upright = sheetGeometry(TWO_SLOTS, options);
  const SheetGeometry flipped = sheetGeometry(turned, options);
  // The top-left corner of the sheet: top-left in PDF space upright,
  // bottom-right when turned.
  expectPoint(model::applyToPoint(upright.sheetMatrix, {0, 0}), {0, 595});
  expectPoint(model::applyToPoint(flipped.sheetMatrix, {0, 0}), {840, 0});
  expectPoint(model::applyToPoint(flipped.sheetMatrix, {840, 595}), {0, 595});
  // A half turn about the sheet centre maps the centred content onto itself, so the boxes must not
  // change, only the matrix.
  EXPECT_EQ(flipped.trimBox(), upright.trimBox());
}

TEST(SlotPlacement, MatricesPutEachSlotBesideTheOther) {
  const model::Value doc = testing::publication({.pages = 8});
  SheetGeometryOptions options = a5Pages();
  options.sheet = Size{1000, 700};
  const SheetGeometry geometry = sheetGeometry(TWO_SLOTS, options);
  // The clip is in page coordinates: the 420 × 595 page with 9 of bleed on each side.
  const Rect clip{-9, -9, 438, 613};
  const SlotPlacement left = slotPlacement(doc, TWO_SLOTS, geometry, 0, 0, clip);
  const SlotPlacement right = slotPlacement(doc, TWO_SLOTS, geometry, 1, 1, clip);
  // Content is centred at (80, 52.5) on the 1000 × 700 sheet. PDF space counts y from the bottom,
  // hence 700 − 52.5, and the second slot starts one page width later at 80 + 420 = 500.
  expectPoint(model::applyToPoint(left.matrix, {0, 0}), {80, 700 - 52.5});
  expectPoint(model::applyToPoint(right.matrix, {0, 0}), {500, 700 - 52.5});
  // The inner edges are cut at the fold.
  EXPECT_EQ(left.clip, (Rect{-9, -9, 429, 613}));
  EXPECT_EQ(right.clip, (Rect{0, -9, 429, 613}));
  // A slot without a neighbour has no fold to cut at and keeps its whole clip.
  const SlotPlacement alone =
      slotPlacement(doc, ONE_SLOT, sheetGeometry(ONE_SLOT, a5Pages()), 0, 0, clip);
  EXPECT_EQ(alone.clip, clip);
}

TEST(SlotPlacement, CreepMovesPagesTowardsTheFold) {
  struct Case {
    const char* name;
    bool facing;
    std::string bindingEdge;
    std::size_t slot;
    std::size_t page;
    double shift;
  };
  // A positive shift moves a left page right and a negative one moves a right page left, both
  // towards the middle. Under right binding page 0 stands on the left, so the sign follows the
  // side and not the page number.
  const Case cases[] = {
      {"left page of a facing publication", true, "left", 0, 7, 2},
      {"right page of a facing publication", true, "left", 1, 0, -2},
      {"left page under right binding", true, "right", 0, 0, 2},
      {"single pages by slot, left", false, "left", 0, 7, 2},
      {"single pages by slot, right", false, "left", 1, 0, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const model::Value doc =
        testing::publication({.pages = 8, .facing = c.facing, .bindingEdge = c.bindingEdge});
    SheetPlan plan = TWO_SLOTS;
    plan.creep = 2;
    const SheetGeometry geometry = sheetGeometry(plan, a5Pages());
    const SlotPlacement placement =
        slotPlacement(doc, plan, geometry, c.slot, c.page, Rect{0, 0, 420, 595});
    EXPECT_DOUBLE_EQ(placement.shift, c.shift);
    // Creep is applied in contentMatrix() alone; matrix keeps the unshifted slot. The scale is 1
    // here, so a shift of 2 moves the page's origin by exactly 2 on the sheet.
    const Point origin = model::applyToPoint(placement.contentMatrix(), {0, 0});
    EXPECT_NEAR(origin.x, model::applyToPoint(placement.matrix, {0, 0}).x + c.shift, 1e-9);
  }
}

}  // namespace
}  // namespace brisle::exporter
