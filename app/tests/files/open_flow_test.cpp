/*
 * Checks the four outcomes of openFile: opened, refused, busy, or handed to a document importer,
 * and what each does to the editor and the application state. The files are built in memory, and
 * their paths are only recorded and compared. Every test makes its own Editor and
 * ApplicationState, so no state carries over between them.
 */
#include <gtest/gtest.h>

#include "brisle/editor/document_files.h"
#include "brisle/model/container.h"
#include "brisle/model/draft.h"

namespace brisle::editor {
namespace {

// Writes a real container without assets, so that opening it can succeed. The title lets a test
// recognise the document afterwards.
model::Bytes publicationFile(std::string_view title) {
  model::DocumentOptions options;
  options.title = std::string(title);
  options.pageCount = 3;
  return model::writeContainer(model::createDocument(options), model::AssetStore());
}

FileToOpen file(const std::string& name, const model::Bytes& bytes) {
  return FileToOpen{name, "/home/u/" + name, bytes, Value()};
}

TEST(OpenFlow, OpensAPublicationCleanWithItsTarget) {
  Editor editor(Services{});
  ApplicationState state;
  // Leftovers of an earlier publication are set first. Opening has to clear the imported name and
  // close the backstage, or the new file would inherit them.
  state.update(Value::object({{"untitledName", "old.docx"}, {"backstage", true}}));
  model::Bytes bytes = publicationFile("Booklet");
  OpenResult result = openFile(editor, state, nullptr, file("Booklet.BDTP", bytes));
  EXPECT_EQ(result.outcome, OpenOutcome::Opened);
  EXPECT_EQ(editor.doc()["meta"]["title"].asString(), "Booklet");
  EXPECT_FALSE(editor.dirty());
  EXPECT_EQ(state.saveTarget()["path"].asString(), "/home/u/Booklet.BDTP");
  EXPECT_TRUE(state.untitledName().isNull());
  EXPECT_FALSE(state.get("backstage").asBool());
  // The name comes from the save target, and its extension is dropped although it is in capitals.
  EXPECT_EQ(saveFileName(editor, state), "Booklet");
}

TEST(OpenFlow, ARefusedFileLeavesThePublicationSelectionAndHistory) {
  Editor editor(Services{});
  ApplicationState state;
  // The rename gives the history a step, so that the canUndo check below can tell whether the
  // refused file wiped it.
  editor.apply("Rename", [](model::Draft& d) { d.set({"meta", "title"}, "Mine"); });
  Value before = editor.doc();
  Value selection = editor.selection();
  model::Bytes junk = {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'};
  OpenResult result = openFile(editor, state, nullptr, file("broken.bdtp", junk));
  EXPECT_EQ(result.outcome, OpenOutcome::Refused);
  EXPECT_TRUE(editor.doc().sameNode(before));
  EXPECT_EQ(editor.selection(), selection);
  EXPECT_TRUE(editor.history().canUndo());
  // The notice joins the file name with the message for an invalid zip, so the user learns the
  // reason as well as the file.
  EXPECT_EQ(state.get("toasts")[0]["text"].asString(),
            std::string("Could not open “broken.bdtp”: ") + model::MESSAGE_INVALID_ZIP);
}

TEST(OpenFlow, NothingOpensWhileAnImportRuns) {
  Editor editor(Services{});
  ApplicationState state;
  state.set("busy", "Importing…");
  Value before = editor.doc();
  // The file is a valid publication, so only the busy text can be what keeps it from opening.
  model::Bytes bytes = publicationFile("Other");
  EXPECT_EQ(openFile(editor, state, nullptr, file("other.bdtp", bytes)).outcome, OpenOutcome::Busy);
  EXPECT_TRUE(editor.doc().sameNode(before));
  EXPECT_EQ(state.get("toasts")[0]["text"].asString(), MESSAGE_BUSY);
}

TEST(OpenFlow, ClaimedForeignFilesGoToTheirDocumentImporter) {
  Editor editor(Services{});
  ApplicationState state;
  // This editor has no import plugin loaded, so the importer registered here is the only one added
  // by the test. The content is a valid publication, yet the claimed extension decides, again
  // whatever its case.
  DocumentImporterRecord publisher;
  publisher.id = "publisher";
  publisher.extensions = {"pub"};
  editor.extensions().registerDocumentImporter(publisher);
  model::Bytes bytes = publicationFile("X");
  OpenResult claimed = openFile(editor, state, nullptr, file("FLYER.PUB", bytes));
  EXPECT_EQ(claimed.outcome, OpenOutcome::Import);
  EXPECT_EQ(claimed.importerId, "publisher");
  // No importer claims .docx, so it is read as a publication file.
  EXPECT_EQ(openFile(editor, state, nullptr, file("letter.docx", bytes)).outcome,
            OpenOutcome::Opened);
}

}  // namespace
}  // namespace brisle::editor
