#include "overlay/rulers.h"

#include <gtest/gtest.h>

namespace brisle::canvas {
namespace {

TEST(Rulers, MajorStepsAreAtLeast56PixelsAndSubdivideEvenly) {
  struct Case {
    const char* unit;
    double pixelsPerUnit;
    double major;
    int subdivisions;
  } cases[] = {
      {"pt", 1, 100, 10},      // 100 px between labels, ticks every 10 pt
      {"pt", 0.5, 200, 4},     // a leading 2 is cut in four
      {"pt", 4, 20, 4},        // 80 px
      {"pt", 0.05, 2000, 4},   // far out
      {"mm", 2.83, 20, 4},     // 1 mm at zoom 1: 56.6 px
      {"in", 72, 1, 8},        // quarter inches would be 18 px: eighths at 9 px
      {"in", 720, 0.125, 16},  // 90 px per eighth, sixteenths at 5.6 px
  };
  for (const Case& c : cases) {
    RulerScale scale = rulerScale(c.unit, c.pixelsPerUnit);
    EXPECT_DOUBLE_EQ(scale.major, c.major) << c.unit << " " << c.pixelsPerUnit;
    EXPECT_EQ(scale.subdivisions, c.subdivisions) << c.unit << " " << c.pixelsPerUnit;
    EXPECT_GE(scale.major * c.pixelsPerUnit, 56);
  }
}

}  // namespace
}  // namespace brisle::canvas
