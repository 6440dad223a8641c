/*
 * Feeds damaged publications to validateDocument and checks the two things it returns: a usable
 * document and a list of warnings. Counted repairs are summed into one warning, so tests compare
 * an exact total, while many changes, such as filling in defaults, are made without being counted.
 * The inputs are built from the minimal publication, which needs no repair, so a total can be
 * traced to what the test put in. Changing what counts as a repair shifts these totals even if the
 * repaired document stays the same.
 */
#include <gtest/gtest.h>

#include "brisle/model/container.h"
#include "brisle/model/json.h"
#include "fixtures.h"

namespace brisle::model {
namespace {

using testing::documentWithItems;
using testing::minimalDocument;
using testing::storyRecord;

// The whole sentence is compared, so wording and count must both match the validator's.
std::string repairWarning(int count) {
  return "The document contained " + std::to_string(count) +
         " invalid or out-of-range value(s) that were repaired.";
}

// The baseline for the other tests: nothing counted, and the same JSON including key order. The
// document names ps_normal as its default style while paragraphStyles is empty, so a default
// without a matching style must be left alone and unreported.
TEST(Validate, AValidDocumentComesBackUnchanged) {
  Value doc = minimalDocument();
  ValidationResult result = validateDocument(doc);
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_EQ(toJson(result.doc), toJson(doc));
}

TEST(Validate, VersionsAndSetupRepairs) {
  struct Case {
    const char* name;
    // The second part is parsed as JSON, so "\"600\"" is a string while "20000" is a number.
    std::vector<std::pair<std::string, std::string>> setupChanges;  // key, JSON
    std::string version;
    std::vector<std::string> warnings;
    double width, height;
  };
  // The string "600" is not converted: the width falls back to 612. Sizes out of range move to the
  // nearest limit instead, 20000 to 14400 and 0 to 1.
  const Case cases[] = {
      {"newer version",
       {},
       "3",
       {"Document was created by a newer version (v3); some features may be lost."},
       612,
       792},
      {"older version", {}, "1", {}, 612, 792},
      {"width as a string", {{"width", "\"600\""}}, "2", {repairWarning(1)}, 612, 792},
      {"both sizes out of range count once",
       {{"width", "20000"}, {"height", "0"}},
       "2",
       {repairWarning(1)},
       14400,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Value doc = minimalDocument().with("version", parseJson(c.version));
    Value setup = doc["setup"];
    for (const auto& [key, json] : c.setupChanges)
      setup = setup.with(key, parseJson(json));
    ValidationResult result = validateDocument(doc.with("setup", setup));
    EXPECT_EQ(result.warnings, c.warnings);
    EXPECT_EQ(result.doc["setup"]["width"].asNumber(), c.width);
    EXPECT_EQ(result.doc["setup"]["height"].asNumber(), c.height);
    // Version 1 must be raised without a warning. For version 3 the check accepts either keeping 3
    // or lowering it to 2.
    EXPECT_GE(result.doc["version"].asNumber(), 2);
  }
  Value noVersion = minimalDocument().without("version");
  EXPECT_EQ(validateDocument(noVersion).doc["version"].asNumber(), 2);
}

TEST(Validate, BindingImpliesFacingPagesAndBadBookletsClear) {
  Value doc = minimalDocument();
  Value setup =
      doc["setup"].with("binding", "saddle").with("booklet", parseJson(R"({"sheetWidth":1})"));
  ValidationResult result = validateDocument(doc.with("setup", setup));
  // The minimal setup has facingPages false, so true can only follow from the saddle binding.
  EXPECT_TRUE(result.doc["setup"]["facingPages"].isTrue());
  EXPECT_TRUE(result.doc["setup"]["booklet"].isNull());
  // Starts again from the untouched doc, so nothing carries over from the saddle case. The empty
  // warning list checked at the end belongs to this second run: replacing an unknown binding or
  // edge is not counted.
  setup = doc["setup"].with("binding", "spiral").with("bindingEdge", "top");
  result = validateDocument(doc.with("setup", setup));
  EXPECT_EQ(result.doc["setup"]["binding"].asString(), "none");
  EXPECT_EQ(result.doc["setup"]["bindingEdge"].asString(), "left");
  EXPECT_TRUE(result.warnings.empty());
}

TEST(Validate, ItemFieldsAreClampedAndCounted) {
  Value doc = documentWithItems(
      R"([{"id":"shape_1","type":"shape","x":5,"y":6,"width":10,"height":10,"rotation":400,"opacity":2,"wrap":{"mode":"none","offset":0}},
          {"id":"shape_2","type":"shape","x":"a","y":0,"width":-1,"height":1,"rotation":0,"opacity":1,"altText":5},
          {"type":"shape"}, 7, {"id":"q","type":"mystery","x":0,"y":0,"width":1,"height":1,"rotation":0,"opacity":1,"special":[1]}])");
  ValidationResult result = validateDocument(doc);
  const Value& items = result.doc["pages"][0]["items"];
  // Five entries go in. The shape without an id and the bare 7 are dropped, which moves the
  // "mystery" item from index 4 to 2.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]["rotation"].asNumber(), 360);
  EXPECT_EQ(items[0]["opacity"].asNumber(), 1);
  // A value of the wrong type becomes 0 here, whereas the width of -1 is clamped to 0; each counts
  // as one repair.
  EXPECT_EQ(items[1]["x"].asNumber(), 0);
  EXPECT_EQ(items[1]["width"].asNumber(), 0);
  EXPECT_FALSE(items[1].has("altText"));
  // shape_2 came without a wrap. The one filled in is not part of the total of 7.
  EXPECT_EQ(items[1]["wrap"]["mode"].asString(), "none");
  // Unknown kinds pass through with their own fields.
  EXPECT_EQ(items[2]["special"][0].asNumber(), 1);
  // 2 (first) + 3 (second: x, width, altText) + 2 dropped entries.
  EXPECT_EQ(result.warnings, std::vector<std::string>{repairWarning(7)});
}

TEST(Validate, TextFramesGetRepairedStories) {
  Value doc = documentWithItems(
      R"([{"id":"text_a","type":"text","x":0,"y":0,"width":1,"height":1,"rotation":0,"opacity":1,"wrap":{},"storyId":"nope"},
          {"id":"text_b","type":"text","x":0,"y":0,"width":1,"height":1,"rotation":0,"opacity":1,"wrap":{}},
          {"id":"text_c","type":"text","x":0,"y":0,"width":1,"height":1,"rotation":0,"opacity":1,"wrap":{},"storyId":"story_ok"}])");
  // The expected names use the number of stories present at that moment. Two stories give
  // story_repaired_2 for text_a, whose storyId leads nowhere; adding it makes three, so text_b,
  // which has no storyId, gets story_repaired_3.
  Value stories = Value::object({{"story_ok", storyRecord("story_ok", "text_c")},
                                 {"story_repaired_1", storyRecord("story_repaired_1", "x")}});
  ValidationResult result = validateDocument(doc.with("stories", stories));
  const Value& items = result.doc["pages"][0]["items"];
  EXPECT_EQ(items[0]["storyId"].asString(), "story_repaired_2");
  // With three stories the next name is taken by nobody; the third frame kept its own.
  EXPECT_EQ(items[1]["storyId"].asString(), "story_repaired_3");
  EXPECT_EQ(items[2]["storyId"].asString(), "story_ok");
  // The new story points back to its frame and holds one paragraph with one empty run.
  const Value& repaired = result.doc["stories"]["story_repaired_2"];
  EXPECT_EQ(toJson(repaired["frameIds"]), R"(["text_a"])");
  EXPECT_EQ(repaired["paragraphs"][0]["runs"][0]["text"].asString(), "");
  // One repair per frame. The stories made for them add nothing, unlike those made for table cells
  // further down.
  EXPECT_EQ(result.warnings, std::vector<std::string>{repairWarning(2)});
}

TEST(Validate, RepairedStoryNamesAreExtendedUntilFree) {
  Value doc = documentWithItems(
      R"([{"id":"text_a","type":"text","x":0,"y":0,"width":1,"height":1,"rotation":0,"opacity":1,"wrap":{}}])");
  // One story gives the number 1, but story_repaired_1 is taken. An underscore is appended instead
  // of trying the next number.
  Value stories = Value::object({{"story_repaired_1", storyRecord("story_repaired_1", "x")}});
  ValidationResult result = validateDocument(doc.with("stories", stories));
  EXPECT_EQ(result.doc["pages"][0]["items"][0]["storyId"].asString(), "story_repaired_1_");
}

TEST(Validate, StoriesAndParagraphsAreMadeUsable) {
  Value doc = minimalDocument().with("stories", parseJson(R"({
      "s1": {"id": "wrong", "frameIds": ["f", 3], "paragraphs": [5, {"runs": [{"text": 1}, {"text": "ok", "styleId": 4}]}]},
      "s2": {"id": "s2", "frameIds": [], "paragraphs": "x"},
      "s3": 12})"));
  ValidationResult result = validateDocument(doc);
  const Value& stories = result.doc["stories"];
  EXPECT_FALSE(stories.has("s3"));
  // The key under "stories" wins over the id field, which is rewritten to match.
  EXPECT_EQ(stories["s1"]["id"].asString(), "s1");
  EXPECT_EQ(toJson(stories["s1"]["frameIds"]), R"(["f"])");
  // The paragraph 5 and the run with a numeric text are gone, and styleId 4 became null. Missing
  // fields are appended after existing ones, which is why "runs" comes first. None of this, nor
  // the 3 dropped from frameIds, is in the total.
  EXPECT_EQ(toJson(stories["s1"]["paragraphs"]),
            R"([{"runs":[{"text":"ok","styleId":null,"props":{}}],"props":{},"styleId":null}])");
  // A paragraphs value that is no array becomes one paragraph, not an empty list.
  EXPECT_EQ(stories["s2"]["paragraphs"].size(), 1u);
  // s3 deleted, s1 id, s2 paragraphs.
  EXPECT_EQ(result.warnings, std::vector<std::string>{repairWarning(3)});
}

TEST(Validate, TablesAreRebuiltToTheirGrid) {
  Value doc =
      documentWithItems(R"([{"id":"table_1","type":"table","x":0,"y":0,"width":30,"height":20,
      "rotation":0,"opacity":1,"wrap":{},"rows":[{"height":10},{"height":10}],
      "cols":[{"width":10},{"width":10},{"width":10}],
      "cells":[[{"storyId":"c1","rowSpan":5,"colSpan":0,"merged":false},{"storyId":"c2"},{"storyId":"c3"}]],
      "borders":{"horizontal":[{"color":null,"width":1}]}},
      {"id":"table_2","type":"table","x":0,"y":0,"width":1,"height":1,"rotation":0,"opacity":1,"wrap":{},"rows":[],"cols":[{}],"cells":[]}])");
  Value stories = Value::object({{"c1", storyRecord("c1", "")},
                                 {"c2", storyRecord("c2", "")},
                                 {"c3", storyRecord("c3", "")}});
  ValidationResult result = validateDocument(doc.with("stories", stories));
  const Value& items = result.doc["pages"][0]["items"];
  ASSERT_EQ(items.size(), 1u);  // the table without rows is dropped
  const Value& cells = items[0]["cells"];
  // The rows and cols lists set the grid. Two rows by three columns need six cells, and the input
  // has one row of three, so three are added.
  ASSERT_EQ(cells.size(), 2u);
  ASSERT_EQ(cells[1].size(), 3u);
  // A span of 5 is cut to the two rows there are, and a span of 0 is raised to 1 on the next line.
  // Neither is counted.
  EXPECT_EQ(cells[0][0]["rowSpan"].asNumber(), 2);
  EXPECT_EQ(cells[0][0]["colSpan"].asNumber(), 1);
  EXPECT_EQ(cells[1][2]["verticalAlign"].asString(), "top");
  // The story of an added cell belongs to no text frame, so its frameIds list is empty.
  EXPECT_EQ(toJson(result.doc["stories"][cells[1][0]["storyId"].asString()]["frameIds"]), "[]");
  // Borders lie on grid lines, one more than there are rows or columns: 2 + 1 horizontal and 3 + 1
  // vertical. Missing ones are filled in without being counted.
  EXPECT_EQ(items[0]["borders"]["horizontal"].size(), 3u);
  EXPECT_EQ(items[0]["borders"]["vertical"].size(), 4u);
  EXPECT_EQ(toJson(items[0]["borders"]["vertical"][0]), R"({"color":null,"width":0})");
  // Three new cells, their three new stories, and the dropped table.
  EXPECT_EQ(result.warnings, std::vector<std::string>{repairWarning(7)});
}

