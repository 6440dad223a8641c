/*
 * Turns the parsed block lists of individual chunks into typed records. Each reader picks blocks
 * by numeric id through field, scalarField, stringField and listField, so an absent block yields
 * an empty optional, an empty string, zero or an empty list instead of an error. Some readers
 * return their record, while others write into the shared PubContents. Repeated items sit as
 * children of a list block, mostly the one with id 2, and keep their order in the results.
 */
#include "pub/contents_records.h"

namespace brisle::import::pub {

namespace {

constexpr std::uint8_t TYPE_REFERENCE = 0x70;
constexpr std::uint8_t TYPE_POINTER = 0x68;
constexpr std::uint8_t TYPE_EMPTY_SLOT = 0x78;
constexpr std::uint8_t TYPE_RECORD = 0x88;

// Reinterprets the 32-bit block value as two's complement, so 0xFFFFFFFF becomes -1. A 16-bit
// payload was zero-extended by the block reader, so 0xFFFF arrives here as 65535, not -1.
std::optional<std::int32_t> signedField(const PubBlockList& list, std::uint8_t id) {
  const auto value = scalarField(list, id);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

}  // namespace

std::vector<std::uint32_t> referenceList(const PubBlockList& list) {
  std::vector<std::uint32_t> references;
  for (const auto& block : list) {
    if (block.type == TYPE_REFERENCE || block.type == TYPE_POINTER) {
      references.push_back(block.value);
    }
  }
  return references;
}

void readDocumentChunk(const PubBlockList& blocks, PubContents& contents,
                       std::vector<std::uint32_t>& pageList) {
  const PubBlockList& size = listField(blocks, 18);
  contents.pageWidthEmu = scalarField(size, 1);
  contents.pageHeightEmu = scalarField(size, 2);
  pageList = referenceList(listField(blocks, 2));
}

PubPage readPageChunk(std::uint32_t sequence, const PubBlockList& blocks) {
  PubPage page;
  page.sequence = sequence;
  page.kindValue = scalarField(blocks, 16);
  page.shapeSequences = referenceList(listField(blocks, 2));
  page.masterSequence = scalarField(blocks, 13);
  page.name = stringField(blocks, 14).value_or("");
  page.description = stringField(blocks, 15).value_or("");
  const PubBlockList& origin = listField(blocks, 5);
  page.originX = signedField(origin, 1);
  page.originY = signedField(origin, 2);
  page.layoutSequence = scalarField(blocks, 3);
  page.background = scalarField(blocks, 10);
  return page;
}

PubShapeRecord readShapeChunk(const PubChunk& chunk) {
  const PubBlockList& blocks = chunk.blocks;
  PubShapeRecord shape;
  shape.sequence = chunk.sequence;
  shape.chunkType = chunk.type;
  shape.storyId = scalarField(blocks, 39);
  // A position has meaning only within a story, so it stays untouched without one; a story without
  // field 40 counts as position 0.
  if (shape.storyId) shape.chainPosition = scalarField(blocks, 40).value_or(0);
  shape.widthEmu = scalarField(blocks, 170);
  shape.heightEmu = scalarField(blocks, 171);
  shape.verticalAlign = scalarField(blocks, 53);
  shape.borderArtId = scalarField(blocks, 9);
  // Inline objects have no size of their own; a shape that has one is
  // floating whatever else it says.
  if (!shape.widthEmu) shape.inlineObjectId = scalarField(blocks, 15);
  shape.wrapsAround = referenceList(listField(blocks, 71));
  return shape;
}

// Takes the sizes from one flat run: every grandchild with id 2 under block 109 counts, whichever
// child holds it. With 3 columns and 2 rows, indexes 0 to 2 become widths, 3 and 4 become heights,
// and later ones are dropped. Too few sizes leave the vectors shorter than the counts, so check
// their length before indexing.
std::optional<PubTable> readTableGrid(const PubBlockList& blocks) {
  const auto rows = scalarField(blocks, 102);
  const auto columns = scalarField(blocks, 103);
  if (!rows || !columns || *rows == 0 || *columns == 0) return std::nullopt;
  PubTable table;
  table.rows = *rows;
  table.columns = *columns;
  std::size_t index = 0;
  for (const auto& child : listField(blocks, 109)) {
    for (const auto& grandchild : child.children) {
      if (grandchild.id != 2) continue;
      if (index < table.columns) {
        table.columnWidthsEmu.push_back(grandchild.value);
      } else if (index - table.columns < table.rows) {
        table.rowHeightsEmu.push_back(grandchild.value);
      }
      ++index;
    }
  }
  return table;
}

// A missing field becomes 0 rather than dropping the range, so the results line up one to one with
// the children.
std::vector<PubCellRange> readCellRanges(const PubBlockList& blocks) {
  std::vector<PubCellRange> ranges;
  for (const auto& child : listField(blocks, 2)) {
    const PubBlockList& fields = child.children;
    ranges.push_back({scalarField(fields, 1).value_or(0), scalarField(fields, 2).value_or(0),
                      scalarField(fields, 3).value_or(0), scalarField(fields, 4).value_or(0)});
  }
  return ranges;
}

std::vector<ChainEntry> readChainsChunk(const PubBlockList& blocks) {
  std::vector<ChainEntry> entries;
  for (const auto& child : listField(blocks, 2)) {
    const PubBlockList& fields = child.children;
    const auto storyId = scalarField(fields, 1);
    const auto shape = scalarField(fields, 3);
    // An entry needs both its story and its shape to link anything; only the order may be missing,
    // and it then reads as 0.
    if (!storyId || !shape) continue;
    entries.push_back({*storyId, scalarField(fields, 2).value_or(0), *shape});
  }
  return entries;
}

// An empty slot, or a record without field 1, still pushes an empty entry, so that later colours
// keep their index. Children of other types take up no index.
void readPaletteChunk(const PubBlockList& blocks, PubContents& contents) {
  for (const auto& child : listField(blocks, 2)) {
    if (child.type == TYPE_EMPTY_SLOT) {
      contents.palette.push_back(std::nullopt);
    } else if (child.type == TYPE_RECORD) {
      contents.palette.push_back(scalarField(child.children, 1));
    }
  }
  contents.schemeName = stringField(blocks, 6).value_or("");
}

void readFontsChunk(const PubBlockList& blocks, PubContents& contents) {
  for (const auto& child : listField(blocks, 2)) {
    // A font without a name is still stored, which keeps the fonts in step with the children.
    PubFontRecord font;
    font.name = stringField(child.children, 4).value_or("");
    if (const PubBlock* eot = field(child.children, 12)) font.embeddedEotBytes = eot->bytes.size();
    contents.fonts.push_back(std::move(font));
  }
}

PubLayout readLayoutChunk(std::uint32_t sequence, const PubBlockList& blocks) {
  PubLayout layout;
  layout.sequence = sequence;
  std::vector<std::int32_t> positions;
  for (const auto& child : listField(blocks, 2)) {
    if (const auto position = signedField(child.children, 1)) positions.push_back(*position);
  }
  splitGuides(positions, scalarField(blocks, 6), scalarField(blocks, 7), layout.xs, layout.ys);
  // The file stores half of each gutter, one half on either side of a guide.
  layout.columnGutterEmu = 2 * std::uint64_t{scalarField(blocks, 4).value_or(0)};
  // Widened before doubling, because a half gutter of 3,000,000,000 gives 6,000,000,000, which
  // does not fit in 32 bits.
  layout.rowGutterEmu = 2 * std::uint64_t{scalarField(blocks, 5).value_or(0)};
  const PubBlockList& page = listField(blocks, 3);
  layout.pageWidthEmu = scalarField(page, 1);
  layout.pageHeightEmu = scalarField(page, 2);
  // Absent ids leave no gap, so an index into baselineValues does not tell which id a value came
  // from.
  for (std::uint8_t id = 8; id <= 11; ++id) {
    if (const auto value = scalarField(blocks, id)) layout.baselineValues.push_back(*value);
  }
  return layout;
}

void readPrintSetupsChunk(const PubBlockList& blocks, PubContents& contents) {
  constexpr std::size_t ORIENTATION_AT = 76;
  constexpr std::size_t PAPER_CODE_AT = 78;
  for (const auto& child : listField(blocks, 2)) {
    const PubBlockList& fields = child.children;
    const PubBlockList& paper = listField(fields, 2);
    const auto width = scalarField(paper, 1);
    const auto height = scalarField(paper, 2);
    // A setup without both paper dimensions is dropped, so later setups move up.
    if (!width || !height) continue;
    PubPrintSetup setup;
    setup.paperWidthEmu = *width;
    setup.paperHeightEmu = *height;
    setup.printer = stringField(fields, 8).value_or("");
    setup.paperCode = scalarField(fields, 1);
    if (const PubBlock* settings = field(fields, 14)) {
      const auto& record = settings->bytes;
      auto u16At = [&](std::size_t at) {
        return static_cast<std::uint32_t>(record[at] | (record[at + 1] << 8));
      };
      // Field 1 wins; the settings record only fills in for it. The bytes at 78 and 79 must both
      // exist, hence at least 80 bytes, since u16At does no bounds check.
      if (!setup.paperCode && record.size() >= PAPER_CODE_AT + 2) {
        setup.paperCode = u16At(PAPER_CODE_AT);
      }
      if (record.size() >= ORIENTATION_AT + 2) setup.orientation = u16At(ORIENTATION_AT);
    }
    contents.printSetups.push_back(std::move(setup));
  }
}

}  // namespace brisle::import::pub
