#pragma once

// The block encoding of Publisher's binary streams. The document structure
// ("Contents") and the property lists of the text stream are both lists of
// blocks: an id byte, a type byte and a payload whose size the type fixes,
// where the variable payloads carry their own length and often a nested
// list. The type alone says how far to skip, so a reader can step over
// blocks it does not understand; a length that does not fit the enclosing
// list is damage and ends that list, never a read outside it.
//
// Lists are read eagerly into plain values. The caller bounds the work with
// a block count and a nesting depth; a list nested deeper than allowed reads
// as empty rather than failing, and reaching the count ends all reading.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace brisle::import {

enum class PubPayload : std::uint8_t {
  None,          // types 0x00, 0x05, 0x08, 0x0A, 0x78
  U16,           // types 0x07, 0x10, 0x12, 0x18, 0x1A
  U32,           // types 0x20, 0x22, 0x58, 0x68, 0x70, 0xB8
  FixedBytes,    // types 0x28, 0x38, 0x48: 8, 16 or 24 raw bytes
  Bytes,         // types 0x80, 0x82: length-prefixed raw bytes
  String,        // type 0xC0: length-prefixed UTF-16LE, up to the first zero
  List,          // types 0x88, 0x8A, 0x90, 0x98, 0xA0: length-prefixed nested list
  Unrecognised,  // any other type; no payload
};

struct PubBlock {
  std::uint8_t id = 0;
  std::uint8_t type = 0;
  PubPayload payload = PubPayload::None;
  std::uint32_t value = 0;          // the u16 or u32 payload, else 0
  std::vector<std::uint8_t> bytes;  // FixedBytes and Bytes
  std::string text;                 // String, as UTF-8
  std::vector<PubBlock> children;   // List

  // No nested list, string or raw bytes.
  bool isScalar() const {
    return payload == PubPayload::None || payload == PubPayload::U16 ||
           payload == PubPayload::U32 || payload == PubPayload::Unrecognised;
  }
  std::int32_t signedValue() const { return static_cast<std::int32_t>(value); }
};

using PubBlockList = std::vector<PubBlock>;

// The first block with that id, or null.
const PubBlock* field(const PubBlockList& list, std::uint8_t id);
// The value of the first block with that id when that block is scalar.
std::optional<std::uint32_t> scalarField(const PubBlockList& list, std::uint8_t id);
// The text of the first block with that id when it is a string.
std::optional<std::string> stringField(const PubBlockList& list, std::uint8_t id);
// The children of the first block with that id (empty when it has none).
const PubBlockList& listField(const PubBlockList& list, std::uint8_t id);

struct PubBlockLimits {
  std::size_t maxDepth = 24;  // lists nested deeper read as empty
  std::size_t maxBlocks = 500000;
  // The text stream's property lists cannot skip a type they do not know;
  // the document structure can, since every type has a fixed layout.
  bool unrecognisedTypeEndsList = false;
};

// Reads block lists out of one stream, counting blocks across all lists it
// reads and remembering what it met on the way.
class PubBlockReader {
 public:
  PubBlockReader(std::span<const std::uint8_t> stream, PubBlockLimits limits);

  // The list in [begin, end) of the stream, cut at the stream's end.
  PubBlockList readList(std::size_t begin, std::size_t end);
  // A u32 length (counting itself, at least 4) at `offset`, then the list.
  // A bad length marks damage and gives the list up to the stream's end.
  PubBlockList readLengthPrefixedList(std::size_t offset);

  bool damaged() const { return damaged_; }
  // The block count ran out; nothing more was read.
  bool tooMany() const { return tooMany_; }
  std::size_t blocksRead() const { return blocksRead_; }
  const std::set<std::uint8_t>& unrecognisedTypes() const { return unrecognisedTypes_; }

 private:
  PubBlockList readNested(std::size_t begin, std::size_t end, std::size_t depth);
  bool readPayload(PubBlock& block, std::size_t& at, std::size_t end, std::size_t depth);

  std::span<const std::uint8_t> stream_;
  PubBlockLimits limits_;
  std::size_t blocksRead_ = 0;
  bool damaged_ = false;
  bool tooMany_ = false;
  std::set<std::uint8_t> unrecognisedTypes_;
};

}  // namespace brisle::import
