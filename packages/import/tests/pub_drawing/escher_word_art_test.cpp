// WordArt shapes: their geometry text, font and flags are read into the
// shape record instead of an outline.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brisle/import/pub_drawing/escher_shapes.h"
#include "escher_builder.h"

namespace brisle::import {
namespace {

using namespace test;

// EMUs per point: sizes given to the builder are in EMUs, while the shape record comes back in
// points, so 100 * PT reads back as a width of 100.
constexpr std::int32_t PT = 12700;

// Writes each UTF-16 unit as 16 bits and ends with a zero unit. A character outside the basic
// plane, such as U+1F47B, takes two units, so lengths here count units rather than characters.
Bytes utf16(const std::u16string& text) {
  Bytes out;
  for (char16_t unit : text)
    put16(out, unit);
  put16(out, 0);
  return out;
}

// The order of the fields matters: budget is constructed from report, so report has to be declared
// first. The caller owns the struct, which lets a test look at the report after buildOne has
// returned.
struct Built {
  ImportReportBuilder report;
  ImportBudget budget{report};
  DrawingLayer layer;
  PubContents contents;
};

// Wraps one shape record in a drawing stream, reads it back and builds it. The anchor runs from
// -50 to 50 and from -25 to 25 points, giving a 100 × 50 shape. The 5 in the client data is the
// key that buildShape(5) looks up, so the two must stay equal. A failed build gives an empty
// vector, which is why the tests assert the size before they index it.
std::vector<PubShape> buildOne(Built& built, std::uint16_t type, const std::vector<Prop>& props) {
  built.contents.pageWidthEmu = 200 * PT;
  built.contents.pageHeightEmu = 100 * PT;
  const Bytes shape =
      container(0xF004, {fsp(type, 1029, 0xA00), opt(props),
                         clientAnchor(-50 * PT, -25 * PT, 50 * PT, 25 * PT), clientData(5)});
  built.layer = readDrawingLayer(drawingStream({shape}), built.report);
  ShapeBuilder builder(built.layer, built.contents, built.report, built.budget);
  auto shapes = builder.buildShape(5);
  return shapes ? *shapes : std::vector<PubShape>{};
}

TEST(EscherWordArt, GeometryTextFontAndFlagsAreRead) {
  // Each flag has a value bit n in the low half and a use bit n + 16 in the high half. Bold, for
  // instance, needs both bit 5 and bit 21, while bit 10 is set here without bit 26.
  Built built;
  // Bold (bit 5), italic (4), underline (3) and vertical (13) set; the
  // stretch flag (10) is set without its use flag and does not count.
  const std::uint32_t flags = (1u << 5 | 1u << 4 | 1u << 3 | 1u << 13 | 1u << 10) |
                              ((1u << 5 | 1u << 4 | 1u << 3 | 1u << 13) << 16);
  // Alignment 3 is read as right, and the size is 16.16 fixed point, so 36 << 16 gives 36.0
  // points.
  const auto shapes = buildOne(built, 144,  // text arch up
                               {{192, 0, utf16(u"Spooky\r\nHouse \U0001F47B")},
                                {194, 3},
                                {195, 36u << 16},
                                {197, 0, utf16(u"Arial Black")},
                                {255, flags},
                                {385, 0x0000C0}});
  ASSERT_EQ(shapes.size(), 1u);
  const PubShape& s = shapes[0];
  EXPECT_EQ(s.type, "shape");
  ASSERT_TRUE(s.wordArt);
  // The line break stays as CR LF, and the surrogate pair D83D DC7B becomes one four-byte UTF-8
  // sequence.
  EXPECT_EQ(s.wordArt->text, "Spooky\r\nHouse \xF0\x9F\x91\xBB");
  EXPECT_EQ(s.wordArt->fontFamily, "Arial Black");
  EXPECT_EQ(s.wordArt->sizePt, 36.0);
  EXPECT_EQ(s.wordArt->align, "right");
  EXPECT_TRUE(s.wordArt->bold);
  EXPECT_TRUE(s.wordArt->italic);
  EXPECT_TRUE(s.wordArt->underline);
  EXPECT_TRUE(s.wordArt->vertical);
  EXPECT_FALSE(s.wordArt->stretch);
  EXPECT_EQ(s.fill.type, "solid");
  // Red sits in the lowest byte of the colour value, so 0x0000C0 is a red of 192 / 255 and not a
  // blue.
  EXPECT_DOUBLE_EQ(s.fill.color.r, 0xC0 / 255.0);
  EXPECT_DOUBLE_EQ(s.width, 100);
  // The text replaces the outline: nothing is reported as an unknown shape.
  EXPECT_FALSE(built.report.has("shape.geometry.unknown"));
}

TEST(EscherWordArt, OnlyTextEffectTypesWithTextAreWordArt) {
  struct Case {
    std::uint16_t type;
    bool withText;
    bool wordArt;
  };
  // Types 24, 31, 136 and 175 become WordArt when they carry text. Type 136 without text does not,
  // nor do 1 and 176 even with text, so both conditions have to hold.
  for (const Case& c :
       {Case{24, true, true}, Case{31, true, true}, Case{136, true, true}, Case{175, true, true},
        Case{136, false, false}, Case{1, true, false}, Case{176, true, false}}) {
    Built built;
    std::vector<Prop> props = {{385, 0xFF}};
    if (c.withText) props.push_back({192, 0, utf16(u"Hi")});
    const auto shapes = buildOne(built, c.type, props);
    ASSERT_EQ(shapes.size(), 1u) << c.type;
    EXPECT_EQ(shapes[0].wordArt.has_value(), c.wordArt) << c.type;
  }
}

TEST(EscherWordArt, LongTextAndFontNamesAreCapped) {
  Built built;
  // A surrogate pair straddling the cap is dropped whole.
  std::u16string text(4095, u'a');
  // The 4095 letters leave room for one more unit under a cap of 4096, but the pair needs two.
  // Keeping only its first half would leave a lone surrogate, so the result stops at 4095.
  text += u"\U0001F47B tail";
  const auto shapes = buildOne(
      built, 136, {{192, 0, utf16(text)}, {197, 0, utf16(std::u16string(500, u'F'))}, {194, 99}});
  ASSERT_EQ(shapes.size(), 1u);
  ASSERT_TRUE(shapes[0].wordArt);
  EXPECT_EQ(shapes[0].wordArt->text, std::string(4095, 'a'));
  // The font name has its own, shorter cap: 500 letters are cut to 128.
  EXPECT_EQ(shapes[0].wordArt->fontFamily.size(), 128u);
  EXPECT_EQ(shapes[0].wordArt->align, "center");  // unknown alignment
}

}  // namespace
}  // namespace brisle::import
