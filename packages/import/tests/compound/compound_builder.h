/*
 * Turns a list of paths and byte vectors into one in-memory compound file. buildCompound grows the
 * directory entries from the paths, packs small streams into the mini stream, sizes the FAT, and
 * then appends sectors in a fixed order: FAT, mini FAT, mini stream, large streams, directory. The
 * header fields and the FAT bytes are filled in last, since they depend on where the other parts
 * landed. The result carries those positions, and its offset helpers and put methods let a caller
 * patch the finished bytes in place.
 */
#pragma once

// Writes small, valid compound files for tests, and says where everything
// went so a test can then break exactly one link: a FAT entry, a directory
// sibling, a header field. Streams below the mini stream cutoff go into the
// mini stream, larger ones into regular sectors; storages are created from
// the paths. Siblings are linked as a right-leaning list, which is a valid
// (if unbalanced) tree.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace brisle::import::testing {

struct CompoundStreamSpec {
  std::string path;  // ASCII names joined with "/"
  std::vector<std::uint8_t> bytes;
};

struct BuiltCompound {
  std::vector<std::uint8_t> bytes;
  std::uint32_t sectorSize = 512;
  std::map<std::string, std::uint32_t> entryIds;      // by path
  // An empty stream has 0xFFFFFFFE here. For a stream below the cutoff the number counts 64-byte
  // mini sectors within the mini stream, so sectorOffset does not apply to it.
  std::map<std::string, std::uint32_t> startSectors;  // by stream path (mini or regular)
  std::uint32_t firstFatSector = 0;
  std::uint32_t firstDirectorySector = 0;

