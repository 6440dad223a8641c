/*
 * Builds scenes from small JSON publications and inspects the node tree that comes out. Items
 * become groups holding paths, glyphs, pictures or placeholders, and many checks look at the order
 * of nodes, since later nodes paint over earlier ones. Text and table tests hand in a ready layout
 * keyed by item id, the spread tests check which items of the facing page are carried over, and
 * the last test walks a hand-made tree. Custom item kinds live in a registry that outlasts a call,
 * so their test removes what it registers.
 */
#include <gtest/gtest.h>

#include "brisle/model/asset_store.h"
#include "brisle/render/item_kinds.h"
#include "brisle/render/page_scene.h"
#include "scene_fixtures.h"

namespace brisle::render {
namespace {

using testing::findItemGroup;
using testing::kindsOf;
using testing::publication;
using testing::withAssets;
using testing::withSetup;

constexpr const char* BLACK = R"({"space":"rgb","r":0,"g":0,"b":0})";

// extra is pasted after the stroke and before the closing brace, so a non-empty one must begin
// with a comma. stroke takes a whole JSON object; the default has no colour and so paints nothing.
std::string rectShape(const std::string& id, double x, double y, double w, double h,
                      const std::string& extra = "",
                      const std::string& stroke = R"({"color":null,"width":1})") {
  return R"({"id":")" + id + R"(","type":"shape","x":)" + std::to_string(x) + R"(,"y":)" +
         std::to_string(y) + R"(,"width":)" + std::to_string(w) + R"(,"height":)" +
         std::to_string(h) +
         R"(,"geometry":{"kind":"rect","cornerRadius":0},
            "fill":{"type":"solid","color":{"space":"rgb","r":1,"g":0,"b":0}},
            "stroke":)" +
         stroke + extra + "}";
}

TEST(PageScene, PageRecordsAndMissingPages) {
  model::Value doc = publication({"[]", "[]"});
  PageScene scene = buildPageScene(doc, nullptr, 1);
  EXPECT_EQ(scene.pageIndex, 1u);
  EXPECT_EQ(scene.pageId, "page_1");
  EXPECT_EQ(scene.width, 200);
  EXPECT_EQ(scene.height, 100);
  EXPECT_EQ(scene.bleed, 9);
  // The clip is the 200 × 100 page grown by the 9 pt bleed on all four sides: 200 + 18 by 100 +
  // 18, starting at -9.
  EXPECT_EQ(scene.clip, (model::Rect{-9, -9, 218, 118}));
  EXPECT_FALSE(scene.spine);
  // -1 means that there is no facing page, so test for it before using the value as an index.
  EXPECT_EQ(scene.partnerIndex, -1);
  EXPECT_EQ(scene.partnerOffset, 0);
  try {
    // Index 2 is one past the last page. An exception of another type would escape the handler and
    // fail the test.
    buildPageScene(doc, nullptr, 2);
    FAIL() << "no error";
  } catch (const SceneError& error) {
    EXPECT_STREQ(error.what(), "No page at index 2");
  }
}

TEST(PageScene, MasterItemsComeFirstAndCanBeLeftOut) {
  model::Value doc = publication({"[" + rectShape("shape_own", 0, 0, 10, 10) + "]"},
                                 "[" + rectShape("shape_master", 0, 0, 10, 10) + "]");
  PageScene scene = buildPageScene(doc, nullptr, 0);
  ASSERT_EQ(scene.nodes.size(), 2u);
  // Nodes are in painting order, so the master's item lies under the page's own.
  EXPECT_EQ(scene.nodes[0].group()->itemId, "shape_master");
  EXPECT_TRUE(scene.nodes[0].group()->fromMaster);
  EXPECT_EQ(scene.nodes[1].group()->itemId, "shape_own");
  EXPECT_FALSE(scene.nodes[1].group()->fromMaster);

  PageSceneOptions options;
  options.includeMaster = false;
  EXPECT_EQ(buildPageScene(doc, nullptr, 0, options).nodes.size(), 1u);
}

TEST(PageScene, ItemGroupsCarryTransformOpacityAndHiddenItemsVanish) {
  model::Value doc = publication({"[" + rectShape("shape_a", 10, 20, 30, 40, R"(,"opacity":0.5)") +
                                  "," + rectShape("shape_hidden", 0, 0, 5, 5, R"(,"hidden":true)") +
                                  R"(,{"id":"group_g","type":"group","x":0,"y":0,"width":10,
                                       "height":10,"opacity":0.25,"children":[)" +
                                  rectShape("shape_child", 0, 0, 10, 10) + "]}]"});
  PageScene scene = buildPageScene(doc, nullptr, 0);
  // Three items go in and two groups come out: the hidden one leaves no node, not even an empty
  // group.
  ASSERT_EQ(kindsOf(scene.nodes), "group group");
  const GroupNode& shape = *scene.nodes[0].group();
  EXPECT_EQ(shape.opacity, 0.5);
  ASSERT_TRUE(shape.transform);
  EXPECT_EQ(*shape.transform, model::translation(10, 20));
  const GroupNode& group = *scene.nodes[1].group();
  EXPECT_EQ(group.itemId, "group_g");
  EXPECT_EQ(group.opacity, 0.25);
  // This group at 0, 0 has its transform left unset instead of holding an identity, so readers
  // must test it before use.
  EXPECT_FALSE(group.transform);
  ASSERT_EQ(group.children.size(), 1u);
  EXPECT_EQ(group.children[0].group()->itemId, "shape_child");
}

TEST(PageScene, FramesPaintInTheirOrder) {
  const std::string stroke = std::string(R"("stroke":{"color":)") + BLACK + R"(,"width":1})";
  const std::string fill = R"("fill":{"type":"solid","color":{"space":"rgb","r":0,"g":1,"b":0}})";
  model::Value doc = publication({R"([{"id":"text_t","type":"text","x":0,"y":0,"width":50,
      "height":20,"storyId":"story_s",)" +
                                  fill + "," + stroke + R"(},
      {"id":"image_i","type":"image","x":0,"y":30,"width":50,"height":20,"assetId":"asset_p",
       "content":{"x":-5,"y":0,"width":60,"height":20},
       "clip":{"kind":"ellipse"},)" +
                                  fill + "," + stroke + "}]"});
  doc = withAssets(doc, R"({"asset_p":{"kind":"image","mime":"image/png"}})");

