/*
 * Checks how openPubFile takes a compound file apart, refuses what it cannot import and charges
 * what it reads to a budget. minimalContents and publisherStreams describe the smallest file that
 * opens, and the tests change its bytes, drop or add streams, or lower a limit. Opened runs the
 * import and keeps either the file or the error, along with the report and the budget. The
 * Contents and text streams are required, so their failures throw, while trouble with the drawing
 * stream only leaves entries in the report.
 */
#include "brisle/import/pub/pub_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../compound/compound_builder.h"
#include "brisle/import/errors.h"
#include "contents_builder.h"

namespace brisle::import {
namespace {

using namespace testing;

constexpr const char* TOO_OLD =
    "This file was saved by Publisher 2000 or earlier, which is not supported. Open it in a newer "
    "Publisher and save it again.";

// A minimal Publisher 2002+ structure: one ordinary page holding one shape
// that is an inline object.
Bytes minimalContents(std::size_t padTo = 0) {
  // The reference to 1 in the page's list leads to the second chunk, the shape. The shape's block
  // 15 holds 33, which must come back in inlineObjects as 33 mapped to 1.
  Bytes contents = buildContents({
      {67, {listBlock(2, {refBlock(0, 1)}, 0xA0), u32Block(16, 5)}},
      {1, {u32Block(15, 33)}},
  });
  // Only ever adds zeros; contents that are already long enough stay as they are.
  if (contents.size() < padTo) contents.resize(padTo, 0);
  return contents;
}

// The drawing stream has to stay last, since one test removes it with pop_back. The sizes 300 and
// 5000 are relied on in the budget checks.
std::vector<CompoundStreamSpec> publisherStreams(Bytes contents = minimalContents()) {
  return {{"Contents", std::move(contents)},
          {"Quill/QuillSub/CONTENTS", Bytes(300, 0)},
          {"Escher/EscherStm", Bytes(5000, 0)}};
}

// The report is declared before the budget because members are initialised in that order and the
// budget is constructed from the report.
struct Opened {
  ImportReportBuilder report;
  ImportBudget budget;
  std::optional<PubFile> file;
  std::string error;
  std::string kind;

