#pragma once

// A thin, bounded layer over libzip for the container: reading entries from
// bytes in memory and writing a new archive into memory. Nothing here knows
// about publications.

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "brisle/model/asset_store.h"

struct zip;  // libzip's archive handle

namespace brisle::model::archive {

// Any failure to read or decompress; the container maps it to its refusal.
class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct EntryInfo {
  std::string name;
  std::uint64_t index = 0;
  std::uint64_t uncompressedSize = 0;  // as declared in the central directory
  std::uint16_t method = 0;
  bool encrypted = false;
  bool symlink = false;  // a Unix symbolic link, whatever its name says
};

class ArchiveReader {
 public:
  // Opens the archive from its central directory; throws ZipError when no
  // end-of-central-directory record is found or the directory is corrupt.
  explicit ArchiveReader(std::span<const std::uint8_t> bytes);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  const std::vector<EntryInfo>& entries() const { return entries_; }

  // Decompresses one entry. Only stored and deflated entries are read; the
  // output never grows past the declared size, and a size or CRC mismatch is
  // an error.
  Bytes read(const EntryInfo& entry) const;

 private:
  ::zip* archive_ = nullptr;
  std::vector<EntryInfo> entries_;
};

enum class Compression { Store, Deflate };

struct NewEntry {
  std::string name;
  SharedBytes data;
  Compression compression = Compression::Deflate;
};

// Writes the entries in order into a new archive in memory: no directory
// entries, data descriptors, ZIP64 records, encryption or comments.
Bytes writeArchive(const std::vector<NewEntry>& entries, std::time_t modified);

}  // namespace brisle::model::archive
