/*
 * Turns the bytes of a Publisher contents stream into a PubContents with shapes, pages, text
 * chains and document-wide settings. readContents checks the length and trailer offset, then
 * readIndex follows the trailer's index and fills a map of chunks keyed by sequence number. The
 * later passes work from that map, in which chunks refer to one another by sequence number. Shapes
 * must be read before pages, because the kind of a page can depend on its shapes. Damage found
 * here is reported and leaves a partial result.
 */
#include "brisle/import/pub/contents.h"

#include <algorithm>
#include <array>
#include <utility>

#include "pub/contents_records.h"

namespace brisle::import {

namespace {

using namespace pub;

// Decides only the version text; readContents goes on reading when these bytes do not match.
constexpr std::array<std::uint8_t, 4> SIGNATURE_2002 = {0xE8, 0xAC, 0x2C, 0x00};
constexpr std::size_t TRAILER_OFFSET_AT = 26;
constexpr std::uint8_t TYPE_CHUNK_INDEX = 0x90;
constexpr std::uint8_t TYPE_CHUNK_ENTRY = 0x88;
constexpr std::uint32_t ORDINARY_PAGE_KIND = 5;

constexpr std::string_view DAMAGED = "contents.damaged";

// Chunks of these types each become an entry in contents.shapes; Table additionally gets a grid
// there.
bool isShapeChunk(std::uint32_t type) {
  switch (static_cast<PubChunkType>(type)) {
    case PubChunkType::Shape:
    case PubChunkType::AlternativeShape:
    case PubChunkType::Group:
    case PubChunkType::Logo:
    case PubChunkType::Table:
      return true;
    default:
      return false;
  }
}

// Decides whether readIndex loads the blocks of a chunk. A type that a later pass wants to read
// must be listed here, or that pass finds no blocks.
bool isKnownChunk(std::uint32_t type) {
  if (isShapeChunk(type)) return true;
  switch (static_cast<PubChunkType>(type)) {
    case PubChunkType::Page:
    case PubChunkType::Document:
    case PubChunkType::BorderArt:
    case PubChunkType::PrintSetups:
    case PubChunkType::LayoutGuides:
    case PubChunkType::ColourPalette:
    case PubChunkType::TextChains:
    case PubChunkType::TableCells:
    case PubChunkType::Stories:
    case PubChunkType::ImageName:
    case PubChunkType::Fonts:
    case PubChunkType::PageSetup:
      return true;
    default:
      return false;
  }
}

// The chunk of that sequence when it has the given type.
const PubChunk* chunkOfType(const PubContents& contents, std::optional<std::uint32_t> sequence,
                            PubChunkType type) {
  // A missing reference, an unknown sequence and a chunk of another type all give null, so callers
  // handle every broken reference in the same way. The pointer refers into contents.chunks.
  if (!sequence) return nullptr;
  const auto found = contents.chunks.find(*sequence);
  if (found == contents.chunks.end() || found->second.type != static_cast<std::uint32_t>(type)) {
    return nullptr;
  }
  return &found->second;
}

void readIndex(const PubBlockList& trailer, PubBlockReader& reader, PubContents& contents) {
  const PubBlockList* index = nullptr;
  // The first index block wins; without one the chunk map stays empty and readContents reports the
  // damage.
  for (const auto& block : trailer) {
    if (block.type == TYPE_CHUNK_INDEX) {
      index = &block.children;
      break;
    }
  }
  if (index == nullptr) return;
  const std::size_t count = std::min(index->size(), CONTENTS_MAX_CHUNKS);
  for (std::size_t position = 0; position < count; ++position) {
    const PubBlock& entry = (*index)[position];
    if (entry.type != TYPE_CHUNK_ENTRY) continue;  // holds a place in the numbering
    const auto type = scalarField(entry.children, 2);
    const auto offset = scalarField(entry.children, 4);
    if (!type || !offset) continue;
    PubChunk chunk;
    // The number is the position in the index, counting skipped entries too. If the second of
    // three entries is skipped, the others are still 0 and 2, which keeps references between
    // chunks correct.
    chunk.sequence = static_cast<std::uint32_t>(position);
    chunk.type = *type;
    chunk.offset = *offset;
    chunk.parent = scalarField(entry.children, 5);
    // Unknown chunks still enter the map, without blocks, and their type is noted.
    if (isKnownChunk(chunk.type)) {
      chunk.blocks = reader.readLengthPrefixedList(chunk.offset);
    } else {
      contents.unrecognisedChunkTypes.insert(chunk.type);
    }
    contents.chunks.emplace(chunk.sequence, std::move(chunk));
  }
}

void readShapes(PubContents& contents, ImportReportBuilder& report, ImportBudget& budget) {
  // Keeps the report to one entry however many tables are too large.
  bool tooLargeReported = false;
  for (const auto& [sequence, chunk] : contents.chunks) {
    if (!isShapeChunk(chunk.type)) continue;
    PubShapeRecord shape = readShapeChunk(chunk);
    // Field 58 refers to the chunk that holds the image name; a reference to any other type leaves
    // the name unset.
    if (const PubChunk* name =
            chunkOfType(contents, scalarField(chunk.blocks, 58), PubChunkType::ImageName)) {
      shape.imageName = stringField(name->blocks, 3);
    }
    if (chunk.type == static_cast<std::uint32_t>(PubChunkType::Table)) {
      std::optional<PubTable> table = readTableGrid(chunk.blocks);
      if (table && (table->rows > PUB_TABLE_MAX_SIZE || table->columns > PUB_TABLE_MAX_SIZE)) {
        if (!tooLargeReported) {
          report.add(ReportSeverity::Dropped, "table.tooLarge",
                     "Tables larger than 128 × 128 cells are not valid Publisher tables and were "
                     "imported as plain text boxes.");
          tooLargeReported = true;
        }
        table.reset();
      } else if (table && !budget.takeAll(BudgetCounter::TableCells,
                                          std::uint64_t{table->rows} * table->columns)) {
        // The budget is charged rows × columns, so a 10 × 4 table takes 40, multiplied in 64 bits.
        // If it refuses, only the grid is lost and the shape stays.
        table.reset();
      }
      // Merged ranges are read only for a table that passed the size and budget checks.
      if (table) {
        if (const PubChunk* cells =
                chunkOfType(contents, scalarField(chunk.blocks, 107), PubChunkType::TableCells)) {
          table->mergedRanges = readCellRanges(cells->blocks);
        }
      }
      shape.table = std::move(table);
    }
    contents.shapes.emplace(sequence, std::move(shape));
  }
}

void readPages(PubContents& contents, ImportReportBuilder& report) {
  // The order comes from the first Document chunk, followed by every Page chunk, so pages the
  // document does not list come last. If it lists 7 and 3 and the chunks are 3, 5 and 7, the
  // result is 7, 3, 5.
  std::vector<std::uint32_t> order;
  for (const auto& [sequence, chunk] : contents.chunks) {
    if (chunk.type == static_cast<std::uint32_t>(PubChunkType::Document)) {
      readDocumentChunk(chunk.blocks, contents, order);
      break;
    }
  }
  for (const auto& [sequence, chunk] : contents.chunks) {
    if (chunk.type == static_cast<std::uint32_t>(PubChunkType::Page)) order.push_back(sequence);
  }
  std::set<std::uint32_t> placed;
  for (const std::uint32_t sequence : order) {
    const PubChunk* chunk = chunkOfType(contents, sequence, PubChunkType::Page);
    // Drops references to something other than a page, and the second mention of pages that are in
    // both parts of the list.
    if (chunk == nullptr || !placed.insert(sequence).second) continue;
    contents.pages.push_back(readPageChunk(sequence, chunk->blocks));
  }

  // A single page with the ordinary value is enough to rely on the stored kinds; with none, every
  // unnamed page counts as ordinary.
  const bool kindsKnown = std::any_of(contents.pages.begin(), contents.pages.end(),
                                      [](auto& p) { return p.kindValue == ORDINARY_PAGE_KIND; });
  bool anyOrdinary = false;
  for (auto& page : contents.pages) {
    // A name makes a page a master, whatever its stored kind.
    if (!page.name.empty()) {
      page.kind = PubPageKind::Master;
      continue;
    }
    anyOrdinary = true;
    if (!kindsKnown || page.kindValue == ORDINARY_PAGE_KIND) {
      page.kind = PubPageKind::Ordinary;
    } else if (page.shapeSequences.empty()) {
      page.kind = PubPageKind::Empty;
    } else {
      // Looks up the shapes that readShapes stored. One that is missing or has no inline object id
      // makes the whole page Scratch.
      const bool allInline = std::all_of(
          page.shapeSequences.begin(), page.shapeSequences.end(), [&](std::uint32_t shape) {
            const auto found = contents.shapes.find(shape);
            return found != contents.shapes.end() && found->second.inlineObjectId.has_value();
          });
      page.kind = allInline ? PubPageKind::Inline : PubPageKind::Scratch;
    }
  }
  // Reported only if the guess affected a page, so a document with nothing but masters gives no
  // entry.
  if (!kindsKnown && anyOrdinary) {
    report.add(ReportSeverity::Approx, "page.kind.heuristic",
               "Page types could not be identified exactly; every non-master page was imported.");
  }
}

void readChains(PubContents& contents) {
  for (const auto& [sequence, chunk] : contents.chunks) {
    if (chunk.type != static_cast<std::uint32_t>(PubChunkType::TextChains)) continue;
    // Entries are grouped for the whole chunk before contents.chains is touched. Adding them
    // directly would make the check for earlier chunks reject a story's second entry.
    std::map<std::uint32_t, std::vector<ChainEntry>> groups;
    for (const auto& entry : readChainsChunk(chunk.blocks)) {
      if (contents.chains.count(entry.storyId)) continue;  // an earlier chunk set it
      groups[entry.storyId].push_back(entry);
    }
    for (auto& [storyId, entries] : groups) {
      // Stable, so entries with the same order value keep their order in the file.
      std::stable_sort(entries.begin(), entries.end(),
                       [](const ChainEntry& a, const ChainEntry& b) { return a.order < b.order; });
      auto& chain = contents.chains[storyId];
      for (const auto& entry : entries)
        chain.push_back(entry.shape);
    }
  }
}

// Only the first palette and the first page setup count, while fonts, layout guides and print
// setups are read from each of their chunks.
void readDocumentWide(PubContents& contents) {
  bool paletteRead = false;
  bool pageSetupRead = false;
  for (const auto& [sequence, chunk] : contents.chunks) {
    switch (static_cast<PubChunkType>(chunk.type)) {
      case PubChunkType::ColourPalette:
        if (!paletteRead) readPaletteChunk(chunk.blocks, contents);
        paletteRead = true;
        break;
      case PubChunkType::Fonts:
        readFontsChunk(chunk.blocks, contents);
        break;
      case PubChunkType::LayoutGuides:
        contents.layouts.push_back(readLayoutChunk(sequence, chunk.blocks));
        break;
      case PubChunkType::PrintSetups:
        readPrintSetupsChunk(chunk.blocks, contents);
        break;
      case PubChunkType::PageSetup:
        if (!pageSetupRead) {
          contents.pageSetupName = stringField(listField(chunk.blocks, 4), 6).value_or("");
        }
        // Set even when no name was found, so a later page setup cannot fill it in.
        pageSetupRead = true;
        break;
      default:
        break;
    }
  }
}

// Little-endian: bytes 10 02 00 00 in hex give 528. There is no bounds check, so the caller must
// make sure that four bytes exist at `at`.
std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

}  // namespace

std::string_view pubPageKindName(PubPageKind kind) {
  switch (kind) {
    case PubPageKind::Master:
      return "master";
    case PubPageKind::Ordinary:
      return "ordinary";
    case PubPageKind::Inline:
      return "inline";
    case PubPageKind::Scratch:
      return "scratch";
    case PubPageKind::Empty:
      return "empty";
  }
  // Reached only by a value outside the enumerators.
  return "ordinary";
}

// The pointer refers into the layouts vector and is valid only until that vector changes; null
// means no such sequence.
const PubLayout* PubContents::layout(std::uint32_t sequence) const {
  for (const auto& candidate : layouts) {
    if (candidate.sequence == sequence) return &candidate;
  }
  return nullptr;
}

const PubPage* PubContents::page(std::uint32_t sequence) const {
  for (const auto& candidate : pages) {
    if (candidate.sequence == sequence) return &candidate;
  }
  return nullptr;
}

std::string detectPubVersion(std::span<const std::uint8_t> contents) {
  if (contents.size() >= CONTENTS_MIN_LENGTH &&
      std::equal(SIGNATURE_2002.begin(), SIGNATURE_2002.end(), contents.begin())) {
    return std::string(PUB_VERSION_2002);
  }
  return {};
}

// Splits one list, vertical guides first, into xs and ys, replacing what they held. The counts are
// used only if they add up to the list's length; otherwise the split is at the first position
// smaller than the one before, so 10, 50, 90, 20, 60 splits after 90.
void splitGuides(const std::vector<std::int32_t>& positions,
                 std::optional<std::uint32_t> verticalCount,
                 std::optional<std::uint32_t> horizontalCount, std::vector<std::int32_t>& xs,
                 std::vector<std::int32_t>& ys) {
  // Without usable counts or a drop in the values, everything goes to xs and ys ends up empty.
  std::size_t split = positions.size();
  if (verticalCount && horizontalCount &&
      std::uint64_t{*verticalCount} + *horizontalCount == positions.size()) {
    split = *verticalCount;
  } else {
    for (std::size_t i = 1; i < positions.size(); ++i) {
      if (positions[i] < positions[i - 1]) {
        split = i;
        break;
      }
    }
  }
  xs.assign(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(split));
  ys.assign(positions.begin() + static_cast<std::ptrdiff_t>(split), positions.end());
}

PubContents readContents(std::span<const std::uint8_t> bytes, ImportReportBuilder& report,
                         ImportBudget& budget) {
  PubContents contents;
  // Set before the checks so that the early returns carry the version too.
  contents.version = detectPubVersion(bytes);
  if (bytes.size() < CONTENTS_MIN_LENGTH) {
    report.add(ReportSeverity::Dropped, DAMAGED, "The document structure stream is too short.");
    return contents;
  }
  const std::uint32_t trailerOffset = readU32(bytes, TRAILER_OFFSET_AT);
  // The list at the offset starts with a 4-byte length, so in a 100-byte stream 96 is the last
  // offset accepted.
  if (trailerOffset > bytes.size() - 4) {
    report.add(ReportSeverity::Dropped, DAMAGED,
               "The document structure is damaged (bad trailer offset).");
    return contents;
  }

  PubBlockReader reader(bytes, {CONTENTS_MAX_DEPTH, CONTENTS_MAX_BLOCKS, false});
  const PubBlockList trailer = reader.readLengthPrefixedList(trailerOffset);
  readIndex(trailer, reader, contents);
  // All blocks are read by now, as the later passes do not get the reader. Its counts and damage
  // flags are therefore final from here on.
  contents.blocksRead = reader.blocksRead();
  contents.unrecognisedBlockTypes = reader.unrecognisedTypes();
  if (contents.chunks.empty()) {
    report.add(ReportSeverity::Dropped, DAMAGED, "The document structure has no readable chunks.");
    return contents;
  }

  readShapes(contents, report, budget);
  readPages(contents, report);
  readChains(contents);
  readDocumentWide(contents);

  contents.damaged = reader.damaged();
  if (contents.damaged) {
    report.add(ReportSeverity::Approx, DAMAGED,
               "Parts of the document structure were damaged and were skipped.");
  }
  if (reader.tooMany()) {
    report.add(ReportSeverity::Dropped, "contents.tooMany",
               "The document structure is too large; the rest was skipped.");
  }
  return contents;
}

}  // namespace brisle::import