  // The glyphs come from this hand-made layout, so the test needs neither a font nor story text.
  typeset::DocumentLayout layout;
  typeset::FrameLayout frame;
  typeset::LineLayout line;
  line.baseline = 12;
  typeset::GlyphRun run;
  run.fontId = "Noto Sans|400|normal";
  run.glyphs.push_back({36, 4, 12, 6, 0});
  run.color = model::parseJson(BLACK);
  line.runs.push_back(run);
  frame.lines.push_back(line);
  // The key must equal the item's id, or the frame's lines are not found.
  layout.frames["text_t"] = frame;

  PageScene scene = buildPageScene(doc, &layout, 0);
  ASSERT_EQ(scene.nodes.size(), 2u);
  // A text frame: fill, border, then the text over the border.
  const SceneNodes& text = scene.nodes[0].group()->children;
  ASSERT_EQ(kindsOf(text), "path path glyphs");
  EXPECT_TRUE(text[0].path()->fill && !text[0].path()->stroke);
  EXPECT_TRUE(!text[1].path()->fill && text[1].path()->stroke);
  EXPECT_EQ(text[2].glyphs()->run.glyphs[0].glyphId, 36u);
  // A picture frame: fill, the clipped picture, then the border over it.
  const SceneNodes& picture = scene.nodes[1].group()->children;
  ASSERT_EQ(kindsOf(picture), "path group path");
  EXPECT_TRUE(picture[0].path()->fill && !picture[0].path()->stroke);
  EXPECT_TRUE(!picture[2].path()->fill && picture[2].path()->stroke);
  const GroupNode& clipped = *picture[1].group();
  ASSERT_TRUE(clipped.clip);
  // The clip is the frame's ellipse of 50 × 20, while the picture below keeps its own box from -5
  // to 55 and hangs over by 5 pt on both sides.
  EXPECT_EQ(clipped.clip->path,
            model::shapeOutline(model::parseJson(R"({"kind":"ellipse"})"), 50, 20));
  const ImageNode& image = *clipped.children.at(0).image();
  EXPECT_EQ(image.assetId, "asset_p");
  EXPECT_EQ(image.mime, "image/png");
  EXPECT_EQ((model::Rect{image.x, image.y, image.width, image.height}),
            (model::Rect{-5, 0, 60, 20}));
}

