/*
 * Tests how a Publisher "Contents" stream is read into pages, shapes, tables, text chains, fonts,
 * layouts and print setups. Each test describes chunks, encodes them with buildContents and reads
 * them through Read, which keeps the resulting contents together with the report and the budget
 * used. References between chunks are positions in the list given, so adding or moving a chunk in
 * a test means renumbering the references. Many report messages are compared word for word, so a
 * new wording must be changed here too.
 */
#include "brisle/import/pub/contents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contents_builder.h"

namespace brisle::import {
namespace {

using namespace testing;

constexpr std::uint32_t DOCUMENT = 68, PAGE = 67, SHAPE = 1, TABLE = 16, TABLE_CELLS = 99,
                        IMAGE_NAME = 102, CHAINS = 97, PALETTE = 92, FONTS = 108, LAYOUT = 76,
                        PRINT_SETUPS = 75, PAGE_SETUP = 138;

// Runs one read on construction. The report must be declared before the budget, since members are
// initialised in that order and the budget is built from the report.
struct Read {
  ImportReportBuilder report;
  ImportBudget budget{report};
  PubContents contents;
  explicit Read(const Bytes& bytes, ImportBudget::Limits limits = ImportBudget::defaultLimits())
      : budget(report, limits) {
    contents = readContents(bytes, report, budget);
  }
  std::vector<std::string> codes() const {
    std::vector<std::string> codes;
    for (const auto& entry : report.build().entries)
      codes.push_back(entry.code);
    return codes;
  }
  const ReportEntry* entry(const std::string& code) const {
    // Static so that the returned pointer stays valid after the call. The next call, from any
    // Read, replaces the report, so a pointer must not be kept across calls.
    static ImportReport built;
    built = report.build();
    for (const auto& e : built.entries) {
      if (e.code == code) return &e;
    }
    return nullptr;
  }
};

// Builds a page chunk: shape references in block 2, the name in 14, the kind in 16 and the master
// page in 13. A kind or master that is not given leaves its block out, which differs from writing
// zero.
ChunkSpec page(std::vector<std::uint32_t> shapes, std::optional<std::uint32_t> kind,
               std::u16string name = u"", std::optional<std::uint32_t> master = std::nullopt) {
  std::vector<BlockSpec> shapeList;
  for (auto shape : shapes)
    shapeList.push_back(refBlock(0, shape));
  ChunkSpec chunk{PAGE, {listBlock(2, shapeList, 0xA0), stringBlock(14, name)}};
  if (kind) chunk.blocks.push_back(u32Block(16, *kind));
  if (master) chunk.blocks.push_back({13, 0x68, *master});
  return chunk;
}

ChunkSpec shape(std::vector<BlockSpec> blocks) {
  return {SHAPE, std::move(blocks)};
}

TEST(Contents, RecognisesThe2002Signature) {
  Bytes bytes = buildContents({{DOCUMENT, {}}});
  EXPECT_EQ(detectPubVersion(bytes), "2002+");
  // The header is 30 bytes, so 29 is the longest stream that is too short, even with a correct
  // signature.
  EXPECT_EQ(detectPubVersion(std::span(bytes).first(29)), "");
  bytes[2] = 0x22;
  EXPECT_EQ(detectPubVersion(bytes), "");
}

TEST(Contents, ReportsAStructureItCannotUse) {
  // The signature is right but the header is incomplete, so no version is reported either.
  Read tooShort(Bytes{0xE8, 0xAC, 0x2C, 0x00, 1, 2, 3});
  EXPECT_EQ(tooShort.contents.version, "");
  EXPECT_EQ(tooShort.entry("contents.damaged")->message,
            "The document structure stream is too short.");

  Bytes badTrailer = buildContents({{DOCUMENT, {}}});
  // The trailer offset becomes 0xFFFFFFFC. Adding the 4 bytes of a length field to it in 32 bits
  // wraps to 0, so a bounds check done that way would accept it.
  badTrailer[26] = 0xFC;
  badTrailer[27] = badTrailer[28] = badTrailer[29] = 0xFF;
  Read trailer(badTrailer);
  EXPECT_EQ(trailer.contents.version, "2002+");
  EXPECT_EQ(trailer.entry("contents.damaged")->message,
            "The document structure is damaged (bad trailer offset).");

  // The index has an entry, but a placeholder is not a chunk, so nothing is left to read.
  Read empty(buildContents({{0, {}, true}}));
  EXPECT_EQ(empty.entry("contents.damaged")->message,
            "The document structure has no readable chunks.");
  // Losing the whole structure is reported as Dropped; the next test, where only a part is lost,
  // expects Approx.
  EXPECT_EQ(empty.entry("contents.damaged")->severity, ReportSeverity::Dropped);
}

TEST(Contents, AChunkOutsideTheStreamIsEmptyAndMarksDamage) {
  Bytes bytes = buildContents({{DOCUMENT, {}}, page({}, 5)});
  // Point the page's index entry far beyond the stream: its offset is the
  // last u32 block of the index, found by value.
  const std::uint32_t pageOffset = 30 + 4 + 0;  // the document chunk is empty (4 bytes)
  bool patched = false;
  for (std::size_t i = 0; i + 6 <= bytes.size(); ++i) {
    if (bytes[i] == 4 && bytes[i + 1] == 0x20 && bytes[i + 2] == pageOffset && bytes[i + 3] == 0) {
      // This is the third byte of the little-endian offset, so 34 becomes 0x7F0022, or 8,323,106.
      bytes[i + 4] = 0x7F;  // offset now far outside
      patched = true;
    }
  }
  // Fails the test if the encoding changes and the search finds nothing, since the read would then
  // be of an undamaged stream.
  ASSERT_TRUE(patched);
  Read read(bytes);
  EXPECT_TRUE(read.contents.damaged);
  // The damaged chunk keeps its place, so the sequence numbers of other chunks would not shift.
  EXPECT_EQ(read.contents.chunks.size(), 2u);
  ASSERT_EQ(read.contents.pages.size(), 1u);
  EXPECT_TRUE(read.contents.pages[0].shapeSequences.empty());
  EXPECT_EQ(read.entry("contents.damaged")->message,
            "Parts of the document structure were damaged and were skipped.");
  EXPECT_EQ(read.entry("contents.damaged")->severity, ReportSeverity::Approx);
}

TEST(Contents, PlaceholdersInTheIndexKeepTheNumbering) {
  // The two placeholders take numbers 0 and 1, which makes the page number 2. The last chunk has a
  // type the reader does not know, and that type is recorded.
  Read read(buildContents({{0, {}, true}, {0, {}, true}, page({}, 5), {4242, {}}}));
  ASSERT_EQ(read.contents.pages.size(), 1u);
  EXPECT_EQ(read.contents.pages[0].sequence, 2u);
  EXPECT_EQ(read.contents.unrecognisedChunkTypes, std::set<std::uint32_t>{4242});
}

TEST(Contents, PagesFollowTheDocumentListThenTheRest) {
  // Sequence numbers: 0 document, 1..3 pages.
  Read read(buildContents({
      {DOCUMENT,
       {listBlock(2, {refBlock(0, 3), refBlock(0, 1), refBlock(0, 3), refBlock(0, 77)}, 0xA0),
        listBlock(18, {u32Block(1, 7560000), u32Block(2, 10692000)})}},
      page({}, 5),
      page({}, 5),
      page({}, 5),
  }));
  std::vector<std::uint32_t> order;
  for (const auto& p : read.contents.pages)
    order.push_back(p.sequence);
  // The document lists 3, 1, 3 and 77. The repeated 3 and the missing 77 are dropped, and page 2,
  // which is not listed, follows at the end.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 1, 2}));
  // At 36,000 EMU to the millimetre this is 210 × 297 mm.
  EXPECT_EQ(read.contents.pageWidthEmu, 7560000u);
  EXPECT_EQ(read.contents.pageHeightEmu, 10692000u);
}

TEST(Contents, PageKindsComeFromKindFiveAndTheShapesOnThePage) {
  // 0 master, 1 ordinary, 2 inline objects, 3 scratch, 4 empty; shapes 5..8.
  Read read(buildContents({
      page({}, 3, u"A"), page({5}, 5, u"", 0), page({6, 7}, 2), page({8}, 2), page({}, 2),
      shape({u32Block(170, 1000), u32Block(171, 1000)}), shape({u32Block(15, 1)}),
      shape({u32Block(15, 2)}),
      shape({u32Block(170, 1000), u32Block(15, 3)}),  // a width makes it floating
  }));
  std::vector<std::string> kinds;
  for (const auto& p : read.contents.pages)
    kinds.emplace_back(pubPageKindName(p.kind));
  // Pages 2 to 4 share kind 2, so their shapes decide. Shapes 6 and 7 have only an inline id,
  // which makes page 2 inline; shape 8 floats, which makes page 3 scratch; page 4 has no shapes.
  EXPECT_EQ(kinds, (std::vector<std::string>{"master", "ordinary", "inline", "scratch", "empty"}));
  EXPECT_EQ(read.contents.pages[0].name, "A");
  // Page "A" is chunk 0, so zero is a real reference here and must not be taken for a missing
  // master.
  EXPECT_EQ(read.contents.pages[1].masterSequence, 0u);
  EXPECT_FALSE(read.contents.shapes.at(8).inlineObjectId);
  EXPECT_EQ(read.contents.shapes.at(6).inlineObjectId, 1u);
  // With a kind 5 page present the sorting is exact, so nothing is reported.
  EXPECT_TRUE(read.codes().empty());
}

TEST(Contents, WithoutKindFiveEveryNonMasterPageIsOrdinary) {
  // No page has kind 5. Page 1 holds only an inline shape and would be "inline" in the test above,
  // but here it is kept as ordinary so that no content is lost.
  Read read(buildContents(
      {page({}, 3, u"A"), page({3}, 2), page({}, std::nullopt), shape({u32Block(15, 1)})}));
  std::vector<std::string> kinds;
  for (const auto& p : read.contents.pages)
    kinds.emplace_back(pubPageKindName(p.kind));
  EXPECT_EQ(kinds, (std::vector<std::string>{"master", "ordinary", "ordinary"}));
  ASSERT_NE(read.entry("page.kind.heuristic"), nullptr);
  EXPECT_EQ(read.entry("page.kind.heuristic")->severity, ReportSeverity::Approx);
  EXPECT_EQ(read.entry("page.kind.heuristic")->message,
            "Page types could not be identified exactly; every non-master page was imported.");
}

TEST(Contents, PageOriginLayoutAndDescription) {
  // The origin is stored as unsigned and read back as signed: -12700 is written as 0xFFFFCE64. In
  // EMU it is one point, so the origin lies 1 pt to the left and 2 pt down.
  ChunkSpec master = page({}, 3, u"B");
  master.blocks.push_back(stringBlock(15, u"Master Page B"));
  master.blocks.push_back(
      listBlock(5, {u32Block(1, static_cast<std::uint32_t>(-12700)), u32Block(2, 25400)}));
  master.blocks.push_back(refBlock(3, 1));
  Read read(buildContents({master, {LAYOUT, {}}}));
  const PubPage& p = read.contents.pages.at(0);
  EXPECT_EQ(p.description, "Master Page B");
  EXPECT_EQ(p.originX, -12700);
  EXPECT_EQ(p.originY, 25400);
  EXPECT_EQ(p.layoutSequence, 1u);
  EXPECT_NE(read.contents.layout(1), nullptr);
  // Compares addresses: the lookup by sequence number must return the stored page and not a copy.
  EXPECT_EQ(read.contents.page(0), &p);
}

TEST(Contents, ShapeRecordsCarryTheirFields) {
  Read read(buildContents({
      shape({u32Block(39, 4),
             u32Block(40, 2),
             u32Block(170, 127000),
             u32Block(171, 254000),
             u32Block(53, 1),
             u32Block(9, 17),
             {58, 0x68, 2},
             listBlock(71, {refBlock(0, 0), {0, 0x68, 9}}, 0xA0)}),
      shape({u32Block(40, 3)}),
      {IMAGE_NAME, {stringBlock(3, u"photo.jpg")}},
  }));
  const PubShapeRecord& first = read.contents.shapes.at(0);
  EXPECT_EQ(first.storyId, 4u);
  EXPECT_EQ(first.chainPosition, 2u);
  EXPECT_EQ(first.widthEmu, 127000u);
  EXPECT_EQ(first.heightEmu, 254000u);
  EXPECT_EQ(first.verticalAlign, 1u);
  EXPECT_EQ(first.borderArtId, 17u);
  // Block 58 holds the sequence number 2, and the name comes from the image-name chunk at that
  // position.
  EXPECT_EQ(first.imageName, "photo.jpg");
  // Both reference types, 0x70 and 0x68, are accepted in one list. There is no chunk 9, yet the
  // number is kept, so the list is not checked against the chunks.
  EXPECT_EQ(first.wrapsAround, (std::vector<std::uint32_t>{0, 9}));
  EXPECT_EQ(first.chunkType, SHAPE);
  // A chain position counts only with a story.
  EXPECT_EQ(read.contents.shapes.at(1).chainPosition, 0u);
}

// Builds a table chunk whose size list holds the columns first and then the rows, with sizes
// counting up from 100 so that each can be told apart. If given, cells is the sequence number of
// the chunk with the cell data.
ChunkSpec table(std::uint32_t rows, std::uint32_t columns, std::optional<std::uint32_t> cells) {
  std::vector<BlockSpec> sizes;
  for (std::uint32_t i = 0; i < columns + rows; ++i) {
    sizes.push_back(listBlock(0, {u32Block(1, 0), u32Block(2, 100 + i)}));
  }
  ChunkSpec chunk{TABLE,
                  {u32Block(102, rows), u32Block(103, columns), listBlock(109, sizes, 0xA0)}};
  if (cells) chunk.blocks.push_back({107, 0x68, *cells});
  return chunk;
}

TEST(Contents, TablesReadTheirGridAndMergedCells) {
  Read read(buildContents({
      table(2, 3, 1),
      {TABLE_CELLS,
       {listBlock(2,
                  {listBlock(0, {u32Block(1, 0), u32Block(2, 1), u32Block(3, 1), u32Block(4, 2)})},
                  0xA0)}},
  }));
  const auto& grid = read.contents.shapes.at(0).table;
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->rows, 2u);
  EXPECT_EQ(grid->columns, 3u);
  // With 3 columns and 2 rows, sizes 100 to 102 are the widths and 103 and 104 the heights.
  EXPECT_EQ(grid->columnWidthsEmu, (std::vector<std::uint32_t>{100, 101, 102}));
  EXPECT_EQ(grid->rowHeightsEmu, (std::vector<std::uint32_t>{103, 104}));
  ASSERT_EQ(grid->mergedRanges.size(), 1u);
  EXPECT_EQ(grid->mergedRanges[0].lastColumn, 2u);
  // The table is charged for rows times columns, 2 × 3 = 6, whether or not cells are merged.
  EXPECT_EQ(read.budget.remaining(BudgetCounter::TableCells), 20000u - 6);
}

TEST(Contents, OversizedTablesBecomeTextBoxesReportedOnce) {
  // 200 rows and 129 columns each break the limit of 128 in one direction, and 128 × 128 lies
  // exactly on it.
  Read read(buildContents({table(200, 10, std::nullopt), table(3, 129, std::nullopt),
                           table(0, 4, std::nullopt), table(128, 128, std::nullopt)}));
  EXPECT_FALSE(read.contents.shapes.at(0).table);
  EXPECT_FALSE(read.contents.shapes.at(1).table);
  EXPECT_FALSE(read.contents.shapes.at(2).table);  // no rows: not a table at all
  EXPECT_TRUE(read.contents.shapes.at(3).table);
  const ReportEntry* entry = read.entry("table.tooLarge");
  ASSERT_NE(entry, nullptr);
  // Two tables are too large, but they share one entry. The table without rows adds nothing to it.
  EXPECT_EQ(entry->count, 1u);
  EXPECT_EQ(entry->message,
            "Tables larger than 128 × 128 cells are not valid Publisher tables and were imported "
            "as plain text boxes.");
}

TEST(Contents, TablesBeyondTheCellBudgetLoseTheirStructure) {
  auto limits = ImportBudget::defaultLimits();
  // Room for 10 cells: the first table takes 6 and leaves 4. The second is refused without being
  // charged, so the 2 × 2 table still fits exactly.
  limits[static_cast<std::size_t>(BudgetCounter::TableCells)] = 10;
  Read read(buildContents(
                {table(2, 3, std::nullopt), table(2, 3, std::nullopt), table(2, 2, std::nullopt)}),
            limits);
  EXPECT_TRUE(read.contents.shapes.at(0).table);
  EXPECT_FALSE(read.contents.shapes.at(1).table);  // 6 more do not fit the 4 left
  EXPECT_TRUE(read.contents.shapes.at(2).table);
  EXPECT_NE(read.entry("limits.tableCells"), nullptr);
}

// One link of a text chain: the story, its place in the chain and the shape. Without an order the
// block is left out.
BlockSpec chainEntry(std::uint32_t story, std::optional<std::uint32_t> order, std::uint32_t shape) {
  std::vector<BlockSpec> fields{u32Block(1, story)};
  if (order) fields.push_back(u32Block(2, *order));
  fields.push_back({3, 0x68, shape});
  return listBlock(0, fields);
}

TEST(Contents, TextChainsAreGroupedByStoryAndSortedByOrder) {
  Read read(buildContents({
      {CHAINS,
       {listBlock(2,
                  {chainEntry(7, 2, 10), chainEntry(8, std::nullopt, 20), chainEntry(7, 1, 11),
                   chainEntry(7, 1, 12)},
                  0xA0)}},
      {CHAINS, {listBlock(2, {chainEntry(7, 0, 30), chainEntry(9, 0, 40)}, 0xA0)}},
  }));
  // Sorted by order, shape 10 comes last; 11 and 12 share order 1 and keep the sequence they were
  // stored in. Shape 30 is absent because story 7 was already filled by the first chunk.
  EXPECT_EQ(read.contents.chains.at(7), (std::vector<std::uint32_t>{11, 12, 10}));
  EXPECT_EQ(read.contents.chains.at(8), std::vector<std::uint32_t>{20});
  // Story 9 appears only in the second chunk and is still added, so later chunks supply just the
  // stories not seen before.
  EXPECT_EQ(read.contents.chains.at(9), std::vector<std::uint32_t>{40});
}

TEST(Contents, PaletteFontsAndPageSetup) {
  Read read(buildContents({
      {PALETTE,
       {listBlock(2, {{0, 0x78}, listBlock(0, {u32Block(1, 0x00FF0000)})}, 0xA0),
        stringBlock(6, u"Bluebird")}},
      {PALETTE, {listBlock(2, {listBlock(0, {u32Block(1, 1)})}, 0xA0)}},
      {FONTS,
       {listBlock(2,
                  {listBlock(0, {stringBlock(4, u"Arial")}),
                   listBlock(0, {stringBlock(4, u"Embedded"), rawBlock(12, Bytes(100, 1))})},
                  0xA0)}},
      {PAGE_SETUP, {listBlock(4, {stringBlock(6, u"A4")})}},
  }));
  const auto& c = read.contents;
  ASSERT_EQ(c.palette.size(), 2u);  // the first palette only
  // The placeholder becomes an empty entry, so the colour after it stays at index 1.
  EXPECT_FALSE(c.palette[0]);
  EXPECT_EQ(c.palette[1], 0x00FF0000u);
  EXPECT_EQ(c.schemeName, "Bluebird");
  ASSERT_EQ(c.fonts.size(), 2u);
  EXPECT_EQ(c.fonts[0].name, "Arial");
  EXPECT_EQ(c.fonts[0].embeddedEotBytes, 0u);
  // The reader reports only the size of the embedded font data, here 100 filler bytes that are no
  // real font.
  EXPECT_EQ(c.fonts[1].embeddedEotBytes, 100u);
  EXPECT_EQ(c.pageSetupName, "A4");
}

TEST(Contents, LayoutGuidesSplitIntoColumnsAndRows) {
  // Builds a layout chunk with all guide positions in one list, as they are stored. The optional
  // counts say how many belong to the columns and how many to the rows.
  auto layout = [](std::vector<std::int32_t> positions, std::optional<std::uint32_t> xs,
                   std::optional<std::uint32_t> ys) {
    std::vector<BlockSpec> guides;
    for (auto p : positions)
      guides.push_back(listBlock(0, {u32Block(1, static_cast<std::uint32_t>(p))}));
    ChunkSpec chunk{LAYOUT,
                    {listBlock(2, guides, 0xA0), u32Block(4, 90000), u32Block(5, 45000),
                     listBlock(3, {u32Block(1, 7560000), u32Block(2, 10692000)}),
                     u32Block(8, 152400), u32Block(10, 76200)}};
    if (xs) chunk.blocks.push_back(u16Block(6, *xs));
    if (ys) chunk.blocks.push_back(u16Block(7, *ys));
    return chunk;
  };
  Read read(buildContents({
      layout({100, 200, 300, 50, 150}, std::nullopt, std::nullopt),
      layout({720000, 6840000, 720000, 9972000}, 2, 2),
      layout({100, 200, 300, 50, 150}, 1, 1),  // counts that do not add up
      layout({-5, 10, 20}, std::nullopt, std::nullopt),
  }));
  const auto& layouts = read.contents.layouts;
  ASSERT_EQ(layouts.size(), 4u);
  // Without counts the list is split where a position is smaller than the one before: 50 after 300
  // starts the rows.
  EXPECT_EQ(layouts[0].xs, (std::vector<std::int32_t>{100, 200, 300}));
  EXPECT_EQ(layouts[0].ys, (std::vector<std::int32_t>{50, 150}));
  EXPECT_EQ(layouts[1].xs, (std::vector<std::int32_t>{720000, 6840000}));
  EXPECT_EQ(layouts[1].ys, (std::vector<std::int32_t>{720000, 9972000}));
  // The counts 1 and 1 add up to 2, not to the 5 positions present, so they are ignored and the
  // split at the drop is used.
  EXPECT_EQ(layouts[2].xs, (std::vector<std::int32_t>{100, 200, 300}));
  // The positions never fall, so there is no place to split and all of them count as columns.
  EXPECT_EQ(layouts[3].xs, (std::vector<std::int32_t>{-5, 10, 20}));
  EXPECT_TRUE(layouts[3].ys.empty());
  // The stream holds half the gutter: 90,000 is read as 180,000 and 45,000 as 90,000.
  EXPECT_EQ(layouts[0].columnGutterEmu, 180000u);
  EXPECT_EQ(layouts[0].rowGutterEmu, 90000u);
  EXPECT_EQ(layouts[0].pageWidthEmu, 7560000u);
  EXPECT_EQ(layouts[0].baselineValues, (std::vector<std::uint32_t>{152400, 76200}));
  EXPECT_EQ(layouts[0].sequence, 0u);
}

TEST(Contents, PrintSetupsTakeThePaperCodeFromTheSettingsRecord) {
  // The settings follow the Windows DEVMODE layout with wide characters, which puts the
  // orientation at byte 76 and the paper size at byte 78.
  Bytes settings(80, 0);
  settings[76] = 2;  // landscape
  settings[78] = 9;  // A4
  auto setup = [](std::vector<BlockSpec> fields) { return listBlock(0, std::move(fields)); };
  const BlockSpec paper = listBlock(2, {u32Block(1, 7560000), u32Block(2, 10692000)}, 0x98);
  Read read(buildContents(
      {{PRINT_SETUPS,
        {listBlock(2,
                   {setup({paper, stringBlock(8, u"Printer"), rawBlock(14, settings)}),
                    setup({u16Block(1, 1), paper, rawBlock(14, settings)}),
                    setup({listBlock(2, {u32Block(1, 5)}, 0x98)}),
                    setup({paper, rawBlock(14, Bytes(78, 0))})},
                   0x90)}}}));
  const auto& setups = read.contents.printSetups;
  ASSERT_EQ(setups.size(), 3u);  // one lacks the paper height
  EXPECT_EQ(setups[0].printer, "Printer");
  EXPECT_EQ(setups[0].paperWidthEmu, 7560000u);
  EXPECT_EQ(setups[0].paperCode, 9u);
  EXPECT_EQ(setups[0].orientation, 2u);
  // The setup's own block 1 says 1 and wins over the 9 in the settings record.
  EXPECT_EQ(setups[1].paperCode, 1u);
  // These settings are 78 bytes long and end just before the paper code, so there is none, while
  // the orientation at byte 76 can still be read as 0.
  EXPECT_FALSE(setups[2].paperCode);
  EXPECT_EQ(setups[2].orientation, 0u);
}

TEST(Contents, TheBlockLimitEndsReadingAndIsReported) {
  // These blocks alone reach the limit, and the pages add more, so reading cannot finish. Flag
  // blocks have no payload, which keeps the stream at two bytes for each.
  std::vector<BlockSpec> many(CONTENTS_MAX_BLOCKS, flagBlock(1));
  Read read(buildContents({page({}, 5), {DOCUMENT, many}, page({}, 5)}));
  EXPECT_NE(read.entry("contents.tooMany"), nullptr);
  EXPECT_EQ(read.entry("contents.tooMany")->message,
            "The document structure is too large; the rest was skipped.");
  // The limit is a hard ceiling: the count must not pass it even by the block that triggers the
  // stop.
  EXPECT_LE(read.contents.blocksRead, CONTENTS_MAX_BLOCKS);
}

}  // namespace
}  // namespace brisle::import
