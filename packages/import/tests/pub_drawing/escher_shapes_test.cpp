// Shape records built from small drawing streams and "Contents" records:
// position, rotation, kinds, fill, line, outlines, colours and chains.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brisle/import/pub_drawing/escher_shapes.h"
#include "escher_builder.h"

namespace brisle::import {
namespace {

using namespace test;

constexpr std::int32_t PT = 12700;

// A page 200 × 100 pt; client anchors count from its centre (100, 50).
PubContents pageContents() {
  PubContents contents;
  contents.pageWidthEmu = 200 * PT;
  contents.pageHeightEmu = 100 * PT;
  contents.palette = {0x000000FF, std::nullopt, 0x00FF8000};
  return contents;
}

// The default box is 100 × 50 pt around the page centre, from (50, 25) to (150, 75); many expected
// coordinates below rest on it. buildShape looks a shape up by the sequence in its client data,
// not by the shape id 1024 + sequence.
Bytes shapeContainer(std::uint16_t type, std::uint32_t sequence, const std::vector<Prop>& props,
                     std::int32_t l = -50 * PT, std::int32_t t = -25 * PT, std::int32_t r = 50 * PT,
                     std::int32_t b = 25 * PT, std::uint32_t flags = 0xA00) {
  return container(0xF004, {fsp(type, 1024 + sequence, flags), opt(props), clientAnchor(l, t, r, b),
                            clientData(sequence)});
}

// report must stay above budget: members are initialised in declaration order, and budget is built
// from report.
struct Built {
  ImportReportBuilder report;
  ImportBudget budget{report};
  DrawingLayer layer;
  PubContents contents = pageContents();
};

std::vector<PubShape> buildOne(Built& built, const Bytes& stream, std::uint32_t sequence) {
  built.layer = readDrawingLayer(stream, built.report);
  ShapeBuilder builder(built.layer, built.contents, built.report, built.budget);
  auto shapes = builder.buildShape(sequence, {0, 0, 0, false});
  return shapes ? *shapes : std::vector<PubShape>{};
}

TEST(EscherShapes, RectangleRotatedQuarterTurnSwapsItsBox) {
  Built built;
  // Rotation is in 16.16 fixed-point degrees, hence the shift. The anchor gives the box as turned,
  // 100 × 50, so the unrotated shape is 50 × 100 around the same centre: x = 100 - 50 / 2 = 75 and
  // y = 50 - 100 / 2 = 0.
  const auto shapes = buildOne(built, drawingStream({shapeContainer(1, 5, {{4, 90u << 16}})}), 5);
  ASSERT_EQ(shapes.size(), 1u);
  const PubShape& s = shapes[0];
  EXPECT_EQ(s.type, "shape");
  EXPECT_EQ(s.id, "5");
  EXPECT_DOUBLE_EQ(s.rotation, 90);
  EXPECT_DOUBLE_EQ(s.width, 50);
  EXPECT_DOUBLE_EQ(s.height, 100);
  EXPECT_DOUBLE_EQ(s.x, 75);  // centre (100, 50) kept
  EXPECT_DOUBLE_EQ(s.y, 0);
  EXPECT_EQ(s.geometry.kind, "rect");
}

TEST(EscherShapes, TextIdWithoutContentsRecordIsATextFrame) {
  Built built;
  // Property 140 asks for 500 columns and is capped at 63. In 191, bit 17 marks bit 1 as given,
  // and bit 1 makes the frame grow with its text. No insets are set, so the defaults of 7.2 and
  // 3.6 pt apply.
  const auto shapes = buildOne(
      built, drawingStream({shapeContainer(202, 6, {{128, 77}, {140, 500}, {191, 0x20002}})}), 6);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].type, "text");
  EXPECT_EQ(shapes[0].storyId, 77u);
  EXPECT_EQ(shapes[0].columns.count, 63u);
  EXPECT_EQ(shapes[0].autoFit, "grow");
  EXPECT_DOUBLE_EQ(shapes[0].insetsPt.left, 7.2);
  EXPECT_DOUBLE_EQ(shapes[0].insetsPt.top, 3.6);
  EXPECT_EQ(shapes[0].wrap.mode, "none");  // no shape wraps around it
}

