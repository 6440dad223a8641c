// Runs: direct character formatting and the complex-script variants, the
// special characters, fields, hyperlinks, revisions, and what is dropped
// with a warning.

#include <gtest/gtest.h>

#include "brisle/model/text.h"
#include "docx_fixture.h"

namespace brisle::import {
namespace {

using model::Value;
using testing::convertBody;
using testing::DocxParts;

// The properties element is written even when empty. The default content gives the run some text,
// so that tests interested in formatting alone need not supply any.
std::string run(std::string_view rPr, std::string_view content = "<w:t>x</w:t>") {
  return "<w:r><w:rPr>" + std::string(rPr) + "</w:rPr>" + std::string(content) + "</w:r>";
}

// Returns a copy because the conversion ends with this function. Without paragraphs the result is
// null.
Value propsOf(std::string_view rPr) {
  const TextConversion conversion = convertBody("<w:p>" + run(rPr) + "</w:p>");
  return conversion.paragraphs.empty() ? Value() : conversion.paragraphs[0]["runs"][0]["props"];
}

// The argument is the inside of a paragraph, so runs, fields and wrappers can be mixed freely. An
// empty result can mean either no text or no paragraph.
std::string textOf(std::string_view paragraphContent) {
  const TextConversion conversion = convertBody("<w:p>" + std::string(paragraphContent) + "</w:p>");
  return conversion.paragraphs.empty() ? std::string()
                                       : model::paragraphText(conversion.paragraphs[0]);
}

// Components run from 0 to 1, so a byte of 128 corresponds to about 0.502.
Value rgb(double r, double g, double b) {
  return Value::object({{"space", "rgb"}, {"r", r}, {"g", g}, {"b", b}});
}

TEST(DocxRuns, CharacterProperties) {
  struct Case {
    std::string_view rPr;
    std::string_view name;
    Value expected;  // null: the property is absent
  };
  // Sizes are half points, so 21 gives 10.5, while 0, 3277 and "12pt" are discarded. Tracking is
  // in thousandths of the font size and spacing in twentieths of a point: 20 is 1 point, which at
  // 10 points gives 100. A spacing of -15 at 12 points gives -62.5, rounded to -63. Without a size
  // there is nothing to divide by, so no tracking results. Highlight wins over shading, and white
  // or automatic shading counts as none.
  const Case cases[] = {
      {"<w:b/>", "fontWeight", 700},
      {"<w:b w:val=\"false\"/>", "fontWeight", nullptr},
      {"<w:b w:val=\"1\"/>", "fontWeight", 700},
      {"<w:bCs/>", "fontWeight", nullptr},
      {"<w:i/>", "fontStyle", "italic"},
      {"<w:i w:val=\"off\"/>", "fontStyle", nullptr},
      {"<w:u/>", "underline", true},
      {"<w:u w:val=\"double\"/>", "underline", true},
      {"<w:u w:val=\"none\"/>", "underline", nullptr},
      {"<w:strike/>", "strikethrough", true},
      {"<w:dstrike/>", "strikethrough", true},
      {"<w:strike w:val=\"0\"/><w:dstrike/>", "strikethrough", nullptr},
      {"<w:sz w:val=\"21\"/>", "fontSize", 10.5},
      {"<w:sz w:val=\"0\"/>", "fontSize", nullptr},
      {"<w:sz w:val=\"3277\"/>", "fontSize", nullptr},
      {"<w:sz w:val=\"12pt\"/>", "fontSize", nullptr},
      {"<w:szCs w:val=\"40\"/>", "fontSize", nullptr},
      {"<w:color w:val=\"FF0000\"/>", "color", rgb(1, 0, 0)},
      {"<w:color w:val=\"auto\"/>", "color", nullptr},
      {"<w:highlight w:val=\"yellow\"/>", "highlight", rgb(1, 1, 0)},
      {"<w:highlight w:val=\"darkYellow\"/>", "highlight", rgb(0.502, 0.502, 0)},
      {"<w:highlight w:val=\"none\"/>", "highlight", nullptr},
      {"<w:shd w:val=\"clear\" w:fill=\"00FF00\"/>", "highlight", rgb(0, 1, 0)},
      {"<w:shd w:fill=\"FFFFFF\"/>", "highlight", nullptr},
      {"<w:shd w:fill=\"auto\"/>", "highlight", nullptr},
      {"<w:highlight w:val=\"red\"/><w:shd w:fill=\"00FF00\"/>", "highlight", rgb(1, 0, 0)},
      {"<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Times\"/>", "fontFamily", "Arial"},
      {"<w:rFonts w:hAnsi=\"Times\" w:cs=\"Tahoma\"/>", "fontFamily", "Times"},
      {"<w:rFonts w:cs=\"Tahoma\"/>", "fontFamily", "Tahoma"},
      {"<w:rFonts w:asciiTheme=\"minorHAnsi\"/>", "fontFamily", nullptr},
      {"<w:vertAlign w:val=\"superscript\"/>", "position", "superscript"},
      {"<w:vertAlign w:val=\"subscript\"/>", "position", "subscript"},
      {"<w:vertAlign w:val=\"baseline\"/>", "position", nullptr},
      {"<w:caps/>", "caps", "allCaps"},
      {"<w:smallCaps/>", "caps", "smallCaps"},
      {"<w:lang w:val=\"de-DE\" w:eastAsia=\"ja-JP\"/>", "lang", "de-DE"},
      {"<w:lang w:eastAsia=\"ja-JP\"/>", "lang", "ja-JP"},
      {"<w:sz w:val=\"20\"/><w:spacing w:val=\"20\"/>", "tracking", 100},
      {"<w:spacing w:val=\"-15\"/><w:sz w:val=\"24\"/>", "tracking", -63},
      {"<w:spacing w:val=\"20\"/>", "tracking", nullptr},
      {"<w:sz w:val=\"20\"/><w:spacing w:val=\"0\"/>", "tracking", nullptr},
  };
  for (const Case& c : cases) {
    const Value props = propsOf(c.rPr);
    // Looking up a pointer tells a missing property from one that is present with some value,
    // which a plain comparison with null might not.
    const Value* found = props.find(c.name);
    if (c.expected.isNull()) {
      EXPECT_EQ(found, nullptr) << c.rPr;
    } else {
      ASSERT_NE(found, nullptr) << c.rPr;
      // Colours are compared by component with a tolerance, because 128/255 is 0.50196 and not
      // exactly the 0.502 in the table.
      if (c.expected.isObject()) {
        for (const model::Member& member : c.expected.members())
          EXPECT_NEAR((*found)[member.key].asNumber(), member.value.asNumber(), 0.001) << c.rPr;
      } else {
        EXPECT_EQ(*found, c.expected) << c.rPr;
      }
    }
  }
}

TEST(DocxRuns, RightToLeftRunsUseTheComplexScriptVariants) {
  struct Case {
    std::string_view rPr;
    std::string_view name;
    Value expected;
  };
  // The variants do not all work alike. Bold for complex scripts fills in when plain bold is
  // absent, so an explicit "off" beats it, whereas the plain size is ignored outright and leaves
  // no size behind. The font falls back to the ascii name if no complex-script one is given. A
  // "w:rtl" with the value 0 leaves the run on the ordinary rules.
  const Case cases[] = {
      {"<w:rtl/><w:bCs/>", "fontWeight", 700},
      {"<w:rtl/><w:b w:val=\"0\"/><w:bCs/>", "fontWeight", nullptr},
      {"<w:rtl/><w:iCs/>", "fontStyle", "italic"},
      {"<w:rtl/><w:sz w:val=\"20\"/><w:szCs w:val=\"30\"/>", "fontSize", 15},
      {"<w:rtl/><w:sz w:val=\"20\"/>", "fontSize", nullptr},
      {"<w:rtl/><w:rFonts w:ascii=\"Arial\" w:cs=\"Tahoma\"/>", "fontFamily", "Tahoma"},
      {"<w:rtl/><w:rFonts w:ascii=\"Arial\"/>", "fontFamily", "Arial"},
      {"<w:rtl/><w:lang w:val=\"en-US\" w:bidi=\"ar-SA\"/>", "lang", "ar-SA"},
      {"<w:rtl w:val=\"0\"/><w:lang w:val=\"en-US\" w:bidi=\"ar-SA\"/>", "lang", "en-US"},
  };
  for (const Case& c : cases) {
    const Value props = propsOf(c.rPr);
    const Value* found = props.find(c.name);
    if (c.expected.isNull()) {
      EXPECT_EQ(found, nullptr) << c.rPr;
    } else {
      ASSERT_NE(found, nullptr) << c.rPr;
      EXPECT_EQ(*found, c.expected) << c.rPr;
    }
  }
}

TEST(DocxRuns, CharacterStylesApplyBetweenTheBaseAndTheRunsOwnProperties) {
  // Loud gives italics and size 15, Strong adds bold on top, and the run then switches the italics
  // off. The expected properties are therefore size and weight, with no trace of a style id on the
  // run.
  const std::string styles =
      "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:basedOn w:val=\"Loud\"/>"
      "<w:rPr><w:b/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Loud\"><w:rPr><w:i/><w:sz w:val=\"30\"/>"
      "</w:rPr></w:style>";
  const TextConversion conversion = convertBody(
      "<w:p>" + run("<w:rStyle w:val=\"Strong\"/><w:i w:val=\"0\"/>") + "</w:p>", {styles});
  const Value& run0 = conversion.paragraphs.at(0)["runs"][0];
  EXPECT_EQ(run0["styleId"], Value());
  EXPECT_EQ(run0["props"], Value::object({{"fontSize", 15}, {"fontWeight", 700}}));
}

TEST(DocxRuns, SpecialCharacters) {
  struct Case {
    std::string_view content;
    std::string_view text;
  };
  // Page and column breaks become form feed and vertical tab, other breaks the line separator
  // U+2028. Symbol codes in the private range lose their F000 offset, so F04A becomes 4A, the
  // letter J. A surrogate, a code that is not hexadecimal and a missing code give no text. A line
  // end inside text turns into a space, and the control character disappears.
  const Case cases[] = {
      {"<w:t>a</w:t><w:tab/><w:t>b</w:t>", "a\tb"},
      {"<w:ptab w:alignment=\"right\"/>", "\t"},
      {"<w:br w:type=\"page\"/>", "\f"},
      {"<w:br w:type=\"column\"/>", "\v"},
      {"<w:br/>", "\xE2\x80\xA8"},
      {"<w:br w:type=\"textWrapping\"/>", "\xE2\x80\xA8"},
      {"<w:cr/>", "\xE2\x80\xA8"},
      {"<w:noBreakHyphen/>", "\xE2\x80\x91"},
      {"<w:softHyphen/>", "\xC2\xAD"},
      {"<w:sym w:font=\"Wingdings\" w:char=\"F04A\"/>", "J"},
      {"<w:sym w:char=\"263A\"/>", "\xE2\x98\xBA"},
      {"<w:sym w:char=\"D800\"/><w:sym w:char=\"zz\"/><w:sym/>", ""},
      {"<w:t>a</w:t><w:delText>gone</w:delText><w:instrText>PAGE</w:instrText>", "a"},
      {"<w:t xml:space=\"preserve\"> two  spaces </w:t>", " two  spaces "},
      {"<w:t>line\nend\r\x01</w:t>", "line end "},
      {"<w:t>&lt;&amp;&#x41;</w:t>", "<&A"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(textOf("<w:r>" + std::string(c.content) + "</w:r>"), c.text) << c.content;
}

TEST(DocxRuns, FieldsContributeTheirResultOnly) {
  // Text between "begin" and "separate" belongs to the instruction and is hidden, even when it is
  // an ordinary "w:t". Text from there to "end" is the result and is shown.
  const std::string page =
      "<w:r><w:t>Page </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
      "<w:r><w:instrText> PAGE </w:instrText></w:r><w:r><w:t>hidden</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t> of 9</w:t></w:r>";
  EXPECT_EQ(textOf(page), "Page 3 of 9");
  // A field inside another's instruction shows nothing, not even its result.
  const std::string nested =
      "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>IF </w:instrText>"
      "<w:fldChar w:fldCharType=\"begin\"/><w:t>inner</w:t><w:fldChar w:fldCharType=\"separate\"/>"
      "<w:t>1</w:t><w:fldChar w:fldCharType=\"end\"/><w:t>=1</w:t>"
      "<w:fldChar w:fldCharType=\"separate\"/><w:t>yes</w:t><w:fldChar w:fldCharType=\"end\"/>"
      "<w:t>!</w:t></w:r>";
  // The inner field ends while the outer one is still in its instruction, so "1" and "=1" stay
  // hidden. The outer separator makes "yes" visible, and "!" follows after the field has closed.
  EXPECT_EQ(textOf(nested), "yes!");
  EXPECT_EQ(textOf("<w:fldSimple w:instr=\"PAGE\"><w:r><w:t>7</w:t></w:r></w:fldSimple>"), "7");
  // An unfinished field hides only the rest of its own paragraph.
  const TextConversion conversion = convertBody(
      "<w:p><w:r><w:t>a</w:t><w:fldChar w:fldCharType=\"begin\"/><w:t>b</w:t></w:r></w:p>"
      "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/><w:fldChar w:fldCharType=\"separate\"/>"
      "<w:t>c</w:t></w:r></w:p>");
  // The open field hides "b" but does not carry over to the second paragraph. The stray end and
  // separator there have no field to act on and must not hide "c".
  EXPECT_EQ(testing::paragraphTexts(conversion), (std::vector<std::string>{"a", "c"}));
}

TEST(DocxRuns, HyperlinksLendTheirTargetToTheirRuns) {
  // The second relationship has a target but is of the image type, so a hyperlink pointing to it
  // must not turn that path into a link.
  const DocxParts parts{
      {},
      {},
      "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/hyperlink\" Target=\"https://example.org/\" TargetMode=\"External\"/>"
      "<Relationship Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/image\" Target=\"media/image1.png\"/>"};
  const TextConversion conversion = convertBody(
      "<w:p><w:r><w:t>see </w:t></w:r><w:hyperlink r:id=\"rId5\"><w:r><w:t>here</w:t></w:r>"
      "<w:hyperlink r:id=\"rId404\"><w:r><w:rPr><w:b/></w:rPr><w:t>!</w:t></w:r></w:hyperlink>"
      "</w:hyperlink><w:hyperlink r:id=\"rId6\"><w:r><w:t> img</w:t></w:r></w:hyperlink>"
      "<w:hyperlink w:anchor=\"top\"><w:r><w:t> top</w:t></w:r></w:hyperlink></w:p>",
      parts);
  const Value& runs = conversion.paragraphs.at(0)["runs"];
  // The six source runs merge into four. "here" and "!" share their link but differ in weight, so
  // they stay apart.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_FALSE(runs[0].has("link"));
  EXPECT_EQ(runs[1]["text"], Value("here"));
  EXPECT_EQ(runs[1]["link"], Value("https://example.org/"));
  EXPECT_EQ(runs[2]["link"], Value("https://example.org/"));  // unmatched id: outer link
  // These two come from separate hyperlink elements, one with the image relationship and one with
  // an anchor. Neither supplies a link, so the runs have the same format and join.
  EXPECT_EQ(runs[3]["text"], Value(" img top"));
  EXPECT_FALSE(runs[3].has("link"));
}

TEST(DocxRuns, RevisionsAreReadAsAccepted) {
  // The expected letters follow the source order, so a wrapper that is skipped or a removal that
  // is kept shows up at its place. Moved text counts at its destination and not at its origin.
  EXPECT_EQ(textOf("<w:r><w:t>a</w:t></w:r><w:ins><w:r><w:t>b</w:t></w:r></w:ins>"
                   "<w:del><w:r><w:delText>x</w:delText></w:r></w:del>"
                   "<w:moveFrom><w:r><w:t>old</w:t></w:r></w:moveFrom>"
                   "<w:moveTo><w:r><w:t>c</w:t></w:r></w:moveTo>"
                   "<w:smartTag><w:r><w:t>d</w:t></w:r></w:smartTag>"
                   "<w:sdt><w:sdtContent><w:r><w:t>e</w:t></w:r></w:sdtContent></w:sdt>"
                   "<w:customXml><w:r><w:t>f</w:t></w:r></w:customXml>"
                   "<w:dir w:val=\"rtl\"><w:bdo><w:r><w:t>g</w:t></w:r></w:bdo></w:dir>"
                   "<w:bookmarkStart w:id=\"0\"/><w:proofErr/>"),
            "abcdefg");
}

TEST(DocxRuns, DroppedContentIsReportedOnceEach) {
  const TextConversion conversion = convertBody(
      "<w:p><w:r><w:drawing/><w:t>a</w:t></w:r><w:r><w:pict/></w:r>"
      "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:endnoteReference w:id=\"2\"/></w:r>"
      "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></w:p>"
      "<w:p><m:oMathPara/><w:r><w:object/></w:r></w:p>");
  // The second paragraph held nothing but dropped content, so it is empty and goes as a trailing
  // paragraph.
  EXPECT_EQ(testing::paragraphTexts(conversion), (std::vector<std::string>{"a"}));
  // Drawings, old-style pictures and embedded objects share one warning, as do footnotes with
  // endnotes and both equation elements. The order expected is that of first appearance.
  EXPECT_EQ(conversion.warnings, (std::vector<std::string>{std::string(WARNING_DOCX_PICTURES),
                                                           std::string(WARNING_DOCX_NOTES),
                                                           std::string(WARNING_DOCX_EQUATIONS)}));
  const TextConversion alternate = convertBody(
      "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing/></mc:Choice>"
      "<mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent></w:r></w:p>");
  // Choice and fallback describe the same picture, and one warning is expected for the pair.
  EXPECT_EQ(alternate.warnings, std::vector<std::string>{std::string(WARNING_DOCX_PICTURES)});
}

TEST(DocxRuns, NeighboursOfTheSameFormatMerge) {
  // Switching italics off where none were set leaves no property, so the second run equals the
  // first in format and the two join. The third lacks the bold and begins a new run.
  const TextConversion conversion = convertBody("<w:p>" + run("<w:b/>", "<w:t>a</w:t>") +
                                                run("<w:b/><w:i w:val=\"0\"/>", "<w:t>b</w:t>") +
                                                run("", "<w:t>c</w:t>") + "</w:p>");
  const Value& runs = conversion.paragraphs.at(0)["runs"];
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]["text"], Value("ab"));
  EXPECT_EQ(runs[1]["text"], Value("c"));
  EXPECT_EQ(runs[1]["props"], Value::object());
}

}  // namespace
}  // namespace brisle::import
