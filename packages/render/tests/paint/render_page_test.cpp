/*
 * Checks page rendering from the outside: small JSON publications are drawn onto a recording
 * surface, and the logged lines are compared or counted. The tests cover the order of paper, clip
 * and items, page and master ids that do not exist, picture decoding through a cache, the ghost of
 * overhanging items, and the reuse of built scenes. Render options point at a document owned by
 * the test, so it has to outlive the render calls.
 */
#include <gtest/gtest.h>

#include "../scene/scene_fixtures.h"
#include "brisle/render/painter.h"
#include "recording_surface.h"

namespace brisle::render {
namespace {

using Calls = std::vector<std::string>;
using testing::RecordingSurface;

// The stroke colour is null, so a square yields a single fill line.
std::string square(const std::string& id, double x) {
  return R"({"id":")" + id + R"(","type":"shape","x":)" + std::to_string(x) +
         R"(,"y":0,"width":10,"height":10,"geometry":{"kind":"rect","cornerRadius":0},
            "fill":{"type":"solid","color":{"space":"rgb","r":0,"g":0,"b":1}},
            "stroke":{"color":null,"width":1}})";
}

TEST(RenderPage, PaperThenTheClippedScene) {
  model::Value doc = testing::publication({"[" + square("shape_a", 0) + "]"});
  RecordingSurface surface;
  RenderPageOptions options;
  options.doc = &doc;
  renderPage(surface, options);
  // The outer save and restore bracket the page clip, the inner pair the square. The white fill is
  // the paper and the blue one the square, both outlines of 5 commands.
  EXPECT_EQ(surface.calls,
            (Calls{"fill 5 solid 1,1,1,1", "save", "clip 5 nonzero", "save",
                   "transform [1 0 0 1 0 0]", "fill 5 solid 0,0,1,1", "restore", "restore"}));

  RecordingSurface bare;
  options.paper = false;
  options.clip = false;
  renderPage(bare, options);
  EXPECT_EQ(bare.calls.front(), "save");
  EXPECT_EQ(bare.calls.at(1), "save");
}

TEST(RenderPage, MissingPagesAndMastersDrawNothing) {
  model::Value doc = testing::publication({"[]"});
  RecordingSurface surface;
  RenderPageOptions options;
  options.doc = &doc;
  // Index 4 is past the only page. The second call has a valid page index but an unknown masterId,
  // and must not draw even the paper.
  options.pageIndex = 4;
  renderPage(surface, options);
  options.pageIndex = 0;
  options.masterId = "master_gone";
  renderPage(surface, options);
  EXPECT_TRUE(surface.calls.empty());
}

TEST(RenderPage, PicturesAreDecodedOnceFromTheAssetBytes) {
  model::Value doc = testing::withAssets(
      testing::publication({R"([{"id":"image_i","type":"image","x":0,"y":0,"width":10,
          "height":10,"assetId":"asset_p","content":{"x":0,"y":0,"width":10,"height":10},
          "clip":{"kind":"rect","cornerRadius":0},"fill":{"type":"none"},
          "stroke":{"color":null,"width":1}}])"}),
      R"({"asset_p":{"kind":"image","mime":"image/png"}})");
  model::AssetStore assets;
  assets.set("asset_p", model::Bytes{1, 2, 3});
  RecordingSurface surface;
  ImageCache images([&surface](std::span<const std::uint8_t> bytes, std::string_view mime) {
    return surface.decodePicture(bytes, mime);
  });
  RenderPageOptions options;
  options.doc = &doc;
  options.assets = &assets;
  options.images = &images;
  renderPage(surface, options);
  // The same cache serves both calls: the picture is drawn twice but decoded once.
  renderPage(surface, options);
  EXPECT_EQ(std::count(surface.calls.begin(), surface.calls.end(), "decode"), 1);
  EXPECT_EQ(std::count(surface.calls.begin(), surface.calls.end(), "picture 0 0 10 10"), 2);
  EXPECT_EQ(images.version(), 1);
  // Pruning with an empty argument drops the picture, so the next render decodes again and the
  // count reaches 2.
  images.prune({});
  renderPage(surface, options);
  EXPECT_EQ(std::count(surface.calls.begin(), surface.calls.end(), "decode"), 2);
}

TEST(RenderOverhangGhost, ClipsAwayThePageAndThePartner) {
  model::Value doc =
      testing::withSetup(testing::publication({"[]", "[" + square("shape_a", 0) + "]",
                                               "[" + square("shape_b", 0) + "]"}),
                         R"({"facingPages":true})");
  RenderPageOptions options;
  options.doc = &doc;
  options.pageIndex = 2;
  options.allPartnerItems = true;
  RecordingSurface surface;
  renderOverhangGhost(surface, options);
  // Outer square, the page's hole and the partner's hole; the partner's own
  // items are not drawn again.
  EXPECT_EQ(surface.calls.at(1), "clip 15 nonzero");
  // 0.35 is the opacity used when the caller passes none.
  EXPECT_EQ(surface.calls.at(2), "alpha 0.35");
  EXPECT_EQ(std::count(surface.calls.begin(), surface.calls.end(), "fill 5 solid 0,0,1,1"), 1);

  RecordingSurface single;
  renderOverhangGhost(single, options, 0.5, false);
  // Passing false leaves out the partner's hole: two outlines of 5 commands instead of three.
  EXPECT_EQ(single.calls.at(1), "clip 10 nonzero");
}

TEST(SceneCache, KeepsScenesUntilThePublicationChanges) {
  model::Value doc =
      testing::publication({"[" + square("shape_a", 0) + "]"}, "[" + square("shape_m", 0) + "]");
  SceneCache cache;
  const PageScene* first = cache.page(doc, nullptr, 0);
  ASSERT_NE(first, nullptr);
  // One node comes from the master and one from the page; passing false below drops the master's.
  EXPECT_EQ(first->nodes.size(), 2u);
  EXPECT_EQ(cache.page(doc, nullptr, 0), first);
  EXPECT_NE(cache.page(doc, nullptr, 0, false), first);
  EXPECT_EQ(cache.page(doc, nullptr, 0, false)->nodes.size(), 1u);
  EXPECT_EQ(cache.page(doc, nullptr, 3), nullptr);

  const PageScene* master = cache.master(doc, nullptr, "master_a");
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->pageId, "master_a");
  ASSERT_EQ(master->nodes.size(), 1u);
  // Opened by itself, a master shows its items as its own, so fromMaster is false.
  EXPECT_FALSE(master->nodes[0].group()->fromMaster);
  EXPECT_EQ(cache.master(doc, nullptr, "master_x"), nullptr);

  model::Value edited = doc.with("meta", model::Value::object());
  EXPECT_EQ(cache.page(edited, nullptr, 0)->nodes.size(), 2u);
}

}  // namespace
}  // namespace brisle::render
