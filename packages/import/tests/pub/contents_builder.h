/*
 * Turns small trees of block descriptions into the bytes a reader would meet in a file.
 * buildContents encodes each chunk through encodeList, which calls encodeBlocks and encodeBlock; a
 * container block calls encodeBlocks again for its children. Numbers are little-endian, and each
 * length written counts its own four bytes. Nothing is validated, so tests can describe damaged
 * input.
 */
#pragma once

// Writes Publisher block lists and small "Contents" streams for tests: a
// header with the 2002 signature, the chunks one after another, and a
// trailer whose chunk index lists them in order, so a chunk's sequence
// number is its position in the list given.

#include <cstdint>
#include <string>
#include <vector>

namespace brisle::import::testing {

using Bytes = std::vector<std::uint8_t>;

// The type decides which one of value, raw, text and children is written; the others are ignored.
// The helpers and tests fill the fields by position, so their order must not change.
struct BlockSpec {
  std::uint8_t id = 0;
  std::uint8_t type = 0;
  std::uint32_t value = 0;
  Bytes raw;            // fixed and raw payloads; also a forced payload for broken blocks
  std::u16string text;  // type 0xC0
  std::vector<BlockSpec> children;
};

inline BlockSpec u32Block(std::uint8_t id, std::uint32_t value) {
  return {id, 0x20, value};
}
inline BlockSpec u16Block(std::uint8_t id, std::uint32_t value) {
  return {id, 0x10, value};
}
inline BlockSpec refBlock(std::uint8_t id, std::uint32_t value) {
  return {id, 0x70, value};
}
inline BlockSpec flagBlock(std::uint8_t id) {
  return {id, 0x08};
}
inline BlockSpec stringBlock(std::uint8_t id, std::u16string text) {
  return {id, 0xC0, 0, {}, std::move(text)};
}
inline BlockSpec rawBlock(std::uint8_t id, Bytes bytes) {
  return {id, 0x80, 0, std::move(bytes)};
}
inline BlockSpec listBlock(std::uint8_t id, std::vector<BlockSpec> children,
                           std::uint8_t type = 0x88) {
  return {id, type, 0, {}, {}, std::move(children)};
}

inline void appendU16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void appendU32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Declared early because encodeBlock and encodeBlocks call each other.
inline Bytes encodeBlocks(const std::vector<BlockSpec>& blocks);

inline void encodeBlock(Bytes& out, const BlockSpec& block) {
  out.push_back(block.id);
  out.push_back(block.type);
  switch (block.type) {
    case 0x00:
    case 0x05:
    case 0x08:
    case 0x0A:
    case 0x78:
      return;
    case 0x07:
    case 0x10:
    case 0x12:
    case 0x18:
    case 0x1A:
      appendU16(out, block.value);
      return;
    case 0x20:
    case 0x22:
    case 0x58:
    case 0x68:
    case 0x70:
    case 0xB8:
      appendU32(out, block.value);
      return;
    case 0x28:
    case 0x38:
    case 0x48:
      // These types carry no length, so the caller must supply exactly the number of bytes the
      // type calls for.
      out.insert(out.end(), block.raw.begin(), block.raw.end());
      return;
    default:
      break;
  }
  Bytes body;
  if (block.type == 0xC0) {
    for (const char16_t unit : block.text)
      appendU16(body, unit);
    // The terminating zero unit is part of the payload: "A4" gives 6 bytes and a stored length of
    // 10.
    appendU16(body, 0);
  } else if (block.type == 0x80 || block.type == 0x82) {
    body = block.raw;
  } else if (block.type == 0x88 || block.type == 0x8A || block.type == 0x90 || block.type == 0x98 ||
             block.type == 0xA0) {
    body = encodeBlocks(block.children);
  } else {
    return;  // unrecognised: no payload
  }
  appendU32(out, static_cast<std::uint32_t>(body.size() + 4));
  out.insert(out.end(), body.begin(), body.end());
}

inline Bytes encodeBlocks(const std::vector<BlockSpec>& blocks) {
  Bytes out;
  for (const auto& block : blocks)
    encodeBlock(out, block);
  return out;
}

// A length-prefixed list, as chunks and the trailer store it.
inline Bytes encodeList(const std::vector<BlockSpec>& blocks) {
  Bytes body = encodeBlocks(blocks);
  Bytes out;
  appendU32(out, static_cast<std::uint32_t>(body.size() + 4));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

struct ChunkSpec {
  std::uint32_t type = 0;
  std::vector<BlockSpec> blocks;
  bool placeholder = false;  // an index entry that is not a chunk
};

inline Bytes buildContents(const std::vector<ChunkSpec>& chunks) {
  Bytes out = {0xE8, 0xAC, 0x2C, 0x00};
  // The header is 30 bytes; its last four stay zero until the trailer's position is known.
  out.resize(30, 0);
  std::vector<BlockSpec> index;
  for (const auto& chunk : chunks) {
    if (chunk.placeholder) {
      // Writes an index entry but no chunk bytes, so the entry still uses up a sequence number.
      index.push_back({0, 0x78});
      continue;
    }
    // Taken before the chunk is appended. The first chunk starts at 30, and if it is empty it
    // takes 4 bytes and the next starts at 34.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const Bytes encoded = encodeList(chunk.blocks);
    out.insert(out.end(), encoded.begin(), encoded.end());
    index.push_back(listBlock(0, {u16Block(1, 0), u32Block(2, chunk.type), u32Block(4, offset)}));
  }
  const auto trailer = static_cast<std::uint32_t>(out.size());
  // The index can be written only now, when the offset of each chunk is known.
  const Bytes encoded = encodeList({u32Block(1, 0), listBlock(3, std::move(index), 0x90)});
  out.insert(out.end(), encoded.begin(), encoded.end());
  for (int i = 0; i < 4; ++i)
    out[26 + i] = static_cast<std::uint8_t>(trailer >> (8 * i));
  return out;
}

}  // namespace brisle::import::testing