TEST(PageScene, PicturesThatCannotBeDrawnBecomePlaceholders) {
  struct Case {
    // Raw JSON, either null or a name in quotes, so that it can be pasted into the item unchanged.
    const char* assetId;
    const char* asset;  // the record filed under "asset_x"
    bool available;
    PlaceholderReason reason;
  };
  // No id gives Empty. An id without a record, a record that is not an image, and an image whose
  // bytes are not in the store all give Missing. With record and bytes present the MIME type
  // decides: SVG has its own reason, GIF and WebP are Unsupported.
  const Case cases[] = {
      {"null", R"({"kind":"image","mime":"image/png"})", true, PlaceholderReason::Empty},
      {R"("asset_gone")", R"({"kind":"image","mime":"image/png"})", true,
       PlaceholderReason::Missing},
      {R"("asset_x")", R"({"kind":"font","mime":"font/ttf"})", true, PlaceholderReason::Missing},
      {R"("asset_x")", R"({"kind":"image","mime":"image/png"})", false, PlaceholderReason::Missing},
      {R"("asset_x")", R"({"kind":"image","mime":"image/svg+xml"})", true, PlaceholderReason::Svg},
      {R"("asset_x")", R"({"kind":"image","mime":"image/gif"})", true,
       PlaceholderReason::Unsupported},
      {R"("asset_x")", R"({"kind":"image","mime":"image/webp"})", true,
       PlaceholderReason::Unsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.assetId) + " " + c.asset);
    model::Value doc = publication({std::string(R"([{"id":"image_i","type":"image","x":5,"y":5,
        "width":40,"height":30,"clip":{"kind":"rect","cornerRadius":0},"assetId":)") +
                                    c.assetId + "}]"});
    doc = withAssets(doc, std::string(R"({"asset_x":)") + c.asset + "}");
    model::AssetStore store;
    // Bytes are filed under asset_x alone, so asset_gone has neither record nor bytes.
    if (c.available) store.set("asset_x", model::Bytes{1, 2, 3});
    PageSceneOptions options;
    options.availableAssets = &store;
    PageScene scene = buildPageScene(doc, nullptr, 0, options);
    const SceneNodes& children = scene.nodes.at(0).group()->children;
    ASSERT_EQ(kindsOf(children), "placeholder");
    EXPECT_EQ(children[0].placeholder()->reason, c.reason);
    EXPECT_EQ(children[0].placeholder()->width, 40);
    EXPECT_EQ(children[0].placeholder()->height, 30);
  }
}

