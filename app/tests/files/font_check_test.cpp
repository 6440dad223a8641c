/*
 * Checks how the font families of a publication are collected, which installed font files are
 * asked for when a family is missing, and how a substitution reaches the user. The tests build
 * small documents with publicationIn and vary what the fixture's registry knows. It starts with
 * Noto Sans alone, so a family counts as missing until a test registers more. The paths in the
 * installed lists are made-up strings that are compared with the returned list.
 */
#include <gtest/gtest.h>

#include "brisle/editor/document_files.h"
#include "brisle/model/defaults.h"
#include "brisle/model/factories.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::editor {
namespace {

// A publication whose only story is set in the given families, one run
// each, and whose Normal style asks for `styleFamily`.
Value publicationIn(const std::vector<std::string>& families, const std::string& styleFamily) {
  Value doc = model::createDocument();
  Value styles = doc["paragraphStyles"];
  Value normal = styles["ps_normal"];
  // `with` returns a changed value and leaves the old one alone, so each level has to be put back
  // into the one above: the family into char, char into the style, the style into the map and the
  // map into the document.
  normal = normal.with("char", normal["char"].with("fontFamily", styleFamily));
  doc = doc.with("paragraphStyles", styles.with("ps_normal", normal));
  Value story = model::createStory("x");
  Value paragraph = story["paragraphs"][0];
  std::vector<Value> runs;
  for (const std::string& family : families)
    runs.push_back(Value::object({{"text", "Text in " + family},
                                  {"styleId", nullptr},
                                  {"props", Value::object({{"fontFamily", family}})}}));
  paragraph = paragraph.with("runs", Value::array(std::move(runs)));
  story = story.with("paragraphs", Value::array({paragraph}));
  // No frame is added to a page for this story. The font check has to find its families from the
  // stories alone.
  return doc.with("stories", doc["stories"].with(story["id"].asString(), story));
}

class FontCheck : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so a face that one test registers is not known in
  // the next.
  void SetUp() override {
    fonts.registerFont(typeset::readFontFile(typeset::bundledFontsDir() + "/NotoSans-Regular.ttf"),
                       typeset::FaceSource::Bundled);
  }
  typeset::HbFontRegistry fonts;
};

TEST_F(FontCheck, CollectsStyleAndRunFamiliesOnce) {
  Value doc = publicationIn({"Calibri", "calibri", "Georgia"}, "Noto Sans");
  std::vector<std::string> families = fontFamiliesInUse(doc);
  // The family of the style comes out ahead of the families of the runs.
  EXPECT_EQ(families.front(), "Noto Sans");
  // Names that differ only in case count as one family, and the spelling met first is kept.
  // "Calibri" is the first run and "calibri" the second, so only the former is listed.
  EXPECT_EQ(std::count(families.begin(), families.end(), "Calibri"), 1);
  EXPECT_EQ(std::count(families.begin(), families.end(), "calibri"), 0);
  EXPECT_NE(std::find(families.begin(), families.end(), "Georgia"), families.end());
}

TEST_F(FontCheck, LoadsNamedFamiliesFirstThenOneInstalledSubstitute) {
  Value doc = publicationIn({"Calibri", "Noto Sans"}, "Noto Sans");
  Value installed = Value::array({
      Value::object({{"family", "Calibri"}, {"path", "/fonts/calibri.ttf"}}),
      Value::object({{"family", "calibri"}, {"path", "/fonts/calibrib.ttf"}}),
      Value::object({{"family", "Carlito"}, {"path", "/fonts/carlito.ttf"}}),
      Value::object({{"family", "Noto Sans"}, {"path", "/fonts/noto.ttf"}}),
  });
  using Paths = std::vector<std::string>;
  // Calibri is not registered, so both of its files are wanted, the second one although its family
  // is spelled "calibri". Noto Sans is named too but already registered, so its file is left out.
  // Carlito is not named by the publication and has to wait for the substitutes round.
  EXPECT_EQ(systemFontsToLoad(doc, fonts, installed, {}, FontCheckRound::Named),
            (Paths{"/fonts/calibri.ttf", "/fonts/calibrib.ttf"}));
  // Files read before are not read again.
  EXPECT_EQ(systemFontsToLoad(doc, fonts, installed, {"/fonts/calibri.ttf"}, FontCheckRound::Named),
            (Paths{"/fonts/calibrib.ttf"}));
  // Calibri is still missing (its files failed): the first installed
  // substitute is Carlito.
  EXPECT_EQ(systemFontsToLoad(doc, fonts, installed, {"/fonts/calibri.ttf", "/fonts/calibrib.ttf"},
                              FontCheckRound::Substitutes),
            (Paths{"/fonts/carlito.ttf"}));
}

TEST_F(FontCheck, ASubstituteTheRegistryKnowsEndsTheWalk) {
  fonts.registerFont(typeset::readFontFile(typeset::bundledFontsDir() + "/Carlito-Regular.ttf"),
                     typeset::FaceSource::Bundled);
  Value doc = publicationIn({"Calibri"}, "Noto Sans");
  Value installed =
      Value::array({Value::object({{"family", "Liberation Sans"}, {"path", "/fonts/lib.ttf"}})});
  // Carlito already serves as the substitute for Calibri, so the installed Liberation Sans is not
  // asked for.
  EXPECT_TRUE(systemFontsToLoad(doc, fonts, installed, {}, FontCheckRound::Substitutes).empty());
}

TEST_F(FontCheck, SubstitutionsThatDrawTextAreNoticed) {
  fonts.registerFont(typeset::readFontFile(typeset::bundledFontsDir() + "/Carlito-Regular.ttf"),
                     typeset::FaceSource::Bundled);
  Value doc = publicationIn({"Calibri"}, "Noto Sans");
  Value substitutions = drawnFontSubstitutions(doc, fonts);
  // The Normal style's Noto Sans is registered and draws as itself, so Calibri is the only entry.
  ASSERT_EQ(substitutions.size(), 1u);
  EXPECT_EQ(substitutions[0]["requested"].asString(), "Calibri");
  EXPECT_EQ(substitutions[0]["family"].asString(), "Carlito");

  // The report leaves three traces: a toast in the state, a notification shown for 7000 ms, and a
  // record that carries the id of the publication it belongs to.
  ApplicationState state;
  reportFontSubstitutions(state, doc, substitutions);
  ASSERT_EQ(state.get("toasts").size(), 1u);
  EXPECT_EQ(state.get("toasts")[0]["text"].asString(), "Fonts substituted: Calibri → Carlito");
  std::vector<Notification> shown = state.takeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].durationMs, 7000);
  EXPECT_EQ(state.get("fontSubstitutions")["docId"], doc["id"]);

  // An empty list must stay silent, or each publication with all its fonts present would bring up
  // a notice.
  ApplicationState quiet;
  reportFontSubstitutions(quiet, doc, Value::array());
  EXPECT_TRUE(quiet.get("toasts").empty());
}

}  // namespace
}  // namespace brisle::editor
