/*
 * Checks how items on a page push the text of a frame aside. The tests build small documents as
 * JSON, let frameObstacles collect the items that affect one frame, and then ask freeIntervals,
 * blockedInterval or clearanceBelow about horizontal bands of that frame. Obstacles come back in
 * frame space, so a picture at page (200, 200) over a frame at (100, 100) starts at (100, 100).
 * Their top and bottom leave out the wrap offset, which is applied when a band is tested.
 */
#include <gtest/gtest.h>

#include <string>

#include "brisle/model/items.h"
#include "brisle/model/json.h"
#include "brisle/typeset/wrap/wrap_obstacles.h"

namespace brisle::typeset {
namespace {

using model::Value;

std::string frameJson(const std::string& id, double x, double y, double w, double h,
                      const std::string& extra = "") {
  // The extra text goes in just before the closing brace, so it must start with a comma, as in
  // ,"rotation":180.
  return R"({"id":")" + id + R"(","type":"text","storyId":"s","x":)" + std::to_string(x) +
         ",\"y\":" + std::to_string(y) + ",\"width\":" + std::to_string(w) +
         ",\"height\":" + std::to_string(h) + extra + "}";
}

std::string pictureJson(const std::string& id, double x, double y, double w, double h,
                        const std::string& mode, double offset, const std::string& extra = "") {
  // Always writes a wrap object, even for mode "none", so the tests can tell an item that declines
  // to wrap from one that is hidden or lies beneath.
  return R"({"id":")" + id + R"(","type":"image","x":)" + std::to_string(x) +
         ",\"y\":" + std::to_string(y) + ",\"width\":" + std::to_string(w) +
         ",\"height\":" + std::to_string(h) + R"(,"wrap":{"mode":")" + mode + R"(","offset":)" +
         std::to_string(offset) + "}" + extra + "}";
}

Value documentWith(const std::string& pages, const std::string& setupExtra = "",
                   const std::string& masters = "[]") {
  // Pages and masters are complete JSON arrays, while the setup extra is a list of further members
  // that starts with a comma.
  return model::parseJson(R"({"setup":{"width":600,"height":800)" + setupExtra + R"(},"pages":)" +
                          pages + R"(,"masters":)" + masters + "}");
}

std::vector<WrapObstacle> obstaclesOf(const Value& doc, const std::string& frameId) {
  auto location = model::findItem(doc, frameId);
  EXPECT_TRUE(location.has_value());
  std::optional<std::size_t> page;
  // Only a frame that sits on a page gets a page index. A frame on a master has none of its own,
  // so the master test calls frameObstacles directly and passes the page it is shown on.
  if (location->container.kind == model::ContainerKind::Page) page = location->container.index;
  return frameObstacles(doc, location->item, location->container, page);
}

// A 300 pt wide frame at (100, 100) with a 100 pt picture over its middle.
Value framedPicture(const std::string& mode, const std::string& pictureExtra = "") {
  // The picture follows the frame in the items list and therefore lies above it, which it must do
  // to push the text.
  return documentWith("[{\"id\":\"p1\",\"items\":[" + frameJson("f", 100, 100, 300, 400) + "," +
                      pictureJson("pic", 200, 200, 100, 100, mode, 6, pictureExtra) + "]}]");
}

TEST(FrameObstacles, BoxPictureSplitsTheBandIntoTwoSlotsWhenBothSidesAreWideEnough) {
  auto obstacles = obstaclesOf(framedPicture("box"), "f");
  ASSERT_EQ(obstacles.size(), 1u);
  EXPECT_EQ(obstacles[0].itemId, "pic");
  // The picture's page range 200..300 less the frame's y of 100; the offset of 6 is not included.
  EXPECT_DOUBLE_EQ(obstacles[0].top, 100);
  EXPECT_DOUBLE_EQ(obstacles[0].bottom, 200);

  // Frame space: the picture spans x 100..200; the band beside it leaves
  // 0..94 and 206..300 free.
  auto slots = freeIntervals(0, 300, 140, 154, obstacles, 22);
  // The offset widens the picture's 100..200 to 94..206. Both remaining pieces are 94 wide, above
  // the minimum of 22.
  EXPECT_EQ(slots, (std::vector<FreeInterval>{{0, 94}, {206, 300}}));

  // A column whose left side is narrower than the minimum keeps one slot.
  auto narrow = freeIntervals(80, 300, 140, 154, obstacles, 22);
  // The left piece would run from 80 to 94, only 14 wide, and is dropped.
  EXPECT_EQ(narrow, (std::vector<FreeInterval>{{206, 300}}));

  // Bands that stay clear of the offset are untouched.
  EXPECT_EQ(freeIntervals(0, 300, 80, 93.9, obstacles, 22), (std::vector<FreeInterval>{{0, 300}}));
  // With the offset the picture blocks from y 94, so a band starting exactly there is already
  // split.
  EXPECT_EQ(freeIntervals(0, 300, 94, 100, obstacles, 22).size(), 2u);
}

TEST(FrameObstacles, JumpBlocksTheWholeWidthAndClearsBelowTheOffset) {
  auto obstacles = obstaclesOf(framedPicture("jump"), "f");
  ASSERT_EQ(obstacles.size(), 1u);
  EXPECT_TRUE(freeIntervals(0, 300, 140, 154, obstacles, 22).empty());
  EXPECT_EQ(freeIntervals(0, 300, 70, 93, obstacles, 22).size(), 1u);
  // The band 90..104 runs into the blocked range 94..206, so text can go on at 206. A band that
  // starts at 206 only touches the range, and 70..84 ends above it; both need no move and give
  // nullopt.
  EXPECT_EQ(clearanceBelow(90, 14, obstacles), 206);
  EXPECT_EQ(clearanceBelow(206, 14, obstacles), std::nullopt);
  EXPECT_EQ(clearanceBelow(70, 14, obstacles), std::nullopt);
}

TEST(FrameObstacles, ItemsBeneathTheFrameHiddenItemsAndIgnoreWrapPushNothing) {
  struct Case {
    const char* name;
    std::string items;
  };
  // Each case differs from the working setup in one respect. "beneath" only swaps the order of the
  // two items, and in "hidden group" the picture itself is not hidden, so the state must come down
  // from its parent.
  const Case cases[] = {
      {"beneath",
       pictureJson("pic", 200, 200, 100, 100, "box", 6) + "," + frameJson("f", 100, 100, 300, 400)},
      {"hidden", frameJson("f", 100, 100, 300, 400) + "," +
                     pictureJson("pic", 200, 200, 100, 100, "box", 6, ",\"hidden\":true")},
      {"hidden group",
       frameJson("f", 100, 100, 300, 400) +
           R"(,{"id":"g","type":"group","hidden":true,"x":200,"y":200,"width":100,"height":100,"children":[)" +
           pictureJson("pic", 200, 200, 100, 100, "box", 6) + "]}"},
      {"wrap none", frameJson("f", 100, 100, 300, 400) + "," +
                        pictureJson("pic", 200, 200, 100, 100, "none", 6)},
      {"ignoreWrap", frameJson("f", 100, 100, 300, 400, ",\"ignoreWrap\":true") + "," +
                         pictureJson("pic", 200, 200, 100, 100, "box", 6)},
  };
  for (const Case& c : cases) {
    Value doc = documentWith("[{\"id\":\"p1\",\"items\":[" + c.items + "]}]");
    EXPECT_TRUE(obstaclesOf(doc, "f").empty()) << c.name;
  }
}

TEST(FrameObstacles, ChildrenOfAVisibleGroupPushTextButNotTheGroup) {
  // The group has a box wrap of its own, which must not count; child b opts out with "none", which
  // leaves a as the only obstacle.
  Value doc = documentWith(
      "[{\"id\":\"p1\",\"items\":[" + frameJson("f", 100, 100, 300, 400) +
      R"(,{"id":"g","type":"group","wrap":{"mode":"box","offset":0},"x":200,"y":200,"width":100,"height":100,"children":[)" +
      pictureJson("a", 200, 200, 40, 40, "box", 0) + "," +
      pictureJson("b", 260, 260, 40, 40, "none", 0) + "]}]}]");
  auto obstacles = obstaclesOf(doc, "f");
  ASSERT_EQ(obstacles.size(), 1u);
  EXPECT_EQ(obstacles[0].itemId, "a");
}

TEST(FrameObstacles, EllipseContourComesCloserNearItsTopThanItsBox) {
  Value doc = documentWith(
      "[{\"id\":\"p1\",\"items\":[" + frameJson("f", 100, 100, 300, 400) +
      R"(,{"id":"e","type":"shape","geometry":{"kind":"ellipse"},"x":200,"y":200,"width":100,"height":100,"wrap":{"mode":"contour","offset":0}})" +
      "]}]");
  auto obstacles = obstaclesOf(doc, "f");
  ASSERT_EQ(obstacles.size(), 1u);
  EXPECT_EQ(obstacles[0].mode, WrapMode::Contour);
  // A box would give four corners; more than eight points show that the curve was turned into a
  // polygon.
  EXPECT_GT(obstacles[0].polygons[0].size(), 8u);
  // Near the top the ellipse is narrow; through its middle it is full width.
  auto nearTop = blockedInterval(obstacles[0], 100, 102);
  ASSERT_TRUE(nearTop.has_value());
  // In frame space this is a circle of radius 50 around (150, 150). The band's widest place is y
  // 102, 48 above the centre, where the half width is sqrt(2500 - 2304) = 14, so about 136..164 is
  // blocked.
  EXPECT_GT(nearTop->left, 125);
  EXPECT_LT(nearTop->right, 175);
  auto middle = blockedInterval(obstacles[0], 148, 152);
  ASSERT_TRUE(middle.has_value());
  // The band contains the centre line y 150, where the circle reaches its full 100..200. The
  // tolerance allows for the polygon only approximating the curve.
  EXPECT_NEAR(middle->left, 100, 0.5);
  EXPECT_NEAR(middle->right, 200, 0.5);
}

TEST(FrameObstacles, RotatedFrameSeesObstaclesInItsOwnSpace) {
  // A frame rotated by 180° about its centre (250, 300): the picture at page
  // (200..300, 200..300) turns into page (200..300, 300..400), which is
  // frame (100..200, 200..300).
  Value doc = documentWith("[{\"id\":\"p1\",\"items\":[" +
                           frameJson("f", 100, 100, 300, 400, ",\"rotation\":180") + "," +
                           pictureJson("pic", 200, 200, 100, 100, "box", 0) + "]}]");
  auto obstacles = obstaclesOf(doc, "f");
  ASSERT_EQ(obstacles.size(), 1u);
  // Without the rotation the range would be 100..200, so top and bottom carry the test. The x
  // range is the same either way because picture and frame share the centre line x 250.
  EXPECT_NEAR(obstacles[0].top, 200, 1e-9);
  EXPECT_NEAR(obstacles[0].bottom, 300, 1e-9);
  auto blocked = blockedInterval(obstacles[0], 240, 250);
  ASSERT_TRUE(blocked.has_value());
  EXPECT_NEAR(blocked->left, 100, 1e-9);
  EXPECT_NEAR(blocked->right, 200, 1e-9);
}

TEST(FrameObstacles, PictureCrossingTheSpinePushesTextOnTheFacingPage) {
  // Pages 1 and 2 form a spread; page 2 is on the right, so page 1 lies at
  // dx = -600 from it. The picture on page 1 reaches 50 pt past the spine.
  std::string pages = "[{\"id\":\"p0\",\"items\":[]},{\"id\":\"p1\",\"items\":[" +
                      pictureJson("pic", 500, 100, 150, 100, "box", 0) +
                      "]},{\"id\":\"p2\",\"items\":[" + frameJson("f", 20, 50, 300, 400) + "]}]";
  Value doc = documentWith(pages, R"(,"facingPages":true,"binding":"none","bindingEdge":"left")");
  auto obstacles = obstaclesOf(doc, "f");
  ASSERT_EQ(obstacles.size(), 1u);
  auto blocked = blockedInterval(obstacles[0], 100, 110);
  ASSERT_TRUE(blocked.has_value());
  // The interval is -120..30: it starts left of the frame's own edge, because blockedInterval does
  // not clip to the frame.
  EXPECT_NEAR(blocked->left, 500 - 600 - 20, 1e-9);
  EXPECT_NEAR(blocked->right, 650 - 600 - 20, 1e-9);

  // Without facing pages the partner does not exist.
  Value single = documentWith(pages);
  EXPECT_TRUE(obstaclesOf(single, "f").empty());
}

TEST(FrameObstacles, MasterFrameShownBehindAPageIsPushedByThePageItems) {
  std::string masters = "[{\"id\":\"m\",\"items\":[" + frameJson("f", 100, 100, 300, 400) + "]}]";
  std::string pages = "[{\"id\":\"p0\",\"masterId\":\"m\",\"items\":[" +
                      pictureJson("pic", 200, 200, 100, 100, "box", 0) + "]}]";
  Value doc = documentWith(pages, "", masters);
  auto location = model::findItem(doc, "f");
  ASSERT_TRUE(location.has_value());
  // The same master frame gives different answers by page: with no page there is nothing in front
  // of it, with page 0 that page's picture pushes its text.
  EXPECT_TRUE(frameObstacles(doc, location->item, location->container, std::nullopt).empty());
  EXPECT_EQ(frameObstacles(doc, location->item, location->container, 0).size(), 1u);
}

TEST(FrameObstacles, CustomItemsWrapAlongTheOutlinesTheyArePassed) {
  Value doc = documentWith(
      "[{\"id\":\"p1\",\"items\":[" + frameJson("f", 0, 0, 300, 400) +
      R"(,{"id":"c","type":"custom","kind":"tri","x":0,"y":0,"width":100,"height":100,"wrap":{"mode":"contour","offset":0}})" +
      "]}]");
  auto location = model::findItem(doc, "f");
  // The slanted edge runs from (100, 0) to (0, 100), so x + y = 100 along it and the triangle
  // narrows downwards.
  auto triangle = [](const Value&) {
    return std::vector<model::PathCommands>{
        {model::moveTo(0, 0), model::lineTo(100, 0), model::lineTo(0, 100), model::closePath()}};
  };
  auto withOutline = frameObstacles(doc, location->item, location->container, 0, triangle);
  ASSERT_EQ(withOutline.size(), 1u);
  // The triangle is widest at the band's top, where y 80 gives x 20.
  EXPECT_NEAR(blockedInterval(withOutline[0], 80, 90)->right, 20, 1e-9);
  auto asBox = frameObstacles(doc, location->item, location->container, 0);
  // With no outline function the item falls back to its box although its mode is contour, so the
  // full width of 100 is blocked.
  EXPECT_NEAR(blockedInterval(asBox[0], 80, 90)->right, 100, 1e-9);
}

TEST(FreeIntervals, RemovesEachBlockedIntervalFromEveryFreeOne) {
  // Here a has no offset and blocks 10..20, while b has an offset of 2 and blocks 48..62.
  WrapObstacle a{"a", WrapMode::Box, 0, {{{10, 0}, {20, 0}, {20, 10}, {10, 10}}}, 0, 10};
  WrapObstacle b{"b", WrapMode::Box, 2, {{{50, 0}, {60, 0}, {60, 10}, {50, 10}}}, 0, 10};
  EXPECT_EQ(freeIntervals(0, 100, 2, 8, {a, b}, 0),
            (std::vector<FreeInterval>{{0, 10}, {20, 48}, {62, 100}}));
  // The minimum of 12 drops 0..10, which is only 10 wide.
  EXPECT_EQ(freeIntervals(0, 100, 2, 8, {a, b}, 12),
            (std::vector<FreeInterval>{{20, 48}, {62, 100}}));
  // The offset widens the band too: b still blocks a band 1 pt below it.
  EXPECT_EQ(freeIntervals(0, 100, 11, 15, {a, b}, 0),
            (std::vector<FreeInterval>{{0, 48}, {62, 100}}));
}

}  // namespace
}  // namespace brisle::typeset
