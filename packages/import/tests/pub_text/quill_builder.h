/*
 * Turns short descriptions into the little-endian bytes that the text reader expects. The put
 * functions append numbers and the set functions overwrite bytes that exist, which also lets a
 * test damage a finished stream. Block functions feed propertyList, its result goes into a RunSpec
 * for runPage, and the other part functions return data for a QuillPartSpec directly. buildQuill
 * then writes the directory and the data, working out offsets and lengths itself. Run pages are
 * the exception: they hold absolute stream positions, so the number of parts must be settled
 * before one is built.
 */
#pragma once

// Builds text streams part by part for the tests: the "CHNKINK" header,
// one directory block and the parts in the order given. The "TEXT" part
// should come first so that its offset (run ends are stream positions) is
// known before the run pages are built: textOffset(partCount).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisle::import::testing {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first and drops anything above 16 bits: 0x1234 becomes 34 12.
inline void putU16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void putU32(Bytes& out, std::uint32_t value) {
  putU16(out, value & 0xFFFF);
  putU16(out, value >> 16);
}

// Both bytes must already exist in the buffer, as the index is not checked.
inline void setU16(Bytes& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void setU32(Bytes& out, std::size_t at, std::uint32_t value) {
  setU16(out, at, value & 0xFFFF);
  setU16(out, at + 2, value >> 16);
}

// The two buffers must be different objects, because a vector cannot insert a range of its own
// elements.
inline void append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

struct QuillPartSpec {
  // Shorter names need padding, as in "TCD ", because buildQuill reads exactly four characters.
  std::string name;  // four characters
  std::uint16_t id = 0;
  Bytes data;
};

inline constexpr std::size_t QUILL_DIRECTORY = 24;

// The position of the first part's data: the fixed header, 8 bytes of block head and 24 bytes for
// each entry. Two parts give 24 + 8 + 48 = 80.
inline std::size_t textOffset(std::size_t partCount) {
  return QUILL_DIRECTORY + 8 + 24 * partCount;
}

inline Bytes buildQuill(const std::vector<QuillPartSpec>& parts, bool validHeader = true) {
  Bytes out(QUILL_DIRECTORY, 0);
  const std::string header = validHeader ? "CHNKINK" : "NOTQUIL";
  for (std::size_t i = 0; i < header.size(); ++i)
    out[i] = static_cast<std::uint8_t>(header[i]);
  // The block head is a zero u16, the number of entries and the position of the next block, where
  // 0xFFFFFFFF stands for no further block.
  putU16(out, 0);
  putU16(out, static_cast<std::uint32_t>(parts.size()));
  putU32(out, 0xFFFFFFFF);
  std::size_t offset = textOffset(parts.size());
  for (const auto& part : parts) {
    // An entry has its name at byte 2, id at 6, data offset at 16 and data length at 20; the
    // remaining bytes stay zero.
    Bytes entry(24, 0);
    for (std::size_t c = 0; c < 4; ++c)
      entry[2 + c] = static_cast<std::uint8_t>(part.name[c]);
    setU16(entry, 6, part.id);
    setU32(entry, 16, static_cast<std::uint32_t>(offset));
    setU32(entry, 20, static_cast<std::uint32_t>(part.data.size()));
    append(out, entry);
    offset += part.data.size();
  }
  // The data must follow in the order of the directory, as the offsets were added up in that
  // order. With two parts, the first of 6 bytes, they are 80 and 86.
  for (const auto& part : parts)
    append(out, part.data);
  return out;
}

// Writes code units as they are, so half a surrogate pair can be written on purpose.
inline Bytes utf16(const std::u16string& text) {
  Bytes out;
  for (const char16_t c : text)
    putU16(out, c);
  return out;
}

// Property list blocks.
inline Bytes flagBlock(std::uint8_t id) {
  return {id, 0x00};
}
inline Bytes u32Block(std::uint8_t id, std::uint32_t value) {
  Bytes out = {id, 0x20};
  putU32(out, value);
  return out;
}
// The length counts itself and the children but not the id and type bytes: one flag block as a
// child gives 2 + 4 = 6.
inline Bytes listBlock(std::uint8_t id, const std::vector<Bytes>& children) {
  Bytes body;
  for (const auto& child : children)
    append(body, child);
  Bytes out = {id, 0x88};
  putU32(out, static_cast<std::uint32_t>(body.size() + 4));
  append(out, body);
  return out;
}
// A property list: its u32 total length, then the blocks.
inline Bytes propertyList(const std::vector<Bytes>& blocks) {
  Bytes body;
  for (const auto& block : blocks)
    append(body, block);
  Bytes out;
  putU32(out, static_cast<std::uint32_t>(body.size() + 4));
  append(out, body);
  return out;
}

inline Bytes storyLengths(const std::vector<std::uint32_t>& lengths) {
  Bytes out;
  putU32(out, static_cast<std::uint32_t>(lengths.size()));
  putU32(out, 4);
  for (const auto length : lengths)
    putU32(out, length);
  return out;
}

inline Bytes storyIds(const std::vector<std::uint32_t>& ids) {
  Bytes out;
  putU32(out, 0);
  putU32(out, static_cast<std::uint32_t>(ids.size()));
  for (const auto id : ids)
    putU32(out, id);
  return out;
}

struct RunSpec {
  // The end is exclusive, and a run starts where the previous one ended.
  std::uint32_t endChar = 0;  // in characters of the whole text
  std::optional<Bytes> list;  // a property list, or none
};

// One 512-byte run page; lists are placed after the offsets.
inline Bytes runPage(std::size_t textStart, const std::vector<RunSpec>& runs) {
  // Ends of four bytes start at byte 8, followed by list offsets of two bytes and then the lists.
  Bytes page(512, 0);
  setU16(page, 0, static_cast<std::uint32_t>(runs.size()));
  std::size_t listAt = 8 + 6 * runs.size();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Characters take two bytes, so with the text at 80 a run ending at character 2 ends at
    // position 84.
    setU32(page, 8 + 4 * i, static_cast<std::uint32_t>(textStart + 2 * runs[i].endChar));
    // The list offset stays 0, which marks a run without properties.
    if (!runs[i].list) continue;
    setU16(page, 8 + 4 * runs.size() + 2 * i, static_cast<std::uint32_t>(listAt));
    // The checked access throws when the lists do not fit into the 512 bytes, instead of writing
    // past the page.
    for (std::size_t b = 0; b < runs[i].list->size(); ++b)
      page.at(listAt + b) = (*runs[i].list)[b];
    listAt += runs[i].list->size();
  }
  return page;
}

