/*
 * Covers saving a publication: choosing a file name, preparing the request, and recording success
 * or failure. Preparing gives the bytes and the target; completeSave or failSave then brings the
 * result into the state, and the write between them is left out here. The last tests embed system
 * fonts into a copy of the document, with a registry that holds one bundled and one system face.
 */
#include <gtest/gtest.h>

#include "brisle/editor/document_files.h"
#include "brisle/model/container.h"
#include "brisle/model/draft.h"
#include "brisle/model/factories.h"
#include "brisle/typeset/fonts/bundled_font_files.h"

namespace brisle::editor {
namespace {

Value titled(std::string_view title) {
  model::DocumentOptions options;
  options.title = std::string(title);
  return model::createDocument(options);
}

TEST(SaveFileName, FollowsTheFileThenTheImportThenTheTitle) {
  ApplicationState state;
  Editor editor(Services{}, titled("Spring: Fair / 2024"));
  // Colon and slash are each replaced by an underscore, while the spaces around them stay.
  EXPECT_EQ(saveFileName(editor, state), "Spring_ Fair _ 2024");

  // Each step adds a source without removing the weaker one, so the checks show precedence: the
  // imported name wins over the title, and the save target wins over both.
  state.set("untitledName", "Annual report.docx");
  EXPECT_EQ(saveFileName(editor, state), "Annual report");

  state.set("saveTarget", Value::object({{"name", "Flyer.BDTP"}, {"path", nullptr}}));
  EXPECT_EQ(saveFileName(editor, state), "Flyer");
}

TEST(SaveFileName, ATitleOfForbiddenCharactersAndSpacesSuggestsUntitled) {
  ApplicationState state;
  // Nothing usable is left of this title, so the suggestion falls back to "Untitled" with the
  // extension added.
  Editor editor(Services{}, titled(" <>:|  ?* "));
  SaveRequest request = prepareSave(editor, state, SaveKind::Save, nullptr);
  EXPECT_EQ(request.suggestedName, "Untitled.bdtp");
  Editor empty(Services{}, titled(""));
  EXPECT_EQ(saveFileName(empty, state), "Untitled publication");
}

TEST(SaveFlow, SaveUsesTheTargetAndSaveAsNever) {
  ApplicationState state;
  Editor editor(Services{});
  Value target = Value::object({{"name", "a.bdtp"}, {"path", "/home/u/a.bdtp"}});
  state.set("saveTarget", target);
  SaveRequest save = prepareSave(editor, state, SaveKind::Save, nullptr);
  EXPECT_EQ(save.target["path"].asString(), "/home/u/a.bdtp");
  EXPECT_EQ(save.mimeType, "application/vnd.brisle.dtp");
  EXPECT_EQ(save.filters[0]["name"].asString(), "Brisle DTP Publication");
  EXPECT_EQ(save.filters[0]["extensions"][0].asString(), "bdtp");
  // The state still holds a target, but Save As returns none, so the caller has to ask for a place
  // and cannot overwrite the current file unasked.
  EXPECT_TRUE(prepareSave(editor, state, SaveKind::SaveAs, nullptr).target.isNull());
  // Reading the bytes back shows that the request holds a complete container of this very
  // document.
  EXPECT_EQ(model::readContainer(save.bytes).doc["id"], editor.doc()["id"]);
}

TEST(SaveFlow, CompletingASaveRemembersTheFileAndMarksTheHistorySaved) {
  ApplicationState state;
  state.set("untitledName", "letter.docx");
  Editor editor(Services{});
  // The rename makes the publication dirty first; otherwise the check after the save would prove
  // nothing.
  editor.apply("Rename", [](model::Draft& d) { d.set({"meta", "title"}, "Letter"); });
  completeSave(editor, state, Value::object({{"name", "Letter.bdtp"}, {"path", "/d/Letter.bdtp"}}));
  EXPECT_FALSE(editor.dirty());
  EXPECT_EQ(editor.filePath().value_or(""), "/d/Letter.bdtp");
  EXPECT_EQ(state.saveTarget()["path"].asString(), "/d/Letter.bdtp");
  EXPECT_TRUE(state.untitledName().isNull());
  EXPECT_EQ(state.get("toasts")[0]["text"].asString(), "Saved “Letter.bdtp”");
  EXPECT_EQ(state.get("toasts")[0]["kind"].asString(), "success");
}

TEST(SaveFlow, AFailedWriteShowsTheMessageAndStaysDirty) {
  ApplicationState state;
  Editor editor(Services{});
  editor.apply("Rename", [](model::Draft& d) { d.set({"meta", "title"}, "X"); });
  // failSave is given only the state and not the editor, so the unsaved mark stays and the user
  // can try again.
  failSave(state, "Disk full");
  EXPECT_TRUE(editor.dirty());
  EXPECT_TRUE(state.saveTarget().isNull());
  EXPECT_EQ(state.get("toasts")[0]["kind"].asString(), "error");
}

class SystemFontEmbedding : public ::testing::Test {
 protected:
  static Value withText(Value doc, std::string_view family) {
    Value story = model::createStory("Hello");
    Value paragraph = story["paragraphs"][0];
    Value run = paragraph["runs"][0].with("props", Value::object({{"fontFamily", family}}));
    paragraph = paragraph.with("runs", Value::array({run}));
    // The same paragraph is used twice, so the family occurs twice in the story while its face
    // must be embedded once.
    story = story.with("paragraphs", Value::array({paragraph, paragraph}));
    return doc.with("stories", doc["stories"].with(story["id"].asString(), story));
  }

