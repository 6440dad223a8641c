/*
 * Checks where imported text lands in a publication. Without a text frame being edited, the import
 * creates a frame and a story that refer to each other by id, selects the frame and leaves an undo
 * label; with one being edited, the paragraphs go to the editor's paste instead. The tests call
 * the import functions on a SessionEditor and then inspect its document, session or recorded
 * paste.
 */
#include <gtest/gtest.h>

#include "brisle/import/session_editor.h"
#include "brisle/import/text_import.h"
#include "brisle/model/container.h"
#include "brisle/model/defaults.h"
#include "brisle/model/json.h"
#include "brisle/model/text.h"

namespace brisle::import {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// An editor whose text editing and paste are recorded, for the caret path.
class EditingEditor : public SessionEditor {
 public:
  using SessionEditor::SessionEditor;
  // A frame id is reported at all times, which is what sends insertParagraphsAsText down the paste
  // path.
  std::optional<std::string> editedTextFrameId() const override { return std::string("text_1"); }
  // Only stores the payload and leaves the document alone, so a story found there afterwards would
  // have come from the import itself.
  void pasteClipboard(const model::Value& payload) override { pasted = payload; }
  model::Value pasted;
};

TEST(TextPlacementBox, StartsAtTheDropPointOnlyWithRoomBelow) {
  const model::Rect margins{36, 36, 500, 700};  // bottom at 736
  struct Case {
    std::optional<model::Point> point;
    model::Rect box;
  };
  // The point sets only the top edge: for y = 300 the box keeps x = 36 and the full width, and its
  // height is 736 - 300 = 436. The room below must exceed 36 pt, so y = 700 still gives the whole
  // margin box, as does a point above the margins.
  for (const Case& c :
       {Case{std::nullopt, margins}, Case{model::Point{0, 300}, {36, 300, 500, 436}},
        Case{model::Point{0, 726}, margins},  // 10 pt above the bottom
        Case{model::Point{0, 700}, margins},  // exactly 36 pt above
        Case{model::Point{0, 36}, margins},   // at the top
        Case{model::Point{0, 10}, margins}}) {
    EXPECT_EQ(textPlacementBox(margins, c.point), c.box);
  }
}

TEST(ImportTextFile, PlacesANewFrameOnTheMarginBox) {
  model::Value doc = model::createDocument();
  // Two columns with a gutter of 10 are set on the publication so that the new frame can be seen
  // to take them from its setup.
  doc = doc.with(
      "setup", doc["setup"].with("columns", model::Value::object({{"count", 2}, {"gutter", 10}})));
  SessionEditor editor(doc);
  const ItemImportResult result =
      importTextFile(editor, bytesOf("Hello\nWorld"), "/home/u/notes.txt");
  ASSERT_TRUE(result.itemId);
  const model::Value& after = editor.doc();
  const model::Value& frame = after["pages"][0]["items"][0];
  EXPECT_EQ(frame["id"].asString(), *result.itemId);
  // The name is the last part of the path, without the directories.
  EXPECT_EQ(frame["name"].asString(), "notes.txt");
  EXPECT_EQ(model::toJson(frame["columns"]), R"({"count":2,"gutter":10})");
  const model::Rect box = editor.activeMarginBox();
  EXPECT_EQ(frame["x"].asNumber(), box.x);
  EXPECT_EQ(frame["height"].asNumber(), box.height);
  const model::Value& story = after["stories"][frame["storyId"].asStringView()];
  EXPECT_EQ(model::storyText(story), "Hello\nWorld");
  // The link must hold both ways: the frame names its story, and the story's chain lists exactly
  // this frame.
  EXPECT_EQ(model::toJson(story["frameIds"]), "[\"" + *result.itemId + "\"]");
  EXPECT_EQ(editor.session().history().undoLabel().value_or(""), "Import text");
  EXPECT_EQ(model::toJson(editor.session().selection()),
            R"({"itemIds":[")" + *result.itemId + R"("],"text":null})");

  // The publication is whole: it opens again without any repair.
  const auto loaded = model::readContainer(model::writeContainer(after, editor.assets()));
  EXPECT_TRUE(loaded.warnings.empty());
}

TEST(ImportTextFile, NothingConvertedIsAResultWithoutItem) {
  SessionEditor editor(model::createDocument());
  const ItemImportResult result = importTextFile(editor, bytesOf("x"), "old.doc");
  EXPECT_FALSE(result.itemId);
  EXPECT_EQ(result.warnings,
            (std::vector<std::string>{"Legacy .doc files are not supported; save as .docx."}));
  // A refused file must not leave an empty story behind.
  EXPECT_TRUE(editor.doc()["stories"].empty());
}

TEST(InsertParagraphsAsText, AnEmptyListBecomesOneEmptyParagraph) {
  SessionEditor editor(model::createDocument());
  const ItemImportResult result = insertParagraphsAsText(editor, {});
  const model::Value& frame = editor.doc()["pages"][0]["items"][0];
  EXPECT_EQ(frame["id"].asString(), *result.itemId);
  EXPECT_EQ(frame["name"].asString(), "");
  const model::Value& story = editor.doc()["stories"][frame["storyId"].asStringView()];
  // The story still gets a paragraph although the list was empty.
  EXPECT_EQ(story["paragraphs"].size(), 1u);
}

TEST(InsertParagraphsAsText, WhileEditingTextPastesAtTheCaret) {
  EditingEditor editor(model::createDocument());
  const auto paragraphs = plainTextToParagraphs(std::string_view("a\nb"));
  const ItemImportResult result = insertParagraphsAsText(editor, paragraphs, {"w"});
  // The result names the frame being edited, not a new one, and the caller's warnings come back
  // with it.
  EXPECT_EQ(result.itemId, std::optional<std::string>("text_1"));
  EXPECT_EQ(result.warnings, (std::vector<std::string>{"w"}));
  EXPECT_EQ(editor.pasted["kind"].asString(), "brisle-clipboard");
  EXPECT_EQ(editor.pasted["plainText"].asString(), "a\nb");
  EXPECT_EQ(editor.pasted["paragraphs"].size(), 2u);
  EXPECT_TRUE(editor.doc()["stories"].empty());
}

}  // namespace
}  // namespace brisle::import
