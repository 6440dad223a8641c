/*
 * Exercises bringing foreign files into the editor: placing a file into the open publication,
 * routing a file given to Open, and completing a document import with its report. The fixture
 * holds one Editor and one ApplicationState; the document and its history change in the first,
 * while notices, busy text, save target and report land in the second. The import plugin has to be
 * loaded before a file is placed or routed. Completion is driven with results built by hand, and
 * the last tests check report text and overflow detection on values and layouts made in memory.
 */
#include <gtest/gtest.h>

#include "brisle/editor/document_files.h"
#include "brisle/import/report.h"
#include "brisle/model/container.h"
#include "brisle/model/defaults.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::editor {
namespace {

// The span only views the characters of `text` and owns nothing, so the text has to outlive it.
// String literals and named strings do; a temporary std::string would be gone after the full
// expression.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class ImportFlow : public ::testing::Test {
 protected:
  // SetUp runs after both members are constructed, so the plugin can be given `state` although it
  // is declared after the editor.
  void SetUp() override { editor.extensions().loadPlugin(editorImportPlugin(state)); }

  // New toasts are added at the end, so the last element is the newest. Without toasts the result
  // is an empty string, which avoids an index of size minus one on an empty list.
  std::string lastNotice() const {
    const Value& toasts = state.get("toasts");
    return toasts.empty() ? "" : toasts[toasts.size() - 1]["text"].asString();
  }

  Editor editor{Services{}};
  ApplicationState state;
};

TEST_F(ImportFlow, PlacesATextFileAsOneUndoableFrame) {
  ASSERT_TRUE(placeFile(editor, state, "notes.txt", bytesOf("First line\nSecond line")));
  ASSERT_EQ(editor.doc()["stories"].size(), 1u);
  // Stories are keyed by an id the test does not know, so the only one is fetched by position. The
  // size check before it makes index 0 valid.
  const Value& story = editor.doc()["stories"].members()[0].value;
  EXPECT_EQ(story["paragraphs"].size(), 2u);
  EXPECT_EQ(story["paragraphs"][1]["runs"][0]["text"].asString(), "Second line");
  EXPECT_EQ(editor.doc()["pages"][0]["items"].size(), 1u);
  EXPECT_TRUE(editor.dirty());
  // A single undo has to remove the story again, which shows that the placing was recorded as one
  // step.
  EXPECT_TRUE(editor.undo());
  EXPECT_TRUE(editor.doc()["stories"].empty());
}

TEST_F(ImportFlow, RefusalsAreNoticesAndChangeNothing) {
  const Value before = editor.doc();
  struct Case {
    std::string name;
    std::string bytes;
    std::string notice;
  };
  // The two refusals come from different stages: no importer takes the first extension, while the
  // second has an importer that fails on the content.
  const std::vector<Case> cases = {
      {"drawing.xyz", "?", "No importer for “drawing.xyz”."},
      {"letter.docx", "not a zip", "Could not import “letter.docx”: "},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(placeFile(editor, state, c.name, bytesOf(c.bytes))) << c.name;
    // rfind with position 0 can match only at the start, so this is a prefix test. It leaves open
    // the reason that follows the colon in the second notice.
    EXPECT_EQ(lastNotice().rfind(c.notice, 0), 0u) << lastNotice();
    // sameNode asks for the very same value and not just an equal one, so even a document rebuilt
    // with the same content would fail here.
    EXPECT_TRUE(editor.doc().sameNode(before)) << c.name;
  }
}

TEST_F(ImportFlow, OpenRoutesPublisherFilesToTheImportAndReadsEverythingElse) {
  const std::string bytes = "not a zip";
  // The extension is matched whatever its case. The content is not a zip, yet the file is not
  // refused, because the route follows from the name and the content is left to the importer.
  FileToOpen pub{"Flyer.PUB", std::nullopt, bytesOf(bytes), Value()};
  OpenResult routed = openFile(editor, state, nullptr, pub);
  EXPECT_EQ(routed.outcome, OpenOutcome::Import);
  EXPECT_EQ(routed.importerId, "import.pub");

  // A Word document is placed, not opened: Open reads it as a container.
  model::Bytes zip = model::writeContainer(model::createDocument(), model::AssetStore());
  FileToOpen docx{"letter.docx", std::nullopt, zip, Value()};
  EXPECT_EQ(openFile(editor, state, nullptr, docx).outcome, OpenOutcome::Opened);
}

