/*
 * Checks the sections that restart or restyle page numbers: validating them, storing and removing
 * them, and proposing a draft for a page. A section holds from its start page until the next one
 * starts, so the effect of an edit is read from the folio texts of all pages. The section helper
 * builds the values, including invalid ones for the validator.
 */
#include <gtest/gtest.h>

#include "brisle/model/folio.h"
#include "brisle/model/section_ops.h"
#include "page_fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// numberStart is a Value rather than a number so that tests can also pass fractions and strings.
Value section(std::string id, const Value& startPageId, Value numberStart,
              std::string format = "decimal", std::string prefix = "") {
  return Value::object({{"id", id},
                        {"name", ""},
                        {"startPageId", startPageId},
                        {"prefix", prefix},
                        {"numberStart", numberStart},
                        {"format", format}});
}

TEST(ValidateSection, ReportsTheFirstProblem) {
  Value doc = chainedDocument(3, false);
  Value start = doc["pages"][1]["id"];
  struct Case {
    Value section;
    const char* message;  // empty when valid
  };
  // The rows sit on the limits: 0 is fine for decimal but not for roman, 99999 is the highest
  // start, and 13 prefix letters are one too many. The accented prefix has five characters in nine
  // bytes.
  const Case cases[] = {
      {section("s", "page_gone", 1), "The section start page no longer exists."},
      {section("s", start, 1.5), "Start number must be a whole number."},
      {section("s", start, "3"), "Start number must be a whole number."},
      {section("s", start, 0, "lower-roman"), "Roman and letter numbering start at 1."},
      {section("s", start, 0, "decimal"), ""},
      {section("s", start, -1), "Start number cannot be negative."},
      {section("s", start, 100000), "Start number is too large."},
      {section("s", start, 99999), ""},
      {section("s", start, 1, "decimal", "ABCDEFGHIJKLM"), "Prefix is limited to 12 characters."},
      {section("s", start, 1, "decimal", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9-"), ""},
      {section("s", start, 1, "decimal", "A\tB"), "Prefix cannot contain tabs or line breaks."},
  };
  for (const Case& c : cases) {
    // No message means the section is valid, which the table writes as an empty string.
    std::optional<std::string> message = validateSection(c.section, doc);
    EXPECT_EQ(message.value_or(""), c.message) << c.section["numberStart"].asNumber();
  }
}

TEST(UpsertSection, ReplacesByIdAndByStartPage) {
  Value doc = chainedDocument(4, false);
  Value second = doc["pages"][1]["id"];
  Value third = doc["pages"][2]["id"];
  // The third call finds section_a by id and replaces it in its place. The fourth has a new id but
  // the start page of section_b, so it takes over that entry; two sections cannot start on one
  // page.
  Value next = changedAndUndoable(doc, [&](Draft& d) {
    upsertSection(d, section("section_a", second, 1, "lower-roman"));
    upsertSection(d, section("section_b", third, 5));
    upsertSection(d, section("section_a", second, 3, "upper-alpha", "P-"));
    upsertSection(d, section("section_c", third, 10));
  });
  ASSERT_EQ(next["sections"].size(), 2u);
  EXPECT_EQ(next["sections"][0]["id"].asString(), "section_a");
  EXPECT_EQ(next["sections"][1]["id"].asString(), "section_c");
  Ids folios;
  for (std::size_t i = 0; i < 4; ++i)
    folios.push_back(folioText(next, i));
  // Start 3 in upper-alpha gives C behind the prefix P-, and the next section begins again at 10.
  EXPECT_EQ(folios, (Ids{"1", "P-C", "10", "11"}));
  Value removed = changedAndUndoable(next, [](Draft& d) { removeSection(d, "section_c"); });
  // With section_c gone, section_a runs to the end: C, D, E on the last three pages.
  EXPECT_EQ(folioText(removed, 3), "P-E");
}

TEST(SectionDraft, ContinuesTheGoverningSectionAndPreviews) {
  Value doc = chainedDocument(5, false);
  Value existing = section("section_a", doc["pages"][1]["id"], 1, "lower-roman", "x");
  doc = setIn(doc, {std::string("sections")}, Value::array({existing}));
  // A page that already starts a section gets that section back for editing, with its id
  // unchanged.
  EXPECT_EQ(sectionDraftForPage(doc, 1), existing);
  Value fresh = sectionDraftForPage(doc, 3);
  EXPECT_TRUE(fresh["id"].asStringView().starts_with("section_"));
  // Pages 1 and 2 carry i and ii, so a section starting at page 3 goes on with 3. It takes over
  // the format but not the prefix.
  EXPECT_EQ(fresh["numberStart"].asNumber(), 3);
  EXPECT_EQ(fresh["format"].asString(), "lower-roman");
  EXPECT_EQ(fresh["prefix"].asString(), "");
  EXPECT_EQ(sectionDraftForPage(doc, 0)["numberStart"].asNumber(), 1);
  // The leading x is the prefix, not a roman ten: the numbers are i to iv, followed by an ellipsis
  // character.
  EXPECT_EQ(sectionPreview(existing), "xi, xii, xiii, xiv\xE2\x80\xA6");
}

}  // namespace
}  // namespace brisle::model
