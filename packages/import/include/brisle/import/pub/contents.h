#pragma once

// The document structure of a Publisher 2002-and-later file: the "Contents"
// stream. It is a set of chunks (the document, its pages, the shapes on
// them, text chains, colour palette, fonts, layout guides, print setups)
// reached through a chunk index in the trailer; each chunk is a block list
// (pub_blocks.h). Chunks refer to each other by sequence number, which is a
// chunk's position in the index.
//
// readContents turns the chunks into the records the later stages work
// from: the page list with each page's kind, the shape records keyed by
// sequence number (the drawing layer joins its shapes to them), the text
// chains keyed by story id, and the palette, fonts, layouts and print
// setups. Nothing here fails: damage is reported and reading goes on with
// what was found, so a file with a broken chunk still opens.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/import/budget.h"
#include "brisle/import/pub/pub_blocks.h"
#include "brisle/import/report.h"

namespace brisle::import {

// The only version this reader knows: Publisher 2002 and later.
inline constexpr std::string_view PUB_VERSION_2002 = "2002+";

// All lengths in the file are EMU.
inline constexpr double EMU_PER_POINT = 12700;

inline constexpr std::size_t CONTENTS_MIN_LENGTH = 30;
inline constexpr std::size_t CONTENTS_MAX_CHUNKS = 200000;
inline constexpr std::size_t CONTENTS_MAX_BLOCKS = 500000;
inline constexpr std::size_t CONTENTS_MAX_DEPTH = 24;
// Larger tables are not valid Publisher tables.
inline constexpr std::uint32_t PUB_TABLE_MAX_SIZE = 128;

// Chunk types.
enum class PubChunkType : std::uint32_t {
  Shape = 1,
  Table = 16,
  AlternativeShape = 32,
  Group = 48,
  Logo = 49,
  Page = 67,
  Document = 68,
  BorderArt = 70,
  PrintSetups = 75,
  LayoutGuides = 76,
  ColourPalette = 92,
  TextChains = 97,
  TableCells = 99,
  Stories = 101,
  ImageName = 102,
  Fonts = 108,
  PageSetup = 138,
};

struct PubChunk {
  std::uint32_t sequence = 0;
  std::uint32_t type = 0;
  std::uint32_t offset = 0;
  std::optional<std::uint32_t> parent;
  PubBlockList blocks;  // read for the known types only
};

enum class PubPageKind { Master, Ordinary, Inline, Scratch, Empty };

// "master", "ordinary", "inline", "scratch" or "empty".
std::string_view pubPageKindName(PubPageKind kind);

struct PubPage {
  std::uint32_t sequence = 0;
  PubPageKind kind = PubPageKind::Ordinary;
  std::optional<std::uint32_t> kindValue;     // field 16; 5 marks ordinary pages
  std::vector<std::uint32_t> shapeSequences;  // in the page's order
  std::optional<std::uint32_t> masterSequence;
  std::string name;
  std::string description;
  // Where the page sits on the pasteboard, EMU.
  std::optional<std::int32_t> originX;
  std::optional<std::int32_t> originY;
  std::optional<std::uint32_t> layoutSequence;
  std::optional<std::uint32_t> background;
};

struct PubCellRange {
  std::uint32_t firstRow = 0;
  std::uint32_t lastRow = 0;
  std::uint32_t firstColumn = 0;
  std::uint32_t lastColumn = 0;
};

struct PubTable {
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  std::vector<std::uint32_t> columnWidthsEmu;  // at most `columns`
  std::vector<std::uint32_t> rowHeightsEmu;    // at most `rows`
  std::vector<PubCellRange> mergedRanges;
};

// What "Contents" says about one shape; the drawing layer has the rest.
struct PubShapeRecord {
  std::uint32_t sequence = 0;
  std::uint32_t chunkType = 0;
  std::optional<std::uint32_t> storyId;
  std::uint32_t chainPosition = 0;  // position in the story's chain, with storyId only
  std::optional<std::uint32_t> widthEmu;
  std::optional<std::uint32_t> heightEmu;
  std::optional<std::uint32_t> verticalAlign;
  std::optional<std::uint32_t> borderArtId;
  std::optional<std::uint32_t> inlineObjectId;  // only for shapes without a width
  std::optional<std::string> imageName;
  std::vector<std::uint32_t> wrapsAround;  // sequences of shapes this one wraps around
  // Tables that are too large, or do not fit the budget, have none and are
  // read as plain text boxes.
  std::optional<PubTable> table;
};

struct PubFontRecord {
  std::string name;
  std::size_t embeddedEotBytes = 0;  // 0 when the font is not embedded
};

// Guide positions are signed EMU from the page's top-left corner.
struct PubLayout {
  std::uint32_t sequence = 0;
  std::vector<std::int32_t> xs;
  std::vector<std::int32_t> ys;
  std::uint64_t columnGutterEmu = 0;
  std::uint64_t rowGutterEmu = 0;
  std::optional<std::uint32_t> pageWidthEmu;
  std::optional<std::uint32_t> pageHeightEmu;
  std::vector<std::uint32_t> baselineValues;  // fields 8–11, those present
};

struct PubPrintSetup {
  std::uint32_t paperWidthEmu = 0;
  std::uint32_t paperHeightEmu = 0;
  std::string printer;
  std::optional<std::uint32_t> paperCode;
  std::optional<std::uint32_t> orientation;
};

struct PubContents {
  std::string version;                       // PUB_VERSION_2002, or empty when not recognised
  std::map<std::uint32_t, PubChunk> chunks;  // by sequence
  std::optional<std::uint32_t> pageWidthEmu;
  std::optional<std::uint32_t> pageHeightEmu;
  std::vector<PubPage> pages;  // the document's page list first, then the other pages
  std::map<std::uint32_t, PubShapeRecord> shapes;              // by sequence
  std::map<std::uint32_t, std::vector<std::uint32_t>> chains;  // story id → shape sequences
  // Colour per palette slot as 0x00BBGGRR; nothing for an empty slot.
  std::vector<std::optional<std::uint32_t>> palette;
  std::string schemeName;
  std::vector<PubFontRecord> fonts;
  std::vector<PubLayout> layouts;  // in chunk order
  std::vector<PubPrintSetup> printSetups;
  std::string pageSetupName;
  std::set<std::uint32_t> unrecognisedChunkTypes;
  std::set<std::uint8_t> unrecognisedBlockTypes;
  std::size_t blocksRead = 0;
  bool damaged = false;

  const PubLayout* layout(std::uint32_t sequence) const;
  const PubPage* page(std::uint32_t sequence) const;
};

// "2002+" when the stream is long enough and begins E8 AC 2C 00.
std::string detectPubVersion(std::span<const std::uint8_t> contents);

// Reads "Contents"; problems go to `report`, table cells are charged to the
// `tableCells` budget.
PubContents readContents(std::span<const std::uint8_t> bytes, ImportReportBuilder& report,
                         ImportBudget& budget);

// Splits guide positions into vertical (x) and horizontal (y) guides: by the
// counts when they add up, else the xs end where a position first drops
// below its predecessor.
void splitGuides(const std::vector<std::int32_t>& positions,
                 std::optional<std::uint32_t> verticalCount,
                 std::optional<std::uint32_t> horizontalCount, std::vector<std::int32_t>& xs,
                 std::vector<std::int32_t>& ys);

}  // namespace brisle::import
