// The text of real Publisher files: the POI samples come with the text
// another reader extracts from them, which every story's paragraphs must
// give in order; every other file of the corpus must read without a crash.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "brisle/import/errors.h"
#include "brisle/import/pub/pub_file.h"
#include "brisle/import/pub/pub_text.h"
#include "brisle/model/text.h"

namespace brisle::import {
namespace {

namespace fs = std::filesystem;
using model::Value;

fs::path corpusDir() {
  return fs::path(BRISLE_CORPUS_DIR) / "pub";
}

std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ReadText {
  PubText text;
  ImportReport report;
};

ReadText readPubText(const fs::path& path) {
  const auto bytes = readFile(path);
  ImportReportBuilder report;
  ImportBudget budget(report);
  const PubFile file = openPubFile(bytes, report, budget);
  const PubTextContext context{[](std::uint32_t slot) {
                                 return Value::object({{"space", "scheme"}, {"slot", slot}});
                               },
                               [&](std::uint32_t objectId) -> std::optional<std::string> {
                                 const auto found = file.inlineObjects.find(objectId);
                                 if (found == file.inlineObjects.end()) return std::nullopt;
                                 return std::to_string(found->second);
                               },
                               report, budget};
  ReadText result{readQuillText(file.textBytes, context), {}};
  result.report = report.build();
  return result;
}

// What a paragraph shows, page numbers aside: they show a number, not the
// character that stands for them.
std::string shownText(const Value& paragraph) {
  std::string text;
  for (const auto& run : paragraph["runs"].elements()) {
    if (run["field"].asStringView() == "pageNumber") continue;
    text += run["text"].asString();
  }
  return text;
}

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// The extracted text puts the cells of a table row on one line, separated
// by runs of spaces; each cell is a paragraph of its own.
std::vector<std::string> expectedParagraphs(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> paragraphs;
  std::string line;
  while (std::getline(in, line)) {
    std::size_t at = 0;
    while (at < line.size()) {
      const std::size_t gap = line.find("  ", at);
      const std::string cell =
          trimmed(line.substr(at, gap == std::string::npos ? std::string::npos : gap - at));
      if (!cell.empty()) paragraphs.push_back(cell);
      if (gap == std::string::npos) break;
      at = line.find_first_not_of(' ', gap);
      if (at == std::string::npos) break;
    }
  }
  return paragraphs;
}

std::vector<std::string> readParagraphs(const PubText& text) {
  std::vector<std::string> paragraphs;
  for (const auto& [id, story] : text.stories) {
    for (const auto& paragraph : story.paragraphs) {
      const std::string shown = trimmed(shownText(paragraph));
      if (!shown.empty()) paragraphs.push_back(shown);
    }
  }
  return paragraphs;
}

struct Sample {
  std::string pub;
  std::string txt;
  // The extracted text of Sample4 drops the "12" that its stream holds at
  // the end of "This is the second page" (Sample3 keeps its "12345678").
  std::vector<std::pair<std::string, std::string>> corrections;
};

TEST(PubTextCorpus, PoiSamplesGiveTheirExtractedText) {
  const std::vector<std::pair<std::string, std::string>> sample4 = {
      {"This is the second page", "This is the second page12"}};
  const std::vector<Sample> samples = {
      {"poi-Sample.pub", "poi-Sample.txt", {}},
      {"poi-Sample_2010.pub", "poi-Sample.txt", {}},
      {"poi-Sample2.pub", "poi-Sample2.txt", {}},
      {"poi-Sample2_2010.pub", "poi-Sample2.txt", {}},
      {"poi-Sample3.pub", "poi-Sample3.txt", {}},
      {"poi-Sample4.pub", "poi-Sample4.txt", sample4},
      {"poi-Sample4_2010.pub", "poi-Sample4.txt", sample4},
  };
  for (const auto& sample : samples) {
    const ReadText result = readPubText(corpusDir() / sample.pub);
    std::vector<std::string> expected = expectedParagraphs(corpusDir() / sample.txt);
    for (auto& paragraph : expected) {
      for (const auto& [extracted, stored] : sample.corrections) {
        if (paragraph == extracted) paragraph = stored;
      }
    }
    EXPECT_EQ(readParagraphs(result.text), expected) << sample.pub;
    EXPECT_TRUE(result.text.defaultParagraphStyleId.has_value()) << sample.pub;
    for (const auto& entry : result.report.entries) {
      EXPECT_NE(entry.code, "text.quill.malformed") << sample.pub;
      EXPECT_NE(entry.code, "text.quill.orphanText") << sample.pub;
    }
  }
}

TEST(PubTextCorpus, SampleFormattingAndTable) {
  const ReadText result = readPubText(corpusDir() / "poi-Sample.pub");
  const auto& stories = result.text.stories;
  ASSERT_EQ(stories.size(), 6u);
  // "This is in bold and italic / It's Arial, 20 point font".
  const Value& bold = stories.at(3).paragraphs.at(0)["runs"][0]["props"];
  EXPECT_TRUE(bold["bold"].isTrue());
  EXPECT_TRUE(bold["italic"].isTrue());
  EXPECT_EQ(bold["sizePt"].asNumber(), 20);
  EXPECT_EQ(bold["fontName"].asString(), "Arial");
  EXPECT_EQ(bold["lang"].asString(), "en-GB");
  // The table of page 2: six cells, one paragraph each.
  const auto& table = stories.at(6);
  ASSERT_TRUE(table.tableCellEnds.has_value());
  EXPECT_EQ(*table.tableCellEnds, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(result.text.paragraphStyles["0"]["name"].asString(), "Normal");
  EXPECT_EQ(result.text.fonts.front(), "Times New Roman");
}

TEST(PubTextCorpus, SymbolFontBulletsBecomeUnicode) {
  // Six bulleted paragraphs whose bullets are drawn from Symbol.
  const ReadText result =
      readPubText(corpusDir() / "mspubtest-v12.0-REG-TXT1-pub97-to-pub2007-with-pub2007.pub");
  std::vector<std::string> bullets;
  for (const auto& [id, story] : result.text.stories) {
    for (const auto& paragraph : story.paragraphs) {
      const Value& list = paragraph["props"]["list"];
      if (list["type"].asStringView() == "bullet") bullets.push_back(list["char"].asString());
    }
  }
  EXPECT_EQ(bullets,
            (std::vector<std::string>{"\u2022", "\u2022", "\u2666", "\u21D2", "\u25CA", "\u2217"}));
}

TEST(PubTextCorpus, EveryFileReadsWithinItsBounds) {
  std::size_t read = 0;
  for (const auto& folder : {corpusDir(), corpusDir() / "malformed"}) {
    for (const auto& item : fs::directory_iterator(folder)) {
      if (!item.is_regular_file() || item.path().extension() == ".txt") continue;
      try {
        const ReadText result = readPubText(item.path());
        ++read;
        for (const auto& [id, story] : result.text.stories)
          EXPECT_FALSE(story.paragraphs.empty());
      } catch (const PubFormatError&) {
        // Refused before the text stage; the structure reader's tests cover it.
      }
    }
  }
  EXPECT_GE(read, 20u);
}

}  // namespace
}  // namespace brisle::import
