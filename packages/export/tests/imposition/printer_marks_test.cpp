// Crop, fold, cut and registration marks around a sheet's content.

#include <gtest/gtest.h>

#include <algorithm>

#include "brisle/export/printer_marks.h"

namespace brisle::exporter {
namespace {

using model::Point;
using model::Rect;

// The box spans x 36 to 876 and y 36 to 631, with its vertical middle at x = 456; the literal
// coordinates in the tests below follow from these edges.
const Rect BOX{36, 36, 840, 595};
// Gap between the box and the near end of a mark. Marks are 18 long, so they cover the band from
// 12 to 30 outside the box.
constexpr double OFFSET = 12;

// How far a point lies outside the box (negative inside).
double outside(const Rect& box, Point p) {
  // Each max picks the nearer of two opposite edges as a signed distance. For (24, 36) dx is 12
  // and dy is 0, which gives 12; the larger axis wins, so this is not the diagonal distance at a
  // corner.
  const double dx = std::max(box.x - p.x, p.x - (box.x + box.width));
  const double dy = std::max(box.y - p.y, p.y - (box.y + box.height));
  return std::max(dx, dy);
}

// Two crop marks at each of four corners make 8, and a cut middle adds one above and one below.
// Targets number 2 + 2 × slots: one left, one right, and a pair above and below each slot.
TEST(SheetMarkLayout, WhichMarksASideGets) {
  struct Case {
    const char* name;
    std::size_t slots;
    SheetMiddle middle;
    SheetMarks marks;
    std::size_t crop, fold, targets;
  };
  const Case cases[] = {
      {"nothing asked", 2, SheetMiddle::Fold, {}, 0, 0, 0},
      {"crop on a folded spread", 2, SheetMiddle::Fold, {.crop = true}, 8, 0, 0},
      {"crop on a cut sheet adds the middle", 2, SheetMiddle::Cut, {.crop = true}, 10, 0, 0},
      {"fold on a folded spread", 2, SheetMiddle::Fold, {.fold = true}, 0, 2, 0},
      {"fold on a cut sheet: none", 2, SheetMiddle::Cut, {.fold = true}, 0, 0, 0},
      {"fold on a single page: none", 1, SheetMiddle::Fold, {.fold = true}, 0, 0, 0},
      {"cut marks need crop marks",
       2,
       SheetMiddle::Cut,
       {.fold = true, .registration = true},
       0,
       0,
       6},
      {"targets of one slot", 1, SheetMiddle::Fold, {.registration = true}, 0, 0, 4},
      {"everything", 2, SheetMiddle::Fold, {true, true, true}, 8, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SheetMarkLayout layout = sheetMarkLayout(BOX, OFFSET, c.slots, c.middle, c.marks);
    EXPECT_EQ(layout.crop.size(), c.crop);
    EXPECT_EQ(layout.fold.size(), c.fold);
    EXPECT_EQ(layout.targets.size(), c.targets);
  }
}

TEST(SheetMarkLayout, EveryMarkStaysOutsideTheBleed) {
  const SheetMarkLayout layout =
      sheetMarkLayout(BOX, OFFSET, 2, SheetMiddle::Cut, {true, true, true});
  for (const auto* lines : {&layout.crop, &layout.fold}) {
    for (const MarkLine& line : *lines) {
      // Taking min and max over both ends makes the check independent of the direction in which a
      // line is drawn.
      EXPECT_NEAR(std::min(outside(BOX, line.from), outside(BOX, line.to)), OFFSET, 1e-9);
      EXPECT_NEAR(std::max(outside(BOX, line.from), outside(BOX, line.to)), OFFSET + 18, 1e-9);
    }
  }
  // A target's cross-hairs span the same band as the marks.
  for (const Point centre : layout.targets) {
    // The centre sits half a mark length, 9, beyond the offset, so arms of 9 reach from 12 to 30.
    EXPECT_NEAR(outside(BOX, centre), OFFSET + 9, 1e-9);
  }
}

TEST(SheetMarkLayout, CornerAndMiddlePositions) {
  const SheetMarkLayout layout = sheetMarkLayout(BOX, OFFSET, 2, SheetMiddle::Cut, {.crop = true});
  // Top-left corner: a horizontal mark left of the box, a vertical one above.
  EXPECT_EQ(layout.crop[0], (MarkLine{{24, 36}, {6, 36}}));
  EXPECT_EQ(layout.crop[1], (MarkLine{{36, 24}, {36, 6}}));
  // The cut line at the middle, above and below.
  EXPECT_EQ(layout.crop[8], (MarkLine{{456, 24}, {456, 6}}));
  EXPECT_EQ(layout.crop[9], (MarkLine{{456, 643}, {456, 661}}));
  // Side targets lie 12 + 9 = 21 outside the box, at x = 15 and 897, halfway down at 36 + 297.5 =
  // 333.5. The others are centred on the slots, at 36 + 210 = 246 and 420 further at 666.
  const SheetMarkLayout targets =
      sheetMarkLayout(BOX, OFFSET, 2, SheetMiddle::Fold, {.registration = true});
  EXPECT_EQ(targets.targets,
            (std::vector<Point>{
                {15, 333.5}, {897, 333.5}, {246, 15}, {246, 652}, {666, 15}, {666, 652}}));
}

TEST(WriteSheetMarks, RegistrationColourHairlinesAndDashedFolds) {
  const SheetMarkLayout layout =
      sheetMarkLayout(BOX, OFFSET, 2, SheetMiddle::Fold, {.crop = true, .fold = true});
  ContentStream out;
  // The matrix flips y for a sheet 667 high, which is 595 plus 36 on either side; the marks
  // themselves stay in top-down coordinates.
  writeSheetMarks(out, model::Matrix{1, 0, 0, -1, 0, 667}, layout);
  const std::string text = out.toString();
  EXPECT_EQ(text.rfind("q\n1 0 0 -1 0 667 cm\n/CSReg CS /CSReg cs 1 SCN 1 scn .25 w 0 J\n"
                       "24 36 m 6 36 l\n",
                       0),
            0u);
  // The crop lines are stroked before the dash pattern is set, since a pattern applies to the
  // whole path at stroke time.
  EXPECT_NE(text.find("S\n[3 2] 0 d\n456 24 m 456 6 l\n456 643 m 456 661 l\nS\n[] 0 d\nQ\n"),
            std::string::npos);

  // An empty layout must not even write the q/Q pair.
  ContentStream none;
  writeSheetMarks(none, {}, sheetMarkLayout(BOX, OFFSET, 2, SheetMiddle::Fold, {}));
  EXPECT_TRUE(none.parts().empty());
}

TEST(WriteSheetMarks, TargetsAreStrokedCirclesWithCrossHairs) {
  ContentStream out;
  writeSheetMarks(out, {},
                  sheetMarkLayout(BOX, OFFSET, 1, SheetMiddle::Fold, {.registration = true}));
  const std::string text = out.toString();
  // The circle has radius 6 and starts at 15 + 6 = 21. The Bézier handle is 6 × 0.5523 = 3.3137
  // long, hence 333.5 + 3.3137 = 336.8137.
  EXPECT_NE(text.find("21 333.5 m\n21 336.8137 18.3137 339.5 15 339.5 c\n"), std::string::npos);
  EXPECT_NE(text.find("h\nS\n6 333.5 m 24 333.5 l\n15 324.5 m 15 342.5 l\nS\n"), std::string::npos);
}

}  // namespace
}  // namespace brisle::exporter