TEST(PageScene, LineShapesGetArrowheadsOnlyWithAStroke) {
  auto line = [](const std::string& stroke) {
    return R"([{"id":"shape_l","type":"shape","x":0,"y":0,"width":80,"height":0,
        "geometry":{"kind":"line"},"fill":{"type":"solid","color":)" +
           std::string(BLACK) + R"(},"stroke":)" + stroke +
           R"(,"arrowStart":"circle","arrowEnd":"triangle"}])";
  };
  PageScene stroked = buildPageScene(
      publication({line(std::string(R"({"color":)") + BLACK + R"(,"width":2})")}), nullptr, 0);
  const SceneNodes& nodes = stroked.nodes.at(0).group()->children;
  // The line itself comes first, then the start arrowhead, then the end one.
  ASSERT_EQ(kindsOf(nodes), "path path path");
  EXPECT_FALSE(nodes[0].path()->fill);  // lines are never filled
  // The start arrowhead sits at the box's origin, the end one at its far corner.
  EXPECT_NEAR(nodes[1].path()->path.front().points[0].x, 3.6, 1e-12);
  // With a stroke width of 2, the end arrowhead's first point lies 1 pt beyond the line's end at
  // 80.
  EXPECT_EQ(nodes[2].path()->path.front().points[0], (model::Point{81, 0}));

  // The shape has a solid fill, but a line ignores it; with no stroke colour nothing remains to
  // draw, and the item's group is dropped as well.
  PageScene bare = buildPageScene(publication({line(R"({"color":null,"width":2})")}), nullptr, 0);
  EXPECT_TRUE(bare.nodes.empty());
}

TEST(PageScene, FreePathsKeepTheirFillRule) {
  model::Value doc = publication({R"([{"id":"shape_p","type":"shape","x":0,"y":0,"width":10,
      "height":10,"geometry":{"kind":"path","viewBox":{"width":10,"height":10},
      "commands":[["M",0,0],["L",10,0],["L",10,10],["Z"]],"fillRule":"evenodd"},
      "fill":{"type":"solid","color":{"space":"rgb","r":0,"g":0,"b":0}},
      "stroke":{"color":null,"width":1}}])"});
  PageScene scene = buildPageScene(doc, nullptr, 0);
  // The string evenodd in the geometry has to arrive as FillRule::EvenOdd on the path node, where
  // it decides which enclosed areas are filled.
  EXPECT_EQ(scene.nodes.at(0).group()->children.at(0).path()->fillRule, FillRule::EvenOdd);
}

struct SpreadCase {
  const char* name;
  const char* setup;
  std::size_t pageIndex;
  // The side of the page that touches the spine; nullopt for a page without one.
  std::optional<SpineSide> spine;
  model::Rect clip;
  std::ptrdiff_t partnerIndex;
  // Horizontal distance from this page to its partner: the page width of 200, negative when the
  // partner lies to the left and 0 without one.
  double partnerOffset;
};

TEST(PageScene, SpineSidesClipsAndPartners) {
  // The bleed is cut on the spine side, where the facing page begins. With the spine on the left
  // the clip starts at 0 and is 200 + 9 wide; with it on the right it starts at -9 and ends at
  // 200. Under left binding index 0 stands alone and 1 and 2 form a pair. Right binding mirrors
  // the sides, so page 0 has its spine on the right.
  const SpreadCase cases[] = {
      {"single-sided", R"({"facingPages":false})", 1, std::nullopt, {-9, -9, 218, 118}, -1, 0},
      {"first page, left binding",
       R"({"facingPages":true})",
       0,
       SpineSide::Left,
       {0, -9, 209, 118},
       -1,
       0},
      {"left page, left binding",
       R"({"facingPages":true})",
       1,
       SpineSide::Right,
       {-9, -9, 209, 118},
       2,
       200},
      {"right page, left binding",
       R"({"facingPages":true})",
       2,
       SpineSide::Left,
       {0, -9, 209, 118},
       1,
       -200},
      {"saddle binding implies spreads",
       R"({"facingPages":false,"binding":"saddle"})",
       2,
       SpineSide::Left,
       {0, -9, 209, 118},
       1,
       -200},
      {"first page, right binding",
       R"({"facingPages":true,"bindingEdge":"right"})",
       0,
       SpineSide::Right,
       {-9, -9, 209, 118},
       -1,
       0},
  };
  for (const SpreadCase& c : cases) {
    SCOPED_TRACE(c.name);
    model::Value doc = withSetup(publication({"[]", "[]", "[]"}), c.setup);
    // The two free functions must agree with the fields that buildPageScene fills in, so both are
    // held against the same row.
    EXPECT_EQ(spineSide(doc, c.pageIndex), c.spine);
    EXPECT_EQ(pageClipRect(doc, c.pageIndex), c.clip);
    PageScene scene = buildPageScene(doc, nullptr, c.pageIndex);
    EXPECT_EQ(scene.spine, c.spine);
    EXPECT_EQ(scene.clip, c.clip);
    EXPECT_EQ(scene.partnerIndex, c.partnerIndex);
    EXPECT_EQ(scene.partnerOffset, c.partnerOffset);
  }
}

