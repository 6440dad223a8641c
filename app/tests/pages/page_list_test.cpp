/*
 * Builds small documents with the model and checks the page list derived from them: reading
 * spreads, left or right sides, folios, section names and master labels. Each edit to a document
 * returns a new value that is assigned back, so the tests share no state. The result is read as
 * plain JSON-like values.
 */
#include "brisle/editor/page_list.h"

#include <gtest/gtest.h>

#include "brisle/model/defaults.h"
#include "brisle/model/json.h"

namespace brisle::editor {
namespace {

Value publication(int pages, std::string binding, std::string edge) {
  model::DocumentOptions options;
  options.pageCount = pages;
  options.binding = binding;
  options.bindingEdge = edge;
  return model::createDocument(options);
}

TEST(PageList, SpreadsSidesAndTheBindingBadge) {
  struct Case {
    int pages;
    const char* binding;
    const char* edge;
    const char* spreads;  // as JSON
    const char* sides;
    const char* direction;
    bool needsMultipleOf4;
  };
  // Each inner array runs from left to right as seen. In the right-bound case the spread is [2,1]
  // because page 2 is the left side and page 1 the right, which matches L and R at those places in
  // "LRLR". Six saddle pages set the flag, while four saddle pages or five side-bound ones do not.
  const Case cases[] = {
      {3, "none", "left", "[[0],[1],[2]]", "---", "LTR", false},
      {5, "side", "left", "[[0],[1,2],[3,4]]", "RLRLR", "LTR", false},
      {4, "saddle", "right", "[[0],[2,1],[3]]", "LRLR", "RTL", false},
      {6, "saddle", "left", "[[0],[1,2],[3,4],[5]]", "RLRLRL", "LTR", true},
  };
  for (const Case& c : cases) {
    Value list = pageList(publication(c.pages, c.binding, c.edge));
    EXPECT_EQ(list["spreads"], model::parseJson(c.spreads)) << c.pages << c.binding;
    std::string sides;
    for (const Value& page : list["pages"].elements())
      sides += page["side"].isNull() ? '-' : page["side"].asStringView() == "left" ? 'L' : 'R';
    EXPECT_EQ(sides, c.sides);
    EXPECT_EQ(list["direction"].asString(), c.direction);
    EXPECT_EQ(list["needsMultipleOf4"].isTrue(), c.needsMultipleOf4);
    EXPECT_EQ(list["pageCount"].asNumber(), c.pages);
  }
}

TEST(PageList, FoliosMastersAndSectionFlags) {
  Value doc = publication(3, "none", "left");
  Value section = model::parseJson(R"({"id": "section_b", "name": "Body", "prefix": "B-",
      "numberStart": 1, "format": "decimal"})")
                      .with("startPageId", doc["pages"][1]["id"]);
  // The section starts at the second page with number 1, so the page at index 1 counts as 1 and
  // the one at index 2 as 2, giving "B-2". The page before the start belongs to no section.
  doc = doc.with("sections", Value::array({section}));
  doc = setIn(doc, {std::string("pages"), std::size_t{2}, std::string("suppressFolio")}, true);
  // An id that matches no master has to come out as null, not as the dangling id.
  doc = setIn(doc, {std::string("pages"), std::size_t{0}, std::string("masterId")}, "master_gone");
  Value list = pageList(doc);
  const Value& pages = list["pages"];
  EXPECT_TRUE(pages[0]["masterId"].isNull());
  EXPECT_EQ(pages[1]["masterLabel"].asString(), "A");
  EXPECT_EQ(pages[1]["sectionName"].asString(), "Body");
  EXPECT_TRUE(pages[0]["sectionId"].isNull());
  EXPECT_EQ(pages[2]["folio"].asString(), "B-2");
  // Suppression is only a flag beside the folio; the folio text is still computed.
  EXPECT_TRUE(pages[2]["folioSuppressed"].isTrue());
  EXPECT_EQ(list["masters"][0]["label"].asString(), "A");
  EXPECT_FALSE(list["masters"][0]["twoPage"].isTrue());
  EXPECT_EQ(list["pagesPerInsert"].asNumber(), 1);
}

}  // namespace
}  // namespace brisle::editor
