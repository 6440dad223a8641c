/*
 * Feeds small pieces of HTML to the converter and compares the paragraphs it returns. The
 * table-driven tests pass each input through parseHtml and then summarize, which renders a
 * paragraph as one line of text, so a failure reads as a difference between strings. One table
 * covers block structure and the other character formatting. The tests after them cover what a
 * single summary doesn't show: warnings, settings inherited from the page, clipboard fragments,
 * the base font size and the shorter htmlToParagraphs entry point.
 */
#include <gtest/gtest.h>

#include "brisle/import/html.h"
#include "paragraph_summary.h"

namespace brisle::import {
namespace {

using testing_support::summarize;
using Lines = std::vector<std::string>;

// One row of the tables below. The name becomes part of the test's name, so it must be unique
// within its table and made of letters and digits. Each expected string is one paragraph: its
// style, or a dash for none, then any paragraph properties as JSON, a bar, and the runs in
// brackets. A run may be followed by its formatting as JSON, by @ and a character style, or by an
// arrow and a link target.
struct HtmlCase {
  const char* name;
  const char* input;
  Lines expected;
};

class HtmlTest : public testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlTest, Converts) {
  // Warnings are left out of this comparison. The input is printed on failure because the summary
  // alone doesn't show the markup.
  EXPECT_EQ(summarize(parseHtml(GetParam().input).paragraphs), GetParam().expected)
      << GetParam().input;
}

// Lists nested one level deep get an indent of 28, and Word's level2 paragraphs get the same.
// Word's own marker text is dropped, but 1. gives a numbered item and o a bullet. Table cells are
// joined by tabs, one paragraph per row, and two paragraphs inside a cell by a space. In pre text
// a line break starts a new paragraph, so the final newline leaves an empty third one. A line
// break in ordinary text stays inside its paragraph as U+2028.
INSTANTIATE_TEST_SUITE_P(
    Blocks, HtmlTest,
    testing::Values(
        HtmlCase{"Whitespace", "<p>  a \n\t b  </p>\n<p>c</p>", {"- | [a b]", "- | [c]"}},
        HtmlCase{"LineBreak", "<p>a<br>b</p>", {"- | [a\u2028b]"}},
        HtmlCase{"Headings",
                 "<h1>A</h1><h4>B</h4><blockquote>C</blockquote>",
                 {"ps_h1 | [A]", "ps_h3 | [B]", "ps_quote | [C]"}},
        HtmlCase{"TitleClasses",
                 "<p class='x title'>T</p><div class=subtitle>S</div>",
                 {"ps_title | [T]", "ps_subtitle | [S]"}},
        HtmlCase{"Lists",
                 "<ul><li>a<ol><li><p>b</p></li></ol></li><li>c</li></ul>",
                 {"ps_bullet | [a]", "ps_number {\"indentStart\":28} | [b]", "ps_bullet | [c]"}},
        HtmlCase{"Table", "<table><tr><td>x</td><td>y</td></tr></table>", {"- | [x\ty]"}},
        HtmlCase{"TableHeaderAndCellBlocks",
                 "<table><tr><th>H</th><th style='font-weight:normal'>N</th></tr>"
                 "<tr><td><p>a</p><p>b</p></td></tr></table>",
                 {"- | [H]{\"fontWeight\":700} [\tN]", "- | [a b]"}},
        HtmlCase{"AlignAndDirection",
                 "<p align=center>a</p><div dir=rtl style='text-align: justify'>b</div>",
                 {"- {\"align\":\"center\"} | [a]",
                  "- {\"direction\":\"rtl\",\"align\":\"justify\"} | [b]"}},
        HtmlCase{"Pre",
                 "<pre>one\r\n  two\n</pre>",
                 {"- | [one]@cs_code", "- | [  two]@cs_code", "- | []"}},
        HtmlCase{"Skipped",
                 "<head><title>T</title></head><script>x</script><p>a<span "
                 "style='display:none'>hidden</span></p><button>b</button>",
                 {"- | [a]"}},
        HtmlCase{"Image", "<p>see <img alt='the logo' src=x.png></p>", {"- | [see the logo]"}},
        HtmlCase{"Rule", "a<hr>b", {"- | [a]", "- | [b]"}},
        HtmlCase{"WordLists",
                 "<p class=MsoListParagraph style='mso-list:l0 level1 lfo1'><span "
                 "style='mso-list:Ignore'>1.<span> </span></span>First</p>"
                 "<p style='mso-list:l0 level2 lfo1'><span style='mso-list:Ignore'>o</span>Sub</p>",
                 {"ps_number | [First]", "ps_bullet {\"indentStart\":28} | [Sub]"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes come out in points from a base of 12: 16px × 0.75 = 12, 2em = 24, small is 12 × 0.83 with
// its rounding error kept in the expected text, and size 0 is ignored. Normal weight is recorded
// as 400 inside bold but leaves no trace in plain text, so that run merges with its neighbour.
// Links to #top or to a script lose the target and keep the text. A white background gives no
// highlight, nor does one set on a paragraph. In the style sheet row, the print and hover rules
// have no effect.
INSTANTIATE_TEST_SUITE_P(
    Inline, HtmlTest,
    testing::Values(
        HtmlCase{"Formats",
                 "<b>b</b><i>i</i><u>u</u><s>s</s><sup>2</sup><code>c</code>",
                 {"- | [b]{\"fontWeight\":700} [i]{\"fontStyle\":\"italic\"} "
                  "[u]{\"underline\":true} [s]{\"strikethrough\":true} "
                  "[2]{\"position\":\"superscript\"} [c]@cs_code"}},
        HtmlCase{
            "NormalWeightInPlainText", "a<span style='font-weight:normal'>b</span>", {"- | [ab]"}},
        HtmlCase{"NormalWeightInBold",
                 "<b>a<span style='font-weight:normal'>b</span></b>",
                 {"- | [a]{\"fontWeight\":700} [b]{\"fontWeight\":400}"}},
        HtmlCase{"Links",
                 "<a href='https://x.org'>x</a> <a href='#top'>t</a> <a "
                 "href='JavaScript:go()'>j</a>",
                 {"- | [x]->https://x.org [ t j]"}},
        HtmlCase{"Font",
                 "<font color=red face='Arial, sans-serif' size=+2>f</font>",
                 {"- | [f]{\"color\":{\"space\":\"rgb\",\"r\":1,\"g\":0,\"b\":0},\"fontFamily\":"
                  "\"Arial\",\"fontSize\":18}"}},
        HtmlCase{"Sizes",
                 "<span style='font-size:16px'>a</span><span style='font-size:2em'>b</span>"
                 "<small>c</small><span style='font-size:0'>d</span>",
                 {"- | [a]{\"fontSize\":12} [b]{\"fontSize\":24} "
                  "[c]{\"fontSize\":9.959999999999999} [d]"}},
        HtmlCase{"Families",
                 "<span style='font-family: \"Times New Roman\", serif'>a</span><span "
                 "style='font-family:monospace'>b</span>",
                 {"- | [a]{\"fontFamily\":\"Times New Roman\"} [b]{\"fontFamily\":\"Noto Sans "
                  "Mono\"}"}},
        HtmlCase{
            "Highlights",
            "<mark>m</mark><span style='background:#fff'>w</span><p "
            "style='background-color:red'>p</p>",
            {"- | [m]{\"highlight\":{\"space\":\"rgb\",\"r\":1,\"g\":1,\"b\":0}} [w]", "- | [p]"}},
        HtmlCase{"Decorations",
                 "<u>a<span style='text-decoration:none'>b</span></u><span "
                 "style='text-transform:uppercase;font-variant:small-caps'>c</span>",
                 {"- | [a]{\"underline\":true} [b] [c]{\"caps\":\"smallCaps\"}"}},
        HtmlCase{"StyleSheet",
                 "<style>/* c */ p { color: #00f } .x, #y { font-weight: bold !important } "
                 "div p.x { color: red } @media print { p { color: green } } p:hover { "
                 "font-style: italic }</style><p class=x>a</p><p id=y style='color:#0f0'>b</p>",
                 {"- | [a]{\"fontWeight\":700,\"color\":{\"space\":\"rgb\",\"r\":0,\"g\":0,"
                  "\"b\":1}}",
                  "- | [b]{\"fontWeight\":700,\"color\":{\"space\":\"rgb\",\"r\":0,\"g\":1,\"b\":"
                  "0}}"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseHtml, TheTableWarningComesOnce) {
  // Two rows and still one table warning. The messages carry no file name prefix at this level.
  const TextConversion conversion =
      parseHtml("<table><tr><td>a</td></tr><tr><td>b</td></tr></table><img src=x>");
  EXPECT_EQ(conversion.warnings,
            (std::vector<std::string>{"Tables were flattened to tab-separated paragraphs.",
                                      "Images inside HTML were not imported."}));
}

TEST(ParseHtml, TheBodyGivesDirectionAndLanguageUnlessAFragmentIsMarked) {
  // Both settings are inherited from outside the paragraphs, but they land in different places:
  // direction is a paragraph property, while language is stored on each run.
  const char* page = "<html lang=ar><body dir=rtl><p>a</p><p>b</p></body></html>";
  EXPECT_EQ(summarize(parseHtml(page).paragraphs),
            (Lines{"- {\"direction\":\"rtl\"} | [a]{\"lang\":\"ar\"}",
                   "- {\"direction\":\"rtl\"} | [b]{\"lang\":\"ar\"}"}));
  // The fragment comments mark what was copied. The direction of the body around it is ignored,
  // while the style sheet, which also sits outside the markers, still applies: y is bold from its
  // tag and red from the rule.
  const char* clipboard =
      "<html><body dir=rtl><style>b{color:red}</style><!--StartFragment--><p>x<b>y</b></p>"
      "<!--EndFragment--></body></html>";
  EXPECT_EQ(summarize(parseHtml(clipboard).paragraphs),
            (Lines{"- | [x] [y]{\"fontWeight\":700,\"color\":{\"space\":\"rgb\",\"r\":1,\"g\":0,"
                   "\"b\":0}}"}));
}

TEST(ParseHtml, BaseFontSizeScalesRelativeSizes) {
  HtmlOptions options;
  // The base replaces the 12 that the size rows above rely on. The big tag scales it by 1.2, so 10
  // gives 12.
  options.baseFontSize = 10;
  EXPECT_EQ(summarize(parseHtml("<big>a</big>", options).paragraphs),
            (Lines{"- | [a]{\"fontSize\":12}"}));
}

TEST(HtmlToParagraphs, IsTheParagraphsOfParseHtml) {
  EXPECT_EQ(htmlToParagraphs("<p>a</p><p>b</p>").size(), 2u);
  // Input with nothing visible gives an empty list, not one blank paragraph, so callers have to
  // allow for no first element.
  EXPECT_TRUE(htmlToParagraphs("<script>x</script>").empty());
}

}  // namespace
}  // namespace brisle::import
