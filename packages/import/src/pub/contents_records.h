#pragma once

// Interpretation of the individual chunk types of "Contents": each function
// takes a chunk's block list and fills the matching records. They only read
// fields; cross-references between chunks are resolved by the caller.

#include <cstdint>
#include <vector>

#include "brisle/import/pub/contents.h"

namespace brisle::import::pub {

// Block values of the children of type 0x70 or 0x68 (sequence references).
std::vector<std::uint32_t> referenceList(const PubBlockList& list);

void readDocumentChunk(const PubBlockList& blocks, PubContents& contents,
                       std::vector<std::uint32_t>& pageList);
PubPage readPageChunk(std::uint32_t sequence, const PubBlockList& blocks);
PubShapeRecord readShapeChunk(const PubChunk& chunk);
// Field 102 rows, 103 columns and block 109's sizes; nothing without both
// counts.
std::optional<PubTable> readTableGrid(const PubBlockList& blocks);
std::vector<PubCellRange> readCellRanges(const PubBlockList& blocks);
// Story id → entries of (order, shape), in the chunk's order.
struct ChainEntry {
  std::uint32_t storyId = 0;
  std::uint32_t order = 0;
  std::uint32_t shape = 0;
};
std::vector<ChainEntry> readChainsChunk(const PubBlockList& blocks);
void readPaletteChunk(const PubBlockList& blocks, PubContents& contents);
void readFontsChunk(const PubBlockList& blocks, PubContents& contents);
PubLayout readLayoutChunk(std::uint32_t sequence, const PubBlockList& blocks);
void readPrintSetupsChunk(const PubBlockList& blocks, PubContents& contents);

}  // namespace brisle::import::pub
