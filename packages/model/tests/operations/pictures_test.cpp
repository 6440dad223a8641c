/*
 * Checks how a picture's content box follows from pixel size, frame and fit mode, and how guides
 * are edited by index. Each test builds a document value, applies operations through edited() and
 * compares the returned value, so the input document stays usable for further cases. Calls
 * expected to do nothing go through runChange(), whose changed() must then be false.
 */
#include <gtest/gtest.h>

#include "brisle/model/guide_ops.h"
#include "brisle/model/picture_ops.h"
#include "fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// The picture sits inside a group, so the fit tests also show that setPictureFit reaches nested
// items by id.
Value pictureDocument(Value asset) {
  Value picture = createPictureFrame({10, 10, 200, 100}, asset["id"]).with("id", "image_p");
  Value doc = withItems(twoPageDocument(), 0, {groupOf("group_g", {picture})});
  return edited(doc, [&](Draft& d) { addAsset(d, asset); });
}

TEST(SetPictureFit, ComputesTheContentForEachMode) {
  // Content boxes are relative to the frame's corner. Pixels count as 0.75 pt, so 400 × 300 gives
  // 300 × 225, centred at x = (200 - 300) / 2 = -50. Fit scales by the smaller ratio, 100 / 225,
  // and Fill by the larger, 200 / 300.
  struct Case {
    PictureFit fit;
    Rect content;
  };
  // A 400 × 300 pixel picture in a 200 × 100 pt frame.
  const Case cases[] = {
      {PictureFit::None, {-50, -62.5, 300, 225}},
      {PictureFit::Center, {-50, -62.5, 300, 225}},
      {PictureFit::Fit, {100.0 / 3, 0, 400.0 / 3, 100}},
      {PictureFit::Fill, {0, -25, 200, 150}},
      {PictureFit::Stretch, {0, 0, 200, 100}},
  };
  Value doc = pictureDocument(Value::object(
      {{"id", "img_a"}, {"kind", "image"}, {"pixelWidth", 400}, {"pixelHeight", 300}}));
  for (const Case& c : cases) {
    Value next = edited(doc, [&](Draft& d) { setPictureFit(d, "image_p", c.fit); });
    const Value& picture = getItem(next, "image_p");
    expectBox(picture["content"], c.content);
    EXPECT_EQ(picture["fit"].asString(), pictureFitName(c.fit));
    EXPECT_TRUE(brokenInvariants(next).empty());
  }
}

TEST(SetPictureFit, FallsBackToTheFrameSize) {
  // Without pixel sizes the frame's 200 × 100 is taken as pixels: 150 × 75 pt, centred at x = (200
  // - 150) / 2 = 25.
  Value doc = pictureDocument(Value::object({{"id", "img_b"}, {"kind", "image"}}));
  Value next = edited(doc, [](Draft& d) { setPictureFit(d, "image_p", PictureFit::None); });
  expectBox(getItem(next, "image_p")["content"], {25, 12.5, 150, 75});

  Value empty =
      withItems(twoPageDocument(), 0, {createPictureFrame({0, 0, 0, 40}).with("id", "image_e")});
  Value filled = edited(empty, [](Draft& d) { setPictureFit(d, "image_e", PictureFit::Fill); });
  // A picture without extent never gets a non-finite content box.
  expectBox(getItem(filled, "image_e")["content"], {0, 0, 0, 40});
  EXPECT_FALSE(
      runChange(doc, [](Draft& d) { setPictureFit(d, "group_g", PictureFit::Fit); }).changed());
}

TEST(PictureFitNames, RoundTrip) {
  for (PictureFit fit : {PictureFit::Fill, PictureFit::Fit, PictureFit::Stretch, PictureFit::Center,
                         PictureFit::None})
    EXPECT_EQ(parsePictureFit(pictureFitName(fit)), fit);
  EXPECT_FALSE(parsePictureFit("zoom"));
}

TEST(Guides, AddMoveAndRemoveByIndex) {
  Value doc = twoPageDocument();
  std::string page = pageId(doc, 1);
  Value next = edited(doc, [&](Draft& d) {
    addGuide(d, page, Value::object({{"axis", "x"}, {"position", 10}}));
    addGuide(d, page, Value::object({{"axis", "y"}, {"position", 20}}));
    addGuide(d, "master_a", Value::object({{"axis", "y"}, {"position", 5}}));
    // Indexes refer to the list as earlier calls left it, so index 1 is the y guide here; after
    // the removal it would be out of range.
    moveGuide(d, page, 1, 30);
    removeGuide(d, page, 0);
  });
  EXPECT_EQ(next["pages"][1]["guides"],
            Value::array({Value::object({{"axis", "y"}, {"position", 30}})}));
  EXPECT_EQ(next["masters"][0]["guides"].size(), 1u);

  // These run on doc, not next, so the page has no guides and even index 0 is out of range.
  const std::function<void(Draft&)> ignored[] = {
      [](Draft& d) { addGuide(d, "page_missing", Value::object()); },
      [](Draft& d) { addGuide(d, "master_a#left", Value::object()); },
      [&](Draft& d) { moveGuide(d, page, 5, 1); },
      [&](Draft& d) { removeGuide(d, page, 0); },
  };
  for (const auto& edit : ignored)
    EXPECT_FALSE(runChange(doc, edit).changed());
}

}  // namespace
}  // namespace brisle::model
