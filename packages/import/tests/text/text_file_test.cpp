/*
 * Checks how a file's name and content together choose the converter, and what plain text yields
 * at its limits. Each test passes bytes and a file name to textFileToParagraphs and judges the
 * TextConversion by its paragraphs, their styles and its warnings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brisle/import/text_import.h"
#include "brisle/model/text.h"

namespace brisle::import {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// Paragraphs without a style appear as "-", so the list keeps one entry per paragraph.
std::vector<std::string> stylesOf(const TextConversion& conversion) {
  std::vector<std::string> styles;
  for (const auto& paragraph : conversion.paragraphs) {
    const auto& style = paragraph["styleId"];
    styles.push_back(style.isNull() ? "-" : style.asString());
  }
  return styles;
}

TEST(TextFileToParagraphs, RoutesByExtensionAndSignature) {
  struct Case {
    const char* fileName;
    std::string text;
    const char* route;  // "plain", "markdown", "html" or the first warning
  };
  const std::string doctype = "  <!DOCTYPE HTML><h1>T</h1>";
  // A .txt name wins over the content, so "PK" and a doctype stay plain there, while .text, .csv
  // or no extension lets the content decide. Word extensions match in any case, and their invalid
  // bytes show the route through the resulting warning.
  for (const Case& c : std::vector<Case>{
           {"notes.txt", "PK stays text", "plain"},
           {"notes.text", "PK goes to Word", "Not a valid DOCX (zip) file."},
           {"letter.docx", "anything", "Not a valid DOCX (zip) file."},
           {"macro.DOCM", "anything", "Not a valid DOCX (zip) file."},
           {"old.doc", "anything", "Legacy .doc files are not supported; save as .docx."},
           {"readme.md", "# T", "markdown"},
           {"page.htm", "<h1>T</h1>", "html"},
           {"download", doctype, "html"},
           {"page.txt", doctype, "plain"},
           {"page.csv", "<html><h1>T</h1>", "html"},
           {"plain", "# not a heading", "plain"}}) {
    const TextConversion conversion = textFileToParagraphs(bytesOf(c.text), c.fileName);
    std::string route;
    // The route is inferred from the outcome: a warning without paragraphs is a refusal, and a
    // first paragraph styled ps_h1 means that the heading markup was understood. Markdown and HTML
    // both give that style, so the file name tells them apart.
    if (!conversion.warnings.empty() && conversion.paragraphs.empty()) {
      route = conversion.warnings.front();
    } else if (stylesOf(conversion).front() == "ps_h1") {
      route = std::string(c.fileName).ends_with(".md") ? "markdown" : "html";
    } else {
      route = "plain";
    }
    EXPECT_EQ(route, c.route) << c.fileName;
  }
}

TEST(TextFileToParagraphs, APlainTextEndingInALineBreakHasNoTrailingParagraph) {
  const TextConversion conversion = textFileToParagraphs(bytesOf("one\ntwo\n"), "a.txt");
  EXPECT_EQ(conversion.paragraphs.size(), 2u);
  EXPECT_TRUE(conversion.warnings.empty());
}

TEST(TextFileToParagraphs, CutsTextBeyondTheCharacterBudget) {
  std::string text(MAX_TEXT_FILE_CHARS - 1, 'a');
  // The text is now one character over the limit, but three bytes over it, since each of these
  // takes two bytes.
  text += "\xC3\xA9\xC3\xA9";  // the limit falls after the first of these
  const TextConversion conversion = textFileToParagraphs(bytesOf(text), "big.txt");
  ASSERT_EQ(conversion.paragraphs.size(), 1u);
  // The first two-byte character is kept whole and the second dropped, which shows that the budget
  // counts characters, not bytes.
  EXPECT_EQ(model::paragraphLength(conversion.paragraphs[0]), MAX_TEXT_FILE_CHARS);
  ASSERT_EQ(conversion.warnings.size(), 1u);
  EXPECT_EQ(conversion.warnings[0],
            "The publication has more text than can be imported; the rest of the text was left "
            "out.");
}

}  // namespace
}  // namespace brisle::import
