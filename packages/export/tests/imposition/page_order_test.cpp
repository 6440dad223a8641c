// Booklet page orders and creep.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "brisle/export/imposition.h"

namespace brisle::exporter {
namespace {

constexpr SheetSide F = SheetSide::Front;
constexpr SheetSide B = SheetSide::Back;

TEST(RoundUpToFour, PadsToWholeSheetsOfAtLeastOne) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 4}, {1, 4},  {4, 4},   {5, 8},  {6, 8},
                                                       {8, 8}, {9, 12}, {12, 12}, {13, 16}};
  for (const auto& [pages, positions] : cases)
    EXPECT_EQ(roundUpToFour(pages), positions) << pages;
}

TEST(SaddleStitchOrder, EightPages) {
  const std::vector<ImpositionEntry> expected = {
      {0, F, 7, 0}, {0, B, 1, 6}, {1, F, 5, 2}, {1, B, 3, 4}};
  EXPECT_EQ(saddleStitchOrder(8), expected);
}

TEST(SaddleStitchOrder, SixPagesLeaveTheLastTwoPositionsBlank) {
  const std::vector<ImpositionEntry> expected = {
      {0, F, std::nullopt, 0}, {0, B, 1, std::nullopt}, {1, F, 5, 2}, {1, B, 3, 4}};
  EXPECT_EQ(saddleStitchOrder(6), expected);
}

TEST(SaddleStitchOrder, RightBindingMirrorsEverySide) {
  const std::vector<ImpositionEntry> order = saddleStitchOrder(8, BindingEdge::Right);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], (ImpositionEntry{0, F, 0, 7}));
  EXPECT_EQ(order[1], (ImpositionEntry{0, B, 6, 1}));
}

TEST(SideStitchOrder, EightPages) {
  const std::vector<ImpositionEntry> expected = {
      {0, F, 0, 4}, {0, B, 5, 1}, {1, F, 2, 6}, {1, B, 7, 3}};
  EXPECT_EQ(sideStitchOrder(8), expected);
}

TEST(SideStitchOrder, RightBindingMirrorsEverySide) {
  const std::vector<ImpositionEntry> order = sideStitchOrder(8, BindingEdge::Right);
  EXPECT_EQ(order[0], (ImpositionEntry{0, F, 4, 0}));
  EXPECT_EQ(order[3], (ImpositionEntry{1, B, 3, 7}));
}

// Simulates the finishing of the printed stack and returns the pages in the
// order a reader meets them. A sheet side is seen from the front; turning a
// sheet over about its vertical centre line puts the back's right half
// behind the front's left half.
std::vector<SlotPage> readSaddleBooklet(const std::vector<ImpositionEntry>& order) {
  // Nested sheets, folded: the left half of every front is the back cover
  // side, read last; reading runs outer-right-front, then for each sheet
  // inwards the back's left, and after the centre spread outwards again.
  const std::size_t sheets = order.size() / 2;
  std::vector<SlotPage> pages;
  for (std::size_t s = 0; s < sheets; ++s) {
    pages.push_back(order[2 * s].right);     // front right: recto of the first leaf
    pages.push_back(order[2 * s + 1].left);  // back left: its verso
  }
  for (std::size_t s = sheets; s-- > 0;) {
    pages.push_back(order[2 * s + 1].right);  // back right
    pages.push_back(order[2 * s].left);       // front left
  }
  return pages;
}

std::vector<SlotPage> readSideBooklet(const std::vector<ImpositionEntry>& order) {
  // Cut in the middle, the left-half stack on top of the right-half stack;
  // each half leaf shows its front then its back.
  std::vector<SlotPage> pages;
  for (std::size_t i = 0; i + 1 < order.size(); i += 2) {
    pages.push_back(order[i].left);
    pages.push_back(order[i + 1].right);
  }
  for (std::size_t i = 0; i + 1 < order.size(); i += 2) {
    pages.push_back(order[i].right);
    pages.push_back(order[i + 1].left);
  }
  return pages;
}

std::vector<SlotPage> inOrder(std::size_t pages, std::size_t positions) {
  std::vector<SlotPage> expected;
  for (std::size_t i = 0; i < positions; ++i) {
    expected.push_back(i < pages ? SlotPage(i) : std::nullopt);
  }
  return expected;
}

TEST(BookletOrders, FinishedStacksReadInPageOrder) {
  for (const std::size_t pages : {1u, 4u, 6u, 8u, 11u, 12u, 16u, 30u}) {
    const std::vector<SlotPage> expected = inOrder(pages, roundUpToFour(pages));
    EXPECT_EQ(readSaddleBooklet(saddleStitchOrder(pages)), expected) << pages << " saddle";
    EXPECT_EQ(readSideBooklet(sideStitchOrder(pages)), expected) << pages << " side";
  }
}

TEST(BookletOrders, EveryPageAppearsExactlyOnce) {
  for (const BindingEdge edge : {BindingEdge::Left, BindingEdge::Right}) {
    for (const auto& order : {saddleStitchOrder(12, edge), sideStitchOrder(12, edge)}) {
      std::vector<std::size_t> seen;
      for (const ImpositionEntry& entry : order) {
        if (entry.left) seen.push_back(*entry.left);
        if (entry.right) seen.push_back(*entry.right);
      }
      std::sort(seen.begin(), seen.end());
      std::vector<std::size_t> all;
      for (std::size_t i = 0; i < 12; ++i)
        all.push_back(i);
      EXPECT_EQ(seen, all);
    }
  }
}

TEST(CreepForSheet, RisesLinearlyFromTheOutermostSheet) {
  struct Case {
    std::ptrdiff_t sheet;
    std::size_t sheets;
    double maximum;
    double creep;
  };
  const Case cases[] = {
      {0, 3, 2, 0},    {1, 3, 2, 1}, {2, 3, 2, 2},  // 12 pages, 2 pt
      {0, 1, 2, 0},                                 // a single sheet never creeps
      {1, 3, 0, 0},                                 // no maximum
      {-1, 3, 2, 0},   {7, 3, 2, 2},                // out of range is clamped
      {1, 5, 3, 0.75},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(creepForSheet(c.sheet, c.sheets, c.maximum), c.creep)
        << c.sheet << " of " << c.sheets;
  }
}

}  // namespace
}  // namespace brisle::exporter