TEST(EscherShapes, LinesFillsAndGradients) {
  struct Case {
    std::string name;
    std::vector<Prop> props;
    std::vector<double> dash;
    std::string fillType;
    std::size_t stops;
  };
  // In 511 and 447 the upper half tells which bits of the lower half count: 0x80008 switches the
  // line on (bit 19 with bit 3), while 0x100000 marks bit 4 as given and leaves it 0, which
  // switches the fill off. Dashing 6 is a dash of 4 and a gap of 3 line widths, so 2 pt gives {8,
  // 6}. Focus 50 puts one colour in the middle and the other at both ends, which takes three
  // stops.
  const std::vector<Case> cases = {
      {"dashing 6 on a 2-pt line", {{511, 0x80008}, {459, 2 * PT}, {462, 6}}, {8, 6}, "solid", 0},
      {"solid line", {{511, 0x80008}}, {}, "solid", 0},
      {"gradient focus 50", {{511, 0x80008}, {384, 7}, {396, 50}}, {}, "gradient", 3},
      {"not filled", {{511, 0x80008}, {447, 0x100000}}, {}, "none", 0},
      {"pattern without a picture", {{511, 0x80008}, {384, 1}}, {}, "none", 0},
  };
  for (const Case& c : cases) {
    Built built;
    const auto shapes = buildOne(built, drawingStream({shapeContainer(1, 5, c.props)}), 5);
    ASSERT_EQ(shapes.size(), 1u) << c.name;
    ASSERT_TRUE(shapes[0].line) << c.name;
    EXPECT_EQ(shapes[0].line->dash, c.dash) << c.name;
    EXPECT_EQ(shapes[0].fill.type, c.fillType) << c.name;
    EXPECT_EQ(shapes[0].fill.stops.size(), c.stops) << c.name;
  }
  Built built;
  const auto gradient = buildOne(
      built,
      drawingStream({shapeContainer(1, 5, {{384, 7}, {396, 50}, {385, 0xFF}, {387, 0xFF0000}})}),
      5);
  ASSERT_EQ(gradient[0].fill.stops.size(), 3u);
  EXPECT_DOUBLE_EQ(gradient[0].fill.stops[1].offset, 0.5);
  EXPECT_EQ(gradient[0].fill.stops[1].color, (PubColor{1, 0, 0, {}}));  // fore
  EXPECT_EQ(gradient[0].fill.stops[0].color, (PubColor{0, 0, 1, {}}));  // back
  EXPECT_DOUBLE_EQ(gradient[0].fill.angle, 270);
  EXPECT_FALSE(gradient[0].line);
}

TEST(EscherShapes, Colours) {
  const std::vector<std::optional<std::uint32_t>> palette = {0x000000FF, std::nullopt};
  EXPECT_FALSE(resolveEscherColor(0xFFFFFFFF, palette));
  EXPECT_EQ(*resolveEscherColor(0x00FF0000, palette), (PubColor{0, 0, 1, {}}));
  // The top byte 0x08 makes the low bits a palette index, which is kept as the fourth member
  // beside the resolved colour. Index 1 has no entry and gives black.
  EXPECT_EQ(*resolveEscherColor(0x08000000, palette), (PubColor{1, 0, 0, 0}));
  EXPECT_EQ(*resolveEscherColor(0x08000001, palette), (PubColor{0, 0, 0, 1}));
  // Darken by half, lighten by half, from the base or from mid grey.
  const PubColor base{1, 0.5, 0, {}};
  // Counted from the lowest byte 0, byte 1 is the operation, 1 to darken and 2 to lighten, and
  // byte 2 the amount, here 0x80 = 128. Darkening multiplies: red becomes 1 × 128 / 255.
  // Lightening moves towards white: a blue of 0 becomes 1 - 128 / 255.
  const auto darker = *resolveEscherColor(0x10800100, palette, base);
  EXPECT_NEAR(darker.r, 128 / 255.0, 1e-9);
  EXPECT_NEAR(darker.b, 0, 1e-9);
  const auto lighter = *resolveEscherColor(0x10800200, palette, base);
  EXPECT_NEAR(lighter.b, 1 - 128 / 255.0, 1e-9);
  EXPECT_EQ(*resolveEscherColor(0x10000000, palette), (PubColor{0.5, 0.5, 0.5, {}}));
}

