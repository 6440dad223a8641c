/*
 * Checks how page labels are made, first the conversion of a number to text on its own, then the
 * labels of five-page documents whose sections restart the count. Documents are parsed from JSON
 * text, and a helper labels the pages in order, so that one comparison covers the whole document.
 * The last page suppresses its label, so it appears as an empty string in those lists.
 */
#include "brisle/model/folio.h"

#include <gtest/gtest.h>

#include "brisle/model/json.h"

namespace brisle::model {
namespace {

// The argument is spliced in as raw text, so it must be a complete JSON array; "[]" gives a
// document without sections.
Value publication(std::string_view sectionsJson) {
  return parseJson(R"({"pages":[{"id":"p0"},{"id":"p1"},{"id":"p2"},{"id":"p3"},
      {"id":"p4","suppressFolio":true}],"sections":)" +
                   std::string(sectionsJson) + "}");
}

std::vector<std::string> folios(const Value& doc) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < doc["pages"].size(); ++i)
    texts.push_back(folioText(doc, i));
  return texts;
}

using Texts = std::vector<std::string>;

TEST(FormatNumber, WritesEachFormat) {
  struct Case {
    double number;
    const char* format;
    const char* text;
  };
  // Roman numerals cover 3999, while 0 and 4000 come out as digits. Letters have no zero digit: 26
  // is z, 27 is AA, 702 = 26 * 26 + 26 is zz and 703 grows to aaa. Negative numbers and unknown
  // formats also fall back to decimal.
  const Case cases[] = {
      {0, "upper-roman", "0"},    {4000, "lower-roman", "4000"}, {3999, "upper-roman", "MMMCMXCIX"},
      {14, "lower-roman", "xiv"}, {1, "lower-alpha", "a"},       {26, "lower-alpha", "z"},
      {27, "upper-alpha", "AA"},  {702, "lower-alpha", "zz"},    {703, "lower-alpha", "aaa"},
      {12, "decimal", "12"},      {-3, "lower-alpha", "-3"},     {5, "unknown", "5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatNumber(c.number, c.format), c.text) << c.number;
}

TEST(FolioText, SectionsRenumberFromTheirStartPage) {
  EXPECT_EQ(folios(publication("[]")), (Texts{"1", "2", "3", "4", ""}));
  // Pages ahead of p2 keep the plain count from 1; p2 restarts at numberStart.
  EXPECT_EQ(folios(publication(R"([{"id":"s","startPageId":"p2","prefix":"","numberStart":1,
                                    "format":"lower-roman"}])")),
            (Texts{"1", "2", "i", "ii", ""}));
  EXPECT_EQ(folioText(publication(R"([{"id":"s","startPageId":"p2","prefix":"","numberStart":27,
                                      "format":"upper-alpha"}])"),
                      2),
            "AA");
}

TEST(FolioText, TheLaterStartGovernsAndDeletedStartsGovernNothing) {
  Value doc = publication(R"([
      {"id":"late","startPageId":"p3","prefix":"B-","numberStart":1,"format":"decimal"},
      {"id":"early","startPageId":"p1","prefix":"A-","numberStart":5,"format":"decimal"},
      {"id":"gone","startPageId":"p9","prefix":"X-","numberStart":1,"format":"decimal"}])");
  // Page p2 is one past the start of "early", so it gets 5 + (2 - 1) = 6. Array order does not
  // matter here: "late" is listed first but takes over from p3. No page has the id p9, so "X-"
  // never shows up.
  EXPECT_EQ(folios(doc), (Texts{"1", "A-5", "A-6", "B-1", ""}));
  EXPECT_EQ(sectionAt(doc, 2)->section["id"].asString(), "early");
  EXPECT_EQ(sectionAt(doc, 2)->startIndex, 1u);
  // Page 0 lies before both valid starts, so the optional is empty and must not be dereferenced.
  EXPECT_FALSE(sectionAt(doc, 0));
  Value tie = publication(R"([
      {"id":"first","startPageId":"p1","prefix":"F","numberStart":1,"format":"decimal"},
      {"id":"second","startPageId":"p1","prefix":"S","numberStart":1,"format":"decimal"}])");
  // When two sections start on the same page, the one later in the array wins.
  EXPECT_EQ(sectionAt(tie, 1)->section["id"].asString(), "second");
}

TEST(FolioText, SuppressionCanBeIgnored) {
  Value doc = publication("[]");
  EXPECT_EQ(folioText(doc, 4), "");
  // Index 4 counts from 1 and gives 5, the number that suppression hides.
  EXPECT_EQ(folioText(doc, 4, FolioSuppression::Ignore), "5");
}

}  // namespace
}  // namespace brisle::model
