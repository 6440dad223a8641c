// The import budget caps what a document may turn into: text beyond the
// character allowance is left out, and formatting changes beyond the run
// allowance continue in the last format read. Each says so once.

#include <gtest/gtest.h>

#include "brisle/model/text.h"
#include "docx/docx_import.h"
#include "docx_fixture.h"

namespace brisle::import {
namespace {

ImportBudget::Limits limitsWith(BudgetCounter counter, std::uint64_t limit) {
  ImportBudget::Limits limits = ImportBudget::defaultLimits();
  limits[static_cast<std::size_t>(counter)] = limit;
  return limits;
}

std::string paragraphs(int count, std::string_view text) {
  std::string xml;
  for (int i = 0; i < count; ++i)
    xml += "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
  return xml;
}

TEST(DocxBudget, TextBeyondTheCharacterAllowanceIsLeftOut) {
  // "é" and "😀" are 1 and 2 UTF-16 code units; the cut falls on a
  // character boundary.
  const auto bytes = testing::buildDocx(paragraphs(3, "ab\xC3\xA9\xF0\x9F\x98\x80"));
  const TextConversion conversion =
      docx::convertDocx(bytes, limitsWith(BudgetCounter::TextChars, 9));
  EXPECT_EQ(testing::paragraphTexts(conversion),
            (std::vector<std::string>{"ab\xC3\xA9\xF0\x9F\x98\x80", "ab\xC3\xA9"}));
  EXPECT_EQ(conversion.warnings,
            std::vector<std::string>{std::string(budgetLimitMessage(BudgetCounter::TextChars))});
}

TEST(DocxBudget, FormattingChangesBeyondTheRunAllowanceKeepTheLastFormat) {
  const std::string body =
      "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r>"
      "<w:r><w:rPr><w:i/></w:rPr><w:t>c</w:t></w:r><w:r><w:t>d</w:t></w:r></w:p>" +
      paragraphs(2, "e");
  const TextConversion conversion =
      docx::convertDocx(testing::buildDocx(body), limitsWith(BudgetCounter::Runs, 1));
  ASSERT_EQ(conversion.paragraphs.size(), 3u);
  const model::Value& runs = conversion.paragraphs[0]["runs"];
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]["text"], model::Value("a"));
  EXPECT_EQ(runs[1]["text"], model::Value("bcd"));
  EXPECT_EQ(runs[1]["props"]["fontWeight"], model::Value(700));
  // Every paragraph still has its run.
  EXPECT_EQ(model::paragraphText(conversion.paragraphs[2]), "e");
  EXPECT_EQ(conversion.warnings,
            std::vector<std::string>{std::string(budgetLimitMessage(BudgetCounter::Runs))});
}

}  // namespace
}  // namespace brisle::import