TEST_F(ImportFlow, FiltersListPublicationsAndEveryImporter) {
  const Value open = openFilters(editor);
  // The first filter joins the extensions of the other two, the editor's own format and the
  // Publisher importer's, so that one choice in the dialog shows both.
  ASSERT_EQ(open.size(), 3u);
  EXPECT_EQ(open[0]["name"].asString(), "All supported files");
  EXPECT_EQ(open[0]["extensions"], Value::array({"bdtp", "pub"}));
  EXPECT_EQ(open[1]["name"].asString(), "Brisle DTP Publication");
  EXPECT_EQ(open[2]["name"].asString(), "Microsoft Publisher");

  const Value place = placeFilters(editor);
  ASSERT_EQ(place.size(), 1u);
  std::vector<std::string> extensions;
  for (const Value& extension : place[0]["extensions"].elements())
    extensions.push_back(extension.asString());
  for (const char* wanted : {"png", "svg", "emf", "md", "docx", "tiff"})
    EXPECT_NE(std::find(extensions.begin(), extensions.end(), wanted), extensions.end()) << wanted;
  // A Publisher file becomes a publication of its own and is not placed into the open one, so
  // "pub" must not be offered here.
  EXPECT_EQ(std::find(extensions.begin(), extensions.end(), "pub"), extensions.end());
}

TEST_F(ImportFlow, TheWorkerServesThePublisherImporter) {
  const std::vector<import::DocumentImporter> served = workerDocumentImporters();
  ASSERT_EQ(served.size(), 1u);
  EXPECT_EQ(served[0].id, "import.pub");
  EXPECT_NE(documentImporterById("import.pub"), nullptr);
  // An unknown id gives a null pointer, so callers have to test the result before using it.
  EXPECT_EQ(documentImporterById("import.nothing"), nullptr);
}

import::DocumentImportResult importedPublication(int pages){model::DocumentOptions options;
// Builds the result an import hands over: a blank document with the given number of pages and a
// report that names the source file. Tests add entries or inline objects before completing the
// import.
options.pageCount = pages;
import::DocumentImportResult result;
result.doc = model::createDocument(options);
result.report.source.fileName = "Flyer.pub";
return result;
}  // namespace

TEST_F(ImportFlow, AnImportOpensUnsavedAndUntitledWithItsNotice) {
  // The busy text and the old save target are set first so that their removal can be seen. A
  // target left in place would send the next Save of the imported publication to the file of the
  // previous one.
  state.set("busy", layingOutText("Flyer.pub"));
  state.set("saveTarget", Value::object({{"name", "old.bdtp"}}));
  completeDocumentImport(editor, state, nullptr, importedPublication(1), "Flyer.pub", {});
  EXPECT_EQ(editor.doc()["pages"].size(), 1u);
  // The imported publication counts as unsaved although there is nothing to undo. It is a new
  // starting point, and undo must not lead back to the publication open before.
  EXPECT_TRUE(editor.dirty());
  EXPECT_FALSE(editor.history().canUndo());
  EXPECT_TRUE(state.saveTarget().isNull());
  EXPECT_TRUE(state.get("busy").isNull());
  // With the save target gone, the name comes from the imported file without its extension.
  EXPECT_EQ(saveFileName(editor, state), "Flyer");
  EXPECT_EQ(state.get("importReport")["docId"], editor.doc()["id"]);
  // The report has no entries, so the notice is enough and the dialog stays closed.
  EXPECT_TRUE(state.get("dialog").isNull());
  EXPECT_EQ(lastNotice(), "Imported 1 page from “Flyer.pub”.");

  completeDocumentImport(editor, state, nullptr, importedPublication(3), "Flyer.pub", {});
  EXPECT_EQ(lastNotice(), "Imported 3 pages from “Flyer.pub”.");
}

