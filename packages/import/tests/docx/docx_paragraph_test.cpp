// Paragraph level: style classification along based-on chains, the
// properties a style lends, alignment and direction, lists, typed list
// markers, flattened tables and the trailing empty paragraphs.

#include <gtest/gtest.h>

#include "brisle/model/text.h"
#include "docx_fixture.h"

namespace brisle::import {
namespace {

using model::Value;
using testing::convertBody;
using testing::DocxParts;

// Both arguments go in as raw XML, so markup characters in the text must already be escaped. Empty
// properties still produce an empty "w:pPr" element.
std::string paragraph(std::string_view pPr, std::string_view text) {
  return "<w:p><w:pPr>" + std::string(pPr) + "</w:pPr><w:r><w:t>" + std::string(text) +
         "</w:t></w:r></w:p>";
}

std::string styled(std::string_view styleId, std::string_view text) {
  return paragraph("<w:pStyle w:val=\"" + std::string(styleId) + "\"/>", text);
}

// Empty arguments leave their element out, so a style can lack a name or a parent altogether. Run
// properties come before paragraph properties in the argument list, so a style with paragraph
// properties alone passes {} for the former.
std::string style(std::string_view id, std::string_view name, std::string_view basedOn = {},
                  std::string_view rPr = {}, std::string_view pPr = {}) {
  std::string xml = "<w:style w:type=\"paragraph\" w:styleId=\"" + std::string(id) + "\">";
  if (!name.empty()) xml += "<w:name w:val=\"" + std::string(name) + "\"/>";
  if (!basedOn.empty()) xml += "<w:basedOn w:val=\"" + std::string(basedOn) + "\"/>";
  if (!pPr.empty()) xml += "<w:pPr>" + std::string(pPr) + "</w:pPr>";
  if (!rPr.empty()) xml += "<w:rPr>" + std::string(rPr) + "</w:rPr>";
  return xml + "</w:style>";
}

// The reference points into the conversion, so a caller with a temporary must copy the value or
// use it within the same expression. An empty conversion yields a shared null value instead of an
// index past the end.
const Value& firstParagraph(const TextConversion& conversion) {
  static const Value none;
  return conversion.paragraphs.empty() ? none : conversion.paragraphs[0];
}

TEST(DocxStyles, ClassifiesStyleIdsAndNames) {
  struct Case {
    std::string_view id;
    std::string_view name;
    Value expected;
  };
  // A null expectation means that no style is assigned. Heading levels past 3 fall back to the
  // third, so 7 gives ps_h3, but a two-digit level such as 10 is no heading at all. The rows with
  // the ids Kop1 and X show that the name is enough on its own, and "List_Number-3" that
  // separators and a trailing digit do not matter, whereas a trailing letter does.
  const Case cases[] = {
      {"Heading1", "heading 1", "ps_h1"},      {"Heading2", "Heading 2", "ps_h2"},
      {"Heading7", "heading 7", "ps_h3"},      {"Kop1", "heading 1", "ps_h1"},
      {"Title", "Title", "ps_title"},          {"Subtitle", "Subtitle", "ps_subtitle"},
      {"X", "Intense Quote", "ps_quote"},      {"BlockText", "Block Text", "ps_quote"},
      {"Caption", "caption", "ps_caption"},    {"ListBullet2", "List Bullet 2", "ps_bullet"},
      {"X", "List_Number-3", "ps_number"},     {"BodyText", "Body Text", "ps_normal"},
      {"Heading10", "Heading 10", nullptr},    {"Normal", "Normal", nullptr},
      {"ListBulletX", "List BulletX", nullptr}};
  for (const Case& c : cases) {
    const TextConversion conversion =
        convertBody(styled(c.id, "x"), DocxParts{style(c.id, c.name)});
    EXPECT_EQ(firstParagraph(conversion)["styleId"], c.expected) << c.id << " / " << c.name;
  }
}

// No styles part is written here, so the id in the paragraph is all there is to go by.
TEST(DocxStyles, AnUndefinedStyleIsClassifiedByItsIdAlone) {
  EXPECT_EQ(firstParagraph(convertBody(styled("Heading3", "x")))["styleId"], Value("ps_h3"));
  EXPECT_EQ(firstParagraph(convertBody(styled("Unknown", "x")))["styleId"], Value());
}

TEST(DocxStyles, AncestorsClassifyByNameOnly) {
  // "Body Text" classifies through the ancestor's name...
  const std::string styles = style("Mine", "My text", "Base") + style("Base", "Body Text");
  EXPECT_EQ(firstParagraph(convertBody(styled("Mine", "x"), {styles}))["styleId"],
            Value("ps_normal"));
  // ...but an ancestor's id is not tested.
  const std::string byId = style("Mine", "My text", "Heading1") + style("Heading1", "Chapter");
  EXPECT_EQ(firstParagraph(convertBody(styled("Mine", "x"), {byId}))["styleId"], Value());
}

TEST(DocxStyles, AClassifiedStyleLendsNoCharacterProperties) {
  // Size 40 would be 20 points if it were lent. The expected empty properties show that
  // classification replaces the style's own look rather than adding to it.
  const std::string styles = style("Heading2", "heading 2", {}, "<w:sz w:val=\"40\"/><w:i/>");
  const Value p = firstParagraph(convertBody(styled("Heading2", "x"), {styles}));
  EXPECT_EQ(p["styleId"], Value("ps_h2"));
  EXPECT_EQ(p["runs"][0]["props"], Value::object());
}

TEST(DocxStyles, AnUnclassifiedChainLendsItsRunPropertiesOldestFirst) {
  // Sizes count half points: the parent sets 10, then the child overrides it with 15. The italics
  // survive because the child says nothing about them.
  const std::string styles = style("Child", "Child", "Parent", "<w:sz w:val=\"30\"/>") +
                             style("Parent", "Parent", {}, "<w:sz w:val=\"20\"/><w:i/>");
  // The empty paragraph stands between two filled ones because trailing empty paragraphs are
  // removed from the result.
  const TextConversion conversion =
      convertBody(styled("Child", "x") + "<w:p><w:pPr><w:pStyle w:val=\"Child\"/></w:pPr></w:p>" +
                      styled("Child", "y"),
                  {styles});
  const Value& runs = firstParagraph(conversion)["runs"];
  EXPECT_EQ(runs[0]["props"]["fontSize"], Value(15));
  EXPECT_EQ(runs[0]["props"]["fontStyle"], Value("italic"));
  EXPECT_EQ(runs[0]["styleId"], Value());
  // An empty paragraph keeps the style's look in its one empty run.
  EXPECT_EQ(conversion.paragraphs.at(1)["runs"][0]["props"]["fontSize"], Value(15));
}

TEST(DocxStyles, BasedOnLoopsAndMissingParentsEndTheChain) {
  // A and B name each other as parents, so following the chain has to stop when it returns to A,
  // after both have lent their property. The parent of C is not defined, yet C still lends its
  // underline.
  const std::string styles = style("A", "A", "B", "<w:b/>") + style("B", "B", "A", "<w:i/>") +
                             style("C", "C", "Missing", "<w:u/>");
  const TextConversion conversion = convertBody(styled("A", "a") + styled("C", "c"), {styles});
  ASSERT_EQ(conversion.paragraphs.size(), 2u);
  const Value& a = conversion.paragraphs[0]["runs"][0]["props"];
  EXPECT_EQ(a["fontWeight"], Value(700));
  EXPECT_EQ(a["fontStyle"], Value("italic"));
  EXPECT_EQ(conversion.paragraphs[1]["runs"][0]["props"]["underline"], Value(true));
}

TEST(DocxStyles, LongChainsAreCut) {
  // S0 is based on S1, ... on S99; only S(depth) has a classifying name.
  const auto chainTo = [](int depth) {
    // The style S99 names S100, which is not defined, so the chain would end there by itself. A
    // test depth must stay below 100 for the title to appear at all.
    std::string styles;
    for (int i = 0; i < 100; ++i) {
      styles += style("S" + std::to_string(i), i == depth ? "Title" : "S" + std::to_string(i),
                      "S" + std::to_string(i + 1));
    }
    return styles;
  };
  // A title 60 steps away is still found and one 80 steps away is not, which places the cut
  // between the two without fixing its exact position.
  EXPECT_EQ(firstParagraph(convertBody(styled("S0", "x"), {chainTo(60)}))["styleId"],
            Value("ps_title"));
  EXPECT_EQ(firstParagraph(convertBody(styled("S0", "x"), {chainTo(80)}))["styleId"], Value());
}

TEST(DocxParagraphs, AlignmentAndDirection) {
  struct Case {
    std::string_view jc;
    Value align;
  };
  // Left and right become start and end, and the three kashida widths are treated as plain
  // justification. A value without a counterpart, here thaiDistribute, leaves the alignment unset
  // instead of choosing a default.
  const Case cases[] = {{"left", "start"},
                        {"start", "start"},
                        {"right", "end"},
                        {"end", "end"},
                        {"center", "center"},
                        {"both", "justify"},
                        {"distribute", "justifyAll"},
                        {"lowKashida", "justify"},
                        {"mediumKashida", "justify"},
                        {"highKashida", "justify"},
                        {"thaiDistribute", nullptr}};
  for (const Case& c : cases) {
    const Value p =
        firstParagraph(convertBody(paragraph("<w:jc w:val=\"" + std::string(c.jc) + "\"/>", "x")));
    EXPECT_EQ(p["props"]["align"], c.align) << c.jc;
  }
  // The element without a value switches right-to-left on. With the value 0 it gives an explicit
  // "ltr", not a missing property, so a paragraph can undo what its style says.
  EXPECT_EQ(firstParagraph(convertBody(paragraph("<w:bidi/>", "x")))["props"]["direction"],
            Value("rtl"));
  EXPECT_EQ(
      firstParagraph(convertBody(paragraph("<w:bidi w:val=\"0\"/>", "x")))["props"]["direction"],
      Value("ltr"));
  // The paragraph's own properties come after its style's.
  const std::string styles = style("S", "S", {}, {}, "<w:jc w:val=\"center\"/><w:bidi/>");
  // The paragraph replaces the centred alignment but does not mention direction, so the style's
  // right-to-left setting must remain.
  const Value p = firstParagraph(
      convertBody(paragraph("<w:pStyle w:val=\"S\"/><w:jc w:val=\"right\"/>", "x"), {styles}));
  EXPECT_EQ(p["props"]["align"], Value("end"));
  EXPECT_EQ(p["props"]["direction"], Value("rtl"));
}

// Lists refer to the "w:num" ids: 5 leads to a definition with three numbered levels and 6 to one
// with a single bullet level. The tests also rely on level 1 starting at 3 and on id 99 having no
// entry.
std::string numbering() {
  return "<w:abstractNum w:abstractNumId=\"1\">"
         "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
         "<w:lvlText w:val=\"%1.\"/></w:lvl>"
         "<w:lvl w:ilvl=\"1\"><w:start w:val=\"3\"/><w:numFmt w:val=\"lowerLetter\"/>"
         "<w:lvlText w:val=\"(%2)\"/></w:lvl>"
         "<w:lvl w:ilvl=\"2\"><w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%1.%3.\"/></w:lvl>"
         "</w:abstractNum>"
         "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>"
         "<w:lvlText w:val=\"o\"/></w:lvl></w:abstractNum>"
         "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"1\"/></w:num>"
         "<w:num w:numId=\"6\"><w:abstractNumId w:val=\"2\"/></w:num>";
}

// Levels count from 0, as in the file format, so level 1 selects the "(%2)" marker.
std::string listItem(std::string_view numId, int level, std::string_view extra = {}) {
  return paragraph(std::string(extra) + "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) +
                       "\"/><w:numId w:val=\"" + std::string(numId) + "\"/></w:numPr>",
                   "item");
}

TEST(DocxLists, NumberedAndBulletedLevels) {
  // The six items cover the three numbered levels, a bullet, an id without a definition and the id
  // 0, in that order; the checks below address them by position.
  const TextConversion conversion =
      convertBody(listItem("5", 0) + listItem("5", 1) + listItem("5", 2) + listItem("6", 0) +
                      listItem("99", 0) + listItem("0", 0),
                  DocxParts{{}, numbering()});
  ASSERT_EQ(conversion.paragraphs.size(), 6u);
  const Value& decimal = conversion.paragraphs[0];
  EXPECT_EQ(decimal["styleId"], Value("ps_number"));
  // Decimal numbers from 1 with a closing dot at the top level are expressed by the style alone,
  // so nothing is stored beside it.
  EXPECT_EQ(decimal["props"], Value::object());

  const Value& letter = conversion.paragraphs[1];
  EXPECT_EQ(letter["styleId"], Value("ps_number"));
  // The indent is 28 here and 42 one level deeper, both 14 times the level number counted from 1.
  EXPECT_EQ(letter["props"]["indentStart"], Value(28));
  // The placeholder %2 stands for this level's own number, since placeholders count from 1. The
  // text on either side of it in "(%2)" becomes prefix and suffix, and the start of 3 comes from
  // the definition.
  EXPECT_EQ(letter["props"]["list"], Value::object({{"type", "number"},
                                                    {"format", "lower-alpha"},
                                                    {"prefix", "("},
                                                    {"suffix", ")"},
                                                    {"start", 3},
                                                    {"indent", 18}}));

  // Another level's placeholder cannot be shown and is left out of the
  // marker.
  const Value& roman = conversion.paragraphs[2]["props"]["list"];
  // The marker "%1.%3." has its own number at %3, so the text after that gives the suffix ".".
  EXPECT_EQ(roman["format"], Value("upper-roman"));
  EXPECT_EQ(roman["suffix"], Value("."));
  EXPECT_EQ(conversion.paragraphs[2]["props"]["indentStart"], Value(42));

  EXPECT_EQ(conversion.paragraphs[3]["styleId"], Value("ps_bullet"));
  EXPECT_EQ(conversion.paragraphs[4]["styleId"], Value("ps_bullet"));  // no definition
  EXPECT_EQ(conversion.paragraphs[5]["styleId"], Value());             // numId 0: no list
}

TEST(DocxLists, HeadingsKeepTheirStyleAndStyleNumberingCounts) {
  // The numbering sits in the styles and names no level, which stands for level 0. One style
  // classifies as a heading and the other does not, so the same numbering meets both cases.
  const std::string styles =
      style("Heading1", "heading 1", {}, {}, "<w:numPr><w:numId w:val=\"5\"/></w:numPr>") +
      style("Listed", "Listed", {}, {}, "<w:numPr><w:numId w:val=\"5\"/></w:numPr>");
  const TextConversion conversion =
      convertBody(styled("Heading1", "h") + styled("Listed", "l") +
                      paragraph("<w:pStyle w:val=\"Listed\"/><w:numPr><w:ilvl w:val=\"1\"/>"
                                "</w:numPr>",
                                "refined"),
                  DocxParts{styles, numbering()});
  ASSERT_EQ(conversion.paragraphs.size(), 3u);
  EXPECT_EQ(conversion.paragraphs[0]["styleId"], Value("ps_h1"));
  // The heading's numbering is dropped completely, because the heading style takes precedence over
  // the list.
  EXPECT_FALSE(conversion.paragraphs[0]["props"].has("list"));
  EXPECT_EQ(conversion.paragraphs[1]["styleId"], Value("ps_number"));
  // A paragraph that only refines the level keeps its style's list.
  EXPECT_EQ(conversion.paragraphs[2]["styleId"], Value("ps_number"));
  // The lettered format belongs to level 1 of list 5, so the level must come from the paragraph
  // and the list id from its style.
  EXPECT_EQ(conversion.paragraphs[2]["props"]["list"]["format"], Value("lower-alpha"));
}

TEST(DocxLists, TypedMarkersInUnstyledParagraphs) {
  struct Case {
    std::string_view text;
    Value styleId;
    std::string_view rest;
  };
  // A marker has to be followed by a tab, so "1. Item" stays as typed. A bare number counts as a
  // marker when a tab also precedes it, which separates "\t7\tItem" from "7\tItem". Two digits are
  // accepted and four are not, so "1234." remains ordinary text. Refused rows expect the whole
  // text back, marker included.
  const Case cases[] = {
      {"1.\tItem", "ps_number", "Item"},       {"\t12)\tItem", "ps_number", "Item"},
      {"\t7\tItem", "ps_number", "Item"},      {"\xE2\x80\xA2\tItem", "ps_bullet", "Item"},
      {"-\tItem", "ps_bullet", "Item"},        {"\t*\tItem", "ps_bullet", "Item"},
      {"1234.\tItem", nullptr, "1234.\tItem"}, {"7\tItem", nullptr, "7\tItem"},
      {"1. Item", nullptr, "1. Item"}};
  for (const Case& c : cases) {
    const Value p =
        firstParagraph(convertBody("<w:p><w:r><w:t>" + std::string(c.text) + "</w:t></w:r></w:p>"));
    EXPECT_EQ(p["styleId"], c.styleId) << c.text;
    EXPECT_EQ(model::paragraphText(p), c.rest) << c.text;
  }
  // The marker may span runs; a styled paragraph keeps its text.
  const Value split = firstParagraph(
      convertBody("<w:p><w:r><w:t>1</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>.</w:t><w:tab/>"
                  "<w:t>Bold</w:t></w:r></w:p>"));
  // The digit is in one run, while the dot and the tab, here an element rather than a character,
  // are in the next. Removing the marker empties the first run, so the bold one moves to index 0.
  EXPECT_EQ(split["styleId"], Value("ps_number"));
  EXPECT_EQ(model::paragraphText(split), "Bold");
  EXPECT_EQ(split["runs"][0]["props"]["fontWeight"], Value(700));
  EXPECT_EQ(model::paragraphText(firstParagraph(convertBody(styled("Heading1", "1.\tx")))),
            "1.\tx");
}

TEST(DocxParagraphs, EmptyParagraphsStayButTrailingOnesGo) {
  // The last paragraph has a run whose text is empty, and it has to count as empty just like a
  // bare "w:p".
  const TextConversion conversion =
      convertBody("<w:p/>" + paragraph({}, "a") + "<w:p/><w:p/>" + paragraph({}, "b") +
                  "<w:p/><w:p><w:r><w:t></w:t></w:r></w:p>");
  EXPECT_EQ(testing::paragraphTexts(conversion), (std::vector<std::string>{"", "a", "", "", "b"}));
  // Trimming stops at one paragraph, which keeps one run. A body without any paragraph also yields
  // one, so the result of a readable document is not empty, unlike that of a refused one.
  const TextConversion empty = convertBody("<w:p/><w:p/>");
  ASSERT_EQ(empty.paragraphs.size(), 1u);
  EXPECT_EQ(empty.paragraphs[0]["runs"].size(), 1u);
  EXPECT_EQ(convertBody("").paragraphs.size(), 1u);
}

TEST(DocxParagraphs, BlockWrappersAreReadThrough) {
  // Content controls, custom XML and insertions are transparent at block level, while a deletion
  // takes its whole paragraph with it. The closing section properties add no paragraph.
  const TextConversion conversion = convertBody(
      "<w:sdt><w:sdtPr/><w:sdtContent>" + paragraph({}, "a") + "</w:sdtContent></w:sdt>" +
      "<w:customXml>" + paragraph({}, "b") + "</w:customXml><w:ins>" + paragraph({}, "c") +
      "</w:ins><w:del>" + paragraph({}, "gone") + "</w:del><w:sectPr/>");
  EXPECT_EQ(testing::paragraphTexts(conversion), (std::vector<std::string>{"a", "b", "c"}));
}

// The content must itself be block-level XML, such as paragraphs or a nested table, not bare text.
std::string cell(std::string_view content) {
  return "<w:tc><w:tcPr/>" + std::string(content) + "</w:tc>";
}

TEST(DocxTables, RowsBecomeTabSeparatedParagraphs) {
  // A table inside a cell cannot use tabs without looking like further columns of the outer row,
  // so its cells are expected to be joined with spaces.
  const std::string nested =
      "<w:tbl><w:tr>" + cell(paragraph({}, "n1")) + cell(paragraph({}, "n2")) + "</w:tr></w:tbl>";
  // The first row gives "a b", "c" and "x n1 n2": paragraphs in one cell are joined by a space,
  // and the empty one before c adds none. In the second row a cell is wrapped in a content control
  // and must still count as a column.
  const std::string table =
      "<w:tbl><w:tblPr/><w:tr>" + cell(paragraph({}, "a") + paragraph({}, "b")) +
      cell("<w:p/>" + paragraph({}, "c")) + cell(paragraph({}, "x") + nested) + "</w:tr><w:tr>" +
      cell(paragraph({}, "d")) + "<w:sdt><w:sdtContent>" + cell(paragraph({}, "e")) +
      "</w:sdtContent></w:sdt></w:tr></w:tbl>";
  // The second table has one empty cell and so becomes an empty paragraph, which survives because
  // text follows it.
  const TextConversion conversion = convertBody(table + "<w:tbl><w:tr>" + cell("<w:p/>") +
                                                "</w:tr></w:tbl>" + paragraph({}, "after"));
  EXPECT_EQ(testing::paragraphTexts(conversion),
            (std::vector<std::string>{"a b\tc\tx n1 n2", "d\te", "", "after"}));
  // Three tables are flattened, counting the nested one, but the warning appears once.
  EXPECT_EQ(conversion.warnings, std::vector<std::string>{std::string(WARNING_TABLES_FLATTENED)});
}

TEST(DocxTables, CellParagraphsKeepTheirStylesRunProperties) {
  // The name does not classify, so the style lends its bold to the cell's run. The paragraph made
  // from the row carries no style id.
  const std::string styles = style("Cell", "Cell text", {}, "<w:b/>");
  const TextConversion conversion =
      convertBody("<w:tbl><w:tr>" + cell(styled("Cell", "bold")) + "</w:tr></w:tbl>", {styles});
  const Value& row = firstParagraph(conversion);
  EXPECT_EQ(row["styleId"], Value());
  EXPECT_EQ(row["runs"][0]["props"]["fontWeight"], Value(700));
}

}  // namespace
}  // namespace brisle::import
