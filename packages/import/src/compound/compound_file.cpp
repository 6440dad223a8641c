/*
 * Reads compound files: containers that hold a tree of storages and streams inside one file.
 * `readCompoundFile` checks the header, gathers the FAT, follows it to the directory and keeps the
 * directory's streams by lower-cased path. The FAT has to be complete before the directory, since
 * every later chain walk starts from it. Stream contents are copied out only when `stream` asks:
 * sizes below the cutoff come from the mini stream through the mini FAT, the others straight from
 * the file's sectors. The mini tables are loaded once, by the first small stream, and then shared.
 */
#include "brisle/import/compound/compound_file.h"

#include <algorithm>
#include <array>
#include <utility>

#include "compound/directory_tree.h"
#include "compound/sector_chain.h"
#include "compound/utf16_text.h"

namespace brisle::import {

namespace {

using namespace cfb;

constexpr std::array<std::uint8_t, 8> SIGNATURE = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint16_t BYTE_ORDER_MARK = 0xFFFE;
// These fill the header exactly: 76 + 109 × 4 = 512 bytes.
constexpr std::size_t HEADER_DIFAT_ENTRIES = 109;
constexpr std::uint32_t DEFAULT_MINI_STREAM_CUTOFF = 4096;

// Byte offsets of the header fields.
constexpr std::size_t AT_MAJOR_VERSION = 26;
constexpr std::size_t AT_BYTE_ORDER = 28;
constexpr std::size_t AT_SECTOR_SHIFT = 30;
constexpr std::size_t AT_MINI_SECTOR_SHIFT = 32;
constexpr std::size_t AT_FAT_SECTOR_COUNT = 44;
constexpr std::size_t AT_FIRST_DIRECTORY_SECTOR = 48;
constexpr std::size_t AT_MINI_STREAM_CUTOFF = 56;
constexpr std::size_t AT_FIRST_MINI_FAT_SECTOR = 60;
constexpr std::size_t AT_FIRST_DIFAT_SECTOR = 68;
constexpr std::size_t AT_DIFAT_SECTOR_COUNT = 72;
constexpr std::size_t AT_HEADER_DIFAT = 76;

// The FAT sector numbers, from the header and then the DIFAT chain.
std::vector<std::uint32_t> collectFatSectors(const SectorFile& file, std::uint32_t fatCount) {
  // The caller has already held `fatCount` against the file's sector count, which keeps the
  // reservation below in proportion to the file.
  const auto header = file.bytes();
  std::vector<std::uint32_t> fatSectors;
  fatSectors.reserve(fatCount);
  for (std::size_t i = 0; i < HEADER_DIFAT_ENTRIES && fatSectors.size() < fatCount; ++i) {
    fatSectors.push_back(readU32(header, AT_HEADER_DIFAT + 4 * i));
  }
  const std::uint32_t difatCount = readU32(header, AT_DIFAT_SECTOR_COUNT);
  // The last slot of a DIFAT sector is the link to the next one: a 512-byte sector gives 127 FAT
  // sector numbers and the link at byte 508.
  const std::size_t perSector = static_cast<std::size_t>(file.sectorSize() / 4) - 1;
  std::vector<bool> seen(static_cast<std::size_t>(file.sectorCount()), false);
  std::uint32_t next = readU32(header, AT_FIRST_DIFAT_SECTOR);
  for (std::uint32_t walked = 0;
       walked < difatCount && next < FIRST_SPECIAL_SECTOR && fatSectors.size() < fatCount;
       ++walked) {
    // `seen` has one flag per sector and is indexed unchecked, so this call must stay ahead of it.
    const auto sector = file.sector(next);  // checks the range first
    if (seen[next]) throw CfbError("Cycle in DIFAT chain");
    seen[next] = true;
    for (std::size_t i = 0; i < perSector && fatSectors.size() < fatCount; ++i) {
      fatSectors.push_back(readU32(sector, 4 * i));
    }
    next = readU32(sector, 4 * perSector);
  }
  if (fatSectors.size() < fatCount) throw CfbError("Truncated DIFAT");
  return fatSectors;
}

std::vector<std::uint32_t> readFat(const SectorFile& file,
                                   const std::vector<std::uint32_t>& fatSectors) {
  // An entry's position is the number of the sector it describes, so the FAT sectors must be
  // joined in list order. With 512-byte sectors, entry 128 is the first slot of the second FAT
  // sector.
  const std::size_t perSector = static_cast<std::size_t>(file.sectorSize() / 4);
  std::vector<std::uint32_t> fat;
  fat.reserve(fatSectors.size() * perSector);
  for (const std::uint32_t number : fatSectors) {
    // The numbers were collected unchecked; an unused DIFAT slot counted as a FAT sector is
    // refused here.
    if (number >= FIRST_SPECIAL_SECTOR) throw CfbError("Invalid FAT sector");
    const auto sector = file.sector(number);
    for (std::size_t i = 0; i < perSector; ++i)
      fat.push_back(readU32(sector, 4 * i));
  }
  return fat;
}

// Copies the chain's sectors, at most `size` bytes.
std::vector<std::uint8_t> copySectors(const SectorFile& file,
                                      const std::vector<std::uint32_t>& chain, std::uint64_t size) {
  std::vector<std::uint8_t> out;
  // Reserves the smaller of the wanted size and what the chain can hold, so a large declared size
  // alone takes no memory.
  out.reserve(static_cast<std::size_t>(
      std::min<std::uint64_t>(size, static_cast<std::uint64_t>(chain.size()) * file.sectorSize())));
  for (const std::uint32_t number : chain) {
    if (out.size() >= size) break;
    const auto sector = file.sector(number);
    // Cuts the last sector: 1000 bytes from 512-byte sectors are 512 and then 488. A chain that
    // ends early gives fewer bytes, without an error from this function.
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(sector.size(), size - out.size()));
    out.insert(out.end(), sector.begin(), sector.begin() + static_cast<std::ptrdiff_t>(take));
  }
  return out;
}

// One to three bytes left over at the end are ignored.
std::vector<std::uint32_t> tableEntries(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint32_t> entries(bytes.size() / 4);
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i] = readU32(bytes, 4 * i);
  return entries;
}

}  // namespace