TEST_F(ImportFlow, ApproximationsOpenTheReportSorted) {
  import::DocumentImportResult result = importedPublication(2);
  // The entries are given in the reverse of the expected order, so an unsorted report would fail.
  // Dropped comes first, then Approx, then Info.
  result.report.entries = {
      {import::ReportSeverity::Info, "pub.version", "Publisher 2007", {}, 1},
      {import::ReportSeverity::Approx, "text.shape", "Text in shaped boxes…", {1}, 2},
      {import::ReportSeverity::Dropped, "escher.missing", "A drawing is missing.", {0}, 1},
  };
  completeDocumentImport(editor, state, nullptr, std::move(result), "Flyer.pub", {});
  EXPECT_EQ(state.get("dialog")["id"].asString(), "importReport");
  const Value& entries = state.get("importReport")["entries"];
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["code"].asString(), "escher.missing");
  EXPECT_EQ(entries[1]["code"].asString(), "text.shape");
  EXPECT_EQ(entries[2]["code"].asString(), "pub.version");
}

TEST_F(ImportFlow, InlineObjectsArePlacedAfterTheFirstLayoutAndOversetOnesReported) {
  import::DocumentImportResult result = importedPublication(2);
  // Three objects go in, and the placer below reports two of them as not placed.
  result.inlineObjects = {Value::object({{"storyId", "st_a"}}),
                          Value::object({{"storyId", "st_b"}}),
                          Value::object({{"storyId", "st_c"}})};
  std::size_t seen = 0;
  // The placer gets a layout function along with the document, because the place of an inline
  // object depends on where its text falls. Returning a changed document with a "placed" mark lets
  // the test see that the editor takes over the placer's document and not the one it was given.
  InlineObjectPlacer placer = [&](const Value& doc,
                                  const std::vector<import::InlineObject>& objects,
                                  const LayoutFunction& layout) {
    seen = objects.size();
    EXPECT_TRUE(layout(doc));
    return InlineObjectsPlaced{doc.with("placed", true), {1, std::nullopt}};
  };
  completeDocumentImport(editor, state, nullptr, std::move(result), "Flyer.pub", placer);
  EXPECT_EQ(seen, 3u);
  EXPECT_TRUE(editor.doc()["placed"].isTrue());
  // The placer returned {1, nullopt}: one object left over on page index 1 and one with no known
  // page. Both are counted, so count is 2, but only the known page is listed.
  const Value& entry = state.get("importReport")["entries"][0];
  EXPECT_EQ(entry["code"].asString(), "text.inline.overset");
  EXPECT_EQ(entry["severity"].asString(), "approx");
  EXPECT_EQ(entry["count"].asNumber(), 2);
  EXPECT_EQ(entry["pages"], Value::array({1}));
  EXPECT_EQ(state.get("dialog")["id"].asString(), "importReport");
}

TEST(ImportReportText, GroupsEntriesWithCountsPageRunsAndCodes) {
  import::ImportReport report;
  report.source.fileName = "Flyer.pub";
  report.entries = {
      {import::ReportSeverity::Dropped, "escher.missing", "A drawing is missing.", {0, 1, 2, 4}, 3},
      {import::ReportSeverity::Approx, "text.shape", "Text in shaped boxes.", {}, 1},
      {import::ReportSeverity::Approx, "text.overflow", "Overset text.", {6}, 2},
  };
  // Page indexes start at 0 and are printed from 1, with neighbours joined: {0, 1, 2, 4} becomes
  // "1–3, 5". An empty page list reads "Whole publication", and a count of 1 is not printed. The
  // number in a heading counts entries and not occurrences, so "Approximated (2)" stands over
  // counts of 1 and 2.
  EXPECT_EQ(importReportText(import::reportToValue(report), 7),
            "Import Report\n"
            "Imported 7 pages from “Flyer.pub”.\n"
            "\n"
            "Not imported (1)\n"
            "- A drawing is missing. ×3 — 1–3, 5 [escher.missing]\n"
            "\n"
            "Approximated (2)\n"
            "- Text in shaped boxes. — Whole publication [text.shape]\n"
            "- Overset text. ×2 — 7 [text.overflow]");
  // With no entries the headings disappear and one closing sentence takes their place.
  report.entries.clear();
  EXPECT_EQ(importReportText(import::reportToValue(report), 1),
            "Import Report\nImported 1 page from “Flyer.pub”.\nEverything was imported.");
}

