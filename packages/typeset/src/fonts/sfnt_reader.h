#pragma once

// A bounds-checked reader of the OpenType structures the registry needs:
// the faces of a file or collection, a face's table directory, and the
// metrics and names that make up FaceInfo. Every offset and length read
// from the file is checked against the bytes there; a table that lies
// outside the file counts as absent. HarfBuzz does the rest of the reading.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brisle/typeset/fonts/face_info.h"

namespace brisle::typeset::sfnt {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t tag(const char (&name)[5]) {
  return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
         std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

// Big-endian reads that answer none past the end.
class Reader {
 public:
  explicit Reader(Bytes bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  std::optional<std::uint16_t> u16(std::size_t offset) const;
  std::optional<std::int16_t> i16(std::size_t offset) const;
  std::optional<std::uint32_t> u32(std::size_t offset) const;
  // The sub-range [offset, offset + length), or none when it leaves the bytes.
  std::optional<Bytes> range(std::size_t offset, std::size_t length) const;

 private:
  Bytes bytes_;
};

// The offset of every face's table directory. Throws FontError for files
// that are too short, compressed (WOFF, WOFF2) or not OpenType.
std::vector<std::size_t> faceOffsets(Bytes file);

struct TableDirectory {
  std::uint32_t flavour = 0;
  std::map<std::uint32_t, Bytes> tables;  // only tables that lie inside the file

  std::optional<Bytes> table(std::uint32_t tableTag) const;
};

// Throws FontError when the directory itself does not fit in the file.
TableDirectory readTableDirectory(Bytes file, std::size_t faceOffset);

// Names by name ID, choosing among platforms and languages by priority.
std::map<std::uint16_t, std::string> readNames(Bytes nameTable);

// Everything of FaceInfo but id, source and faceIndex. Throws FontError when
// head or hhea is missing.
FaceInfo readFaceInfo(const TableDirectory& directory);

}  // namespace brisle::typeset::sfnt