TEST(EscherShapes, OpenUnfilledFreeFormIsRetraced) {
  // Two sub-paths: a closed triangle, then an open stroke-only polyline.
  const Bytes vertices = arrayData(4, {0, 0, 100, 0, 100, 100, 0, 200, 100, 200, 200, 200}, 2);
  // The words read: move, two lines, close; then move, no fill, two lines, end. With no close
  // before the end word, the second sub-path stays open.
  const std::vector<std::int32_t> words = {0x4000, 0x0002, 0x6001, 0x4000, 0xAA00, 0x0002, 0x8000};
  const Bytes segments = arrayData(2, words, 1);
  Built built;
  const auto shapes = buildOne(
      built,
      drawingStream(
          {shapeContainer(0, 5, {{322, 200}, {323, 200}, {325, 0, vertices}, {326, 0, segments}})}),
      5);
  ASSERT_EQ(shapes.size(), 1u);
  const PubGeometry& g = shapes[0].geometry;
  EXPECT_EQ(g.kind, "path");
  // M L L Z, then M L L and back L L.
  ASSERT_EQ(g.commands.size(), 9u);
  EXPECT_EQ(g.commands[3].op, model::PathOp::Close);
  EXPECT_EQ(g.commands[8].op, model::PathOp::LineTo);
  // The box is 100 × 50 for a 200 × 200 rectangle: the last point is back
  // at the polyline's start.
  EXPECT_DOUBLE_EQ(g.commands[8].points[0].x, 0);
  EXPECT_DOUBLE_EQ(g.commands[8].points[0].y, 50);
}

TEST(EscherShapes, FreeFormVerticesMayReferToGuides) {
  // Guide 0 is adjust value 1 (5,400), guide 1 is guide 0 + 10,800; the
  // vertices (g0, 0), (g1, 21600), (0, 21600) in 32-bit and 16-bit entries.
  const Bytes guides = arrayData(8, {0x2000, 327, 0, 0, 0x2000, 0x400, 10800, 0}, 4);
  struct Case {
    std::uint16_t elementSize;
    std::int32_t base;
  };
  // A coordinate of base + n stands for guide n. The base is the lowest 32-bit value for 8-byte
  // vertices and 0x8000 for 4-byte ones, so each width needs its own case.
  for (const Case& c : {Case{8, std::numeric_limits<std::int32_t>::min()}, Case{4, 0x8000}}) {
    const Bytes vertices = arrayData(c.elementSize, {c.base, 0, c.base + 1, 21600, 0, 21600}, 2);
    Built built;
    const auto shapes = buildOne(built,
                                 drawingStream({shapeContainer(
                                     100, 5, {{327, 5400}, {325, 0, vertices}, {342, 0, guides}})}),
                                 5);
    ASSERT_EQ(shapes.size(), 1u);
    const model::PathCommands& commands = shapes[0].geometry.commands;
    ASSERT_EQ(commands.size(), 4u) << c.elementSize;
    // Coordinates are divided by 21,600 and scaled to the 100 × 50 box: 5,400 gives 25 and 16,200
    // gives 75.
    const std::vector<model::Point> expected = {{25, 0}, {75, 50}, {0, 50}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_DOUBLE_EQ(commands[i].points[0].x, expected[i].x) << c.elementSize << " " << i;
      EXPECT_DOUBLE_EQ(commands[i].points[0].y, expected[i].y) << c.elementSize << " " << i;
    }
  }
}