TEST(TextOverflowEntry, NamesThePagesOfTheLastFramesOfOversetStories) {
  model::DocumentOptions options;
  options.pageCount = 3;
  Value doc = model::createDocument(options);
  // Rebuilds the page, the page list and the document, then assigns the result to the captured
  // `doc`. The calls add up, and a value taken from `doc` earlier does not see the new item.
  // `page` is an index from 0.
  const auto withItem = [&](std::size_t page, Value item) {
    Value pages = doc["pages"];
    Value target = pages[page];
    target = target.with("items", target["items"].pushed(std::move(item)));
    doc = doc.with("pages", pages.withElement(page, target));
  };
  withItem(2, Value::object({{"id", "tx_a"}, {"type", "text"}}));
  withItem(1, Value::object({{"id", "tb_t"}, {"type", "table"}}));
  const std::string page0 = doc["pages"][0]["id"].asString();

  typeset::DocumentLayout layout;
  // Each story gets a single frame key, which is therefore also its last frame, the one whose page
  // is reported.
  const auto story = [&](const std::string& id, std::string frameKey, bool overflow) {
    layout.stories[id] = typeset::StoryLayout{id, {frameKey}, overflow};
  };
  story("st_a", "tx_a", true);  // on page 3
  story("st_b", "tx_fits", false);
  story("st_c", page0 + "/tx_master", true);                 // a master frame shown on page 1
  story("st_d", typeset::cellFrameKey("tb_t", 0, 1), true);  // a cell of the table on page 2
  // The pages are found in different ways. tx_a is looked up among the items of the document, the
  // master frame is no item of page 1 and so carries its pageId, and the cell leads to its table
  // tb_t.
  layout.frames["tx_a"].frameId = "tx_a";
  layout.frames[page0 + "/tx_master"].pageId = page0;
  layout.tables["tb_t"].cells.push_back(typeset::CellLayout{0, 1, 0, 0, 10, 10, {}});

  std::optional<import::ReportEntry> entry = textOverflowEntry(doc, layout);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->code, "text.overflow");
  EXPECT_EQ(entry->severity, import::ReportSeverity::Approx);
  // st_a, st_c and st_d overflow and st_b does not, which makes 3. Their pages are the indexes 2,
  // 0 and 1, and they come out in ascending order.
  EXPECT_EQ(entry->count, 3u);
  EXPECT_EQ(entry->pages, (std::vector<std::size_t>{0, 1, 2}));

  // Without overset text there is no entry at all, rather than one with a count of 0.
  typeset::DocumentLayout fits;
  fits.stories["st_b"] = typeset::StoryLayout{"st_b", {"tx_fits"}, false};
  EXPECT_FALSE(textOverflowEntry(doc, fits));

  // A story whose text is all set, but whose first line hangs out below
  // its frame, overflows at that frame.
  typeset::DocumentLayout hanging;
  hanging.stories["st_a"] = typeset::StoryLayout{"st_a", {"tx_a"}, false};
  hanging.frames["tx_a"].frameId = "tx_a";
  // Only the frame's own flag is set here and the story's is false, so the entry has to come from
  // the frame.
  hanging.frames["tx_a"].overflow = true;
  entry = textOverflowEntry(doc, hanging);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->count, 1u);
  EXPECT_EQ(entry->pages, (std::vector<std::size_t>{2}));
}

}  // namespace brisle::editor
}  // namespace brisle::editor