std::string_view compoundEntryTypeName(CompoundEntryType type) {
  return type == CompoundEntryType::Storage ? "storage" : "stream";
}

// What stays alive between the parse and later stream requests. `readCompoundFile` fills it by
// position, so the order of the members matters there.
struct CompoundFile::State {
  SectorFile file;
  std::vector<std::uint32_t> fat;
  std::map<std::u16string, DirectoryStream> streams;
  std::uint32_t miniStreamCutoff = DEFAULT_MINI_STREAM_CUTOFF;
  std::uint32_t firstMiniFatSector = END_OF_CHAIN;
  std::uint32_t rootStartSector = END_OF_CHAIN;
  std::uint64_t rootSize = 0;
  ChainMarks marks;

  // Read on the first small stream; a failure is kept and repeated.
  bool miniLoaded = false;
  // Empty means that no failure was recorded.
  std::string miniError;
  std::vector<std::uint8_t> miniStream;
  std::vector<std::uint32_t> miniFat;

  std::vector<std::uint8_t> readChain(std::uint32_t start, std::uint64_t size,
                                      std::string_view name) {
    if (start == END_OF_CHAIN || size == 0) return {};
    const auto chain = walkChain(fat, start, unitsFor(size, file.sectorSize()), name, marks);
    return copySectors(file, chain, size);
  }