TEST(EscherShapes, LineCalloutThreeDrawsItsBoxAndARetracedLeader) {
  Built built;
  const auto shapes = buildOne(built, drawingStream({shapeContainer(52, 5, {})}), 5);
  ASSERT_EQ(shapes.size(), 1u);
  const PubGeometry& g = shapes[0].geometry;
  EXPECT_EQ(g.preset, 52);
  // The box (M L L L Z), the leader through four points and back.
  ASSERT_EQ(g.commands.size(), 5u + 4u + 3u);
  // One point is 216 units across (21,600 / 100). Commands 5 to 8 run out to the leader's far end
  // at -8,280, and 9 to 11 return to its start at -1,800; both lie left of the box.
  EXPECT_NEAR(g.commands[8].points[0].x, -8280 / 216.0, 1e-9);
  EXPECT_NEAR(g.commands[11].points[0].x, -1800 / 216.0, 1e-9);
  EXPECT_FALSE(built.report.has("shape.geometry.unknown"));
}

TEST(EscherShapes, StrokeLessTwinOfAFillLessOutlineIsDrawnOnce) {
  // The same square twice: once without stroke, once without fill, then a
  // third stroke-less square elsewhere that has no twin.
  const Bytes vertices =
      arrayData(4, {0, 0, 100, 0, 100, 100, 0, 0, 100, 0, 100, 100, 50, 50, 60, 50, 60, 60}, 2);
  // 0xAB00 drops the stroke of a sub-path and 0xAA00 its fill. The three sub-paths would take 12
  // commands; leaving out the first, whose points equal the second's, gives the expected 8.
  const Bytes segments = arrayData(2,
                                   {0x4000, 0xAB00, 0x0002, 0x6001, 0x4000, 0xAA00, 0x0002, 0x6001,
                                    0x4000, 0xAB00, 0x0002, 0x6001, 0x8000},
                                   1);
  Built built;
  const auto shapes = buildOne(
      built,
      drawingStream(
          {shapeContainer(0, 5, {{322, 200}, {323, 200}, {325, 0, vertices}, {326, 0, segments}})}),
      5);
  ASSERT_EQ(shapes.size(), 1u);
  // The fill-less square and the third one: two times M L L Z.
  EXPECT_EQ(shapes[0].geometry.commands.size(), 8u);
}

TEST(EscherShapes, EveryPresetOutlineStaysInsideItsBox) {
  // Line callouts draw their leader, the balloon its tail and the cloud
  // callout its bubbles outside the box on purpose.
  const std::set<std::uint16_t> leaders = {17, 41, 42, 43, 44,  45,  46,  47,  48,
                                           49, 50, 51, 52, 106, 178, 179, 180, 181};
  std::size_t presets = 0;
  for (std::uint16_t type = 1; type <= 202; ++type) {
    DrawingShape shape;
    shape.shapeType = type;
    ImportReportBuilder report;
    const PubGeometry g = buildGeometry(shape, 100, 50, report);
    if (g.kind != "path") continue;
    ++presets;
    ASSERT_GE(g.commands.size(), 2u) << type;
    EXPECT_EQ(g.commands[0].op, model::PathOp::MoveTo) << type;
    // Comes after the MoveTo check, so outlines allowed outside the box still have to start
    // properly.
    if (leaders.count(type) != 0 || type == 61 || type == 62 || type == 63) continue;
    for (const auto& command : g.commands) {
      for (const auto& p : command.points) {
        EXPECT_GE(p.x, -1e-9) << type;
        EXPECT_LE(p.x, 100 + 1e-9) << type;
        EXPECT_GE(p.y, -1e-9) << type;
        EXPECT_LE(p.y, 50 + 1e-9) << type;
      }
    }
  }
  // Without this floor the test would pass even if the presets fell back to another kind and were
  // skipped.
  EXPECT_GE(presets, 40u);
}

