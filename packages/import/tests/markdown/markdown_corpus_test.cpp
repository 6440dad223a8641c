// CommonMark's own examples, cmark's benchmark samples and
// pandoc's Markdown tests: every one converts, and a few well-known ones
// give what a reader expects.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "brisle/import/markdown.h"
#include "brisle/model/text.h"

namespace brisle::import {
namespace {

const std::filesystem::path CORPUS = std::filesystem::path(BRISLE_CORPUS_DIR) / "markdown";

std::string readFile(const std::filesystem::path& path) {
  // Binary mode keeps line endings as stored. A file that cannot be opened gives an empty string,
  // which the minimum counts in the tests below turn into a failure.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// CommonMark's examples: the Markdown between a line of 32
// backticks followed by "example" and a line holding ".".
std::vector<std::string> commonMarkExamples() {
  const std::string text = readFile(CORPUS / "commonmark" / "spec.txt");
  const std::string fence = std::string(32, '`') + " example\n";
  std::vector<std::string> examples;
  std::size_t at = 0;
  while ((at = text.find(fence, at)) != std::string::npos) {
    at += fence.size();
    // The search starts one character back, on the newline that ends the fence line. An example
    // with no Markdown has its dot right there, and would otherwise run on into a later one.
    const std::size_t dot = text.find("\n.\n", at - 1);
    if (dot == std::string::npos) break;
    std::string markdown = text.substr(at, dot + 1 - at);
    // The examples show tabs as arrows, and an arrow is three bytes in UTF-8, hence the 3 in the
    // replacement. Each pass removes one arrow, so the loop ends.
    for (std::size_t arrow; (arrow = markdown.find("\u2192")) != std::string::npos;)
      markdown.replace(arrow, 3, "\t");
    examples.push_back(markdown);
    at = dot;
  }
  return examples;
}

TEST(MarkdownCorpus, EveryCommonMarkExampleConverts) {
  const auto examples = commonMarkExamples();
  // Stops here if the file was missing or its fences changed, since the loop below would pass on
  // an empty list.
  ASSERT_GT(examples.size(), 600u);
  for (const std::string& example : examples) {
    const TextConversion conversion = markdownToParagraphs(example);
    // A blank paragraph must still hold a run, even if the text of that run is empty.
    for (const auto& paragraph : conversion.paragraphs)
      ASSERT_FALSE(paragraph["runs"].empty());
  }
}

TEST(MarkdownCorpus, TheSpecItselfReadsAsADocument) {
  const TextConversion conversion =
      markdownToParagraphs(readFile(CORPUS / "commonmark" / "spec.txt"));
  std::size_t headings = 0;
  for (const auto& paragraph : conversion.paragraphs) {
    if (paragraph["styleId"].asStringView() == "ps_h1") ++headings;
  }
  EXPECT_GT(headings, 5u);
  EXPECT_GT(conversion.paragraphs.size(), 1000u);
}

TEST(MarkdownCorpus, EverySampleConverts) {
  std::size_t files = 0;
  for (const char* folder : {"cmark-bench", "pandoc"}) {
    // The iterator does not enter subfolders, and it throws when the folder is missing, which
    // fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(CORPUS / folder)) {
      if (!entry.is_regular_file()) continue;
      const TextConversion conversion = markdownToParagraphs(readFile(entry.path()));
      EXPECT_FALSE(conversion.paragraphs.empty()) << entry.path();
      ++files;
    }
  }
  EXPECT_GT(files, 10u);
}

}  // namespace
}  // namespace brisle::import