  void loadMini() {
    if (miniLoaded) {
      if (!miniError.empty()) throw CfbError(miniError);
      return;
    }
    // Set before the attempt, so that after a failure the next call repeats the stored error
    // instead of walking the broken chains again.
    miniLoaded = true;
    try {
      const std::uint64_t length = file.bytes().size();
      // The root entry's size is only a claim; no more than the file's length is asked for.
      miniStream = readChain(rootStartSector, std::min(rootSize, length), "mini stream");
      if (firstMiniFatSector < FIRST_SPECIAL_SECTOR) {
        // No size is read for the mini FAT, so the file length serves as the upper bound.
        miniFat = tableEntries(readChain(firstMiniFatSector, length, "mini FAT"));
      }
    } catch (const CfbError& error) {
      miniError = error.what();
      throw;
    }
  }

  // Works like `readChain`, but the chain runs through the mini FAT and its numbers count 64-byte
  // pieces of the mini stream: number 10 starts at byte 640.
  std::vector<std::uint8_t> readMini(const DirectoryStream& stream) {
    loadMini();
    const auto chain = walkChain(miniFat, stream.startSector,
                                 unitsFor(stream.size, MINI_SECTOR_SIZE), stream.path, marks);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(stream.size, chain.size() * std::uint64_t{MINI_SECTOR_SIZE})));
    for (const std::uint32_t number : chain) {
      if (out.size() >= stream.size) break;
      const std::uint64_t start = std::uint64_t{number} * MINI_SECTOR_SIZE;
      // This check also keeps the subtraction below from wrapping around.
      if (start >= miniStream.size()) {
        throw CfbError(stream.path + ": mini sector " + std::to_string(number) + " out of range");
      }
      // The mini stream may end inside a mini sector, hence the third limit beside the unit size
      // and the bytes still wanted. A 100-byte stream takes 64 and then 36.
      const std::uint64_t take = std::min<std::uint64_t>(
          {MINI_SECTOR_SIZE, miniStream.size() - start, stream.size - out.size()});
      const auto first = miniStream.begin() + static_cast<std::ptrdiff_t>(start);
      out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(take));
    }
    return out;
  }
};

// These stay below `State`, because destroying the `unique_ptr` needs the complete type.
CompoundFile::CompoundFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
CompoundFile::CompoundFile(CompoundFile&&) noexcept = default;
CompoundFile& CompoundFile::operator=(CompoundFile&&) noexcept = default;
CompoundFile::~CompoundFile() = default;

bool isCompoundFile(std::span<const std::uint8_t> bytes) {
  // The length test comes first because `std::equal` reads eight bytes without a bound of its own.
  return bytes.size() >= CFB_MINIMUM_LENGTH &&
         std::equal(SIGNATURE.begin(), SIGNATURE.end(), bytes.begin());
}