TEST(EscherShapes, UnknownPresetIsARectangleAndReported) {
  Built built;
  // A type past the preset set.
  const auto shapes = buildOne(built, drawingStream({shapeContainer(203, 5, {})}), 5);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].geometry.kind, "rect");
  EXPECT_TRUE(built.report.has("shape.geometry.unknown"));
}

TEST(EscherShapes, CalloutsPointTheirTailAtTheAdjustPoint) {
  struct Case {
    std::uint16_t type;
    std::vector<Prop> props;
    bool hasTail;
  };
  // The box is 100 × 50 pt; the default tail (1,400, 25,920) is below it.
  const std::vector<Case> cases = {
      {61, {}, true},
      {62, {}, true},
      {63, {}, true},
      {61, {{327, 10000}, {328, 10000}}, false},
      {63, {{327, 10000}, {328, 10000}}, false},
  };
  for (const Case& c : cases) {
    Built built;
    const auto shapes = buildOne(built, drawingStream({shapeContainer(c.type, 5, c.props)}), 5);
    ASSERT_EQ(shapes.size(), 1u);
    const PubGeometry& g = shapes[0].geometry;
    EXPECT_EQ(g.kind, "path") << c.type;
    EXPECT_EQ(g.preset, c.type);
    bool tail = false;
    for (const auto& command : g.commands) {
      // The default tail lies at 1,400 / 216 = 6.48 pt across and 25,920 / 432 = 60 pt down, 10
      // below the box. Adjust values of 10,000 put the point at (46.3, 23.1), inside the box, and
      // then no line may go to the default point.
      if (command.op == model::PathOp::LineTo &&
          std::abs(command.points[0].x - 1400 / 216.0) < 1e-9 &&
          std::abs(command.points[0].y - 25920 / 432.0) < 1e-9)
        tail = true;
    }
    EXPECT_EQ(tail, c.hasTail) << c.type;
    EXPECT_FALSE(built.report.has("shape.geometry.unknown"));
  }
}

TEST(EscherShapes, PresetOutlinesFollowTheirAdjustValues) {
  struct Case {
    std::uint16_t type;
    std::vector<Prop> props;
    std::size_t commands;
    model::Point first;  // in the 100 × 50 box
  };
  // Units are again 216 a point across and 432 down: the octagon starts at 6,326 / 216 = 29.3 and
  // the arrow shaft at 5,400 / 432 = 12.5. The counts include the opening move and the close, so
  // the octagon's 8 corners make 9 commands.
  const std::vector<Case> cases = {
      {5, {}, 4, {50, 0}},              // triangle, apex at the default middle
      {5, {{327, 0}}, 4, {0, 0}},       // apex moved to the left edge
      {7, {{327, 10800}}, 5, {50, 0}},  // parallelogram
      {10, {}, 9, {6326 / 216.0, 0}},   // octagon
      {13, {}, 8, {0, 5400 / 432.0}},   // right arrow: shaft top at adjust 2
      {23, {}, 12, {100, 25}},          // donut: two full ellipses
  };
  for (const Case& c : cases) {
    Built built;
    const auto shapes = buildOne(built, drawingStream({shapeContainer(c.type, 5, c.props)}), 5);
    ASSERT_EQ(shapes.size(), 1u);
    const PubGeometry& g = shapes[0].geometry;
    EXPECT_EQ(g.kind, "path") << c.type;
    EXPECT_EQ(g.preset, c.type);
    ASSERT_EQ(g.commands.size(), c.commands) << c.type;
    EXPECT_NEAR(g.commands[0].points[0].x, c.first.x, 1e-9) << c.type;
    EXPECT_NEAR(g.commands[0].points[0].y, c.first.y, 1e-9) << c.type;
  }
}