TEST(Validate, DeepGroupsAreFlattenedBelowTheLimit) {
  std::string leaf =
      R"({"id":"shape_leaf","type":"shape","x":0,"y":0,"width":1,"height":1,"rotation":0,"opacity":1,"wrap":{}})";
  std::string nested = leaf;
  // Builds from the inside out: the leaf is wrapped first by group_69 and last by group_0, giving
  // 70 nested groups.
  for (int depth = 69; depth >= 0; --depth) {
    nested =
        R"({"id":"group_)" + std::to_string(depth) +
        R"(","type":"group","x":0,"y":0,"width":1,"height":1,"rotation":0,"opacity":1,"wrap":{},"children":[)" +
        nested + "]}";
  }
  ValidationResult result = validateDocument(documentWithItems("[" + nested + "]"));
  // Points into result, which must stay alive and unchanged during the walk.
  const Value* at = &result.doc["pages"][0]["items"][0];
  int groups = 0;
  while ((*at)["type"].asString() == "group") {
    ++groups;
    // Stops the test before the next line takes child 0 of an empty group.
    ASSERT_EQ((*at)["children"].size(), 1u);
    at = &(*at)["children"][0];
  }
  EXPECT_EQ(groups, 64);  // depths 0..63
  EXPECT_EQ((*at)["id"].asString(), "shape_leaf");
  // 70 - 64 = 6 groups are removed and each counts once. The leaf is not lost but ends up directly
  // inside group_63.
  EXPECT_EQ(result.warnings, std::vector<std::string>{repairWarning(6)});
}

