/*
 * Builds a minimal Publisher file in memory and imports it twice: directly through importPub, and
 * through the plugin as found in an importer registry by file name. The second path also receives
 * bytes that are no compound file, to show that the refusal reaches the caller with its name, kind
 * and message.
 */
#include "brisle/import/pub/pub_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../compound/compound_builder.h"
#include "brisle/import/document_import.h"
#include "brisle/import/errors.h"
#include "contents_builder.h"

namespace brisle::import {
namespace {

using namespace testing;

// A Publisher file of one page and no objects.
Bytes onePageFile() {
  // Chunk 0 holds the page size, 612 × 12700 = 7,772,400 EMU wide, and refers to chunk 1, the
  // page, by its index.
  const Bytes contents = buildContents({
      {68,
       {listBlock(18, {u32Block(1, 612 * 12700), u32Block(2, 792 * 12700)}),
        listBlock(2, {refBlock(0, 1)}, 0xA0)}},
      {67, {listBlock(2, {}, 0xA0), u32Block(16, 5)}},
  });
  // No Escher/EscherStm stream is added, which is what makes the import report escher.missing.
  return buildCompound({{"Contents", contents}, {"Quill/QuillSub/CONTENTS", Bytes(300, 0)}}).bytes;
}

TEST(PubImport, ThePublicationComesWithItsReportAndSource) {
  const DocumentImportResult result = importPub(onePageFile(), "flyer.pub");
  EXPECT_EQ(result.doc["pages"].size(), 1u);
  EXPECT_DOUBLE_EQ(result.doc["setup"]["width"].asNumber(), 612);
  EXPECT_EQ(result.report.source.fileName, "flyer.pub");
  EXPECT_EQ(result.report.source.publisherVersion, "2002+");
  bool missingDrawing = false;
  for (const ReportEntry& entry : result.report.entries)
    missingDrawing = missingDrawing || entry.code == "escher.missing";
  EXPECT_TRUE(missingDrawing);
}

TEST(PubImport, ThePluginOpensPublisherFilesAndPassesRefusalsOn) {
  ImporterRegistry registry;
  const auto dispose = importPlugin().activate(registry);
  const auto importer = registry.documentImporterFor("Flyer.PUB");
  ASSERT_NE(importer, nullptr);
  EXPECT_EQ(importer->id, "import.pub");
  EXPECT_EQ(runDocumentImportNow(*importer, onePageFile(), "Flyer.PUB").doc["pages"].size(), 1u);

  // 600 letters A, without the signature that opens a compound file.
  const Bytes notPublisher(600, 0x41);
  try {
    runDocumentImportNow(*importer, notPublisher, "x.pub");
    FAIL() << "opened";
  } catch (const DocumentImportError& error) {
    // Caught as the base class, yet the name is still that of the PubFormatError.
    EXPECT_EQ(error.name(), "PubFormatError");
    EXPECT_EQ(error.kind(), "notPub");
    EXPECT_STREQ(error.what(), "Not a Microsoft Publisher file (not a compound document).");
  }
  dispose();
}

}  // namespace
}  // namespace brisle::import
