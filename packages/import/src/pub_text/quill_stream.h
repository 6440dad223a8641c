#pragma once

// The "Quill" container of the text stream: a header, then a chain of
// directory blocks naming the parts (four-character name, id, offset,
// length). Reads go through QuillBytes, which answers 0 outside the stream,
// so a damaged offset never reads out of range.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace brisle::import::quill {

inline constexpr std::size_t MAX_DIRECTORY_BLOCKS = 65536;
inline constexpr std::size_t MAX_DIRECTORY_ENTRIES = 200000;
inline constexpr std::size_t MAX_TABLE_ENTRIES = 100000;

class QuillBytes {
 public:
  explicit QuillBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  std::span<const std::uint8_t> span() const { return bytes_; }
  std::uint8_t u8(std::size_t at) const { return at < bytes_.size() ? bytes_[at] : 0; }
  std::uint16_t u16(std::size_t at) const;
  std::uint32_t u32(std::size_t at) const;
  std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }

 private:
  std::span<const std::uint8_t> bytes_;
};

struct QuillPart {
  std::string name;  // four characters, e.g. "TEXT", "PL  "
  std::uint16_t id = 0;
  std::size_t offset = 0;
  std::size_t length = 0;  // cut at the stream's end
};

struct QuillDirectory {
  bool validHeader = false;
  std::vector<QuillPart> parts;  // in directory order
  std::set<std::string> unknownNames;

  const QuillPart* first(const std::string& name) const;
  // The part with that name and id, else the `position`-th part of that name.
  const QuillPart* byIdOrPosition(const std::string& name, std::uint16_t id,
                                  std::size_t position) const;
  std::vector<const QuillPart*> all(const std::string& name) const;
  // The first part of that name for each id.
  std::map<std::uint16_t, const QuillPart*> byIdOf(const std::string& name) const;
};

QuillDirectory readQuillDirectory(const QuillBytes& bytes);

// The items of an offset table as absolute [begin, end) ranges.
struct ItemRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};
std::vector<ItemRange> readOffsetTable(const QuillBytes& bytes, const QuillPart& part);

// A u16 character count (at most 256 used), then UTF-16LE characters; the
// result is UTF-8 with unpaired surrogates replaced.
std::string readStringItem(const QuillBytes& bytes, std::size_t at);

}  // namespace brisle::import::quill