TEST(Validate, SectionsThatCannotGovernAreDroppedSilently) {
  Value doc = minimalDocument().with("sections", parseJson(R"([
      {"id":"section_a","startPageId":"page_1","numberStart":123456.7,"format":"lower-roman","prefix":")" +
                                                           std::string(70, 'x') + R"(","extra":1},
      {"id":"section_b","startPageId":"page_gone","numberStart":1,"format":"decimal"},
      {"id":"section_c","startPageId":"page_1","numberStart":2.5,"format":"fancy"}])"));
  ValidationResult result = validateDocument(doc);
  const Value& sections = result.doc["sections"];
  // section_b starts on a page that does not exist. section_c shares page_1 with section_a and
  // also has an odd number and format, so the test fixes that it goes, not which of these decides.
  ASSERT_EQ(sections.size(), 1u);
  // 123456.7 is cut to the upper limit, and the prefix of 70 characters to 64. Like the dropped
  // sections, these changes raise no warning.
  EXPECT_EQ(sections[0]["numberStart"].asNumber(), 99999);
  EXPECT_EQ(sections[0]["prefix"].asString().size(), 64u);
  EXPECT_EQ(sections[0]["name"].asString(), "");
  EXPECT_EQ(sections[0]["extra"].asNumber(), 1);
  EXPECT_TRUE(result.warnings.empty());
}