TEST(PageScene, ItemsHangingAcrossTheSpineShowOnTheFacingPage) {
  // Page 1 is a left page and page 2 its right partner.
  model::Value doc = withSetup(publication({"[]",
                                            "[" + rectShape("shape_across", 180, 10, 40, 20) + "," +
                                                rectShape("shape_near", 150, 10, 47, 20) + "," +
                                                rectShape("shape_far", 20, 10, 40, 20) + "]",
                                            "[" + rectShape("shape_own", 10, 10, 10, 10) + "]"}),
                               R"({"facingPages":true})");
  PageScene right = buildPageScene(doc, nullptr, 2);
  // The partner lies to the left, so its group comes before the page's items.
  ASSERT_EQ(kindsOf(right.nodes), "group group");
  const GroupNode& partner = *right.nodes[0].group();
  EXPECT_TRUE(partner.fromPartner);
  EXPECT_TRUE(partner.itemId.empty());
  // Partner items keep their own page's coordinates and the group moves them: x = 180 lands at -20
  // here.
  EXPECT_EQ(*partner.transform, model::translation(-200, 0));
  // shape_across spans 180 to 220 and shape_near ends at 197, close enough to the spine at 200.
  // shape_far ends at 60 and stays behind.
  ASSERT_EQ(partner.children.size(), 2u);
  // 197 + 4 reaches into the right page's clip, which starts at the spine.
  EXPECT_EQ(partner.children[0].group()->itemId, "shape_across");
  EXPECT_EQ(partner.children[1].group()->itemId, "shape_near");
  EXPECT_TRUE(partner.children[0].group()->fromPartner);
  EXPECT_EQ(right.nodes[1].group()->itemId, "shape_own");

  PageSceneOptions all;
  // Lifts the reach test, so shape_far is included although it lies wholly outside this page's
  // clip.
  all.allPartnerItems = true;
  EXPECT_EQ(buildPageScene(doc, nullptr, 2, all).nodes[0].group()->children.size(), 3u);

  // Seen from the left page, the partner's items come last.
  PageScene left = buildPageScene(doc, nullptr, 1);
  EXPECT_EQ(kindsOf(left.nodes), "group group group");
  EXPECT_FALSE(left.nodes.back().group()->fromPartner);  // shape_own is 10 pt past the spine
  PageSceneOptions allFromLeft;
  allFromLeft.allPartnerItems = true;
  const PageScene leftAll = buildPageScene(doc, nullptr, 1, allFromLeft);
  EXPECT_TRUE(leftAll.nodes.back().group()->fromPartner);
  EXPECT_EQ(*leftAll.nodes.back().group()->transform, model::translation(200, 0));
}

TEST(PageScene, WideStrokesWidenThePartnerTest) {
  const std::string thick = std::string(R"({"color":)") + BLACK + R"(,"width":4})";
  // Ends 15 pt before the spine; the stroke grows the test by 4 + 3 × 4 pt.
  std::string item = rectShape("shape_s", 150, 10, 35, 20, "", thick);
  model::Value doc =
      withSetup(publication({"[]", "[" + item + "]", "[]"}), R"({"facingPages":true})");
  PageScene right = buildPageScene(doc, nullptr, 2);
  // 185 + 16 = 201 passes the spine at 200; the margin of 4 alone would stop at 189. The page
  // itself is empty, so the one node is the partner's group.
  ASSERT_EQ(right.nodes.size(), 1u);
  EXPECT_TRUE(right.nodes[0].group()->fromPartner);
}