  std::size_t sectorOffset(std::uint32_t sector) const {
    // The header fills a whole sector and sector 0 follows it: with 512-byte sectors, sector 0
    // starts at 512 and sector 14 at 7680.
    return (static_cast<std::size_t>(sector) + 1) * sectorSize;
  }
  // Byte offset of FAT entry n (all FAT sectors are consecutive).
  std::size_t fatEntryOffset(std::uint32_t n) const { return sectorOffset(firstFatSector) + 4 * n; }
  // Byte offset of directory entry id (directory sectors are consecutive).
  std::size_t entryOffset(std::uint32_t id) const {
    return sectorOffset(firstDirectorySector) + 128 * static_cast<std::size_t>(id);
  }
  // Low byte first, as compound files store numbers. The offset must lie inside the bytes, which
  // are neither checked nor grown.
  void putU16(std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  void putU32(std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  std::uint32_t getU32(std::size_t offset) const {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return value;
  }
};

struct CompoundBuildOptions {
  unsigned sectorShift = 9;
  std::uint16_t majorVersion = 3;
  std::uint32_t miniStreamCutoff = 4096;
};

inline BuiltCompound buildCompound(const std::vector<CompoundStreamSpec>& streams,
                                   const CompoundBuildOptions& options = {}) {
  constexpr std::uint32_t FREE = 0xFFFFFFFF, END = 0xFFFFFFFE, FAT_MARK = 0xFFFFFFFD;
  struct Entry {
    std::string name;
    std::uint8_t type;  // 1 storage, 2 stream, 5 root
    std::uint32_t child = FREE, right = FREE;
    std::uint32_t start = END;
    std::uint64_t size = 0;
    const std::vector<std::uint8_t>* data = nullptr;
    std::uint32_t lastChild = FREE;
  };
  BuiltCompound built;
  const std::uint32_t S = 1u << options.sectorShift;
  built.sectorSize = S;

  std::vector<Entry> entries{{"Root Entry", 5}};
  // Ids are positions in the vector, and push_back may move the entries, so links are kept as ids
  // rather than as references. The first child hangs from the parent, each later one from the
  // right link of the child before it.
  auto addChild = [&](std::uint32_t parent, Entry entry) {
    const auto id = static_cast<std::uint32_t>(entries.size());
    entries.push_back(std::move(entry));
    if (entries[parent].child == FREE) {
      entries[parent].child = id;
    } else {
      entries[entries[parent].lastChild].right = id;
    }
    entries[parent].lastChild = id;
    return id;
  };
  for (const auto& stream : streams) {
    std::uint32_t parent = 0;
    std::string prefix;
    std::string_view rest = stream.path;
    for (auto slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
      const std::string name(rest.substr(0, slash));
      prefix += name;
      // A storage is created once, at its first use: after Quill/A, the path Quill/B finds the
      // prefix Quill and reuses its entry.
      if (!built.entryIds.count(prefix)) built.entryIds[prefix] = addChild(parent, {name, 1});
      parent = built.entryIds[prefix];
      prefix += "/";
      rest.remove_prefix(slash + 1);
    }
    Entry entry{std::string(rest), 2};
    entry.size = stream.bytes.size();
    entry.data = &stream.bytes;
    built.entryIds[stream.path] = addChild(parent, std::move(entry));
  }

  // Small streams into the mini stream.
  std::vector<std::uint8_t> mini;
  std::vector<std::uint32_t> miniFat;
  for (auto& entry : entries) {
    // Empty streams keep the end marker as their start and take no mini sector.
    if (entry.type != 2 || entry.size == 0 || entry.size >= options.miniStreamCutoff) continue;
    entry.start = static_cast<std::uint32_t>(mini.size() / 64);
    const auto sectors = static_cast<std::uint32_t>((entry.size + 63) / 64);
    for (std::uint32_t k = 0; k < sectors; ++k) {
      // For a first stream of 700 bytes, 11 mini sectors, the entries are 1 to 10 and then the end
      // marker.
      miniFat.push_back(k + 1 < sectors ? entry.start + k + 1 : END);
    }
    mini.insert(mini.end(), entry.data->begin(), entry.data->end());
    // Pads to a whole mini sector so that the next start stays exact: 700 bytes grow to 704, and
    // the next stream begins at mini sector 11.
    mini.resize(sectors * 64 + entry.start * 64, 0);
  }

  auto sectorsFor = [&](std::size_t bytes) {
    return static_cast<std::uint32_t>((bytes + S - 1) / S);
  };
  const std::uint32_t directorySectors = sectorsFor(entries.size() * 128);
  const std::uint32_t miniFatSectors = sectorsFor(miniFat.size() * 4);
  const std::uint32_t miniStreamSectors = sectorsFor(mini.size());
  std::uint32_t dataSectors = 0;
  for (const auto& entry : entries) {
    if (entry.type == 2 && entry.size >= options.miniStreamCutoff)
      dataSectors += sectorsFor(entry.size);
  }
  const std::uint32_t others = directorySectors + miniFatSectors + miniStreamSectors + dataSectors;
  // The FAT also lists its own sectors, so its size is found by trying. With 251 other sectors,
  // one FAT sector has 128 entries for 252 sectors, which is too few; two have 256 for 253.
  std::uint32_t fatSectors = 1;
  while (fatSectors * (S / 4) < others + fatSectors)
    ++fatSectors;

  std::vector<std::vector<std::uint8_t>> sectors;
  std::vector<std::uint32_t> fat(fatSectors * (S / 4), FREE);
  // Appends the data as consecutive zero-padded sectors and chains them in the FAT. With nothing
  // to store it adds no sector and returns the end marker.
  auto allocate = [&](const std::uint8_t* data, std::size_t size) {
    const auto first = static_cast<std::uint32_t>(sectors.size());
    const std::uint32_t count = sectorsFor(size);
    for (std::uint32_t k = 0; k < count; ++k) {
      std::vector<std::uint8_t> sector(S, 0);
      const std::size_t from = std::size_t{k} * S;
      std::copy(data + from, data + std::min<std::size_t>(size, from + S), sector.begin());
      sectors.push_back(std::move(sector));
      fat[first + k] = k + 1 < count ? first + k + 1 : END;
    }
    return count == 0 ? END : first;
  };
  // The FAT's own sectors are reserved before the first allocation, so the FAT begins at sector 0.
  // Their bytes stay zero until all chains are known.
  for (std::uint32_t k = 0; k < fatSectors; ++k) {
    sectors.emplace_back(S, 0);
    fat[k] = FAT_MARK;
  }
  built.firstFatSector = 0;

  std::vector<std::uint8_t> miniFatBytes;
  for (const auto value : miniFat) {
    for (int i = 0; i < 4; ++i)
      miniFatBytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  // Unused mini FAT entries are free, as in real files.
  if (!miniFatBytes.empty()) miniFatBytes.resize(sectorsFor(miniFatBytes.size()) * S, 0xFF);
  const std::uint32_t firstMiniFat = allocate(miniFatBytes.data(), miniFatBytes.size());
  // The root entry's start and size describe the mini stream, which is how a reader finds it.
  entries[0].start = allocate(mini.data(), mini.size());
  entries[0].size = mini.size();
  for (auto& entry : entries) {
    if (entry.type == 2 && entry.size >= options.miniStreamCutoff) {
      entry.start = allocate(entry.data->data(), entry.data->size());
    }
  }
  // The directory last, so its sectors are consecutive.
  std::vector<std::uint8_t> directory(directorySectors * S, 0);
  for (std::size_t id = 0; id < entries.size(); ++id) {
    auto* out = directory.data() + id * 128;
    const auto& entry = entries[id];
    // Names are UTF-16LE, and the zeroed high bytes are enough for ASCII. At most 31 characters
    // fit beside the terminator, which the length counts: Contents gives 18 bytes.
    for (std::size_t i = 0; i < entry.name.size() && i < 31; ++i)
      out[2 * i] = entry.name[i];
    const auto nameBytes =
        static_cast<std::uint16_t>((std::min<std::size_t>(entry.name.size(), 31) + 1) * 2);
    out[64] = static_cast<std::uint8_t>(nameBytes);
    out[65] = static_cast<std::uint8_t>(nameBytes >> 8);
    out[66] = entry.type;
    out[67] = 1;
    auto put = [&](std::size_t at, std::uint32_t value) {
      for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(68, FREE);
    put(72, entry.right);
    put(76, entry.child);
    put(116, entry.start);
    put(120, static_cast<std::uint32_t>(entry.size));
    put(124, static_cast<std::uint32_t>(entry.size >> 32));
  }
  // Fills the last directory sector with unused entries of type 0 that have no left, right or
  // child link. A zero there would be a link to the root.
  for (std::size_t id = entries.size(); id < directory.size() / 128; ++id) {
    auto* out = directory.data() + id * 128;
    for (int i = 68; i < 80; ++i)
      out[i] = 0xFF;
  }
  built.firstDirectorySector = allocate(directory.data(), directory.size());

  for (std::uint32_t k = 0; k < fatSectors; ++k) {
    for (std::uint32_t i = 0; i < S / 4; ++i) {
      const auto value = fat[k * (S / 4) + i];
      for (int b = 0; b < 4; ++b)
        sectors[k][4 * i + b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
  }

  std::vector<std::uint8_t> header(S, 0);
  const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(signature, signature + 8, header.begin());
  built.bytes = header;
  for (const auto& sector : sectors)
    built.bytes.insert(built.bytes.end(), sector.begin(), sector.end());
  built.putU16(24, 0x3E);
  built.putU16(26, options.majorVersion);
  built.putU16(28, 0xFFFE);
  built.putU16(30, static_cast<std::uint16_t>(options.sectorShift));
  built.putU16(32, 6);
  built.putU32(44, fatSectors);
  built.putU32(48, built.firstDirectorySector);
  built.putU32(56, options.miniStreamCutoff);
  built.putU32(60, miniFat.empty() ? END : firstMiniFat);
  built.putU32(64, miniFatSectors);
  // No DIFAT sector is written, so the header's 109 slots are the only place where FAT sectors are
  // named.
  built.putU32(68, END);
  built.putU32(72, 0);
  for (std::uint32_t i = 0; i < 109; ++i)
    built.putU32(76 + 4 * i, i < fatSectors ? i : FREE);
  // Starts are copied out only here, after the last allocation has settled them; storages get no
  // record.
  for (std::size_t id = 0; id < entries.size(); ++id) {
    for (const auto& [path, entryId] : built.entryIds) {
      if (entryId == id && entries[id].type == 2) built.startSectors[path] = entries[id].start;
    }
  }
  return built;
}

}  // namespace brisle::import::testing