  void SetUp() override {
    std::string dir = typeset::bundledFontsDir();
    // Both files come from the bundled folder. What decides about embedding is the source given at
    // registration, so Carlito counts as a system font here.
    fonts.registerFont(typeset::readFontFile(dir + "/NotoSans-Regular.ttf"),
                       typeset::FaceSource::Bundled);
    fonts.registerFont(typeset::readFontFile(dir + "/Carlito-Regular.ttf"),
                       typeset::FaceSource::System);
  }

  typeset::HbFontRegistry fonts;
};

TEST_F(SystemFontEmbedding, EmbedsEachSystemFaceOnceInTheCopyOnly) {
  Value doc = withText(model::createDocument(), "Carlito");
  model::AssetStore assets;
  PublicationCopy copy = embedSystemFonts(doc, assets, &fonts);
  ASSERT_EQ(copy.doc["assets"].size(), 1u);
  const Value& asset = copy.doc["assets"].members()[0].value;
  EXPECT_EQ(asset["kind"].asString(), "font");
  EXPECT_EQ(asset["mime"].asString(), "font/ttf");
  EXPECT_EQ(asset["name"].asString(), "Carlito");
  EXPECT_TRUE(copy.assets.has(asset["id"].asString()));
  // The document passed in must stay without assets, or saving would add fonts to the open
  // publication.
  EXPECT_EQ(doc["assets"].size(), 0u);

  PublicationCopy again = embedSystemFonts(doc, assets, &fonts);
  EXPECT_EQ(again.doc["assets"].size(), 1u);
  // The second call starts from the same unchanged document and embeds the face again under a new
  // key, so a key must not be expected to stay the same between two copies.
  EXPECT_NE(again.doc["assets"].members()[0].key, copy.doc["assets"].members()[0].key);
}

TEST_F(SystemFontEmbedding, BuiltInFontsAreNeverEmbedded) {
  Value doc = withText(model::createDocument(), "Noto Sans");
  model::AssetStore assets;
  PublicationCopy copy = embedSystemFonts(doc, assets, &fonts);
  // With nothing to embed the same document comes back, not a rebuilt one.
  EXPECT_TRUE(copy.doc.sameNode(doc));
}

}  // namespace
}  // namespace brisle::editor