TEST(PageScene, TablesDrawFillsTextsAndBordersAroundMergedCells) {
  const std::string rule = std::string(R"({"color":)") + BLACK + R"(,"width":1})";
  const std::string none = R"({"color":null,"width":1})";
  const std::string cell = R"({"storyId":"story_c","rowSpan":1,"colSpan":1,"merged":false,
      "fill":{"type":"solid","color":{"space":"rgb","r":0,"g":0,"b":1}}})";
  // The anchor spans both columns. The slot it covers keeps an entry marked merged, so the grid
  // stays two by two.
  const std::string anchor = R"({"storyId":"story_a","rowSpan":1,"colSpan":2,"merged":false,
      "fill":{"type":"none"}})";
  const std::string merged = R"({"storyId":"story_m","rowSpan":1,"colSpan":1,"merged":true,
      "fill":{"type":"none"}})";
  // Two rows, two columns; the top row is one merged cell.
  model::Value doc =
      publication({R"([{"id":"table_t","type":"table","x":0,"y":0,"width":40,
      "height":20,"rows":[{"height":10},{"height":10}],"cols":[{"width":20},{"width":20}],
      "cells":[[)" +
                   anchor + "," + merged + "],[" + cell + "," + cell +
                   R"(]],"borders":{"horizontal":[)" + rule + "," + rule + "," + none +
                   R"(],"vertical":[)" + rule + "," + rule + "," + rule + "]}}]"});
  // There is one border rule more than there are rows or columns: three horizontal and three
  // vertical here.
  PageScene scene = buildPageScene(doc, nullptr, 0);
  const SceneNodes& nodes = scene.nodes.at(0).group()->children;
  // Two cell fills (the anchor has none), the top and middle horizontal
  // lines (the bottom rule has no colour), then the three vertical lines.
  ASSERT_EQ(kindsOf(nodes), "group group path path path path path");
  EXPECT_EQ(*nodes[1].group()->transform, model::translation(20, 10));
  // A segment is a move and a line, so the count is commands / 2. One segment for a line along two
  // rows means that its pieces were joined.
  auto segments = [](const SceneNode& node) { return node.path()->path.size() / 2; };
  EXPECT_EQ(nodes[2].path()->path[0].points[0], (model::Point{0, 0}));
  EXPECT_EQ(nodes[3].path()->path,
            (model::PathCommands{model::moveTo(0, 10), model::lineTo(40, 10)}));  // merged
  EXPECT_EQ(segments(nodes[4]), 1u);
  EXPECT_EQ(nodes[5].path()->path,
            (model::PathCommands{model::moveTo(20, 10),
                                 model::lineTo(20, 20)}));  // not through the anchor
  // Square caps run half the line width past the ends, which fills the corners where borders meet.
  EXPECT_EQ(nodes[3].path()->stroke->cap, LineCap::Square);
}

TEST(PageScene, TableTextComesFromTheTableLayout) {
  const std::string cell = R"({"storyId":"story_c","rowSpan":1,"colSpan":1,"merged":false,
      "fill":{"type":"none"}})";
  model::Value doc = publication({R"([{"id":"table_t","type":"table","x":0,"y":0,"width":40,
      "height":10,"rows":[{"height":10}],"cols":[{"width":20},{"width":20}],
      "cells":[[)" + cell + "," + cell +
                                  R"(]],"borders":{"horizontal":[],"vertical":[]}}])"});
  typeset::DocumentLayout layout;
  typeset::TableLayout table;
  // These sizes differ from the item's own 10 high and 20 wide, so the offset of 25 expected below
  // shows that the layout wins.
  table.rowHeights = {14};
  table.colWidths = {25, 15};
  typeset::CellLayout laidOut;
  laidOut.row = 0;
  laidOut.col = 1;
  laidOut.x = 25;
  laidOut.width = 15;
  laidOut.height = 14;
  typeset::LineLayout line;
  typeset::GlyphRun run;
  run.glyphs.push_back({5, 0, 10, 5, 0});
  line.runs.push_back(run);
  laidOut.text.lines.push_back(line);
  table.cells.push_back(laidOut);
  layout.tables["table_t"] = table;
  PageScene scene = buildPageScene(doc, &layout, 0);
  const SceneNodes& nodes = scene.nodes.at(0).group()->children;
  // There is a single group because the layout lists a cell for column 1 alone, and neither cell
  // has a fill or a border.
  ASSERT_EQ(kindsOf(nodes), "group");
  EXPECT_EQ(*nodes[0].group()->transform, model::translation(25, 0));
  EXPECT_EQ(kindsOf(nodes[0].group()->children), "glyphs");
}