// A shape with per-side borders in its tertiary properties; without
// `withTop` the top border is left out.
Bytes borderedShape(std::uint32_t topWidthEmu, bool withTop = true) {
  std::vector<Prop> tertiary;
  // Each side has its own block of property ids: the colour first, the width 11 further on and the
  // flags 63 further on. Width and flags are 52 apart, as with 459 and 511 of the ordinary line,
  // and the flags take the same value 0x80008. 1408 is the top.
  for (std::uint16_t colour : {1344, 1408, 1472, 1536}) {
    if (colour == 1408 && !withTop) continue;
    tertiary.push_back({colour, 0x0000FF});
    tertiary.push_back(
        {static_cast<std::uint16_t>(colour + 11), colour == 1408 ? topWidthEmu : 2 * 12700u});
    tertiary.push_back({static_cast<std::uint16_t>(colour + 63), (1u << 19) | (1u << 3)});
  }
  return container(0xF004, {fsp(1, 1030, 0xA00), opt({}), opt(tertiary, 0xF122),
                            clientAnchor(0, 0, 12700, 12700), clientData(5)});
}

TEST(EscherShapes, BordersBecomeTheLineOfAShape) {
  Built equal;
  const auto same = buildOne(equal, drawingStream({borderedShape(2 * 12700)}), 5);
  ASSERT_EQ(same.size(), 1u);
  ASSERT_TRUE(same[0].line);
  EXPECT_DOUBLE_EQ(same[0].line->width, 2);
  EXPECT_EQ(same[0].line->color, (PubColor{1, 0, 0, {}}));
  EXPECT_FALSE(equal.report.has("shape.borders.perSide"));

  Built unequal;
  // The top is 1 pt and the other sides 2 pt. One line cannot show both, so a line is still made
  // and the difference reported.
  const auto mixed = buildOne(unequal, drawingStream({borderedShape(12700)}), 5);
  ASSERT_TRUE(mixed[0].line);
  EXPECT_TRUE(unequal.report.has("shape.borders.perSide"));
}

// Found by the fuzzer: the equality check read the top border, which was
// missing, while the other three were present.
TEST(EscherShapes, FuzzMissingTopBorderIsNotCompared) {
  Built built;
  const auto shapes = buildOne(built, drawingStream({borderedShape(12700, false)}), 5);
  ASSERT_EQ(shapes.size(), 1u);
  ASSERT_TRUE(shapes[0].line);
  // With the top missing, the width comes from the sides that exist. Three borders out of four
  // also count as differing per side, hence the report.
  EXPECT_DOUBLE_EQ(shapes[0].line->width, 2);
  EXPECT_FALSE(shapes[0].borders[0]);
  EXPECT_TRUE(built.report.has("shape.borders.perSide"));
}

TEST(EscherShapes, WrapPolygonMakesATightWrap) {
  Built built;
  // The polygon spans the box in 21,600 units each way and comes back as fractions of it: 10,800 /
  // 21,600 = 0.5.
  const Bytes polygon = arrayData(8, {0, 0, 21600, 0, 10800, 21600}, 2);
  const auto shapes =
      buildOne(built, drawingStream({shapeContainer(1, 5, {{899, 0, polygon}, {900, 12700}})}), 5);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].wrap.mode, "tight");
  ASSERT_EQ(shapes[0].wrap.polygon.size(), 3u);
  EXPECT_DOUBLE_EQ(shapes[0].wrap.polygon[2].x, 0.5);
  EXPECT_DOUBLE_EQ(shapes[0].wrap.polygon[2].y, 1);
  // Property 900 sets only the left distance, 12,700 EMU or 1 pt; the top is not given and falls
  // back to 9 pt.
  EXPECT_DOUBLE_EQ(shapes[0].wrap.distPt.left, 1);
  EXPECT_DOUBLE_EQ(shapes[0].wrap.distPt.top, 9);
}

