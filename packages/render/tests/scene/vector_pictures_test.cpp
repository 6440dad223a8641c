// SVG pictures through the vector picture seam, with a stand-in expander:
// where the drawing lands in its frame, when it stays a placeholder, and
// how often the expander is asked.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "brisle/model/asset_store.h"
#include "brisle/render/page_scene.h"
#include "brisle/render/vector_pictures.h"
#include "scene_fixtures.h"

namespace brisle::render {
namespace {

using testing::publication;
using testing::withAssets;

// A 40 × 20 pt frame at (10, 10) showing asset_svg through its content
// rectangle.
model::Value svgFrame(const std::string& content) {
  // The content rectangle is spliced in as JSON, relative to the frame's own corner. The asset's
  // mime type is what marks the picture as SVG.
  model::Value doc = publication({R"([{"id":"image_v","type":"image","x":10,"y":10,
      "width":40,"height":20,"clip":{"kind":"rect","cornerRadius":0},
      "assetId":"asset_svg","content":)" +
                                  content + "}]"});
  return withAssets(doc, R"({"asset_svg":{"kind":"image","mime":"image/svg+xml"}})");
}

// A 100 × 50 pt drawing holding one filled square from (60, 0) to (80, 20).
VectorPicture square() {
  // The square sits off centre in the drawing, so a wrong offset and a wrong scale both show up in
  // its mapped bounds.
  PathNode path;
  path.path = {model::moveTo(60, 0), model::lineTo(80, 0), model::lineTo(80, 20),
               model::lineTo(60, 20), model::closePath()};
  path.fill = Paint{};
  VectorPicture picture;
  picture.width = 100;
  picture.height = 50;
  picture.nodes.push_back(SceneNode{std::move(path)});
  return picture;
}

// Registers a counting expander for as long as the object lives. With draws set to false it
// reports failure instead of returning the square.
struct Expansions {
  int calls = 0;
  std::function<void()> remove;
  explicit Expansions(bool draws = true) {
    // The callback holds a pointer to this object, so the object must stay where it was built and
    // outlive the registration.
    remove = setVectorPictureExpander(
        [this, draws](std::string_view, const model::Bytes&) -> std::optional<VectorPicture> {
          ++calls;
          if (!draws) return std::nullopt;
          return square();
        });
  }
  // Unregistering here keeps the expander from leaking into the next test, even when an assertion
  // leaves the test early.
  ~Expansions() { remove(); }
};

// Builds the first page without a text layout and returns a copy of the children of its first
// node, the frame's group. The copy is needed because the scene ends with this function.
SceneNodes frameChildren(const model::Value& doc, const model::AssetStore* store) {
  PageSceneOptions options;
  options.availableAssets = store;
  PageScene scene = buildPageScene(doc, nullptr, 0, options);
  return scene.nodes.at(0).group()->children;
}

// The page-space corners of every path, and the clip of the picture.
model::Rect mappedBounds(const SceneNodes& nodes) {
  // Bounds are relative to the nodes handed in, as transforms above them are not seen. Only the
  // first operand of each command is read, which is enough for straight lines but not for curves.
  // Without any path the starting values remain and the size comes out negative.
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  walkScene(nodes, [&](const SceneNode& node, const model::Matrix& m) {
    if (!node.path()) return;
    for (const model::PathCommand& command : node.path()->path) {
      if (command.op == model::PathOp::Close) continue;
      const model::Point p = model::applyToPoint(m, command.points[0]);
      left = std::min(left, p.x), right = std::max(right, p.x);
      top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
  });
  return {left, top, right - left, bottom - top};
}

TEST(VectorPictures, TheDrawingFillsTheContentRectangleInsideTheClip) {
  struct Case {
    const char* content;
    model::Rect square;  // in item space
  };
  // The scale is the content size over the drawing size. In the first case 40 / 100 = 20 / 50 =
  // 0.4, which puts the square's left edge at 60 · 0.4 = 24 with a side of 20 · 0.4 = 8. In the
  // second the scale is 1, so the corner moves to (60 - 55, 0 - 2) = (5, -2), partly above the
  // frame, where the clip cuts it.
  const Case cases[] = {
      // The whole drawing squeezed into the frame: 0.4 × 0.4.
      {R"({"x":0,"y":0,"width":40,"height":20})", {24, 0, 8, 8}},
      // Cropped: the drawing at its natural size moved 55 pt left and 2 pt up.
      {R"({"x":-55,"y":-2,"width":100,"height":50})", {5, -2, 20, 20}},
  };
  Expansions expansions;
  model::AssetStore store;
  store.set("asset_svg", model::Bytes{'<', 's', 'v', 'g', '/', '>'});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    SceneNodes children = frameChildren(svgFrame(c.content), &store);
    ASSERT_EQ(testing::kindsOf(children), "group");
    const GroupNode& clipped = *children[0].group();
    ASSERT_TRUE(clipped.clip);
    // Five commands make a plain rectangle: a move, three lines and a close.
    EXPECT_EQ(clipped.clip->path.size(), 5u);
    const model::Rect got = mappedBounds(clipped.children);
    EXPECT_NEAR(got.x, c.square.x, 1e-9);
    EXPECT_NEAR(got.y, c.square.y, 1e-9);
    EXPECT_NEAR(got.width, c.square.width, 1e-9);
    EXPECT_NEAR(got.height, c.square.height, 1e-9);
  }
}

TEST(VectorPictures, WithoutAnExpanderBytesOrADrawingTheFrameStaysASvgPlaceholder) {
  const model::Value doc = svgFrame(R"({"x":0,"y":0,"width":40,"height":20})");
  model::AssetStore store;
  store.set("asset_svg", model::Bytes{'x'});
  // An assertion that fails in here returns from the lambda only, so the calls after it still run.
  auto expectPlaceholder = [&](const model::AssetStore* assets) {
    SceneNodes children = frameChildren(doc, assets);
    ASSERT_EQ(testing::kindsOf(children), "placeholder");
    EXPECT_EQ(children[0].placeholder()->reason, PlaceholderReason::Svg);
  };
  // No expander is registered yet, so the bytes alone do not produce a drawing.
  expectPlaceholder(&store);
  {
    Expansions expansions;
    expectPlaceholder(nullptr);  // every asset counts as available, but no bytes are at hand
    EXPECT_EQ(expansions.calls, 0);
  }
  expectPlaceholder(&store);  // removed again
  // The count of 1 below also shows that the earlier builds without an expander left no remembered
  // failure behind, since this one is still asked.
  Expansions nothing(false);
  expectPlaceholder(&store);
  expectPlaceholder(&store);
  EXPECT_EQ(nothing.calls, 1);  // a failure is remembered
}

TEST(VectorPictures, ExpansionsAreCachedByAssetAndBytesWithinBounds) {
  const model::Value doc = svgFrame(R"({"x":0,"y":0,"width":40,"height":20})");
  Expansions expansions;
  model::AssetStore store;
  // The first build expands and the second reuses the result, so the count stays at 1.
  store.set("asset_svg", model::Bytes{'a'});
  frameChildren(doc, &store);
  frameChildren(doc, &store);
  EXPECT_EQ(expansions.calls, 1);
  store.set("asset_svg", model::Bytes{'a'});  // equal bytes, another object
  frameChildren(doc, &store);
  EXPECT_EQ(expansions.calls, 2);

  // The other entries share this one bytes object and differ only in asset id, which is enough to
  // make each a separate entry.
  const model::SharedBytes first = store.get("asset_svg");
  // Adding as many new entries as the cache holds pushes out everything older, including
  // asset_svg. The next build of the frame must therefore expand again, and so must the one after
  // the cache is cleared.
  for (std::size_t i = 0; i < MAX_CACHED_VECTOR_PICTURES; ++i)
    vectorPicture("asset_other_" + std::to_string(i), first);
  EXPECT_EQ(expansions.calls, 2 + static_cast<int>(MAX_CACHED_VECTOR_PICTURES));
  frameChildren(doc, &store);  // the least recently used entry went first
  EXPECT_EQ(expansions.calls, 3 + static_cast<int>(MAX_CACHED_VECTOR_PICTURES));
  forgetVectorPictures();
  frameChildren(doc, &store);
  EXPECT_EQ(expansions.calls, 4 + static_cast<int>(MAX_CACHED_VECTOR_PICTURES));
}

TEST(VectorPictures, ADrawingThatShowsItselfStopsAfterOneLevel) {
  const model::Value doc = svgFrame(R"({"x":0,"y":0,"width":40,"height":20})");
  model::AssetStore store;
  store.set("asset_svg", model::Bytes{'s'});
  int calls = 0;
  // The expander builds the very page whose picture is being expanded, so the inner build asks for
  // asset_svg while the outer request is still open.
  std::function<void()> remove = setVectorPictureExpander(
      [&](std::string_view, const model::Bytes&) -> std::optional<VectorPicture> {
        ++calls;
        VectorPicture picture;
        picture.width = 40;
        picture.height = 20;
        // That inner request must yield a placeholder without calling the expander again;
        // otherwise this would recurse without end.
        picture.nodes = frameChildren(doc, &store);
        return picture;
      });
  SceneNodes children = frameChildren(doc, &store);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(testing::kindsOf(children), "group");
  // The path goes through the clip group and then the group that maps the drawing into the frame,
  // down to the nodes the expander returned.
  const SceneNodes& inner = children[0].group()->children[0].group()->children;
  ASSERT_EQ(testing::kindsOf(inner), "placeholder");
  EXPECT_EQ(inner[0].placeholder()->reason, PlaceholderReason::Svg);
  // The callback refers to locals of this test, so it has to be unregistered before they go out of
  // scope.
  remove();
}

}  // namespace
}  // namespace brisle::render
