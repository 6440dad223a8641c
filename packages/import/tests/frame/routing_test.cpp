/*
 * Checks which importer a file is sent to and what happens to the importer's answer. Activating
 * the import plugin fills a registry with item importers, which add to an open document, and
 * document importers, which open a whole publication; the two lists are searched separately by
 * extension or media type. Activation returns a disposer that takes the registrations out again.
 * An item import ends in runItemImport, which returns the new item's id, passes warnings to a
 * handler, or throws when nothing was inserted.
 */
#include <gtest/gtest.h>

#include "brisle/import/errors.h"
#include "brisle/import/frame.h"
#include "brisle/import/session_editor.h"
#include "brisle/model/defaults.h"

namespace brisle::import {
namespace {

// Gives each test a fresh registry with the plugin active. TearDown calls dispose_ without a
// check, so a test that uses it up has to leave something callable behind.
class RoutingTest : public testing::Test {
 protected:
  void SetUp() override { dispose_ = importPlugin().activate(registry_); }
  void TearDown() override { dispose_(); }

  // A missing importer becomes the word none, which lets the routing table compare plain strings
  // without dereferencing null.
  std::string itemRoute(const char* name, const char* mime = "") {
    auto importer = registry_.importerFor(name, mime);
    return importer ? importer->id : "none";
  }
  std::string documentRoute(const char* name, const char* mime = "") {
    auto importer = registry_.documentImporterFor(name, mime);
    return importer ? importer->id : "none";
  }

  ImporterRegistry registry_;
  ImporterRegistry::Disposer dispose_;
};

TEST_F(RoutingTest, RegistersTheEightImportersInOrder) {
  std::vector<std::string> ids;
  for (const auto& importer : registry_.importers())
    ids.push_back(importer->id);
  // Order is part of the contract: when two importers accept the same extension, the one
  // registered first gets the file.
  EXPECT_EQ(
      ids, (std::vector<std::string>{"import.image", "import.svg", "import.metafile", "import.text",
                                     "import.markdown", "import.html", "import.docx"}));
  ASSERT_EQ(registry_.documentImporters().size(), 1u);
  EXPECT_EQ(registry_.documentImporters()[0]->id, "import.pub");
}

TEST_F(RoutingTest, ByExtensionOrMediaType) {
  struct Case {
    const char* name;
    const char* mime;
    const char* item;
    const char* document;
  };
  // Extensions match regardless of case, and just the last one counts, so archive.tar.gz is looked
  // up as gz. The row x.pub with text/plain shows the independent lookups: no item importer takes
  // pub, so the media type picks the text importer, while the document lookup matches the
  // extension.
  for (const Case& c : {Case{"photo.JPG", "", "import.image", "none"},
                        Case{"drawing.svg", "", "import.svg", "none"},
                        Case{"clip.EMF", "", "import.metafile", "none"},
                        Case{"notes.txt", "", "import.text", "none"},
                        Case{"README.markdown", "", "import.markdown", "none"},
                        Case{"index.xhtml", "", "import.html", "none"},
                        Case{"letter.docx", "", "import.docx", "none"},
                        Case{"png", "", "import.image", "none"},  // no dot: the whole name
                        Case{"download", "text/markdown", "import.markdown", "none"},
                        Case{"download", "", "none", "none"},
                        Case{"x.pub", "text/plain", "import.text", "import.pub"},
                        Case{"x.PUB", "", "none", "import.pub"},
                        Case{"x", "application/vnd.ms-publisher", "none", "import.pub"},
                        Case{"archive.tar.gz", "", "none", "none"}}) {
    EXPECT_EQ(itemRoute(c.name, c.mime), c.item) << c.name << " " << c.mime;
    EXPECT_EQ(documentRoute(c.name, c.mime), c.document) << c.name << " " << c.mime;
  }
}

TEST_F(RoutingTest, TheDisposerUnregistersEverything) {
  dispose_();
  EXPECT_TRUE(registry_.importers().empty());
  EXPECT_TRUE(registry_.documentImporters().empty());
  // TearDown will call dispose_ again, so the spent disposer is replaced with one that does
  // nothing.
  dispose_ = [] {};
}

TEST(ImporterRegistry, ADisposerRemovesOnlyItsOwnRecord) {
  ImporterRegistry registry;
  // Routing is all that is tested here and the import callback is not run, so null will do.
  auto first = registry.registerImporter({"a", "A", {"x"}, {}, nullptr});
  auto second = registry.registerImporter({"b", "B", {"x"}, {}, nullptr});
  EXPECT_EQ(registry.importerFor("f.x")->id, "a");
  first();
  // Calling a disposer twice must not touch the other record. Both importers claim x, so after the
  // first is gone the file goes to b.
  first();
  EXPECT_EQ(registry.importerFor("f.x")->id, "b");
}

TEST(ImportPlugin, Record) {
  EXPECT_EQ(importPlugin().id, "brisle.import");
  EXPECT_EQ(importPlugin().name, "Import (pictures, SVG, text, Word, Publisher)");
}

TEST(ItemImport, WarningsGoToTheHandlerAndNothingInsertedIsARefusal) {
  SessionEditor editor(model::createDocument());
  std::vector<std::string> seen;
  const WarningsHandler handler = [&](const std::vector<std::string>& warnings,
                                      const std::string& fileName, ImportEditor&) {
    seen.push_back(fileName + ": " + warnings.front());
  };
  // An id means something was inserted: it is returned as is, and the warnings go to the handler
  // along with the file name.
  EXPECT_EQ(runItemImport({"text_1", {"w"}}, "a.txt", editor, handler), "text_1");
  EXPECT_EQ(seen, (std::vector<std::string>{"a.txt: w"}));
  try {
    // Without an id the import counts as refused, and its warning becomes the error text. If there
    // is no warning either, as in the next call, a general message with the file name is used.
    runItemImport({std::nullopt, {"Legacy .doc files are not supported; save as .docx."}},
                  "old.doc", editor, handler);
    FAIL();
  } catch (const ImportError& error) {
    EXPECT_STREQ(error.what(), "Legacy .doc files are not supported; save as .docx.");
  }
  try {
    runItemImport({std::nullopt, {}}, "odd.txt", editor, handler);
    FAIL();
  } catch (const ImportError& error) {
    EXPECT_STREQ(error.what(), "Could not import odd.txt");
  }
}

TEST(ItemImport, TheTextImporterPlacesAFrame) {
  ImporterRegistry registry;
  auto dispose = importPlugin().activate(registry);
  SessionEditor editor(model::createDocument());
  const std::string text = "Hello\nWorld\n";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  // Runs the whole path from lookup to placement. The returned id has to be that of the first item
  // on the first page, so the importer both edits the document and reports what it added.
  const std::string id = registry.importerFor("hello.txt")->import(editor, bytes, "hello.txt", {});
  EXPECT_EQ(editor.doc()["pages"][0]["items"][0]["id"].asString(), id);
  dispose();
}

}  // namespace
}  // namespace brisle::import
