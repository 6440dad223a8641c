/*
 * Reads the directory of a Quill stream and the small structures inside its parts.
 * readQuillDirectory follows the chain of blocks and lists the parts whose offset lies in the
 * stream; the lookups search that list in directory order, and readOffsetTable and readStringItem
 * decode what a part holds. The lookups return pointers into QuillDirectory::parts, so the
 * directory must outlive them and its list must not change meanwhile.
 */
#include "pub_text/quill_stream.h"

#include <algorithm>
#include <string_view>

#include "compound/utf16_text.h"

namespace brisle::import::quill {

namespace {

constexpr std::string_view HEADER = "CHNKINK";
constexpr std::size_t FIRST_DIRECTORY = 24;
constexpr std::size_t DIRECTORY_ENTRY_SIZE = 24;
constexpr std::uint32_t END_OF_DIRECTORY = 0xFFFFFFFF;
constexpr std::size_t MAX_STRING_CHARS = 256;

bool isKnownName(const std::string& name) {
  static const std::set<std::string> known = {"TEXT", "STRS", "SYID", "FDPC", "FDPP", "FONT",
                                              "PL  ", "STSH", "EOBJ", "TOKN", "TCD ", "BTEP",
                                              "BTEC", "SGP ", "INK ", "MCLD"};
  return known.count(name) != 0;
}

}  // namespace

std::uint16_t QuillBytes::u16(std::size_t at) const {
  // The first test keeps the subtraction from wrapping. A number cut off by the stream's end reads
  // as 0, not as its remaining byte.
  if (at >= bytes_.size() || bytes_.size() - at < 2) return 0;
  return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
}

std::uint32_t QuillBytes::u32(std::size_t at) const {
  if (at >= bytes_.size() || bytes_.size() - at < 4) return 0;
  // Each byte is widened before its shift, because a byte promoted to int could reach the sign bit
  // when shifted by 24.
  return static_cast<std::uint32_t>(bytes_[at]) |
         (static_cast<std::uint32_t>(bytes_[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes_[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
}

const QuillPart* QuillDirectory::first(const std::string& name) const {
  for (const auto& part : parts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

std::map<std::uint16_t, const QuillPart*> QuillDirectory::byIdOf(const std::string& name) const {
  std::map<std::uint16_t, const QuillPart*> found;
  for (const auto& part : parts) {
    if (part.name == name) found.emplace(part.id, &part);
  }
  return found;
}

const QuillPart* QuillDirectory::byIdOrPosition(const std::string& name, std::uint16_t id,
                                                std::size_t position) const {
  for (const auto& part : parts) {
    if (part.name == name && part.id == id) return &part;
  }
  // No part has both name and id, so count only parts of that name, from 0: among TEXT, STSH,
  // STSH, position 1 is the third entry.
  std::size_t seen = 0;
  for (const auto& part : parts) {
    if (part.name != name) continue;
    if (seen == position) return &part;
    ++seen;
  }
  return nullptr;
}

std::vector<const QuillPart*> QuillDirectory::all(const std::string& name) const {
  std::vector<const QuillPart*> found;
  for (const auto& part : parts) {
    if (part.name == name) found.push_back(&part);
  }
  return found;
}

QuillDirectory readQuillDirectory(const QuillBytes& bytes) {
  QuillDirectory directory;
  const auto stream = bytes.span();
  // A wrong header is only recorded here; the directory is read all the same.
  directory.validHeader =
      stream.size() >= HEADER.size() && std::equal(HEADER.begin(), HEADER.end(), stream.begin());
  std::set<std::size_t> visited;
  std::size_t block = FIRST_DIRECTORY;
  std::size_t entriesRead = 0;
  while (block < bytes.size() && visited.size() < MAX_DIRECTORY_BLOCKS &&
         entriesRead < MAX_DIRECTORY_ENTRIES) {
    // A chain that comes back to a block it has read would never end.
    if (!visited.insert(block).second) break;
    // A block holds its entry count at 2, the next block's offset at 4 and its entries from 8 on.
    const std::size_t count = bytes.u16(block + 2);
    const std::uint32_t next = bytes.u32(block + 4);
    for (std::size_t i = 0; i < count && entriesRead < MAX_DIRECTORY_ENTRIES; ++i) {
      const std::size_t entry = block + 8 + i * DIRECTORY_ENTRY_SIZE;
      // An entry starting past the end stops this block, but the chain still goes on to the next
      // one.
      if (entry >= bytes.size()) break;
      // Counted before the offset is checked, so skipped entries use up the limit too.
      ++entriesRead;
      QuillPart part;
      for (std::size_t c = 2; c < 6; ++c)
        part.name.push_back(static_cast<char>(bytes.u8(entry + c)));
      part.id = bytes.u16(entry + 6);
      part.offset = bytes.u32(entry + 16);
      // Skipping such a part also keeps the subtraction below from wrapping. In a stream of 1000
      // bytes, offset 900 with length 200 is cut to 100.
      if (part.offset >= bytes.size()) continue;
      part.length = std::min<std::size_t>(bytes.u32(entry + 20), bytes.size() - part.offset);
      if (!isKnownName(part.name)) directory.unknownNames.insert(part.name);
      directory.parts.push_back(std::move(part));
    }
    if (next == END_OF_DIRECTORY) break;
    block = next;
  }
  return directory;
}

// Offsets count from the start of the offset array, 20 bytes into the part. For a part at 100 with
// length 60 and offsets 12, 20 and 30, base is 120 and the items are [132, 140), [140, 150) and
// [150, 160).
std::vector<ItemRange> readOffsetTable(const QuillBytes& bytes, const QuillPart& part) {
  std::vector<ItemRange> items;
  if (part.length < 20) return items;
  const std::size_t count = std::min<std::size_t>(
      {bytes.u32(part.offset + 4), MAX_TABLE_ENTRIES, (part.length - 20) / 4});
  const std::size_t base = part.offset + 20;
  const std::size_t partEnd = part.offset + part.length;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t relative = bytes.u32(base + 4 * i);
    // The first bad offset ends the table; the items before it are kept, and the last of them runs
    // to the part's end.
    if (relative > partEnd - base) break;
    const std::size_t start = base + relative;
    // Starts must not go down, so that begin never exceeds end. Equal starts are allowed and give
    // an empty item.
    if (!starts.empty() && start < starts.back()) break;
    starts.push_back(start);
  }
  items.reserve(starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : partEnd;
    items.push_back({starts[i], end});
  }
  return items;
}

std::string readStringItem(const QuillBytes& bytes, std::size_t at) {
  const std::size_t count = std::min<std::size_t>(bytes.u16(at), MAX_STRING_CHARS);
  std::u16string units;
  units.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    units.push_back(static_cast<char16_t>(bytes.u16(at + 2 + 2 * i)));
  return utf16ToUtf8(units);
}

}  // namespace brisle::import::quill