// Throws `CfbError` when the header, FAT or directory cannot be used. The mini stream is not
// touched yet, so damage there shows only when a small stream is read.
CompoundFile readCompoundFile(std::span<const std::uint8_t> bytes) {
  if (!isCompoundFile(bytes)) throw CfbError("Not a compound file (bad signature)");
  if (readU16(bytes, AT_BYTE_ORDER) != BYTE_ORDER_MARK) throw CfbError("Bad byte-order mark");
  const std::uint16_t sectorShift = readU16(bytes, AT_SECTOR_SHIFT);
  // Sectors of 512 or 4096 bytes.
  if (sectorShift != 9 && sectorShift != 12) {
    throw CfbError("Unsupported sector size 2^" + std::to_string(sectorShift));
  }
  const std::uint16_t miniShift = readU16(bytes, AT_MINI_SECTOR_SHIFT);
  // `readMini` works with a constant unit size, so no other shift can be accepted.
  if (miniShift != 6) throw CfbError("Unsupported mini sector size 2^" + std::to_string(miniShift));

  // The values follow the member order of `State`; a member added there needs its value at the
  // same place here.
  auto state =
      std::make_unique<CompoundFile::State>(CompoundFile::State{SectorFile(bytes, sectorShift),
                                                                {},
                                                                {},
                                                                DEFAULT_MINI_STREAM_CUTOFF,
                                                                END_OF_CHAIN,
                                                                END_OF_CHAIN,
                                                                0,
                                                                {},
                                                                false,
                                                                {},
                                                                {},
                                                                {}});
  const SectorFile& file = state->file;
  const std::uint32_t fatCount = readU32(bytes, AT_FAT_SECTOR_COUNT);
  if (fatCount > file.sectorCount() + 1) throw CfbError("FAT sector count exceeds file size");
  state->fat = readFat(file, collectFatSectors(file, fatCount));

  // No directory size is read, so the number of sectors in the file is the bound.
  const auto directoryChain = walkChain(state->fat, readU32(bytes, AT_FIRST_DIRECTORY_SECTOR),
                                        file.sectorCount(), "directory", state->marks);
  std::vector<std::uint8_t> directory;
  const std::size_t directoryLimit = CFB_MAX_DIRECTORY_ENTRIES * DIRECTORY_ENTRY_SIZE;
  for (const std::uint32_t number : directoryChain) {
    // Tested before each sector, so the result can pass the limit by less than one sector.
    if (directory.size() >= directoryLimit) break;
    const auto sector = file.sector(number);
    directory.insert(directory.end(), sector.begin(), sector.end());
  }
  // Any version but 4, not just 3, gets `Low32`.
  const SizeWidth sizeWidth =
      readU16(bytes, AT_MAJOR_VERSION) == 4 ? SizeWidth::Full64 : SizeWidth::Low32;
  DirectoryTree tree = readDirectoryTree(directory, sizeWidth);

  const std::uint32_t cutoff = readU32(bytes, AT_MINI_STREAM_CUTOFF);
  // With a cutoff of zero no stream would count as small, and mini sector numbers would be looked
  // up in the FAT.
  state->miniStreamCutoff = cutoff == 0 ? DEFAULT_MINI_STREAM_CUTOFF : cutoff;
  state->firstMiniFatSector = readU32(bytes, AT_FIRST_MINI_FAT_SECTOR);
  state->rootStartSector = tree.rootStartSector;
  state->rootSize = tree.rootSize;
  state->streams = std::move(tree.streams);

  CompoundFile result(std::move(state));
  result.entries_ = std::move(tree.entries);
  result.skipped_ = tree.skipped;
  return result;
}

bool CompoundFile::hasStream(std::string_view path) const {
  // The stored keys are lower-cased, so the path must be too; this makes lookups ignore case.
  return state_->streams.count(lowerCased(utf8ToUtf16(path))) != 0;
}

// Gives the size the directory declares, which `stream` may still refuse as larger than the file.
std::optional<std::uint64_t> CompoundFile::streamSize(std::string_view path) const {
  const auto found = state_->streams.find(lowerCased(utf8ToUtf16(path)));
  if (found == state_->streams.end()) return std::nullopt;
  return found->second.size;
}

// A missing path gives nothing, an empty stream an empty vector, and a damaged one throws. Calls
// on one object must not overlap, since the first small stream fills the shared mini tables
// without a lock.
std::optional<std::vector<std::uint8_t>> CompoundFile::stream(std::string_view path) {
  const auto found = state_->streams.find(lowerCased(utf8ToUtf16(path)));
  if (found == state_->streams.end()) return std::nullopt;
  const DirectoryStream& stream = found->second;
  if (stream.size > state_->file.bytes().size()) {
    throw CfbError("Stream '" + stream.path + "' is larger than the file");
  }
  // Comes before the cutoff test, so an empty stream never loads the mini tables or meets their
  // errors.
  if (stream.startSector == END_OF_CHAIN || stream.size == 0) return std::vector<std::uint8_t>{};
  // The comparison is strict: with the default cutoff, 4095 bytes are read from the mini stream
  // and 4096 from ordinary sectors.
  if (stream.size < state_->miniStreamCutoff) return state_->readMini(stream);
  return state_->readChain(stream.startSector, stream.size, stream.path);
}

}  // namespace brisle::import