TEST(PageScene, CustomItemsDrawTheirKindOrTheirBox) {
  model::Value doc = publication({R"([{"id":"custom_c","type":"custom","kind":"test.badge",
      "x":0,"y":0,"width":20,"height":10,
      "fill":{"type":"solid","color":{"space":"rgb","r":0,"g":1,"b":0}},
      "stroke":{"color":null,"width":1}}])"});
  // Nothing is registered under test.badge yet, so the item falls back to its 20 × 10 box.
  EXPECT_EQ(buildPageScene(doc, nullptr, 0).nodes.at(0).group()->children.at(0).path()->path,
            (model::PathCommands{model::moveTo(0, 0), model::lineTo(20, 0), model::lineTo(20, 10),
                                 model::lineTo(0, 10), model::closePath()}));

  // Registration returns a function that takes it back. The callback's drawables replace the box:
  // two returned, two paths.
  auto unregister =
      registerItemKind({"test.badge", [](const model::Value&) {
                          Drawable drawable;
                          drawable.path = {model::moveTo(1, 1), model::lineTo(5, 5)};
                          drawable.stroke = model::parseJson(
                              R"({"color":{"space":"rgb","r":0,"g":0,"b":0},"width":1})");
                          return std::vector<Drawable>{drawable, drawable};
                        }});
  EXPECT_EQ(kindsOf(buildPageScene(doc, nullptr, 0).nodes.at(0).group()->children), "path path");

  // A later registration replaces the first; the first's removal then does nothing.
  auto replacement =
      registerItemKind({"test.badge", [](const model::Value&) { return std::vector<Drawable>{}; }});
  unregister();
  // An empty scene shows that the replacement is still in place: it returns no drawables, whereas
  // an unregistered kind would bring the box back.
  EXPECT_TRUE(buildPageScene(doc, nullptr, 0).nodes.empty());
  replacement();
  EXPECT_EQ(findItemKind("test.badge"), nullptr);
}

TEST(WalkScene, ComposesGroupTransforms) {
  // The tree is built from the inside out, because a group is moved into its parent and has to be
  // complete by then.
  GroupNode inner;
  inner.transform = model::scaling(2);
  inner.children.push_back(SceneNode{LinkNode{"https://example.org", 0, 0, 1, 1}});
  GroupNode outer;
  outer.transform = model::translation(10, 0);
  outer.children.push_back(SceneNode{std::move(inner)});
  outer.children.push_back(SceneNode{PlaceholderNode{}});
  SceneNodes nodes;
  nodes.push_back(SceneNode{std::move(outer)});
  std::vector<std::pair<SceneNodeKind, model::Matrix>> visited;
  walkScene(nodes, [&](const SceneNode& node, const model::Matrix& matrix) {
    visited.emplace_back(node.kind(), matrix);
  });
  // Two visits for four nodes: the groups contribute their matrices but are not reported
  // themselves.
  ASSERT_EQ(visited.size(), 2u);
  EXPECT_EQ(visited[0].first, SceneNodeKind::Link);
  // Scaling applies first and the shift second: the point 1, 1 goes to 2, 2 and then to 12, 2. In
  // the other order the shift would be 20.
  EXPECT_EQ(visited[0].second, (model::Matrix{2, 0, 0, 2, 10, 0}));
  // The placeholder is the inner group's sibling, so the scale must not carry over to it.
  EXPECT_EQ(visited[1].second, model::translation(10, 0));
}

}  // namespace
}  // namespace brisle::render
