// Character and paragraph formatting, the style sheet and symbol fonts, read
// from built text streams.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "brisle/import/pub/pub_text.h"
#include "brisle/model/text.h"
#include "quill_builder.h"

namespace brisle::import {
namespace {

using namespace testing;
using model::Value;

// Builds Quill text streams part by part, reads them with readQuillText and compares the resulting
// properties, styles and report entries with expected values. The helpers wrap a few property
// blocks in a minimal stream: one character run, one paragraph, a style sheet or a run in a symbol
// font. All of them go through readWith, which returns the text together with the finished report.
// Font, colour and style blocks hold indexes into the tables of the same stream, so the order of
// those tables matters to the expected values.
struct ReadResult {
  PubText text;
  ImportReport report;
};

// Reads a stream with fixed surroundings: scheme slot 3 is the only one that resolves, and no
// inline object is ever found. Tests use any other slot to get a colour that cannot be resolved.
ReadResult readWith(const Bytes& stream) {
  ImportReportBuilder report;
  ImportBudget budget(report);
  PubTextContext context{[](std::uint32_t slot) -> Value {
                           if (slot == 3) return Value::object({{"space", "scheme"}, {"slot", 3}});
                           return nullptr;
                         },
                         [](std::uint32_t) -> std::optional<std::string> { return std::nullopt; },
                         report, budget};
  ReadResult result{readQuillText(stream, context), {}};
  // The report is built only after the read, since the entries are added while readQuillText runs.
  result.report = report.build();
  return result;
}

// Gives the first entry with this code, or null when there is none. The pointer leads into the
// result, so the result must outlive it.
const ReportEntry* entry(const ReadResult& result, const std::string& code) {
  for (const auto& e : result.report.entries) {
    if (e.code == code) return &e;
  }
  return nullptr;
}

// Four bytes in all: the id, the byte 0x10 and a 16-bit value. Ids and values are chosen by the
// caller.
Bytes u16Block(std::uint8_t id, std::uint32_t value) {
  Bytes out = {id, 0x10};
  putU16(out, value);
  return out;
}

// A name's place in the list is the index that font blocks use, so the order of names matters to
// the callers.
Bytes fontPart(const std::vector<std::u16string>& names) {
  std::vector<Bytes> items;
  for (const auto& name : names)
    items.push_back(stringItem(name));
  return offsetTable(items);
}

// A colour table entry: a property list whose field 1 is the colour.
Bytes colorTable(const std::vector<std::uint32_t>& colors) {
  // The table opens with twelve bytes, of which the first four hold the number of colours and the
  // rest stay zero. The property lists follow in index order.
  Bytes out(12, 0);
  setU32(out, 0, static_cast<std::uint32_t>(colors.size()));
  for (const auto color : colors)
    append(out, propertyList({u32Block(1, color)}));
  return out;
}

// The text "x" with one character run of `blocks` and the given fonts and
// colours; returns the run's props.
Value charPropsOf(const std::vector<Bytes>& blocks, ReadResult* keep = nullptr) {
  // The number before each property list is the character position where its run ends, here 1 for
  // the single "x". In every stream of these tests the argument of textOffset equals the number of
  // parts listed, so adding a part means raising it as well.
  const std::vector<QuillPartSpec> parts = {
      {"TEXT", 0, utf16(u"x")},
      {"FDPC", 0, runPage(textOffset(4), {{1, propertyList(blocks)}})},
      {"FONT", 0, fontPart({u"Times New Roman", u"Arial"})},
      {"PL  ", 0, colorTable({0x000000FF, 0x08000003, 0x08000009, 0x05000000})},
  };
  ReadResult result = readWith(buildQuill(parts));
  // The props are copied out before the result is moved into keep; after the move the result must
  // not be read.
  const Value props = result.text.stories.at(0).paragraphs.at(0)["runs"][0]["props"];
  if (keep != nullptr) *keep = std::move(result);
  return props;
}

TEST(PubTextFormatting, CharacterProperties) {
  struct Case {
    std::vector<Bytes> blocks;
    std::string key;
    Value expected;
  };
  const Value red = Value::object({{"space", "rgb"}, {"r", 1}, {"g", 0}, {"b", 0}});
  // Each case checks one key and ignores the others. Lengths are in EMU at 12700 to the point, so
  // 140335 gives 11.05. Scale is in tenths of a percent: 800 gives 80. Underline 0x103 reads as 3,
  // double, and language 0x10000 | 2057 as 2057, so higher bits are dropped. An unknown language
  // gives an empty string instead of a missing key. In the font case the index in list 1 wins
  // although list 3 comes first.
  const std::vector<Case> cases = {
      {{flagBlock(2)}, "bold", true},
      {{u32Block(2, 0)}, "bold", false},
      // The payload-less 0x02 block turns a flag off, and the properties
      // after it are still read.
      {{Bytes{2, 0x02}, u32Block(12, 127000)}, "bold", false},
      {{Bytes{2, 0x02}, u32Block(12, 127000)}, "sizePt", 10},
      {{u32Block(3, 1)}, "italic", true},
      {{flagBlock(4)}, "outline", true},
      {{flagBlock(5)}, "shadow", true},
      {{flagBlock(19)}, "smallCaps", true},
      {{flagBlock(20)}, "allCaps", true},
      {{flagBlock(22)}, "emboss", true},
      {{flagBlock(23)}, "engrave", true},
      {{u32Block(12, 127000)}, "sizePt", 10},
      {{u32Block(12, 140335)}, "sizePt", 11.05},
      {{u16Block(15, 1)}, "superSub", "super"},
      {{u16Block(15, 2)}, "superSub", "sub"},
      {{u16Block(15, 7)}, "superSub", "none"},
      {{u16Block(18, 1031)}, "lang", "de-DE"},
      {{u32Block(18, 0x10000 | 2057)}, "lang", "en-GB"},
      {{u16Block(18, 9999)}, "lang", ""},
      {{u16Block(30, 1)}, "underline", "single"},
      {{u16Block(30, 0x103)}, "underline", "double"},
      {{u16Block(30, 16)}, "underline", "wave"},
      {{u16Block(30, 23)}, "underline", "doubleWave"},
      {{u16Block(30, 5)}, "underline", "other"},
      {{u32Block(32, 800)}, "scale", 80},
      {{listBlock(36, {listBlock(3, {u32Block(0, 0)}), listBlock(1, {u32Block(0, 1)})})},
       "fontName",
       "Arial"},
      {{u32Block(46, 0)}, "color", red},
      {{listBlock(68, {u32Block(0, 1)})},
       "color",
       Value::object({{"space", "scheme"}, {"slot", 3}})},
  };
  for (const auto& c : cases) {
    const Value props = charPropsOf(c.blocks);
    EXPECT_EQ(props[c.key], c.expected) << c.key;
  }
  // Ignored ids and sizes of zero set nothing.
  EXPECT_TRUE(
      charPropsOf({u32Block(12, 0), u32Block(55, 1), u16Block(18, 1024), u32Block(32, 0)}).empty());
}

TEST(PubTextFormatting, TextColoursThatCannotBeResolvedAreReported) {
  struct Case {
    std::uint32_t index;
    bool reported;
  };
  // Entries 0 and 1 are the red and scheme slot 3. Entry 2 names slot 9, which readWith does not
  // resolve, entry 3 has a kind that gives no colour, and 9 lies past the four entries. 0x80000000
  // is the odd one: it sets no colour but is not reported either.
  const std::vector<Case> cases = {{0, false}, {1, false}, {2, true},
                                   {3, true},  {9, true},  {0x80000000, false}};
  for (const auto& c : cases) {
    ReadResult result;
    const Value props = charPropsOf({u32Block(46, c.index)}, &result);
    EXPECT_EQ(entry(result, "text.color.unresolved") != nullptr, c.reported) << c.index;
    EXPECT_EQ(props.has("color"), c.index < 2) << c.index;
  }
}

// The text "x" in one paragraph formatted by `blocks`.
ReadResult paragraphOf(const std::vector<Bytes>& blocks) {
  // The run ends at 2 because the paragraph mark counts as a character and belongs to the
  // paragraph it closes.
  const std::vector<QuillPartSpec> parts = {
      {"TEXT", 0, utf16(u"x\r")},
      {"FDPP", 0, runPage(textOffset(2), {{2, propertyList(blocks)}})},
  };
  return readWith(buildQuill(parts));
}

// Returns a copy, because the result that holds the props is gone when this function ends.
Value paraPropsOf(const std::vector<Bytes>& blocks) {
  return paragraphOf(blocks).text.stories.at(0).paragraphs.at(0)["props"];
}

TEST(PubTextFormatting, ParagraphProperties) {
  struct Case {
    std::vector<Bytes> blocks;
    std::string key;
    Value expected;
  };
  const auto lines = [](double value) {
    return Value::object({{"mode", "lines"}, {"value", value}});
  };
  // Line spacing carries its mode in the low part of the number. With 2 the rest counts 96 units
  // of 12700 to a line, so 144 gives 1.5; with 1 it counts eighths of a point, so 8 * 14 units
  // give 14. Negative space after a paragraph becomes 0, while a negative first line indent is
  // kept. Drop caps are held to at most 20 lines and at least one character, and a height of one
  // line is no drop cap at all.
  const std::vector<Case> cases = {
      {{u16Block(4, 0)}, "align", "left"},
      {{u16Block(4, 1)}, "align", "right"},
      {{u16Block(4, 2)}, "align", "center"},
      {{u16Block(4, 3)}, "align", "justify"},
      {{u16Block(4, 0x106)}, "align", "justify"},
      {{u32Block(12, static_cast<std::uint32_t>(-12700))}, "firstLineIndentPt", -1},
      {{u32Block(13, 254000)}, "leftIndentPt", 20},
      {{u32Block(14, 6350)}, "rightIndentPt", 0.5},
      {{u32Block(18, 25400)}, "spaceBeforePt", 2},
      {{u32Block(19, static_cast<std::uint32_t>(-25400))}, "spaceAfterPt", 0},
      {{u32Block(52, 2 + 96 * 12700)}, "lineSpacing", lines(1)},
      {{u32Block(52, 2 + 144 * 12700)}, "lineSpacing", lines(1.5)},
      {{u32Block(52, 8 * 12700 * 14 + 1)},
       "lineSpacing",
       Value::object({{"mode", "points"}, {"value", 14}})},
      {{u32Block(8, 3), u32Block(45, 2)}, "dropCap", Value::object({{"lines", 3}, {"chars", 2}})},
      {{u32Block(8, 40), u32Block(45, 0)}, "dropCap", Value::object({{"lines", 20}, {"chars", 1}})},
      {{u32Block(8, 1)}, "dropCap", Value()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(paraPropsOf(c.blocks)[c.key], c.expected) << c.key;
}

TEST(PubTextFormatting, TabStopsAreSortedWithTheirAlignment) {
  // The cast keeps the bits of a negative position, which the reader must take as signed again:
  // -12700 comes back as -1 point.
  const auto stop = [](std::int32_t emu, std::uint32_t align) {
    return listBlock(0, {u32Block(0, static_cast<std::uint32_t>(emu)), u16Block(1, align)});
  };
  // The stops are given as 20, 10 and -1 points to show that the reader sorts them. The stop in
  // list 41 must not appear in the result; only those in list 40 are set.
  const Value props = paraPropsOf(
      {listBlock(50, {listBlock(40, {stop(254000, 1), stop(127000, 3), stop(-12700, 0)}),
                      listBlock(41, {stop(1, 2)})})});
  const auto tab = [](double position, const char* align) {
    return Value::object({{"position", position}, {"align", align}, {"leader", ""}});
  };
  EXPECT_EQ(props["tabStops"],
            Value::array({tab(-1, "left"), tab(10, "decimal"), tab(20, "right")}));
}

TEST(PubTextFormatting, ListsFromTheirDefinition) {
  struct Case {
    std::vector<Bytes> blocks;
    Value expected;
  };
  const auto number = [](const char* format, const char* prefix, const char* suffix, int start,
                         double indent) {
    return Value::object({{"type", "number"},
                          {"format", format},
                          {"prefix", prefix},
                          {"suffix", suffix},
                          {"start", start},
                          {"indentPt", indent}});
  };
  // Block 87 makes the paragraph a list: field 1 gives a bullet character, field 0 a number
  // format. Block 88 picks the text around the number and block 21 the start, which is 1 when
  // absent. The indent is a distance without sign, so -228600 in block 6 gives 18 points. Block 21
  // alone, as in the last case, makes no list.
  const std::vector<Case> cases = {
      {{listBlock(87, {u32Block(1, 0x2022)}), u32Block(6, static_cast<std::uint32_t>(-228600))},
       Value::object({{"type", "bullet"}, {"char", "\u2022"}, {"indentPt", 18}})},
      {{listBlock(87, {u32Block(0, 3)}), u32Block(88, 2), u32Block(21, 4), u32Block(12, 127000)},
       number("upperAlpha", "", ".", 4, 10)},
      {{listBlock(87, {u32Block(0, 2)}), u32Block(88, 1)}, number("lowerRoman", "(", ")", 1, 0)},
      {{listBlock(87, {u32Block(0, 22)}), u32Block(88, 7)}, number("decimal", "- ", " -", 1, 0)},
      {{listBlock(87, {u32Block(0, 1)}), u32Block(88, 8)},
       number("upperRoman", "", "\u3001", 1, 0)},
      {{listBlock(87, {u32Block(0, 4)}), u32Block(88, 3)}, number("lowerAlpha", "", "", 1, 0)},
      {{u32Block(21, 4)}, Value()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(paraPropsOf(c.blocks)["list"], c.expected);

  // An unsupported number format still yields a numbered list, with decimal in its place and a
  // report entry.
  const ReadResult unsupported = paragraphOf({listBlock(87, {u32Block(0, 9)})});
  EXPECT_EQ(unsupported.text.stories.at(0).paragraphs[0]["props"]["list"]["format"].asString(),
            "decimal");
  ASSERT_NE(entry(unsupported, "text.list.numberFormat"), nullptr);
}

TEST(PubTextFormatting, BulletsInASymbolFontBecomeUnicode) {
  struct Case {
    std::uint32_t bullet;
    std::optional<std::uint32_t> font;
    const char* expected;
  };
  // Fonts 1 and 2 are Symbol and Wingdings, 0 is an ordinary font. Code 183 turns into a bullet
  // only under Symbol; with an ordinary font, an index past the list or no font it stays the
  // middle dot. Codes may come with or without the 0xF000 offset, and 0x2022 is already Unicode
  // and passes unchanged.
  const std::vector<Case> cases = {
      {183, 1, "\u2022"},    {168, 1, "\u2666"},
      {0xF0DE, 1, "\u21D2"}, {0xF04A, 2, "\u263A"},
      {0x2022, 1, "\u2022"}, {183, 0, "\u00B7"},
      {183, 9, "\u00B7"},    {183, std::nullopt, "\u00B7"},
  };
  for (const auto& c : cases) {
    std::vector<Bytes> blocks = {listBlock(87, {u32Block(1, c.bullet)})};
    // The font block is left out, not set to zero, when a case has no font, since zero would name
    // the first font.
    if (c.font) blocks.push_back(u32Block(3, *c.font));
    const std::vector<QuillPartSpec> parts = {
        {"TEXT", 0, utf16(u"x\r")},
        {"FDPP", 0, runPage(textOffset(3), {{2, propertyList(blocks)}})},
        {"FONT", 0, fontPart({u"Times New Roman", u"Symbol", u"Wingdings"})},
    };
    const ReadResult result = readWith(buildQuill(parts));
    EXPECT_EQ(result.text.stories.at(0).paragraphs.at(0)["props"]["list"]["char"].asString(),
              c.expected)
        << c.bullet;
  }
}

// A style sheet: names, then per style the character and paragraph lists of
// both definition sets; `basedOn` gives each style's base (-1 for none).
Bytes styleSheetStream(const std::vector<std::u16string>& names,
                       const std::vector<std::int32_t>& basedOn,
                       const std::vector<Bytes>& charBlocks = {}) {
  std::vector<Bytes> nameItems;
  for (const auto& name : names)
    nameItems.push_back(stringItem(name));
  std::vector<Bytes> first;
  std::vector<Bytes> second;
  // The length of basedOn sets the number of styles; names and charBlocks may be shorter. Each
  // style adds two items to each set, characters first and paragraph second, so style n has items
  // 2n and 2n + 1.
  for (std::size_t n = 0; n < basedOn.size(); ++n) {
    Bytes charsA(2, 0);
    append(charsA, propertyList(n < charBlocks.size() ? std::vector<Bytes>{charBlocks[n]}
                                                      : std::vector<Bytes>{}));
    Bytes paraA(2, 0);
    append(paraA, propertyList({}));
    first.push_back(charsA);
    first.push_back(paraA);
    Bytes charsB(10, 0);
    // In the second set ten bytes come before the property list, and the base index sits at offset
    // 2 of them. A base of -1 is stored as 0xFFFFFFFF.
    setU32(charsB, 2, static_cast<std::uint32_t>(basedOn[n]));
    append(charsB, propertyList({}));
    Bytes paraB(10, 0);
    append(paraB, propertyList({u16Block(4, 2)}));
    second.push_back(charsB);
    second.push_back(paraB);
  }
  const std::vector<QuillPartSpec> parts = {
      {"TEXT", 0, utf16(u"a\rb")},
      {"FDPP", 0,
       runPage(textOffset(5),
               {{2, propertyList({u32Block(25, 1)})}, {3, propertyList({u32Block(25, 7)})}})},
      {"STSH", 0, offsetTable(nameItems)},
      {"STSH", 1, offsetTable(first)},
      {"STSH", 2, offsetTable(second)},
  };
  return buildQuill(parts);
}

TEST(PubTextFormatting, StyleSheetNamesBasesAndProperties) {
  // Three styles but two names, so the third is called by its index. Its base, 5, does not exist
  // and must come out as null. Bold comes from the first definition set and the centring from the
  // second, so both sets must be merged into a style.
  const auto result = readWith(styleSheetStream({u"Body", u"Heading"}, {-1, 0, 5}, {flagBlock(2)}));
  const Value& styles = result.text.paragraphStyles;
  ASSERT_EQ(styles.size(), 3u);
  EXPECT_EQ(result.text.defaultParagraphStyleId, std::optional<std::string>("0"));
  EXPECT_EQ(styles["0"]["name"].asString(), "Body");
  EXPECT_EQ(styles["1"]["name"].asString(), "Heading");
  EXPECT_EQ(styles["2"]["name"].asString(), "Style 2");
  EXPECT_TRUE(styles["0"]["basedOn"].isNull());
  EXPECT_EQ(styles["1"]["basedOn"].asString(), "0");
  EXPECT_TRUE(styles["2"]["basedOn"].isNull());
  EXPECT_TRUE(styles["0"]["char"]["bold"].isTrue());
  EXPECT_EQ(styles["1"]["para"]["align"].asString(), "center");
  EXPECT_TRUE(styles["1"].has("next"));
  // Paragraphs take their style index when that style exists.
  const auto& paragraphs = result.text.stories.at(0).paragraphs;
  EXPECT_EQ(paragraphs[0]["styleId"].asString(), "1");
  EXPECT_TRUE(paragraphs[1]["styleId"].isNull());
  // Neither the missing base 5 nor the second paragraph's missing style 7 is reported; both are
  // dropped silently.
  EXPECT_TRUE(result.report.entries.empty());
}

TEST(PubTextFormatting, BasedOnLoopsAreBroken) {
  // 1 on 2 and 2 on 1: the walk from 1 comes back from 2, whose link goes.
  const auto loop = readWith(styleSheetStream({u"Normal", u"A", u"B"}, {-1, 2, 1}));
  EXPECT_EQ(loop.text.paragraphStyles["1"]["basedOn"].asString(), "2");
  EXPECT_TRUE(loop.text.paragraphStyles["2"]["basedOn"].isNull());
  ASSERT_NE(entry(loop, "style.basedOn.cycle"), nullptr);
  // The loop has two members but counts once, as cutting one link already ends it.
  EXPECT_EQ(entry(loop, "style.basedOn.cycle")->count, 1u);

  // A loop through style 0 is broken at style 0.
  const auto throughNormal = readWith(styleSheetStream({u"Normal", u"A"}, {1, 0}));
  // Following the pattern of the first loop, a walk from 0 would cut the link of style 1. Here
  // style 0 loses its base instead, and style 1 stays based on it.
  EXPECT_TRUE(throughNormal.text.paragraphStyles["0"]["basedOn"].isNull());
  EXPECT_EQ(throughNormal.text.paragraphStyles["1"]["basedOn"].asString(), "0");
}

TEST(PubTextFormatting, UnnamedStylesTakeTheirNumber) {
  // An empty name is followed by a signed 32-bit number that names the style: -1 gives Normal, -4
  // gives Publisher style 4.
  Bytes normal = stringItem(u"");
  Bytes numbered = stringItem(u"");
  Bytes minusOne;
  putU32(minusOne, 0xFFFFFFFF);
  append(normal, minusOne);
  Bytes minusFour;
  putU32(minusFour, static_cast<std::uint32_t>(-4));
  append(numbered, minusFour);
  // Empty names with the number after the count.
  const std::vector<QuillPartSpec> parts = {
      {"TEXT", 0, utf16(u"a")},
      {"STSH", 0, offsetTable({normal, numbered})},
      {"STSH", 1, offsetTable({Bytes(6, 0), Bytes(6, 0), Bytes(6, 0), Bytes(6, 0)})},
  };
  // The four blank items are a character and a paragraph definition for each of two styles. There
  // is no second definition set here, and the styles must still be read.
  const auto result = readWith(buildQuill(parts));
  EXPECT_EQ(result.text.paragraphStyles["0"]["name"].asString(), "Normal");
  EXPECT_EQ(result.text.paragraphStyles["1"]["name"].asString(), "Publisher style 4");
}

// One paragraph "A" + `symbols` + "B": A and B in Arial, the middle in
// `font`.
ReadResult symbolRun(const std::u16string& font, const std::u16string& symbols,
                     bool fontAround = true) {
  const auto fontList = [](std::uint32_t index) {
    return listBlock(36, {listBlock(0, {u32Block(0, index)})});
  };
  // The length counts UTF-16 units, as the run positions do. For the single symbol "J" the runs
  // end at 1, 2 and 3.
  const auto length = static_cast<std::uint32_t>(symbols.size());
  // Without a font around it, the symbol run has no neighbour whose font it could take over.
  const Bytes around = fontAround ? propertyList({fontList(0)}) : propertyList({});
  const std::vector<QuillPartSpec> parts = {
      {"TEXT", 0, utf16(u"A" + symbols + u"B")},
      {"FDPC", 0,
       runPage(textOffset(3),
               {{1, around}, {1 + length, propertyList({fontList(1)})}, {2 + length, around}})},
      {"FONT", 0, fontPart({u"Arial", font})},
  };
  return readWith(buildQuill(parts));
}

TEST(PubTextFormatting, SymbolFontsBecomeUnicode) {
  struct Case {
    std::u16string font;
    std::u16string symbols;
    std::string text;
  };
  // The font name is matched without regard to case, extra spaces or a trailing number. "J" and
  // 0xF04A are the same symbol, with and without the 0xF000 offset. The Symbol case also holds a
  // space and a tab, which must pass through unchanged.
  const std::vector<Case> cases = {
      {u"Wingdings", u"\xF04A", "\u263A"},
      {u"  WINGDINGS   1 ", u"J", "\u263A"},
      {u"Symbol", u"\xF061\x22 \t", "\u03B1\u2200 \t"},
      {u"Wingdings", u"\xF0FC", "\u2714"},
  };
  for (const auto& c : cases) {
    const auto result = symbolRun(c.font, c.symbols);
    const Value& runs = result.text.stories.at(0).paragraphs.at(0)["runs"];
    // The converted run takes the font of the run before it and merges.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["text"].asString(), "A" + c.text + "B");
    EXPECT_EQ(runs[0]["props"]["fontName"].asString(), "Arial");
    ASSERT_NE(entry(result, "text.symbolFont.mapped"), nullptr);
    EXPECT_EQ(entry(result, "text.symbolFont.mapped")->severity, ReportSeverity::Info);
  }
  const auto mapped = symbolRun(u"Wingdings", u"J");
  EXPECT_EQ(entry(mapped, "text.symbolFont.mapped")->message,
            "Wingdings symbols were converted to Unicode characters.");

  // White space alone converts silently; with no other font the font goes.
  const auto spaces = symbolRun(u"Symbol", u"  ", false);
  EXPECT_EQ(entry(spaces, "text.symbolFont.mapped"), nullptr);
  const Value& runs = spaces.text.stories.at(0).paragraphs.at(0)["runs"];
  ASSERT_EQ(runs.size(), 1u);
  // The Symbol font must go even though nothing was reported, or the converted text would still
  // ask for it.
  EXPECT_FALSE(runs[0]["props"].has("fontName"));
}

TEST(PubTextFormatting, UnmappedSymbolsKeepTheirFont) {
  // "J" can be mapped by itself but 0xF07F cannot, and one such character keeps the whole run as
  // it was. The font then differs from that of A and B, so the three runs do not merge.
  const auto result = symbolRun(u"Wingdings", u"J\xF07F");
  const Value& runs = result.text.stories.at(0).paragraphs.at(0)["runs"];
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1]["text"].asString(), "J\uF07F");
  EXPECT_EQ(runs[1]["props"]["fontName"].asString(), "Wingdings");
  const ReportEntry* unmapped = entry(result, "text.symbolFont.unmapped");
  ASSERT_NE(unmapped, nullptr);
  EXPECT_EQ(unmapped->message,
            "Some Wingdings characters have no Unicode equivalent and need the Wingdings font to "
            "display.");
  // As nothing in the run was converted, the message about converted symbols must not appear
  // beside the unmapped one.
  EXPECT_EQ(entry(result, "text.symbolFont.mapped"), nullptr);
}

}  // namespace
}  // namespace brisle::import
