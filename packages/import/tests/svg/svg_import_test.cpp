/*
 * Runs small SVG sources through importSvg and checks the SvgConversion that comes back: its
 * items, stories, assets, size and warnings. A test wraps a fragment with svgDocument, converts
 * it, and reads either the single top item or, through leafItems, the children of the group that
 * several drawables are gathered into. Two rules shape the expected numbers: lengths are
 * multiplied by 0.75, and the drawing is shifted so that the union of its items starts at the
 * requested position, 0, 0 by default. The tests share no state, so they can run in any order.
 */
#include "brisle/import/svg/svg_import.h"

#include <gtest/gtest.h>

#include <string>

#include "brisle/model/geometry.h"
#include "svg_test_support.h"

namespace brisle::import {
namespace {

using model::Value;
using testing::hasWarning;
using testing::leafItems;
using testing::svgDocument;

// A single drawable is returned as the shape itself, without a group around it, so the caller's
// name lands on the shape rather than on a wrapper.
TEST(SvgImport, OnePathIsOneShapeNamedByTheCaller) {
  SvgImportOptions options;
  options.name = "Logo";
  const SvgConversion result =
      importSvg(svgDocument("<path id='p' d='M0 0 L200 0 L200 100 Z' fill='red'/>"), options);
  ASSERT_EQ(result.items.size(), 1u);
  const Value& shape = result.items.front();
  EXPECT_EQ(shape["type"].asStringView(), "shape");
  EXPECT_EQ(shape["name"].asStringView(), "Logo");
  // The factor is 0.75, the ratio of a CSS pixel to a point: 200 × 0.75 = 150 and 100 × 0.75 = 75.
  EXPECT_EQ(model::itemBox(shape), (model::Rect{0, 0, 150, 75}));
  EXPECT_EQ(result.width, 150);
  EXPECT_EQ(result.height, 75);
  const Value& geometry = shape["geometry"];
  EXPECT_EQ(geometry["kind"].asStringView(), "path");
  // The geometry's viewBox equals the item's size, so the path commands are stored already scaled
  // and start at the item's own origin.
  EXPECT_EQ(geometry["viewBox"], Value::object({{"width", 150}, {"height", 75}}));
  EXPECT_EQ(model::pathToString(model::pathCommandsFromValue(geometry["commands"])),
            "M 0 0 L 150 0 L 150 75 Z");
  EXPECT_EQ(shape["fill"]["type"].asStringView(), "solid");
  EXPECT_EQ(shape["fill"]["color"],
            Value::object({{"space", "rgb"}, {"r", 1}, {"g", 0}, {"b", 0}}));
  // SVG paints no stroke unless one is given, and the item shows that as a null stroke colour.
  EXPECT_TRUE(shape["stroke"]["color"].isNull());
  EXPECT_TRUE(result.warnings.empty());
}

// The limits apply to the size after the 0.75 factor, and a single factor serves both axes so that
// proportions hold.
TEST(SvgImport, FitsTheLimitsAndNeverEnlarges) {
  const std::string wide = svgDocument("<rect width='1000' height='100'/>");
  SvgImportOptions options;
  options.maxWidth = 400;
  options.maxHeight = 400;
  options.x = 10;
  options.y = 20;
  // 1000 × 100 becomes 750 × 75; the width limit gives the factor 400 / 750, so the height is 75 ×
  // 400 / 750 = 40. The x and y options become the top left corner.
  EXPECT_EQ(model::itemBox(importSvg(wide, options).items.front()), (model::Rect{10, 20, 400, 40}));
  const std::string small = svgDocument("<rect width='10' height='10'/>");
  EXPECT_EQ(model::itemBox(importSvg(small, options).items.front()).width, 7.5);
  // Without upscale the small square stays at 10 × 0.75 = 7.5 although the limits leave room. With
  // it the square grows until it meets the 400 limit.
  options.upscale = true;
  EXPECT_EQ(model::itemBox(importSvg(small, options).items.front()).width, 400);
}

// The rect covers 10..20 and the circle 40..60 on both axes, so the union is 10..60, 50 units or
// 37.5 after scaling. The group starts at 0, 0 because the empty margin before the union is
// dropped.
TEST(SvgImport, SeveralItemsAreOneGroupOnTheirUnion) {
  const SvgConversion result = importSvg(
      svgDocument("<rect x='10' y='10' width='10' height='10'/><circle cx='50' cy='50' r='10'/>"));
  ASSERT_EQ(result.items.size(), 1u);
  const Value& group = result.items.front();
  EXPECT_EQ(group["type"].asStringView(), "group");
  // Without a name in the options the group is called "SVG", while a child without an id is named
  // after its element.
  EXPECT_EQ(group["name"].asStringView(), "SVG");
  EXPECT_EQ(model::itemBox(group), (model::Rect{0, 0, 37.5, 37.5}));
  ASSERT_EQ(group["children"].size(), 2u);
  EXPECT_EQ(group["children"][0]["name"].asStringView(), "rect");
  // Children are placed relative to the same origin as the group: the circle starts at 40 - 10 =
  // 30 units, which is 22.5, and its 20 units of diameter become 15.
  EXPECT_EQ(model::itemBox(group["children"][1]), (model::Rect{22.5, 22.5, 15, 15}));
}

TEST(SvgImport, RectCornersTakeTheOtherRadiusAndAreClamped) {
  // Returns the horizontal and vertical radius the importer really used, read back from the path.
  // Command 0 is the move, command 1 the top edge and command 2 the first corner curve, whose
  // third point is its end. A change in the order of the emitted commands breaks these indexes.
  const auto corner = [](std::string_view attributes) {
    const SvgConversion result =
        importSvg(svgDocument("<rect width='40' height='20' " + std::string(attributes) + "/>"));
    const model::PathCommands commands =
        model::pathCommandsFromValue(result.items.front()["geometry"]["commands"]);
    // The first point is (x + rx, y) scaled by 0.75; the first arc ends at (w, ry).
    return std::pair{commands[0].points[0].x / 0.75, commands[2].points[2].y / 0.75};
  };
  EXPECT_EQ(corner("rx='5'"), (std::pair{5.0, 5.0}));
  // A radius of auto counts as not given, so rx takes over the 4 of ry.
  EXPECT_EQ(corner("ry='4' rx='auto'"), (std::pair{4.0, 4.0}));
  // The missing ry first becomes 30 as well; then the radii are cut to half the sides separately,
  // 40 / 2 = 20 and 20 / 2 = 10.
  EXPECT_EQ(corner("rx='30'"), (std::pair{20.0, 10.0}));
  const SvgConversion square = importSvg(svgDocument("<rect width='40' height='20'/>"));
  // Five commands suffice for a move, three lines and a close, so a rect without radii carries no
  // corner curves.
  EXPECT_EQ(square.items.front()["geometry"]["commands"].size(), 5u);
}

// Covers separate reasons for drawing nothing: no size, too few points, no paint, hidden, not
// displayed, or only defined. They end in the same warning, so a caller sees why the result is
// empty.
TEST(SvgImport, ShapesWithoutSizeOrPaintGiveNothing) {
  // The polyline has three numbers, which make only one complete point. The line has a length but
  // no stroke, and a line has no area that the default fill could cover.
  const char* const bodies[] = {
      "<rect width='0' height='10'/>",
      "<circle r='-1'/>",
      "<ellipse rx='0' ry='0'/>",
      "<polyline points='1 2 3'/>",
      "<rect width='10' height='10' fill='none'/>",
      "<line x1='0' y1='0' x2='10' y2='10'/>",
      "<rect width='10' height='10' visibility='hidden'/>",
      "<g display='none'><rect width='10' height='10'/></g>",
      "<defs><rect width='10' height='10'/></defs>",
  };
  for (const char* body : bodies) {
    const SvgConversion result = importSvg(svgDocument(body));
    EXPECT_TRUE(result.items.empty()) << body;
    EXPECT_TRUE(hasWarning(result, "The SVG contains nothing drawable.")) << body;
  }
  // A source without an <svg> root gets its own message, and comparing the whole list shows that
  // the "nothing drawable" one is not added to it.
  EXPECT_EQ(importSvg("<html/>").warnings, std::vector<std::string>{"No <svg> element found."});
}

// Stroke measures go through the same matrix as the geometry: scale(2) times 0.75 is 1.5, so the
// width 3 becomes 4.5. The red fill is dropped because a line encloses nothing.
TEST(SvgImport, StrokesScaleWithTheMatrix) {
  const SvgConversion result = importSvg(svgDocument(
      "<g transform='scale(2)'><line x2='100' stroke='blue' stroke-width='3' "
      "stroke-dasharray='1 2 3' stroke-linecap='round' stroke-linejoin='bevel' fill='red'/></g>"));
  const Value& line = result.items.front();
  EXPECT_EQ(line["fill"]["type"].asStringView(), "none");
  EXPECT_EQ(line["stroke"]["width"], 4.5);
  // A dash list with an odd count is repeated once so that dashes and gaps pair up: 1 2 3 becomes
  // 1 2 3 1 2 3, then each value is multiplied by 1.5.
  EXPECT_EQ(line["stroke"]["dash"], Value::array({1.5, 3, 4.5, 1.5, 3, 4.5}));
  EXPECT_EQ(line["stroke"]["cap"].asStringView(), "round");
  EXPECT_EQ(line["stroke"]["join"].asStringView(), "bevel");
  // The omitted y values default to 0, so the box has no height. The line must still be kept,
  // since its stroke is visible.
  EXPECT_EQ(model::itemBox(line), (model::Rect{0, 0, 150, 0}));
}

// The four items settle the fill in different ways: a type rule against inheritance, !important
// against a class and an attribute, an inline style against a class, and an explicit inherit. The
// rule g > rect would match the three rects and outrank the plain rect rule, so applying it would
// turn the first one black and fail the test.
TEST(SvgImport, StyleCascade) {
  const SvgConversion result = importSvg(svgDocument(
      "<style>.warm { fill: orange } #special { fill: green !important } rect { fill: gray }"
      " g > rect { fill: black } a:hover { fill: red }</style>"
      "<g fill='blue' opacity='0.5'>"
      "<rect id='inherits' width='10' height='10'/>"
      "<rect id='special' class='warm' width='10' height='10' fill='purple'/>"
      "<rect id='inline' class='warm' width='10' height='10' style='fill:#00f; opacity:.5'/>"
      "<circle id='inherit' r='5' fill='inherit'/></g>"));
  const std::vector<Value> items = leafItems(result);
  ASSERT_EQ(items.size(), 4u);
  const auto red = [](const Value& item) { return item["fill"]["color"]["r"].asNumber(); };
  const auto blue = [](const Value& item) { return item["fill"]["color"]["b"].asNumber(); };
  EXPECT_NEAR(red(items[0]), 0.502, 1e-4);  // the rect rule beats the inherited blue
  // The !important green wins over the class's orange and the purple attribute. Green is 128 / 255
  // = 0.50196, which is stored as 0.502.
  EXPECT_EQ(items[1]["fill"]["color"]["g"].asNumber(), 0.502);
  EXPECT_EQ(blue(items[2]), 1);
  // Opacity is not inherited but multiplied down the tree: 0.5 of the <g> times 0.5 of the rect is
  // 0.25. The circle below has none of its own and keeps the 0.5.
  EXPECT_EQ(items[2]["opacity"], 0.25);
  EXPECT_EQ(blue(items[3]), 1);
  EXPECT_EQ(items[3]["opacity"], 0.5);
  EXPECT_TRUE(hasWarning(result, "Unsupported CSS selectors ignored: g > rect, a:hover"));
}

// Checks where copies land, how unresolved references are reported, and that three forms of
// circular reference end with a warning and a single drawn rect.
TEST(SvgImport, UseDrawsItsTargetAgainAndCutsCycles) {
  const SvgConversion copies = importSvg(
      svgDocument("<defs><rect id='r' width='10' height='10'/></defs>"
                  "<use href='#r' x='20'/><use xlink:href='#r' x='40' transform='translate(0 10)'/>"
                  "<use href='#missing'/><use/>"));
  const std::vector<Value> items = leafItems(copies);
  // The rect in <defs> is not drawn itself, and the two unresolved uses add no items, so only the
  // two copies remain.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(model::itemBox(items[0]).x, 0);
  // The copies start at x = 20 and x = 40, so the union begins at 20: (40 - 20) × 0.75 = 15
  // across, and the translate gives 10 × 0.75 = 7.5 down.
  EXPECT_EQ(model::itemBox(items[1]), (model::Rect{15, 7.5, 7.5, 7.5}));
  EXPECT_TRUE(hasWarning(copies, "<use> reference #missing not found."));
  EXPECT_TRUE(hasWarning(copies, "<use> reference (empty) not found."));

  const SvgConversion cycle = importSvg(
      svgDocument("<g id='loop'><rect width='1' height='1'/><use href='#loop' x='1'/></g>"));
  EXPECT_TRUE(hasWarning(cycle, "<use> nesting too deep (cycle?)."));
  // The group itself; the use inside it that would draw it again is cut.
  EXPECT_EQ(leafItems(cycle).size(), 1u);

  // Two such uses would double the copies at every level.
  const SvgConversion fanOut =
      importSvg(svgDocument("<g id='g1'><use href='#g1' x='2'/><use href='#g1' x='4'/>"
                            "<rect width='1' height='1'/></g><use href='#root'/>",
                            "id='root'"));
  // The last use refers to the root element, which gets its id through the second argument of
  // svgDocument. It also stands inside its own target, so it is cut and the rect is not drawn a
  // second time.
  EXPECT_TRUE(hasWarning(fanOut, "<use> nesting too deep (cycle?)."));
  EXPECT_EQ(leafItems(fanOut).size(), 1u);

  // Uses that refer to each other without standing inside one another stop
  // at the nesting limit.
  const SvgConversion chain = importSvg(
      svgDocument("<use id='a' href='#b'/><use id='b' href='#a'/><rect width='1' height='1'/>"));
  EXPECT_TRUE(hasWarning(chain, "<use> nesting too deep (cycle?)."));
  // The rect after the two uses is still imported: reaching the nesting limit ends that expansion,
  // not the whole conversion.
  EXPECT_EQ(leafItems(chain).size(), 1u);
}

TEST(SvgImport, UseInsideDeepNestingStopsAtTheWalkDepth) {
  // A chain of 16 groups, each 200 levels deep and using the next one: each
  // <use> stacks 200 more levels of nesting.
  std::string body = "<defs>";
  for (int k = 0; k < 16; ++k) {
    body += "<g id='g" + std::to_string(k) + "'>";
    for (int i = 0; i < 200; ++i)
      body += "<g>";
    body += "<rect width='1' height='1'/><use href='#g" + std::to_string(k + 1) + "'/>";
    for (int i = 0; i < 200; ++i)
      body += "</g>";
    body += "</g>";
  }
  // The empty g16 gives the last use of the chain a target, so a missing reference cannot be what
  // ends the expansion.
  body += "<g id='g16'/></defs><use href='#g0'/>";
  const SvgConversion result = importSvg(svgDocument(body));
  EXPECT_TRUE(hasWarning(result, "<use> nesting too deep (cycle?)."));
  // Fewer copies than the 16 uses would allow: the depth ends it first.
  EXPECT_GT(leafItems(result).size(), 1u);
  // Each group of the chain draws one rect, so an uncut walk would give 16. The exact count is
  // left open, because it depends on the depth limit and not on a promise to the caller.
  EXPECT_LT(leafItems(result).size(), 16u);
}

// The use supplies the size of the viewport: the 10 unit viewBox fills 20 units, so the rect
// doubles to 20, which is 15 after scaling. The symbol draws nothing by itself, and the small rect
// at 0, 0 holds the union's origin so that x = 10 shows up as 7.5.
TEST(SvgImport, SymbolsOpenAViewport) {
  const SvgConversion result = importSvg(
      svgDocument("<symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10'/></symbol>"
                  "<rect width='1' height='1'/><use href='#s' x='10' width='20' height='20'/>"));
  const std::vector<Value> items = leafItems(result);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(model::itemBox(items[1]), (model::Rect{7.5, 0, 15, 15}));
}

TEST(SvgImport, ElementVisitsAreBounded) {
  // Ten uses of ten uses of ... of one group: 10^6 visits without the limit.
  std::string body = "<rect width='1' height='1'/><defs><g id='l0'/>";
  for (int level = 1; level <= 6; ++level) {
    body += "<g id='l" + std::to_string(level) + "'>";
    for (int i = 0; i < 10; ++i)
      body += "<use href='#l" + std::to_string(level - 1) + "'/>";
    body += "</g>";
  }
  body += "</defs><use href='#l6'/>";
  const SvgConversion result = importSvg(svgDocument(body));
  EXPECT_TRUE(hasWarning(
      result, "The SVG has too many elements (or <use> expansions); the rest was not imported."));
  // The rect stands before the expansion, so it is already converted when the limit is reached and
  // must survive. The group l0 is empty, so the visits themselves add no items.
  EXPECT_EQ(leafItems(result).size(), 1u);
}

// One copy has 2001 commands, the move and 2000 lines, so 600 copies would need 1,200,600.
TEST(SvgImport, PathCommandsAreBounded) {
  std::string data = "M0 0";
  for (int i = 0; i < 2000; ++i)
    data += " L" + std::to_string(i) + " 1";
  std::string body = "<defs><path id='p' d='" + data + "'/></defs>";
  for (int i = 0; i < 600; ++i)
    body += "<use href='#p'/>";
  const SvgConversion result = importSvg(svgDocument(body));
  EXPECT_TRUE(hasWarning(result, "The SVG has too many path commands; the rest was not imported."));
  // The budget is a million commands and only whole copies count: 499 × 2001 = 998,499 fits, while
  // a 500th copy would reach 1,000,500. The integer division gives the same 499.
  EXPECT_EQ(leafItems(result).size(), 1000000u / 2001u);
}

// An effect that cannot be reproduced costs a warning but not the shape, so both rects remain. The
// whole list is compared, which also fixes its order and shows that filter='none' adds nothing.
TEST(SvgImport, EffectsAreIgnoredWithWarnings) {
  const SvgConversion result = importSvg(
      svgDocument("<rect width='5' height='5' clip-path='url(#c)' mask='url(#m)' "
                  "filter='url(#f)'/><rect width='5' height='5' filter='none'/><blink/>"));
  EXPECT_EQ(leafItems(result).size(), 2u);
  EXPECT_EQ(result.warnings,
            (std::vector<std::string>{"Clipping paths are ignored.", "Masks are ignored.",
                                      "Filter effects are ignored.",
                                      "Unsupported element <blink> ignored."}));
}

TEST(SvgImport, NestedSvgAndViewBox) {
  const SvgConversion result = importSvg(
      "<svg viewBox='0 0 100 50' width='200'><svg x='50' width='50' height='50' "
      "viewBox='0 0 10 10'><rect width='10' height='10'/></svg><rect width='1' height='1'/></svg>");
  const std::vector<Value> items = leafItems(result);
  ASSERT_EQ(items.size(), 2u);
  // The root doubles everything; the inner viewport maps 10 units onto 50.
  EXPECT_EQ(model::itemBox(items[0]), (model::Rect{75, 0, 75, 75}));
}

// Text yields two linked objects, a frame among the items and a story in its own list. Sizes
// follow the usual factor: font size 20 becomes 15.
TEST(SvgImport, TextBecomesAFrameWithItsOwnStory) {
  const SvgConversion result = importSvg(
      svgDocument("<text x='10 20' y='30' font-family=\"'Open Sans', serif\" font-size='20' "
                  "font-weight='bold' text-anchor='middle' fill='#ff0000' xml:lang='de'>"
                  "<tspan>  Hello   world </tspan><tspan x='10' dy='24'>Second</tspan></text>"));
  ASSERT_EQ(result.items.size(), 1u);
  const Value& frame = result.items.front();
  EXPECT_EQ(frame["type"].asStringView(), "text");
  ASSERT_EQ(result.stories.size(), 1u);
  const Value& story = result.stories.front();
  EXPECT_EQ(frame["storyId"], story["id"]);
  // Frame and story refer to each other by id, and both directions must agree.
  EXPECT_EQ(story["frameIds"], Value::array({frame["id"]}));
  // The second tspan sets its own x and a dy, so it starts a new paragraph rather than continuing
  // the line.
  ASSERT_EQ(story["paragraphs"].size(), 2u);
  const Value& first = story["paragraphs"][0];
  // Leading, trailing and repeated spaces are collapsed, which leaves the 11 code points that the
  // width below is computed from.
  EXPECT_EQ(first["runs"][0]["text"].asStringView(), "Hello world");
  EXPECT_EQ(story["paragraphs"][1]["runs"][0]["text"].asStringView(), "Second");
  EXPECT_EQ(first["props"]["align"].asStringView(), "center");
  EXPECT_EQ(first["props"]["lineSpacing"], Value::object({{"mode", "multiple"}, {"value", 1.2}}));
  const Value& props = first["runs"][0]["props"];
  EXPECT_EQ(props["fontSize"], 15);
  EXPECT_EQ(props["fontFamily"].asStringView(), "Open Sans");
  EXPECT_EQ(props["fontWeight"], 700);
  EXPECT_EQ(props["lang"].asStringView(), "de");
  EXPECT_EQ(props["color"]["r"], 1);
  EXPECT_EQ(frame["insets"]["top"], 0);
  // The box is only an estimate: the frame grows so its first line is never lost.
  EXPECT_EQ(frame["autoFit"].asString(), "grow");
  // 11 code points at 0.62 em plus half an em, centred on x = 10.
  const double width = 11 * 20 * 0.62 + 10;
  // 11 × 20 × 0.62 + 10 = 146.4 units, or 109.8 after scaling. "Hello world" decides the width
  // because it is longer than "Second".
  EXPECT_NEAR(model::itemBox(frame).width, width * 0.75, 1e-3);
  EXPECT_NEAR(result.width, width * 0.75, 1e-9);
  EXPECT_TRUE(hasWarning(
      result, "Text was converted to text frames; font, position and spacing are approximate."));
}

// Covers the values that are mapped, left out or only approximated: the generic monospace family
// gets a concrete font, and the rotated text is kept but set straight, with a warning.
TEST(SvgImport, TextDetails) {
  const SvgConversion rotated = importSvg(
      svgDocument("<text transform='rotate(30)' font-family='monospace' font-style='italic' "
                  "text-decoration='underline' direction='rtl' fill='none'>abc</text>"));
  const Value& story = rotated.stories.front();
  const Value& props = story["paragraphs"][0]["runs"][0]["props"];
  EXPECT_EQ(props["fontFamily"].asStringView(), "Noto Sans Mono");
  EXPECT_EQ(props["fontStyle"].asStringView(), "italic");
  EXPECT_TRUE(props["underline"].isTrue());
  // Properties without a usable value are absent rather than null, here the colour for fill='none'
  // and the weight that was never given.
  EXPECT_FALSE(props.has("color"));
  EXPECT_FALSE(props.has("fontWeight"));
  EXPECT_EQ(story["paragraphs"][0]["props"]["direction"].asStringView(), "rtl");
  EXPECT_TRUE(hasWarning(rotated, "Rotated or skewed text was placed unrotated."));
  // Text that collapses to nothing and hidden text leave no empty frame behind.
  EXPECT_TRUE(importSvg(svgDocument("<text>   </text>")).items.empty());
  EXPECT_TRUE(importSvg(svgDocument("<text visibility='hidden'>a</text>")).items.empty());
}

// A 1 × 1 PNG.
constexpr std::string_view PNG_DATA =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGA"
    "hKmMIQAAAABJRU5ErkJggg==";

TEST(SvgImport, EmbeddedPicturesBecomePictureFrames) {
  const SvgConversion result =
      importSvg(svgDocument("<image id='pic' x='10' y='10' width='40' height='20' href='" +
                            std::string(PNG_DATA) + "'/><use href='#pic' x='100'/>"));
  const std::vector<Value> items = leafItems(result);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["type"].asStringView(), "image");
  // Fitted into the box keeping its proportions, centred.
  EXPECT_EQ(model::itemBox(items[0]), (model::Rect{0, 0, 15, 15}));
  EXPECT_EQ(items[0]["wrap"]["mode"].asStringView(), "none");
  ASSERT_EQ(result.assets.size(), 1u);  // both copies show one asset
  EXPECT_EQ(items[1]["assetId"], result.assets[0].meta["id"]);
  EXPECT_EQ(result.assets[0].meta["mime"].asStringView(), "image/png");
  EXPECT_EQ(result.assets[0].meta["pixelWidth"], 1);
  EXPECT_EQ(result.assets[0].meta["byteLength"], result.assets[0].bytes->size());
}

// The pictures have a valid size, so only the href can be the reason for the refusal. A data URL
// without a media type is reported as unknown.
TEST(SvgImport, PicturesThatCannotBePlaced) {
  struct Case {
    std::string_view href;
    std::string_view warning;
  };
  const Case cases[] = {
      {"", "<image> without href ignored."},
      {"picture.png", "Linked (non-embedded) images are not imported."},
      {"data:image/svg+xml;base64,PHN2Zy8+",
       "Embedded image of type image/svg+xml is not supported."},
      {"data:;base64,AAAA", "Embedded image of type unknown is not supported."},
  };
  for (const Case& c : cases) {
    const SvgConversion result =
        importSvg(svgDocument("<image width='5' height='5' href='" + std::string(c.href) + "'/>"));
    EXPECT_TRUE(result.items.empty()) << c.href;
    EXPECT_TRUE(hasWarning(result, c.warning)) << c.href;
  }
}

}  // namespace
}  // namespace brisle::import
