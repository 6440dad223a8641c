/*
 * Covers how style records become full property sets: basedOn links are followed into a chain,
 * then paragraph styles, character styles and direct properties are laid over each other, later
 * layers winning. Unreadable values turn into built-in defaults on the way. The shared document
 * holds a normal chain, two styles based on each other and one whose base is absent. The last test
 * goes the other way, from property sets to records and back.
 */
#include "brisle/model/styles.h"

#include <gtest/gtest.h>

#include "brisle/model/json.h"

namespace brisle::model {
namespace {

const Value DOC = parseJson(R"({
  "meta": {"lang": "de-DE"},
  "defaultParagraphStyleId": "ps_normal",
  "paragraphStyles": {
    "ps_normal": {"id": "ps_normal", "basedOn": null,
                  "para": {"spaceAfter": 10, "lineSpacing": {"mode": "exact", "value": 14}},
                  "char": {"fontSize": 12, "fontFamily": "Carlito"}},
    "ps_h1": {"id": "ps_h1", "basedOn": "ps_normal",
              "para": {"lineSpacing": {"mode": "atLeast", "value": 20}, "keepWithNext": true},
              "char": {"fontSize": 24, "fontWeight": 700, "lang": "fr"}},
    "ps_a": {"id": "ps_a", "basedOn": "ps_b", "para": {"indentStart": 1}},
    "ps_b": {"id": "ps_b", "basedOn": "ps_a", "para": {"indentStart": 2, "indentEnd": 3}},
    "ps_orphan": {"id": "ps_orphan", "basedOn": "ps_gone", "para": {"align": "center"}}
  },
  "characterStyles": {
    "cs_strong": {"id": "cs_strong", "basedOn": null, "char": {"fontWeight": 700}},
    "cs_loud": {"id": "cs_loud", "basedOn": "cs_strong",
                "char": {"caps": "allCaps", "color": {"space": "swatch", "id": "sw_red"}}}
  }
})");

// The style id is a Value rather than a string so that tests can pass null, which resolves
// differently from an empty string. Runs stay empty because the paragraph functions tested here
// need only style and props.
Value paragraphWithStyle(const Value& styleId, const Value& props = Value::object()) {
  return Value::object({{"styleId", styleId}, {"props", props}, {"runs", Value::array()}});
}

std::vector<std::string> ids(const std::vector<Value>& chain) {
  std::vector<std::string> result;
  for (const Value& style : chain)
    result.push_back(style["id"].asString());
  return result;
}

TEST(StyleChain, FollowsBasedOnRootFirstAndStopsOnLoopsAndGaps) {
  using Ids = std::vector<std::string>;
  EXPECT_EQ(ids(paragraphStyleChain(DOC, "ps_h1")), (Ids{"ps_normal", "ps_h1"}));
  // Null stands for the default style, while an empty or unknown id gives an empty chain. Code
  // that turns null into "" would lose the default style.
  EXPECT_EQ(ids(paragraphStyleChain(DOC, nullptr)), (Ids{"ps_normal"}));
  EXPECT_EQ(ids(paragraphStyleChain(DOC, "")), Ids{});
  EXPECT_EQ(ids(paragraphStyleChain(DOC, "ps_missing")), Ids{});
  // The walk goes from ps_a to ps_b and ends when it meets ps_a again. Each style appears once,
  // and the requested one stays last so that it wins.
  EXPECT_EQ(ids(paragraphStyleChain(DOC, "ps_a")), (Ids{"ps_b", "ps_a"}));
  // An absent base ends the walk but keeps the styles found so far.
  EXPECT_EQ(ids(paragraphStyleChain(DOC, "ps_orphan")), (Ids{"ps_orphan"}));
  EXPECT_EQ(ids(characterStyleChain(DOC, "cs_loud")), (Ids{"cs_strong", "cs_loud"}));
  // For character styles null means no style at all, unlike for paragraphs.
  EXPECT_EQ(ids(characterStyleChain(DOC, nullptr)), Ids{});
}

TEST(ResolveParagraphProps, MergesFieldByFieldAndReplacesNestedRecords) {
  ParagraphProps props = resolveParagraphProps(
      DOC, paragraphWithStyle("ps_h1", parseJson(R"({"spaceBefore": 4, "widows": 3})")));
  // The value 10 is inherited from ps_normal because ps_h1 does not set it; the next two come from
  // the paragraph's own props.
  EXPECT_EQ(props.spaceAfter, 10);
  EXPECT_EQ(props.spaceBefore, 4);
  EXPECT_EQ(props.widows, 3);
  EXPECT_TRUE(props.keepWithNext);
  // Nested records are replaced whole: atLeast 20 from ps_h1 displaces exact 14 from ps_normal,
  // mode and value together.
  EXPECT_EQ(props.lineSpacing, (LineSpacing{LineSpacingMode::AtLeast, 20}));

  ParagraphProps loop = resolveParagraphProps(DOC, paragraphWithStyle("ps_a"));
  EXPECT_EQ(loop.indentStart, 1) << "the chain [B, A] applies A last";
  // Only ps_b sets indentEnd, so it survives although ps_a is applied after it.
  EXPECT_EQ(loop.indentEnd, 3);
}

TEST(ResolveParagraphProps, EmptyOrUnknownStyleGivesBuiltInDefaults) {
  // Neither id falls back to ps_normal: the font size is the built-in 11, not the 12 of that
  // style.
  for (const char* styleId : {"", "ps_missing"}) {
    ParagraphProps props = resolveParagraphProps(DOC, paragraphWithStyle(styleId));
    // Comparing the records checks the listed fields in one go.
    EXPECT_EQ(toValue(props), toValue(ParagraphProps{})) << styleId;
    EXPECT_EQ(resolveParagraphCharProps(DOC, paragraphWithStyle(styleId)).fontSize, 11);
  }
  EXPECT_EQ(resolveParagraphProps(DOC, paragraphWithStyle(nullptr)).spaceAfter, 10);
}

TEST(ResolveParagraphProps, UnreadableValuesCountAsDefaults) {
  // A bad value still counts as set: it hides the inherited one and then reads as the default. The
  // line spacing therefore becomes the built-in one and not the exact 14 of ps_normal.
  ParagraphProps props = resolveParagraphProps(DOC, paragraphWithStyle("ps_normal", parseJson(R"({
      "spaceAfter": -3, "align": "sideways", "lineSpacing": {"mode": "double"},
      "tabStops": "none", "list": 5, "widows": "two", "hyphenate": 0})")));
  ParagraphProps defaults;
  EXPECT_EQ(props.spaceAfter, defaults.spaceAfter);
  EXPECT_EQ(props.align, defaults.align);
  EXPECT_EQ(props.lineSpacing, defaults.lineSpacing);
  EXPECT_EQ(props.tabStops, defaults.tabStops);
  EXPECT_TRUE(props.list.isNull());
  // The text "two" is not parsed; 2 is the built-in value.
  EXPECT_EQ(props.widows, 2);
  // A number is not accepted as a boolean, so 0 does not switch hyphenation off.
  EXPECT_TRUE(props.hyphenate);
}

TEST(ResolveRunProps, LayersParagraphCharacterStylesAndRunProps) {
  Value paragraph = paragraphWithStyle("ps_h1");
  Value run =
      parseJson(R"({"text":"x","styleId":"cs_loud","props":{"fontSize":30,"underline":true}})");
  // Carlito comes up from ps_normal, caps and color come from cs_loud, and the run's own size 30
  // beats the 24 of ps_h1. The language "fr" is not empty, so the publication language stays out
  // of it.
  CharProps props = resolveRunProps(DOC, paragraph, run);
  EXPECT_EQ(props.fontFamily, "Carlito");
  EXPECT_EQ(props.fontSize, 30);
  EXPECT_EQ(props.fontWeight, 700);
  EXPECT_EQ(props.caps, Caps::AllCaps);
  EXPECT_TRUE(props.underline);
  EXPECT_EQ(props.lang, "fr");
  EXPECT_EQ(props.color["id"].asString(), "sw_red");
}

TEST(ResolveRunProps, EmptyLanguageBecomesThePublicationLanguage) {
  Value run = parseJson(R"({"text":"x","styleId":null,"props":{"lang":""}})");
  // The run sets "" explicitly; the next line reaches the same result with no lang set in any
  // layer.
  EXPECT_EQ(resolveRunProps(DOC, paragraphWithStyle(nullptr), run).lang, "de-DE");
  EXPECT_EQ(resolveParagraphCharProps(DOC, paragraphWithStyle(nullptr)).lang, "de-DE");
  Value french = parseJson(R"({"text":"x","styleId":null,"props":{"lang":"fr-CA"}})");
  EXPECT_EQ(resolveRunProps(DOC, paragraphWithStyle(nullptr), french).lang, "fr-CA");
}

TEST(ResolveRunProps, WrongTypesFallBackToTheFieldDefault) {
  Value run = parseJson(
      R"({"text":"x","styleId":7,"props":{"fontSize":"big","color":"red","highlight":3,"fontWeight":5000}})");
  // As with paragraphs, a bad value masks the layers below: "big" gives the built-in size instead
  // of 24 from ps_h1, and the out-of-range 5000 gives the default weight instead of 700.
  CharProps props = resolveRunProps(DOC, paragraphWithStyle("ps_h1"), run);
  CharProps defaults;
  EXPECT_EQ(props.fontSize, defaults.fontSize);
  EXPECT_EQ(props.color, defaults.color);
  EXPECT_TRUE(props.highlight.isNull());
  EXPECT_EQ(props.fontWeight, defaults.fontWeight);
}

TEST(PropsToValue, ListsEveryFieldInTableOrder) {
  Value paragraph = toValue(ParagraphProps{});
  // This count and the 16 below have to be updated whenever a field is added or removed.
  EXPECT_EQ(paragraph.size(), 19u);
  EXPECT_EQ(paragraph.members().front().key, "align");
  EXPECT_EQ(paragraph["lineSpacing"], parseJson(R"({"mode":"multiple","value":1.15})"));
  Value chars = toValue(CharProps{});
  EXPECT_EQ(chars.size(), 16u);
  EXPECT_EQ(chars["color"], parseJson(R"({"space":"rgb","r":0,"g":0,"b":0})"));
  // A set read back from its record is the same set.
  CharProps roundTrip;
  // Moving the size off its default makes the round trip meaningful: if applyCharProps did
  // nothing, 3 would remain and the comparison would fail.
  roundTrip.fontSize = 3;
  applyCharProps(roundTrip, chars);
  EXPECT_EQ(toValue(roundTrip), chars);
}

}  // namespace
}  // namespace brisle::model
