/*
 * Feeds hand-made line layouts to the text part of the scene builder and checks the nodes it
 * appends: their order, their positions and the link areas. No real typesetting runs, so every
 * coordinate follows from the numbers given to the run and line helpers. A last test covers how a
 * frame's layout is looked up when an item comes from a master.
 */
#include <gtest/gtest.h>

#include "brisle/model/json.h"
#include "brisle/render/page_scene.h"
#include "scene_fixtures.h"

namespace brisle::render {
namespace {

using testing::kindsOf;

// The run spans x to x + glyphs · advance, so runAt(10, 5, 2, a) covers 10 to 20. Zero glyphs give
// a run that has a place in the line but no extent.
typeset::GlyphRun runAt(double x, double advance, int glyphs, const std::string& link) {
  typeset::GlyphRun run;
  run.fontId = "face";
  run.fontSize = 10;
  run.link = link;
  run.color = model::parseJson(R"({"space":"swatch","id":"sw_red"})");
  for (int i = 0; i < glyphs; ++i)
    run.glyphs.push_back({static_cast<std::uint32_t>(i + 1), x + i * advance, 20, advance, i});
  return run;
}

// Runs share the baseline at 20. The line's box reaches from 20 - 8 = 12 down to 20 + 3 = 23.
typeset::LineLayout lineWith(std::vector<typeset::GlyphRun> runs) {
  typeset::LineLayout line;
  line.baseline = 20;
  line.ascent = 8;
  line.descent = 3;
  line.runs = std::move(runs);
  return line;
}

std::vector<LinkNode> linksOf(const SceneNodes& nodes) {
  std::vector<LinkNode> links;
  for (const SceneNode& node : nodes)
    if (const LinkNode* link = node.link()) links.push_back(*link);
  return links;
}

TEST(FrameTextNodes, DecorationsSandwichTheGlyphs) {
  // The decorations are added as underline, highlight, strikethrough, yet the highlight must come
  // out before the glyphs and the other two after them. An underline at 22 of thickness 1 starts
  // at 21.5; a strikethrough at 17 of thickness 2 covers 16 to 18.
  typeset::LineLayout line = lineWith({runAt(0, 5, 2, ""), runAt(10, 5, 0, "")});
  model::Value yellow = model::parseJson(R"({"space":"rgb","r":1,"g":1,"b":0})");
  line.decorations.push_back({typeset::DecorationKind::Underline, 0, 10, 22, 1, yellow});
  line.decorations.push_back({typeset::DecorationKind::Highlight, 0, 10, 11, 10, yellow});
  line.decorations.push_back({typeset::DecorationKind::Strikethrough, 0, 10, 17, 2, yellow});
  model::Value doc = testing::publication({"[]"});
  SceneNodes nodes;
  frameTextNodes(doc, {line}, nodes);
  // The run without glyphs emits nothing.
  ASSERT_EQ(kindsOf(nodes), "path glyphs path path");
  EXPECT_EQ(nodes[0].path()->path[0].points[0], (model::Point{0, 11}));    // band from its top
  EXPECT_EQ(nodes[2].path()->path[0].points[0], (model::Point{0, 21.5}));  // centred lines
  EXPECT_EQ(nodes[3].path()->path[2].points[0], (model::Point{10, 18}));
  EXPECT_EQ(nodes[1].glyphs()->color, (ResolvedColor{ColorSpace::Rgb, 1, 0, 0}));
}

TEST(FrameTextNodes, LinkAreasMergeAcrossTouchingRunsOfOneUrl) {
  struct Case {
    const char* name;
    std::vector<typeset::GlyphRun> runs;
    std::vector<std::pair<double, double>> areas;  // left, width
  };
  const std::string a = "https://a.example", b = "https://b.example";
  // A gap of 0.4 still merges and is included in the area, 10.4 + 10 = 20.4 wide, while a gap of 1
  // splits it. A run with another link, or with none, ends the area even if it has no width and
  // the linked runs touch.
  const Case cases[] = {
      {"touching, same URL", {runAt(0, 5, 2, a), runAt(10, 5, 2, a)}, {{0, 20}}},
      {"within half a point", {runAt(0, 5, 2, a), runAt(10.4, 5, 2, a)}, {{0, 20.4}}},
      {"apart", {runAt(0, 5, 2, a), runAt(11, 5, 2, a)}, {{0, 10}, {11, 10}}},
      {"another URL between",
       {runAt(0, 5, 2, a), runAt(10, 5, 2, b), runAt(20, 5, 2, a)},
       {{0, 10}, {10, 10}, {20, 10}}},
      {"a plain run between",
       {runAt(0, 5, 2, a), runAt(10, 5, 0, ""), runAt(10, 5, 2, a)},
       {{0, 10}, {10, 10}}},
  };
  model::Value doc = testing::publication({"[]"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneNodes nodes;
    frameTextNodes(doc, {lineWith(c.runs)}, nodes);
    std::vector<LinkNode> links = linksOf(nodes);
    ASSERT_EQ(links.size(), c.areas.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
      EXPECT_DOUBLE_EQ(links[i].x, c.areas[i].first);
      EXPECT_DOUBLE_EQ(links[i].width, c.areas[i].second);
      // The area takes the line's height, not the font size: top 20 - 8 = 12, height 8 + 3 = 11.
      EXPECT_EQ(links[i].y, 12);
      EXPECT_EQ(links[i].height, 11);
    }
  }
}

TEST(FrameLayoutFor, MasterFramesPreferTheirPageCopy) {
  // A page's own copy is stored under "page id/item id" and the shared one under the plain item
  // id. The copy is consulted only when the flag marks a master item; page_2 has no copy and falls
  // back to the shared frame. A missing frame or a null layout gives null.
  typeset::DocumentLayout layout;
  layout.frames["text_m"].storyId = "master";
  layout.frames["page_1/text_m"].storyId = "page";
  EXPECT_EQ(frameLayoutFor(&layout, "page_1", "text_m", true)->storyId, "page");
  EXPECT_EQ(frameLayoutFor(&layout, "page_2", "text_m", true)->storyId, "master");
  EXPECT_EQ(frameLayoutFor(&layout, "page_1", "text_m", false)->storyId, "master");
  EXPECT_EQ(frameLayoutFor(&layout, "page_1", "text_x", true), nullptr);
  EXPECT_EQ(frameLayoutFor(nullptr, "page_1", "text_m", true), nullptr);
}

}  // namespace
}  // namespace brisle::render