  explicit Opened(const Bytes& bytes, ImportBudget::Limits limits = ImportBudget::defaultLimits())
      : budget(report, limits) {
    // Only PubFormatError counts as a refusal; any other exception leaves the constructor and
    // fails the test.
    try {
      file.emplace(openPubFile(bytes, report, budget));
    } catch (const PubFormatError& failure) {
      error = failure.what();
      kind = failure.kind();
    }
  }
  // Returns the first entry with this code, or null. The pointer leads into a static report that
  // all Opened objects share and each call rebuilds, so it must be used before the next call.
  const ReportEntry* entry(const std::string& code) {
    static ImportReport built;
    built = report.build();
    for (const auto& e : built.entries) {
      if (e.code == code) return &e;
    }
    return nullptr;
  }
};

struct Refusal {
  const char* what;
  Bytes bytes;
  std::string message;
  std::string kind;
};

Bytes withContents(Bytes contents) {
  return buildCompound(publisherStreams(std::move(contents))).bytes;
}

TEST(PubFile, RefusesWhatIsNotAPublisher2002File) {
  Bytes notCompound(600, 0x41);
  // Begins with E7 AC 2C where a compound file has its signature. These bytes alone turn "not a
  // Publisher file" into "too old".
  Bytes publisher1(600, 0);
  publisher1[0] = 0xE7;
  publisher1[1] = 0xAC;
  publisher1[2] = 0x2C;
  auto badOrder = buildCompound(publisherStreams());
  // Offset 28 of the compound header holds the byte-order mark; swapping its two bytes makes the
  // container itself unreadable.
  badOrder.putU16(28, 0xFEFF);
  Bytes e8ac00 = minimalContents();
  e8ac00[2] = 0x00;
  Bytes e8ac22 = minimalContents();
  e8ac22[2] = 0x22;
  // Two bytes are enough to be told as an old file, whereas E8 AC 2C 00 in tooShort starts like a
  // current one but ends too early, and so counts as unrecognised.
  Bytes shortOld = {0xE8, 0xAC};
  Bytes foreign = minimalContents();
  foreign[0] = 'X';
  Bytes tooShort = {0xE8, 0xAC, 0x2C, 0x00, 0, 0};

  // The "no Contents" file has no text stream either, so its message also shows that Contents is
  // looked for first.
  const std::vector<Refusal> cases = {
      {"not compound", notCompound, "Not a Microsoft Publisher file (not a compound document).",
       "notPub"},
      {"Publisher 1.0", publisher1, TOO_OLD, "tooOld"},
      {"damaged container", badOrder.bytes, "The file is damaged: Bad byte-order mark", "damaged"},
      {"no Contents", buildCompound({{"Other", Bytes(10, 0)}}).bytes,
       "Not a Publisher 2003+ file (no 'Contents' stream).", "notPub"},
      {"E8 AC 00", withContents(e8ac00), TOO_OLD, "tooOld"},
      {"E8 AC 22", withContents(e8ac22), TOO_OLD, "tooOld"},
      {"E8 AC alone", withContents(shortOld), TOO_OLD, "tooOld"},
      {"foreign structure", withContents(foreign),
       "Not a Publisher 2003+ file (unrecognised document structure).", "notPub"},
      {"short structure", withContents(tooShort),
       "Not a Publisher 2003+ file (unrecognised document structure).", "notPub"},
      {"no text", buildCompound({{"Contents", minimalContents()}}).bytes,
       "Not a Publisher 2003+ file (no 'Quill/QuillSub/CONTENTS' stream).", "notPub"},
  };
  for (const auto& c : cases) {
    Opened opened(c.bytes);
    EXPECT_FALSE(opened.file) << c.what;
    EXPECT_EQ(opened.error, c.message) << c.what;
    EXPECT_EQ(opened.kind, c.kind) << c.what;
  }
}

TEST(PubFile, AStreamThatCannotBeReadIsDamage) {
  // Padding to 6000 bytes takes the stream over the 4096 below which compound files store streams
  // in the mini stream, so that it has a chain of its own in the sector table.
  auto built = buildCompound(publisherStreams(minimalContents(6000)));
  const std::uint32_t start = built.startSectors.at("Contents");
  // The second sector now leads back to the first, which closes a loop.
  built.putU32(built.fatEntryOffset(start + 1), start);
  Opened contents(built.bytes);
  EXPECT_EQ(contents.error, "The file is damaged (Contents): Contents: cycle in sector chain");
  EXPECT_EQ(contents.kind, "damaged");

  auto text = buildCompound(publisherStreams());
  // Offset 120 in a directory entry is the stream's size, here set to about 2 GB.
  text.putU32(text.entryOffset(text.entryIds.at("Quill/QuillSub/CONTENTS")) + 120, 0x7FFFFFFF);
  Opened quill(text.bytes);
  EXPECT_EQ(quill.error,
            "The file is damaged (Quill/QuillSub/CONTENTS): Stream 'Quill/QuillSub/CONTENTS' is "
            "larger than the file");
}

TEST(PubFile, OpensAPublisher2002FileAndGathersItsStreams) {
  Opened opened(buildCompound(publisherStreams()).bytes);
  ASSERT_TRUE(opened.file) << opened.error;
  const PubFile& file = *opened.file;
  EXPECT_EQ(file.publisherVersion, "2002+");
  EXPECT_EQ(file.contents.version, "2002+");
  EXPECT_EQ(file.contentsBytes, minimalContents());
  EXPECT_EQ(file.textBytes.size(), 300u);
  ASSERT_TRUE(file.drawingBytes);
  EXPECT_EQ(file.drawingBytes->size(), 5000u);
  EXPECT_EQ(file.inlineObjects, (std::map<std::uint32_t, std::uint32_t>{{33, 1}}));
  EXPECT_TRUE(opened.report.build().entries.empty());
  // Each of the three streams is charged once, by its exact size.
  const std::uint64_t read = minimalContents().size() + 300 + 5000;
  EXPECT_EQ(opened.budget.remaining(BudgetCounter::DecodedBytes),
            defaultBudgetLimit(BudgetCounter::DecodedBytes) - read);
}

TEST(PubFile, TheDrawingLayerIsOptional) {
  auto streams = publisherStreams();
  streams.pop_back();
  Opened missing(buildCompound(streams).bytes);
  ASSERT_TRUE(missing.file);
  EXPECT_FALSE(missing.file->drawingBytes);
  ASSERT_NE(missing.entry("escher.missing"), nullptr);
  EXPECT_EQ(missing.entry("escher.missing")->message,
            "The file has no drawing layer; shapes and pictures were not imported.");
  EXPECT_EQ(missing.entry("escher.missing")->severity, ReportSeverity::Dropped);

  // Too large for what is left of the budget: treated as missing.
  auto limits = ImportBudget::defaultLimits();
  // 2000 bytes cover Contents and the 300 bytes of text but not the 5000 of the drawing, so the
  // file still opens and both the limit and the absence are reported.
  limits[static_cast<std::size_t>(BudgetCounter::DecodedBytes)] = 2000;
  Opened overBudget(buildCompound(publisherStreams()).bytes, limits);
  ASSERT_TRUE(overBudget.file);
  EXPECT_FALSE(overBudget.file->drawingBytes);
  EXPECT_NE(overBudget.entry("escher.missing"), nullptr);
  EXPECT_NE(overBudget.entry("limits.decodedBytes"), nullptr);

  auto damaged = buildCompound(publisherStreams());
  const std::uint32_t start = damaged.startSectors.at("Escher/EscherStm");
  // Written in decimal this value is the 4294967291 of the message below. It is not the
  // end-of-chain marker, so it is followed as a sector number and found out of range.
  damaged.putU32(damaged.fatEntryOffset(start + 2), 0xFFFFFFFB);
  Opened broken(damaged.bytes);
  ASSERT_TRUE(broken.file);
  EXPECT_FALSE(broken.file->drawingBytes);
  // A damaged drawing stream gets its own entry instead of the one for a missing stream.
  EXPECT_EQ(broken.entry("escher.missing"), nullptr);
  ASSERT_NE(broken.entry("container.damaged"), nullptr);
  EXPECT_EQ(broken.entry("container.damaged")->message,
            "The 'Escher/EscherStm' stream is damaged: Escher/EscherStm: sector 4294967291 out of "
            "range");
}

TEST(PubFile, ReportsContainerPartsNestedTooDeeply) {
  auto streams = publisherStreams();
  std::string deep;
  // Sixteen storages inside one another, with a stream in the innermost. Only this branch is
  // skipped; the streams that the import needs are near the root.
  for (int i = 0; i < 16; ++i)
    deep += "S/";
  streams.push_back({deep + "Leaf", Bytes(4, 0)});
  Opened opened(buildCompound(streams).bytes);
  ASSERT_TRUE(opened.file);
  ASSERT_NE(opened.entry("container.tooDeep"), nullptr);
  EXPECT_EQ(opened.entry("container.tooDeep")->message,
            "Parts of the file are nested too deeply and were skipped.");
}

TEST(PubFile, OptionalStreamsAreChargedAllOrNothing) {
  auto built = buildCompound(publisherStreams());
  auto container = readCompoundFile(built.bytes);
  ImportReportBuilder report;
  auto limits = ImportBudget::defaultLimits();
  limits[static_cast<std::size_t>(BudgetCounter::DecodedBytes)] = 6000;
  ImportBudget budget(report, limits);
  // The name is found although its case differs. Of the 6000 bytes allowed, 5000 are used.
  EXPECT_TRUE(readOptionalStream(container, "escher/escherstm", report, budget));
  EXPECT_EQ(budget.remaining(BudgetCounter::DecodedBytes), 1000u);
  // The same stream no longer fits in the 1000 bytes left. Nothing is read and nothing is
  // deducted, so a smaller stream could still use them.
  EXPECT_FALSE(readOptionalStream(container, "Escher/EscherStm", report, budget));
  EXPECT_EQ(budget.remaining(BudgetCounter::DecodedBytes), 1000u);
  EXPECT_FALSE(readOptionalStream(container, "Escher/EscherDelayStm", report, budget));
}

}  // namespace
}  // namespace brisle::import
