/*
 * Checks what happens to text, styles and colours when a style or swatch is defined, replaced or
 * deleted. Small builders assemble a story from paragraphs and runs, held by one text frame on the
 * first page. Each test edits that document and reads the references again: they must pass to a
 * parent, a default, null or a plain colour, and not dangle. The original document stays at hand,
 * so refused deletions can be tried on it afterwards.
 */
#include <gtest/gtest.h>

#include "brisle/model/color.h"
#include "brisle/model/json.h"
#include "brisle/model/style_ops.h"
#include "fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// A styleId of nullptr becomes a null value, which means that the run has no character style.
Value run(std::string text, Value styleId = nullptr, Value props = Value::object()) {
  return Value::object({{"text", text}, {"styleId", styleId}, {"props", props}});
}

Value paragraph(Value styleId, std::vector<Value> runs) {
  return Value::object(
      {{"styleId", styleId}, {"props", Value::object()}, {"runs", Value::array(std::move(runs))}});
}

// The story is built with empty text and then gets its paragraphs replaced, because storyOf takes
// only plain text and could not set styles.
Value documentWithText(std::vector<Value> paragraphs) {
  Value story =
      storyOf("story_s", "", {"text_a"}).with("paragraphs", Value::array(std::move(paragraphs)));
  return withStory(withItems(twoPageDocument(), 0, {frame("text_a", "story_s", 0, 0)}), story);
}

// The result refers into the document passed in, so that document has to outlive it.
const Value& paragraphs(const Value& doc) {
  return doc["stories"]["story_s"]["paragraphs"];
}

TEST(DeleteParagraphStyle, RestylesOnItsParentOrTheDefault) {
  Value doc =
      documentWithText({paragraph("ps_h1", {run("Title")}), paragraph("ps_root", {run("Body")}),
                        paragraph(nullptr, {run("Plain")})});
  // ps_sub names ps_h1 both as parent and as next style, so deleting ps_h1 tests both kinds of
  // reference. ps_root has no parent to fall back on.
  doc = edited(doc, [](Draft& d) {
    defineParagraphStyle(d, parseJson(R"({"id":"ps_sub","name":"Sub","basedOn":"ps_h1",
        "nextStyleId":"ps_h1","para":{},"char":{}})"));
    defineParagraphStyle(d, parseJson(R"({"id":"ps_root","name":"Root","basedOn":null,
        "nextStyleId":null,"para":{},"char":{}})"));
  });
  Value next = edited(doc, [](Draft& d) {
    deleteParagraphStyle(d, "ps_h1");
    deleteParagraphStyle(d, "ps_root");
  });
  EXPECT_FALSE(next["paragraphStyles"].has("ps_h1"));
  EXPECT_EQ(paragraphs(next)[0]["styleId"].asString(), "ps_normal") << "Heading 1 → Normal";
  EXPECT_EQ(paragraphs(next)[1]["styleId"].asString(), "ps_normal")
      << "a root style gives way to the default";
  // A paragraph without a style does not pick up the default when other styles are deleted.
  EXPECT_TRUE(paragraphs(next)[2]["styleId"].isNull());
  const Value& sub = next["paragraphStyles"]["ps_sub"];
  EXPECT_EQ(sub["basedOn"].asString(), "ps_normal");
  // Unlike basedOn, the next style is cleared and does not move to the deleted style's parent.
  EXPECT_TRUE(sub["nextStyleId"].isNull());

  // The default style has to survive, since paragraphs of deleted root styles fall back on it. An
  // unknown id changes nothing.
  for (const char* id : {"ps_normal", "ps_missing"}) {
    EXPECT_FALSE(runChange(doc, [&](Draft& d) { deleteParagraphStyle(d, id); }).changed()) << id;
  }
}

TEST(DeleteCharacterStyle, RunsTakeItsParentAndMerge) {
  // Three neighbouring runs with different styles. Deleting cs_loud gives "a" its parent
  // cs_strong, which equals the style of "b", so the two become one run "ab". The run "c" ends up
  // without a style.
  Value doc = documentWithText(
      {paragraph(nullptr, {run("a", "cs_loud"), run("b", "cs_strong"), run("c", "cs_emphasis")})});
  doc = edited(doc, [](Draft& d) {
    defineCharacterStyle(
        d, parseJson(R"({"id":"cs_loud","name":"Loud","basedOn":"cs_strong","char":{}})"));
  });
  Value next = edited(doc, [](Draft& d) {
    deleteCharacterStyle(d, "cs_loud");
    deleteCharacterStyle(d, "cs_emphasis");
  });
  const Value& runs = paragraphs(next)[0]["runs"];
  // Stops the test here if the merge failed, before the runs are read by index.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]["text"].asString(), "ab");
  EXPECT_EQ(runs[0]["styleId"].asString(), "cs_strong");
  EXPECT_TRUE(runs[1]["styleId"].isNull());
  EXPECT_FALSE(next["characterStyles"].has("cs_emphasis"));
  EXPECT_FALSE(runChange(doc, [](Draft& d) { deleteCharacterStyle(d, "cs_missing"); }).changed());
}

