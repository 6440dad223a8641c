/*
 * Compares converted Markdown with short text lines, one per paragraph. Each case feeds its input
 * to the converter, and the summarizer turns the resulting paragraphs into lines showing style,
 * overrides and runs, so a wrong style, link or split of runs appears as a readable difference.
 * Block structure and inline formatting are separate suites over the same fixture. The plain tests
 * at the end cover what the summary leaves out, namely warnings and the limits on nesting.
 */
#include <gtest/gtest.h>

#include "brisle/import/markdown.h"
#include "paragraph_summary.h"

namespace brisle::import {
namespace {

using testing_support::summarize;
using Lines = std::vector<std::string>;

// The name becomes part of the test name, so it must be unique within its suite and hold just
// letters, digits and underscores. Expected holds one line per paragraph, so a lost or extra
// paragraph fails too.
struct MarkdownCase {
  const char* name;
  const char* input;
  Lines expected;
};

class MarkdownTest : public testing::TestWithParam<MarkdownCase> {};

// The input is printed on failure because the summary alone does not show which Markdown led to
// it.
TEST_P(MarkdownTest, Converts) {
  EXPECT_EQ(summarize(markdownToParagraphs(GetParam().input).paragraphs), GetParam().expected)
      << GetParam().input;
}

// Some results follow less obvious rules. A level four heading becomes ps_h3. In code, a tab turns
// into four spaces and a blank line stays as an empty paragraph without the code style. Indents
// grow by 14 a level, so the second and third bullet levels have 28 and 42. A list that starts at
// 3 or uses a parenthesis carries a list record on its first item, while "1." needs none. "2.
// more" stays in its paragraph because a numbered list may interrupt one just when it starts at 1.
INSTANTIATE_TEST_SUITE_P(
    Blocks, MarkdownTest,
    testing::Values(
        MarkdownCase{"Headings",
                     "# One\n## Two ##\n#### Four\n#nospace",
                     {"ps_h1 | [One]", "ps_h2 | [Two]", "ps_h3 | [Four]", "- | [#nospace]"}},
        MarkdownCase{"Setext", "Title\n===\nSub\n---", {"ps_h1 | [Title]", "ps_h2 | [Sub]"}},
        MarkdownCase{"HardBreakBySpaces", "one  \ntwo", {"- | [one\u2028two]"}},
        MarkdownCase{"HardBreakByBackslash", "one\\\ntwo", {"- | [one\u2028two]"}},
        MarkdownCase{"OneTrailingSpace", "one \ntwo", {"- | [one two]"}},
        MarkdownCase{"ParagraphsAndBreaks", "a\n\n***\n\nb", {"- | [a]", "- | [b]"}},
        MarkdownCase{"Fenced",
                     "```js\nif (a)\n\tb;\n\n```\nafter",
                     {"ps_normal {\"spaceAfter\":0} | [if (a)]@cs_code",
                      "ps_normal {\"spaceAfter\":0} | [    b;]@cs_code",
                      "ps_normal {\"spaceAfter\":0} | []", "- | [after]"}},
        MarkdownCase{"UnclosedFenceRunsToTheEnd",
                     "~~~\n# not a heading",
                     {"ps_normal {\"spaceAfter\":0} | [# not a heading]@cs_code"}},
        MarkdownCase{
            "IndentedCode",
            "    code\n\n    more\n\n\ntext",
            {"ps_normal {\"spaceAfter\":0} | [code]@cs_code", "ps_normal {\"spaceAfter\":0} | []",
             "ps_normal {\"spaceAfter\":0} | [more]@cs_code", "- | [text]"}},
        MarkdownCase{"Quote",
                     "> quoted\ncontinued\n> # head\n\nafter",
                     {"ps_quote | [quoted continued]", "ps_h1 | [head]", "- | [after]"}},
        MarkdownCase{"Table",
                     "| a | b |\n|:--|--:|\n| 1 | *2* |\n\nx|y\n-|-\n3|4",
                     {"ps_normal | [a]{\"fontWeight\":700} [\t] [b]{\"fontWeight\":700}",
                      "ps_normal | [1\t] [2]{\"fontStyle\":\"italic\"}",
                      "ps_normal | [x]{\"fontWeight\":700} [\t] [y]{\"fontWeight\":700}",
                      "ps_normal | [3\t4]"}},
        MarkdownCase{"NumberedFromThree",
                     "3. three\n4. four",
                     {"ps_number {\"list\":{\"type\":\"number\",\"format\":\"decimal\",\"prefix\":"
                      "\"\",\"suffix\":\".\",\"start\":3,\"indent\":18}} | [three]",
                      "ps_number | [four]"}},
        MarkdownCase{"NumberedFromOne", "1. one", {"ps_number | [one]"}},
        MarkdownCase{"ParenthesisDelimiter",
                     "1) one",
                     {"ps_number {\"list\":{\"type\":\"number\",\"format\":\"decimal\",\"prefix\":"
                      "\"\",\"suffix\":\")\",\"start\":1,\"indent\":18}} | [one]"}},
        MarkdownCase{"Nested",
                     "- a\n  - b\n    - c\n- d\ncontinued",
                     {"ps_bullet | [a]", "ps_bullet {\"indentStart\":28} | [b]",
                      "ps_bullet {\"indentStart\":42} | [c]", "ps_bullet | [d continued]"}},
        MarkdownCase{
            "ItemContinuation",
            "- item\n\n  more text\n- next",
            {"ps_bullet | [item]", "- {\"indentStart\":14} | [more text]", "ps_bullet | [next]"}},
        MarkdownCase{"NumberDoesNotInterruptAParagraph",
                     "text\n2. more\n- item",
                     {"- | [text 2. more]", "ps_bullet | [item]"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A link whose text changes style is split into runs, and each run repeats the target.
// Neighbouring runs with equal formatting are joined, so the dropped b tags leave " bold" and the
// line break in one run. Double backticks let a code span hold a single one, and entities inside
// code stay as typed. A bare mail address gains the mailto: prefix. Markers that never close come
// out as plain characters.
INSTANTIATE_TEST_SUITE_P(
    Inline, MarkdownTest,
    testing::Values(
        MarkdownCase{"BoldAndBoth",
                     "**bold *both***",
                     {"- | [bold ]{\"fontWeight\":700} "
                      "[both]{\"fontWeight\":700,\"fontStyle\":\"italic\"}"}},
        MarkdownCase{"SnakeCase", "snake_case_name", {"- | [snake_case_name]"}},
        MarkdownCase{"Escaped", "\\*not\\* \\_em\\_", {"- | [*not* _em_]"}},
        MarkdownCase{"Underscores",
                     "__b__ _i_",
                     {"- | [b]{\"fontWeight\":700} [ ] [i]{\"fontStyle\":\"italic\"}"}},
        MarkdownCase{"UnclosedStaysLiteral", "*open and `tick", {"- | [*open and `tick]"}},
        MarkdownCase{"Code", "a `` b`c `` d", {"- | [a ] [b`c]@cs_code [ d]"}},
        MarkdownCase{"Strike", "~~gone~~", {"- | [gone]{\"strikethrough\":true}"}},
        MarkdownCase{"Link",
                     "[the *site*](<https://x.org/a b> \"t\") and [y](/y 'title')",
                     {"- | [the ]->https://x.org/a b [site]{\"fontStyle\":\"italic\"}->https://"
                      "x.org/a b [ and ] [y]->/y"}},
        MarkdownCase{"Image", "![alt text](pic.png) end", {"- | [alt text end]"}},
        MarkdownCase{"Autolinks",
                     "<https://a.b/c> <me@x.org> <b>bold</b><br/>x",
                     {"- | [https://a.b/c]->https://a.b/c [ ] [me@x.org]->mailto:me@x.org "
                      "[ bold\u2028x]"}},
        MarkdownCase{"Entities", "&copy; &amp; `&amp;`", {"- | [\u00A9 & ] [&amp;]@cs_code"}},
        MarkdownCase{"LessThanLiteral", "1 < 2", {"- | [1 < 2]"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both tables are flattened, yet the message appears once, so warnings do not pile up with the
// number of tables.
TEST(MarkdownToParagraphs, OneTableWarningForEveryTable) {
  const TextConversion conversion = markdownToParagraphs("a|b\n-|-\n\nc|d\n-|-\n");
  EXPECT_EQ(conversion.warnings,
            (std::vector<std::string>{"Tables were flattened to tab-separated paragraphs."}));
}

// The same kind of table inside a quote reports nothing to the caller, unlike the one at top level
// above.
TEST(MarkdownToParagraphs, QuoteWarningsAreNotKept) {
  EXPECT_TRUE(markdownToParagraphs("> a|b\n> -|-").warnings.empty());
}

// Thousands of open quotes, emphasis marks and brackets would exhaust the stack if each one added
// a level of recursion without a limit.
TEST(MarkdownToParagraphs, DeepNestingStaysBounded) {
  std::string quotes(5000, '>');
  std::string emphasis;
  for (int i = 0; i < 5000; ++i)
    emphasis += "*a ";
  std::string links(20000, '[');
  // Blank lines separate the three blocks, so each one must end up as a single paragraph, however
  // much of it is read as plain text.
  const std::string text = quotes + " deep\n\n" + emphasis + "\n\n" + links;
  const TextConversion conversion = markdownToParagraphs(text);
  EXPECT_EQ(conversion.paragraphs.size(), 3u);
  // The 5000 markers pass the limit by far but lead to one message, not one per level.
  EXPECT_EQ(
      conversion.warnings,
      std::vector<std::string>{"Block quotes nested more than 16 deep were imported as text."});
  // Sixteen levels are still quotes, with nothing to report.
  EXPECT_TRUE(markdownToParagraphs(std::string(16, '>') + " sixteen").warnings.empty());
}

}  // namespace
}  // namespace brisle::import
