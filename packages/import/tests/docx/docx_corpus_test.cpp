// Every Word document of the corpus converts, or is refused with one of the
// reader's warnings; what converts is paragraphs a story can hold. A few
// files are checked for what they are known to contain.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "brisle/model/text.h"
#include "docx_fixture.h"

namespace brisle::import {
namespace {

namespace fs = std::filesystem;
using model::Value;

// BRISLE_CORPUS_DIR has to be defined when compiling. The directory itself may be absent, in which
// case both tests skip.
const fs::path CORPUS = fs::path(BRISLE_CORPUS_DIR) / "docx";

// Binary mode keeps the bytes unchanged on platforms that translate line ends. A file that cannot
// be opened gives an empty result, not an error.
testing::Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return testing::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TextConversion convertFile(std::string_view name) {
  return docxToParagraphs(readFile(CORPUS / name));
}

// These four mean that no paragraphs came out; other warnings may go with a converted document. A
// new reason for refusal has to be added here, or the corpus test fails on the first file that has
// it.
bool isRefusal(const std::string& warning) {
  return warning == WARNING_DOCX_NOT_ZIP || warning == WARNING_DOCX_NO_DOCUMENT ||
         warning == WARNING_DOCX_NO_BODY || warning == WARNING_DOCX_TOO_LARGE;
}

// A converted paragraph may name one of these styles or none; another id fails the shape check.
const std::vector<std::string> BUILT_IN_STYLES = {
    "ps_normal", "ps_title", "ps_subtitle", "ps_h1",     "ps_h2",
    "ps_h3",     "ps_quote", "ps_caption",  "ps_bullet", "ps_number"};

// The shape of a paragraph record that a story can take as it is.
void expectStoryParagraph(const Value& paragraph, const std::string& file) {
  // A failed ASSERT leaves only this helper, so the caller goes on with the next paragraph.
  ASSERT_TRUE(paragraph.isObject()) << file;
  const Value& styleId = paragraph["styleId"];
  EXPECT_TRUE(styleId.isNull() ||
              std::count(BUILT_IN_STYLES.begin(), BUILT_IN_STYLES.end(), styleId.asString()) == 1)
      << file << ": " << styleId.asString();
  EXPECT_TRUE(paragraph["props"].isObject()) << file;
  // Even a paragraph without text must have a run.
  ASSERT_GE(paragraph["runs"].size(), 1u) << file;
  // normalizeRuns must leave the paragraph as it is, so the converter has to hand over runs that
  // are already in normal form.
  EXPECT_EQ(model::normalizeRuns(paragraph), paragraph) << file;
  const std::string text = model::paragraphText(paragraph);
  EXPECT_EQ(text.find_first_of("\n\r"), std::string::npos) << file;
}

TEST(DocxCorpus, EveryFileConvertsOrIsRefused) {
  if (!fs::is_directory(CORPUS)) GTEST_SKIP() << "no corpus at " << CORPUS;
  std::size_t converted = 0;
  std::map<std::string, std::vector<std::string>> refused;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(CORPUS)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the printed lists repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    const std::string file = path.filename().string();
    const TextConversion conversion = docxToParagraphs(readFile(path));
    if (conversion.paragraphs.empty()) {
      // No paragraphs means refused, and then there must be exactly one warning. ASSERT is needed
      // because the next line reads the first element.
      ASSERT_EQ(conversion.warnings.size(), 1u) << file;
      EXPECT_TRUE(isRefusal(conversion.warnings[0])) << file << ": " << conversion.warnings[0];
      refused[conversion.warnings[0]].push_back(file);
      continue;
    }
    ++converted;
    // A converted file may carry warnings, but none that says it was refused.
    for (const std::string& warning : conversion.warnings)
      EXPECT_FALSE(isRefusal(warning)) << file;
    for (const Value& paragraph : conversion.paragraphs)
      expectStoryParagraph(paragraph, file);
  }
  std::cout << "[docx corpus] " << files.size() << " files, " << converted << " converted\n";
  for (const auto& [warning, names] : refused) {
    std::cout << "[docx corpus] refused (" << names.size() << ") \"" << warning << "\":";
    for (const std::string& name : names)
      std::cout << " " << name;
    std::cout << "\n";
  }
  // Integer division rounds the bound down: of 25 files, 22 must convert. This leaves room for
  // corpus files that are meant to be refused.
  EXPECT_GE(converted, files.size() * 9 / 10);
}

bool hasStyle(const TextConversion& conversion, std::string_view styleId) {
  return std::any_of(conversion.paragraphs.begin(), conversion.paragraphs.end(),
                     [&](const Value& p) { return p["styleId"].asStringView() == styleId; });
}

bool hasWarning(const TextConversion& conversion, std::string_view warning) {
  return std::find(conversion.warnings.begin(), conversion.warnings.end(), warning) !=
         conversion.warnings.end();
}

TEST(DocxCorpus, KnownContent) {
  if (!fs::is_directory(CORPUS)) GTEST_SKIP() << "no corpus at " << CORPUS;
  const TextConversion headers = convertFile("pandoc-headers.docx");
  EXPECT_TRUE(hasStyle(headers, "ps_h1"));
  EXPECT_TRUE(hasStyle(headers, "ps_h2"));

  const TextConversion lists = convertFile("pandoc-lists.docx");
  EXPECT_TRUE(hasStyle(lists, "ps_bullet"));
  EXPECT_TRUE(hasStyle(lists, "ps_number"));

  EXPECT_TRUE(hasWarning(convertFile("pandoc-notes.docx"), WARNING_DOCX_NOTES));
  EXPECT_TRUE(hasWarning(convertFile("pandoc-image.docx"), WARNING_DOCX_PICTURES));
  EXPECT_TRUE(hasWarning(convertFile("pydocx-tbl-2x2-table.docx"), WARNING_TABLES_FLATTENED));

  const TextConversion links = convertFile("pandoc-links.docx");
  const bool linked = std::any_of(links.paragraphs.begin(), links.paragraphs.end(), [](auto& p) {
    // Held in a local so that begin and end belong to the same object.
    const auto runs = p["runs"].elements();
    return std::any_of(runs.begin(), runs.end(), [](const Value& run) {
      // The prefix matches https links as well.
      return run["link"].asStringView().starts_with("http");
    });
  });
  EXPECT_TRUE(linked);

  // The whole list is compared, so this refusal must come alone.
  EXPECT_EQ(convertFile("pandoc-alternate_document_path.docx").warnings,
            std::vector<std::string>{std::string(WARNING_DOCX_NO_DOCUMENT)});
}

}  // namespace
}  // namespace brisle::import