TEST(EscherShapes, GroupMembersAreBuiltOnceInsideTheGroupBox) {
  // The group box is 100 × 100 pt with 1,000 units a side, so a unit is 0.1 pt. The child, 500 to
  // 1,000 across and 0 to 500 down, becomes 50 × 50 pt at (50, 0).
  const Bytes group = container(
      0xF003, {container(0xF004, {fsp(0, 2000, 0x201), fourInts(0xF009, 0, 0, 1000, 1000),
                                  clientAnchor(-100 * PT, -50 * PT, 0, 50 * PT), clientData(3)}),
               container(0xF004, {fsp(1, 2001, 0xA02), fourInts(0xF00F, 500, 0, 1000, 500),
                                  clientData(4)})});
  Built built;
  built.layer = readDrawingLayer(drawingStream({group}), built.report);
  ShapeBuilder builder(built.layer, built.contents, built.report, built.budget);
  const auto shapes = builder.buildShape(3);
  ASSERT_TRUE(shapes);
  ASSERT_EQ(shapes->size(), 1u);
  const PubShape& g = (*shapes)[0];
  EXPECT_EQ(g.type, "group");
  ASSERT_EQ(g.children.size(), 1u);
  EXPECT_DOUBLE_EQ(g.children[0].x, 50);
  EXPECT_DOUBLE_EQ(g.children[0].y, 0);
  EXPECT_DOUBLE_EQ(g.children[0].width, 50);
  EXPECT_DOUBLE_EQ(g.children[0].height, 50);
  // A member built with its group is used up, so a page that lists its sequence as well does not
  // get it twice.
  EXPECT_FALSE(builder.buildShape(4));  // built with its group
  EXPECT_FALSE(builder.buildShape(99));
  EXPECT_TRUE(built.report.has("shape.noDrawing"));
}

TEST(EscherShapes, TablesPicturesAndBorderArtFromContents) {
  Built built;
  PubShapeRecord table;
  table.sequence = 5;
  table.storyId = 12;
  // The fourth copy of the same range makes the merged areas add up to more
  // than twice the cells.
  table.table = PubTable{
      2, 3, {PT, PT, PT}, {PT, PT}, {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}}};
  built.contents.shapes[5] = table;
  PubShapeRecord framed;
  framed.sequence = 6;
  framed.borderArtId = 3;
  built.contents.shapes[6] = framed;
  built.layer = readDrawingLayer(
      drawingStream(
          {shapeContainer(1, 5, {}),
           shapeContainer(
               75, 6, {{260, 2}, {258, 0x1999}, {264, 0x8000}, {511, 0x80008}, {459, 4 * PT}})}),
      built.report);
  ShapeBuilder builder(built.layer, built.contents, built.report, built.budget);
  const auto tables = builder.buildShape(5);
  ASSERT_TRUE(tables);
  const PubShape& t = (*tables)[0];
  EXPECT_EQ(t.type, "table");
  // The repeated range still takes effect once: its top left cell spans 2 × 2, the cells it covers
  // are marked merged, and column 2 stays free.
  EXPECT_EQ(t.cells[0][0].rowSpan, 2u);
  EXPECT_EQ(t.cells[0][0].colSpan, 2u);
  EXPECT_TRUE(t.cells[1][1].merged);
  EXPECT_FALSE(t.cells[1][2].merged);
  // Four 2 × 2 areas add up to 16 cells, over twice the table's 6; three would give 12 and not go
  // over.
  EXPECT_TRUE(built.report.has("table.spans.damaged"));
  EXPECT_TRUE(built.report.has("table.basic"));

  const auto pictures = builder.buildShape(6);
  ASSERT_TRUE(pictures);
  // Border art becomes a shape of its own after the picture. Its width is the line width in 459, 4
  // pt, and the suffix on its id keeps the two apart.
  ASSERT_EQ(pictures->size(), 2u);
  EXPECT_EQ((*pictures)[0].type, "picture");
  EXPECT_EQ((*pictures)[0].imageId, 2u);
  // Crop and contrast are 16.16 fractions. 0x1999 / 65,536 is just under 0.1, hence the tolerance;
  // a contrast of 0x8000 is 0.5 and is given as its distance from 1, -0.5.
  EXPECT_NEAR((*pictures)[0].crop.left, 0.1, 1e-4);
  EXPECT_DOUBLE_EQ(*(*pictures)[0].contrast, -0.5);
  EXPECT_EQ((*pictures)[1].type, "borderArt");
  EXPECT_EQ((*pictures)[1].id, "6-borderart");
  EXPECT_DOUBLE_EQ((*pictures)[1].widthPt, 4);
  EXPECT_TRUE(built.report.has("shape.borderArt"));
}