TEST(Validate, TopLevelCollectionsOfTheWrongTypeAreReplaced) {
  Value doc = minimalDocument()
                  .with("stories", 1)
                  .with("assets", Value::object({{"a", 1}, {"b", Value::object({{"mime", 2}})}}))
                  .with("swatches", "x")
                  .without("masters")
                  .with("meta", Value::array())
                  .with("paragraphStyles",
                        Value::object({{"ps_x", Value::object({{"para", 1}})}, {"ps_y", 3}}));
  ValidationResult result = validateDocument(doc);
  EXPECT_TRUE(result.doc["stories"].isObject());
  // Both assets go: "a" is no object and "b" has a mime that is no string.
  EXPECT_EQ(result.doc["assets"].size(), 0u);
  EXPECT_TRUE(result.doc["masters"].isArray());
  // The "en-GB" of the minimal publication went with its meta, so "en" is the validator's own
  // fallback.
  EXPECT_EQ(result.doc["meta"]["lang"].asString(), "en");
  // ps_x is kept, with its numeric para replaced and the absent char added, while ps_y is removed.
  // The total leaves room for only one of the two styles.
  EXPECT_TRUE(result.doc["paragraphStyles"]["ps_x"]["para"].isObject());
  EXPECT_TRUE(result.doc["paragraphStyles"]["ps_x"]["char"].isObject());
  EXPECT_FALSE(result.doc["paragraphStyles"].has("ps_y"));
  // stories, swatches, masters, meta, two assets and one style.
  EXPECT_EQ(result.warnings, std::vector<std::string>{repairWarning(7)});
}

}  // namespace
}  // namespace brisle::model
