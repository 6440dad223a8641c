#pragma once

// The directory of a compound file: 128-byte entries linked into a
// red-black tree of siblings per storage. The reader does not trust the
// tree to be a tree; it walks it with an explicit stack, visits every entry
// at most once and refuses links that leave the directory.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "brisle/import/compound/compound_file.h"
#include "compound/sector_chain.h"

namespace brisle::import::cfb {

inline constexpr std::size_t DIRECTORY_ENTRY_SIZE = 128;

struct DirectoryStream {
  std::string path;  // as listed, for messages
  std::uint32_t startSector = 0;
  std::uint64_t size = 0;
};

struct DirectoryTree {
  std::vector<CompoundEntry> entries;  // sorted by UTF-16 path
  std::size_t skipped = 0;
  std::map<std::u16string, DirectoryStream> streams;  // by lower-cased UTF-16 path
  std::uint32_t rootStartSector = END_OF_CHAIN;
  std::uint64_t rootSize = 0;
};

// Version 4 files use the high word of the size; in version 3 files it is
// left undefined and ignored.
enum class SizeWidth { Low32, Full64 };

// `directory` is the concatenated directory sectors. Throws CfbError.
DirectoryTree readDirectoryTree(std::span<const std::uint8_t> directory, SizeWidth sizeWidth);

}  // namespace brisle::import::cfb
