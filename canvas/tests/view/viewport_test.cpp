/*
 * Pins the arithmetic between document points and screen pixels, and the placement of pages it
 * works on. Spreads are laid out first, then fitting and scroll clamping take those placements
 * together with a window whose rulers cover its top and left edges. Expected values are written as
 * sums so the margins in them stay visible.
 */
#include "brisle/canvas/viewport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../canvas_fixtures.h"

namespace brisle::canvas {
namespace {

using model::Point;
using model::Value;
using testing::letterDocument;

// Zoom and scroll keep the Viewport defaults; tests set what they need.
Viewport window(double width, double height) {
  Viewport vp;
  vp.width = width;
  vp.height = height;
  vp.inset = RULER_SIZE;
  return vp;
}

TEST(Viewport, ZoomingAboutAPointKeepsTheDocumentPointUnderIt) {
  Viewport vp = window(1000, 800);
  vp.scrollX = -40;
  vp.scrollY = 15;
  // The points include the origin, which lies under the rulers, and one just inside the far
  // corner, so the fixed point may be anywhere in the window.
  for (Point screen : {Point{300, 200}, Point{0, 0}, Point{999, 799}}) {
    Point before = vp.toDocument(screen);
    for (double zoom : {0.05, 0.3, 2.5, 32.0}) {
      Point after = zoomAbout(vp, zoom, screen).toDocument(screen);
      EXPECT_NEAR(after.x, before.x, 1e-9);
      EXPECT_NEAR(after.y, before.y, 1e-9);
    }
  }
}

TEST(Viewport, ZoomStopsAtItsLimits) {
  EXPECT_EQ(clampZoom(100), MAX_ZOOM);
  EXPECT_EQ(clampZoom(0.001), MIN_ZOOM);
  EXPECT_EQ(zoomAbout(window(500, 500), 64, {10, 10}).zoom, MAX_ZOOM);
}

TEST(Viewport, PresetStepsAndTheirEnds) {
  EXPECT_EQ(nextPresetZoom(1, false), 1.25);
  EXPECT_EQ(nextPresetZoom(1, true), 0.75);
  // A zoom between two presets moves to the neighbouring preset, while one at or past the last
  // preset (16, 20) comes back unchanged.
  EXPECT_EQ(nextPresetZoom(0.9, false), 1);
  EXPECT_EQ(nextPresetZoom(16, false), 16);
  EXPECT_EQ(nextPresetZoom(20, false), 20);
  EXPECT_EQ(nextPresetZoom(0.1, true), 0.1);
}

TEST(Viewport, TrackpadPinchZoomsFiveTimesFasterPerUnit) {
  EXPECT_NEAR(std::log(wheelZoomFactor(-2.5)) / 2.5, 5 * std::log(wheelZoomFactor(-100)) / 100,
              1e-12);
  EXPECT_GT(wheelZoomFactor(-100), 1);  // wheel up zooms in
}

TEST(Viewport, FitPageCentresThePageInTheAreaInsideTheRulers) {
  Value doc = letterDocument();
  std::vector<Placement> placements = layoutSpread(doc, Value::object({{"activePage", 0}}));
  Viewport vp = fitViewport(window(1000, 900), placements, FitMode::Page);
  // Height decides here: 832 / 792 is about 1.05, whereas the width would allow 932 / 612, about
  // 1.52. The page centre then lands at (510, 460).
  EXPECT_NEAR(vp.zoom, (900 - 20 - 48) / 792.0, 1e-12);
  Point centre = vp.toScreen({306, 396});
  EXPECT_NEAR(centre.x, 20 + 980 / 2.0, 1e-9);
  EXPECT_NEAR(centre.y, 20 + 880 / 2.0, 1e-9);
}

TEST(Viewport, FittingTheWidthOfATallPagePutsItsTop24PxBelowTheRuler) {
  Value doc = letterDocument();
  std::vector<Placement> placements = layoutSpread(doc, Value::object());
  Viewport vp = fitViewport(window(1000, 400), placements, FitMode::Width);
  EXPECT_NEAR(vp.zoom, (1000 - 20 - 48) / 612.0, 1e-12);
  // At zoom 1.52 the page is about 1206 px tall in a 400 px window, so it is aligned by its top:
  // 20 px of ruler plus 24 px of margin.
  EXPECT_NEAR(vp.toScreen({0, 0}).y, 44, 1e-9);
}

TEST(Viewport, ScrollingCannotLoseThePages) {
  Value doc = letterDocument();
  std::vector<Placement> placements = layoutSpread(doc, Value::object());
  Viewport vp = window(800, 600);
  vp.zoom = 2;
  vp.scrollX = 1e6;
  vp.scrollY = -1e6;
  Viewport clamped = clampScroll(vp, placements);
  // This gives 547.2 pt around the page, so the limits at zoom 2 are 1159.2 * 2 - 800 = 1518.4
  // across and -1094.4 - 20 = -1114.4 down.
  double grow = 0.6 * 792 + 72;
  // The region's far edge meets the view's right edge; its top the ruler.
  EXPECT_NEAR(clamped.scrollX, (612 + grow) * 2 - 800, 1e-9);
  EXPECT_NEAR(clamped.scrollY, -grow * 2 - 20, 1e-9);
}

TEST(Viewport, SpreadsPlaceFacingPagesAgainstTheSpine) {
  Value doc = letterDocument(3, true);
  Value view = Value::object({{"activePage", 1}, {"spread", "two-page"}});
  std::vector<Placement> placements = layoutSpread(doc, view);
  ASSERT_EQ(placements.size(), 2u);
  EXPECT_EQ(placements[1].x, 612);
  EXPECT_EQ(spineX(placements), 612);
  // The first page of a left-bound publication stands alone right of the spine.
  std::vector<Placement> first = layoutSpread(doc, view.with("activePage", 0));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].x, 612);
  // Pages that do not face are paired with a gap.
  std::vector<Placement> pairs =
      layoutSpread(letterDocument(2), Value::object({{"spread", "two-page"}}));
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].x, 612 + 24);
  // Pages that do not face have no spine, so the result is empty rather than zero.
  EXPECT_FALSE(spineX(pairs).has_value());
}

}  // namespace
}  // namespace brisle::canvas
