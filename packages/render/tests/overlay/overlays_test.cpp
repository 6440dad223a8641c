/*
 * Tests the editing overlays: column guides, the baseline grid, ruler guides and frame edges.
 * Column guides are checked as plain positions, while the others draw into an overlay list, a
 * stream of numbers with a table of strings beside it. The tests mostly count the stroke records
 * in that stream, and look up single numbers or strings where the exact value matters.
 */
#include "brisle/render/overlays.h"

#include <gtest/gtest.h>

#include "brisle/model/defaults.h"
#include "brisle/model/factories.h"

namespace brisle::render {
namespace {

using model::Value;

// Margins of 36 on a width of 612 leave 540 for the columns and their gutters of 12. with() hands
// back the changed value, so its result has to be used.
Value pageWithColumns(double count) {
  Value doc = model::createDocument();
  Value setup =
      doc["setup"]
          .with("width", 612)
          .with("margins",
                Value::object({{"top", 36}, {"bottom", 36}, {"inside", 36}, {"outside", 36}}))
          .with("columns", Value::object({{"count", count}, {"gutter", 12}}));
  return doc.with("setup", setup);
}

// Counts the records of one kind in the stream.
std::size_t strokes(const OverlayList& list) {
  std::size_t count = 0;
  const std::vector<double>& c = list.commands();
  for (std::size_t i = 0; i < c.size();) {
    auto op = static_cast<OverlayOp>(c[i]);
    if (op == OverlayOp::Text) {
      i += 8;
      continue;
    }
    // Other records than text have one number after the code and then the path count. A stroke has
    // three, the last being its dash count, followed by the dashes: without dashes its path count
    // is at index 4 and the x of its first point at index 6.
    std::size_t at = i + 2;
    if (op == OverlayOp::Stroke) {
      ++count;
      at = i + 4 + static_cast<std::size_t>(c[i + 3]);
    }
    std::size_t commands = static_cast<std::size_t>(c[at]);
    ++at;
    for (std::size_t k = 0; k < commands; ++k) {
      auto pathOp = static_cast<model::PathOp>(c[at]);
      at += 1 + 2 * static_cast<std::size_t>(model::pathOperandCount(pathOp));
    }
    i = at;
  }
  return count;
}

TEST(Overlays, ColumnGuidesOnlyForSeveralColumns) {
  EXPECT_TRUE(columnGuidePositions(pageWithColumns(1), 0).empty());
  std::vector<double> two = columnGuidePositions(pageWithColumns(2), 0);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_DOUBLE_EQ(two[1] - two[0], 12);
  // Two columns share 612 - 72 - 12 = 528, so the first is 264 wide and the gutter runs from 300
  // to 312.
  EXPECT_DOUBLE_EQ(two[0], 36 + (612 - 72 - 12) / 2.0);
}

TEST(Overlays, BaselineGridIsLeftOutWhenDenserThanThreePixels) {
  Value doc = pageWithColumns(1);
  doc = doc.with("setup", doc["setup"].with("baselineGrid",
                                            Value::object({{"start", 36}, {"increment", 12}})));
  OverlayList list;
  // At scale 0.2 the lines would be 12 * 0.2 = 2.4 pixels apart, below the limit of three; at
  // scale 1 they are 12 apart. The list stays empty after the first call and is used again.
  drawBaselineGrid({list, model::scaling(0.2), 0.2}, doc, 0);
  EXPECT_TRUE(list.empty());
  drawBaselineGrid({list, model::scaling(1), 1}, doc, 0);
  EXPECT_GT(strokes(list), 10u);
}

TEST(Overlays, HairlinesSitOnPixelCentresAndStringsAreShared) {
  OverlayList list;
  Value guides = Value::array({Value::object({{"axis", "x"}, {"position", 100.3}}),
                               Value::object({{"axis", "y"}, {"position", 50}})});
  // The last argument is the index of the active guide, here the second. The first guide lies at
  // 100.3 * 2 = 200.6 pixels, which goes to 201 and then half a pixel on to 201.5.
  drawRulerGuides({list, model::scaling(2), 2}, guides, {800, 600}, 1);
  ASSERT_EQ(strokes(list), 2u);
  // STROKE colour width dashCount path(count, MoveTo x y, LineTo x y)
  EXPECT_EQ(list.commands()[6], 201.5);  // 100.3 pt at zoom 2
  EXPECT_EQ(list.strings()[0], overlay_colors::GUIDE);
  EXPECT_EQ(list.strings()[1], overlay_colors::GUIDE_ACTIVE);
}

TEST(Overlays, FrameEdgesSkipHiddenAndGivenItems) {
  Value frame = model::createTextFrame({10, 10, 100, 50}, "story_1").with("id", "f");
  Value hidden = frame.with("id", "h").with("hidden", true);
  Value shape = model::createShape({0, 0, 10, 10}).with("id", "s");
  // The group's child has an id that is not in the skip list, so it is reached and drawn although
  // its twin at the top level is skipped.
  Value group = model::createGroup(Value::array({frame.with("id", "inner")}), {10, 10, 100, 50});
  OverlayList list;
  std::vector<std::string> skip{"f"};
  drawFrameEdges({list, model::scaling(1), 1}, Value::array({frame, hidden, shape, group}), skip);
  EXPECT_EQ(strokes(list), 1u);  // only the frame inside the group
}

}  // namespace
}  // namespace brisle::render