TEST(DefineStyles, AddOrReplaceUnderTheId) {
  Value doc = twoPageDocument();
  Value next = edited(doc, [](Draft& d) {
    defineParagraphStyle(d, parseJson(R"({"id":"ps_h1","name":"Big","basedOn":null})"));
    defineCharacterStyle(d, parseJson(R"({"id":"cs_new","name":"New","basedOn":null})"));
  });
  EXPECT_EQ(next["paragraphStyles"]["ps_h1"]["name"].asString(), "Big");
  // An unchanged count shows that ps_h1 was already there and was replaced, not added a second
  // time.
  EXPECT_EQ(next["paragraphStyles"].size(), doc["paragraphStyles"].size());
  EXPECT_EQ(next["characterStyles"]["cs_new"]["name"].asString(), "New");
}

TEST(Swatches, DefineReplacesOrAppends) {
  Value doc = twoPageDocument();
  Value next = edited(doc, [](Draft& d) {
    defineSwatch(d, Value::object({{"id", "sw_red"}, {"name", "Rouge"}, {"color", rgb(1, 0, 0)}}));
    defineSwatch(d, Value::object({{"id", "sw_new"}, {"name", "New"}, {"color", rgb(0, 0, 1)}}));
  });
  const Value& swatches = next["swatches"];
  EXPECT_EQ(swatches.size(), doc["swatches"].size() + 1);
  // The replaced swatch keeps its place at index 2, while the new one goes to the end.
  EXPECT_EQ(swatches[2]["name"].asString(), "Rouge");
  EXPECT_EQ(swatches[swatches.size() - 1]["id"].asString(), "sw_new");
}

TEST(DeleteSwatch, ReplacesEveryReferenceByItsColour) {
  // The same reference is planted in several places: a run's properties, a fill inside a group, a
  // style's character properties and an array nested in paragraph properties. Deletion has to
  // reach them all, whatever their depth.
  Value reference = Value::object({{"space", "swatch"}, {"id", "sw_red"}});
  Value tinted = reference.with("tint", 0.5);
  Value doc = documentWithText(
      {paragraph(nullptr, {run("x", nullptr, Value::object({{"color", tinted}}))})});
  Value filled = shape("shape_s", 0, 0, 10, 10)
                     .with("fill", Value::object({{"type", "solid"}, {"color", reference}}));
  doc = withItems(doc, 1, {groupOf("group_g", {filled, shape("shape_t", 0, 0, 1, 1)})});
  doc = setIn(doc,
              {std::string("paragraphStyles"), std::string("ps_h1"), std::string("char"),
               std::string("color")},
              reference);
  doc =
      setIn(doc,
            {std::string("stories"), std::string("story_s"), std::string("paragraphs"),
             std::size_t{0}, std::string("props")},
            Value::object(
                {{"stops", Value::array({Value::object({{"offset", 0}, {"color", reference}})})}}));
  // Resolved before the deletion, because afterwards the document no longer holds the swatch that
  // the reference names.
  Value red = resolveColor(reference, doc);

  Value next = edited(doc, [](Draft& d) { deleteSwatch(d, "sw_red"); });
  for (const Value& swatch : next["swatches"].elements())
    EXPECT_NE(swatch["id"].asString(), "sw_red");
  EXPECT_EQ(getItem(next, "shape_s")["fill"]["color"], red);
  EXPECT_EQ(next["paragraphStyles"]["ps_h1"]["char"]["color"], red);
  EXPECT_EQ(paragraphs(next)[0]["props"]["stops"][0]["color"], red);
  // A tint of 0.5 lies halfway between the colour and white, so each channel becomes (value + 1) /
  // 2; a channel of 0 turns into 0.5.
  Value halfway = paragraphs(next)[0]["runs"][0]["props"]["color"];
  EXPECT_EQ(halfway["space"].asString(), "rgb");
  EXPECT_NEAR(halfway["r"].asNumber(), (red["r"].asNumber() + 1) / 2, 1e-12);
  EXPECT_NEAR(halfway["g"].asNumber(), (red["g"].asNumber() + 1) / 2, 1e-12);
  // The first page holds only the text frame. The colours changed in the story, so the page must
  // be the very same node and not just an equal copy.
  EXPECT_TRUE(next["pages"][0].sameNode(doc["pages"][0])) << "untouched records are shared";

  EXPECT_FALSE(runChange(doc, [](Draft& d) { deleteSwatch(d, "sw_missing"); }).changed());
}

}  // namespace
}  // namespace brisle::model