TEST(EscherShapes, TableCellsKeepTheTextOrderOfTheCellList) {
  using Order = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  struct Case {
    std::vector<PubCellRange> ranges;
    Order expected;
  };
  // Ranges read first row, last row, first column, last column, and an order entry is the top left
  // cell of a range. The listed order is kept when the ranges cover each cell of the 2 × 2 table
  // once: the second case leaves out row 1, the third has (1, 0) twice and lacks (1, 1).
  const std::vector<Case> cases = {
      // A merged title row listed after the rows below it.
      {{{1, 1, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 1}}, Order{{1, 0}, {1, 1}, {0, 0}}},
      // Only the merge listed, or a cell twice: row by row.
      {{{0, 0, 0, 1}}, Order{}},
      {{{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 1}}, Order{}},
  };
  for (const Case& c : cases) {
    Built built;
    PubShapeRecord table;
    table.sequence = 5;
    table.table = PubTable{2, 2, {PT, PT}, {PT, PT}, c.ranges};
    built.contents.shapes[5] = table;
    built.layer = readDrawingLayer(drawingStream({shapeContainer(1, 5, {})}), built.report);
    ShapeBuilder builder(built.layer, built.contents, built.report, built.budget);
    const auto shapes = builder.buildShape(5);
    ASSERT_TRUE(shapes);
    EXPECT_EQ((*shapes)[0].cellTextOrder, c.expected) << c.ranges.size();
  }
}

TEST(EscherShapes, ChainsFollowContentsOrElseThePage) {
  Built built;
  // Contents puts 8 before 7 for story 9, against the order in which they are built. Story 11 has
  // no such entry, so the position on the page decides: shape 11 lies above and left of shape 10
  // and comes first.
  built.contents.chains[9] = {8, 7};
  built.layer = readDrawingLayer(
      drawingStream({shapeContainer(202, 7, {{128, 9}}), shapeContainer(202, 8, {{128, 9}}),
                     shapeContainer(202, 10, {{128, 11}}, 0, 0, PT, PT),
                     shapeContainer(202, 11, {{128, 11}}, -PT, -PT, 0, 0)}),
      built.report);
  ShapeBuilder builder(built.layer, built.contents, built.report, built.budget);
  std::vector<PubShape> all;
  for (std::uint32_t sequence : {7u, 8u, 10u, 11u}) {
    auto shapes = builder.buildShape(sequence);
    ASSERT_TRUE(shapes);
    all.push_back((*shapes)[0]);
  }
  applyChainIndexes(all, builder.finishChains());
  EXPECT_EQ(all[0].chainIndex, 1u);
  EXPECT_EQ(all[1].chainIndex, 0u);
  EXPECT_EQ(all[2].chainIndex, 1u);  // lower on the page
  EXPECT_EQ(all[3].chainIndex, 0u);
  EXPECT_TRUE(built.report.has("text.chainOrder.heuristic"));
}

TEST(EscherShapes, ShapeBudgetStopsBuilding) {
  Built built;
  ImportBudget::Limits limits = ImportBudget::defaultLimits();
  limits[static_cast<std::size_t>(BudgetCounter::Shapes)] = 1;
  // A second budget on the same report, so that going over the limit of one shape shows up in
  // built.report.
  ImportBudget small(built.report, limits);
  built.layer = readDrawingLayer(
      drawingStream({shapeContainer(1, 5, {}), shapeContainer(1, 6, {})}), built.report);
  ShapeBuilder builder(built.layer, built.contents, built.report, small);
  EXPECT_TRUE(builder.buildShape(5));
  EXPECT_FALSE(builder.buildShape(6));
  EXPECT_TRUE(built.report.has("limits.shapes"));
}

}  // namespace
}  // namespace brisle::import