// An offset table: items at offsets relative to byte 20.
inline Bytes offsetTable(const std::vector<Bytes>& items) {
  Bytes out(20, 0);
  setU32(out, 4, static_cast<std::uint32_t>(items.size()));
  Bytes data;
  Bytes offsets;
  const std::size_t tableSize = 4 * items.size();
  for (const auto& item : items) {
    // Offsets count from the start of the offset list, so the first item lies directly behind it:
    // with two items, at 8.
    putU32(offsets, static_cast<std::uint32_t>(tableSize + data.size()));
    append(data, item);
  }
  append(out, offsets);
  append(out, data);
  return out;
}

inline Bytes stringItem(const std::u16string& text) {
  Bytes out;
  putU16(out, static_cast<std::uint32_t>(text.size()));
  append(out, utf16(text));
  return out;
}

// "EOBJ" (with data) or "TOKN" (keys only): count, then count + 1 keys at 12.
inline Bytes keyPart(const std::vector<std::uint32_t>& keys,
                     const std::vector<std::uint32_t>& data = {}) {
  // At least one key is required, since the count is the number of keys minus one and would wrap
  // around for an empty list.
  Bytes out(12, 0);
  setU32(out, 0, static_cast<std::uint32_t>(keys.size() - 1));
  for (const auto key : keys)
    putU32(out, key);
  for (const auto value : data)
    putU32(out, value);
  while (out.size() < 16 + 4 * keys.size())
    out.push_back(0);
  return out;
}

// Same head as keyPart, with a count one below the number of positions, so the list must not be
// empty here either.
inline Bytes cellEndsPart(const std::vector<std::uint32_t>& positions) {
  Bytes out(12, 0);
  setU32(out, 0, static_cast<std::uint32_t>(positions.size() - 1));
  for (const auto position : positions)
    putU32(out, position);
  return out;
}

}  // namespace brisle::import::testing
