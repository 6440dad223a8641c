// Real pages: readability's article set (with right-to-left and CJK pages)
// and pandoc's HTML reader tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "brisle/import/html.h"
#include "brisle/import/text_import.h"
#include "brisle/model/text.h"

namespace brisle::import {
namespace {

// BRISLE_CORPUS_DIR must be defined by the build. If the folder doesn't exist, the directory
// iterator throws and the test fails.
const std::filesystem::path CORPUS = std::filesystem::path(BRISLE_CORPUS_DIR) / "html";

// Binary mode keeps line endings and encoded bytes as stored. A file that can't be opened yields
// an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::filesystem::path> pages() {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CORPUS)) {
    const auto extension = entry.path().extension().string();
    // The extension includes its dot. A prefix test also admits longer endings that begin with
    // .html, but not .htm.
    if (entry.is_regular_file() && extension.starts_with(".html")) found.push_back(entry.path());
  }
  // Directory iteration has no fixed order; sorting keeps runs comparable.
  std::sort(found.begin(), found.end());
  return found;
}

TEST(HtmlCorpus, EveryPageGivesText) {
  const auto files = pages();
  // Without this floor, an empty or partly fetched corpus would pass, as the loop would have
  // little or nothing to check.
  ASSERT_GT(files.size(), 40u);
  for (const auto& path : files) {
    const std::string bytes = readFile(path);
    const TextConversion conversion = textFileToParagraphs(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "page.html");
    std::size_t characters = 0;
    for (const auto& paragraph : conversion.paragraphs) {
      // Even a blank paragraph must hold at least one run.
      ASSERT_FALSE(paragraph["runs"].empty());
      characters += model::paragraphLength(paragraph);
    }
    EXPECT_GT(characters, 100u) << path;
  }
}

TEST(HtmlCorpus, RightToLeftPagesGiveRightToLeftParagraphs) {
  for (const char* page : {"rtl-1", "rtl-4"}) {
    const std::string html = readFile(CORPUS / "readability" / page / "source.html");
    const auto paragraphs = htmlToParagraphs(html);
    ASSERT_FALSE(paragraphs.empty()) << page;
    EXPECT_EQ(paragraphs.front()["props"]["direction"].asString(), "rtl") << page;
  }
}

}  // namespace
}  // namespace brisle::import
