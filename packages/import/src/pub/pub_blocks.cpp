/*
 * Decodes a byte stream into a tree of blocks and offers lookups by id on the result. Each block
 * is an id byte and a type byte, followed by a payload whose form payloadOf derives from the type
 * alone. readNested and readPayload call each other for nested lists, sharing one stream, one
 * block count and the damage flags. Damage does not throw: what was read before it is returned, so
 * only the reader's flags tell a short list from a cut one.
 */
#include "brisle/import/pub/pub_blocks.h"

#include <algorithm>

#include "compound/utf16_text.h"

namespace brisle::import {

namespace {

// Does no bounds check itself; callers first make sure that four bytes remain.
std::uint32_t readU32At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// fixedSize is non-zero only for payloads of a fixed size; the length-prefixed kinds leave it at 0
// and carry their size in the stream.
PubPayload payloadOf(std::uint8_t type, std::size_t& fixedSize) {
  fixedSize = 0;
  switch (type) {
    // 0x02 sits in Publisher's text property lists as the flag that turns a
    // property off (a run that is not bold in a bold style); like 0x00 it
    // has no payload, and the lists read consistently to their end so.
    case 0x00:
    case 0x02:
    case 0x05:
    case 0x08:
    case 0x0A:
    case 0x78:
      return PubPayload::None;
    case 0x07:
    case 0x10:
    case 0x12:
    case 0x18:
    case 0x1A:
      fixedSize = 2;
      return PubPayload::U16;
    case 0x20:
    case 0x22:
    case 0x58:
    case 0x68:
    case 0x70:
    case 0xB8:
      fixedSize = 4;
      return PubPayload::U32;
    case 0x28:
      fixedSize = 8;
      return PubPayload::FixedBytes;
    case 0x38:
      fixedSize = 16;
      return PubPayload::FixedBytes;
    case 0x48:
      fixedSize = 24;
      return PubPayload::FixedBytes;
    case 0x80:
    case 0x82:
      return PubPayload::Bytes;
    case 0xC0:
      return PubPayload::String;
    case 0x88:
    case 0x8A:
    case 0x90:
    case 0x98:
    case 0xA0:
      return PubPayload::List;
    default:
      return PubPayload::Unrecognised;
  }
}

// Gives listField an object with static lifetime to refer to when the field is absent.
const PubBlockList& emptyList() {
  static const PubBlockList empty;
  return empty;
}

}  // namespace

// The first match wins when an id repeats. The pointer refers into the list and is valid only
// while that list lives unchanged.
const PubBlock* field(const PubBlockList& list, std::uint8_t id) {
  for (const auto& block : list) {
    if (block.id == id) return &block;
  }
  return nullptr;
}

std::optional<std::uint32_t> scalarField(const PubBlockList& list, std::uint8_t id) {
  const PubBlock* block = field(list, id);
  if (block == nullptr || !block->isScalar()) return std::nullopt;
  return block->value;
}

std::optional<std::string> stringField(const PubBlockList& list, std::uint8_t id) {
  const PubBlock* block = field(list, id);
  if (block == nullptr || block->payload != PubPayload::String) return std::nullopt;
  return block->text;
}

// A block that is not a list has no children, so it looks the same as an absent one. The result
// may refer into the given list, so do not keep it after passing a temporary.
const PubBlockList& listField(const PubBlockList& list, std::uint8_t id) {
  const PubBlock* block = field(list, id);
  return block != nullptr ? block->children : emptyList();
}

PubBlockReader::PubBlockReader(std::span<const std::uint8_t> stream, PubBlockLimits limits)
    : stream_(stream), limits_(limits) {}

PubBlockList PubBlockReader::readList(std::size_t begin, std::size_t end) {
  end = std::min(end, stream_.size());
  if (begin >= end) return {};
  return readNested(begin, end, 0);
}

PubBlockList PubBlockReader::readLengthPrefixedList(std::size_t offset) {
  if (offset > stream_.size() || stream_.size() - offset < 4) {
    damaged_ = true;
    return {};
  }
  // The length counts its own four bytes: 10 means a 6-byte body, and 4 an empty list.
  const std::uint32_t length = readU32At(stream_, offset);
  if (length < 4) {
    damaged_ = true;
    return {};
  }
  std::size_t end = stream_.size();
  // An overlong length still reads as far as the stream goes, unlike in readPayload, where it ends
  // the enclosing list.
  if (length > stream_.size() - offset) {
    damaged_ = true;
  } else {
    end = offset + length;
  }
  return readNested(offset + 4, end, 0);
}

PubBlockList PubBlockReader::readNested(std::size_t begin, std::size_t end, std::size_t depth) {
  PubBlockList list;
  std::size_t at = begin;
  while (at < end) {
    // The count spans all nesting levels, so once a nested list hits the limit, the enclosing
    // lists stop too before reading another block.
    if (blocksRead_ >= limits_.maxBlocks) {
      tooMany_ = true;
      break;
    }
    if (end - at < 2) {
      damaged_ = true;
      break;
    }
    PubBlock block;
    block.id = stream_[at];
    block.type = stream_[at + 1];
    at += 2;
    ++blocksRead_;
    // The unfinished block is dropped, while the blocks before it are kept.
    if (!readPayload(block, at, end, depth)) break;
    if (block.payload == PubPayload::Unrecognised && limits_.unrecognisedTypeEndsList) {
      // Its size is unknown, so nothing after it can be found. A type byte
      // that closes the list loses nothing.
      if (at != end) damaged_ = true;
      break;
    }
    list.push_back(std::move(block));
  }
  return list;
}

bool PubBlockReader::readPayload(PubBlock& block, std::size_t& at, std::size_t end,
                                 std::size_t depth) {
  std::size_t fixedSize = 0;
  block.payload = payloadOf(block.type, fixedSize);
  switch (block.payload) {
    case PubPayload::None:
      return true;
    case PubPayload::Unrecognised:
      unrecognisedTypes_.insert(block.type);
      return true;
    case PubPayload::U16:
    case PubPayload::U32:
    case PubPayload::FixedBytes:
      if (end - at < fixedSize) {
        damaged_ = true;
        return false;
      }
      if (block.payload == PubPayload::U16) {
        block.value = static_cast<std::uint32_t>(stream_[at] | (stream_[at + 1] << 8));
      } else if (block.payload == PubPayload::U32) {
        block.value = readU32At(stream_, at);
      } else {
        block.bytes.assign(stream_.begin() + static_cast<std::ptrdiff_t>(at),
                           stream_.begin() + static_cast<std::ptrdiff_t>(at + fixedSize));
      }
      at += fixedSize;
      return true;
    case PubPayload::Bytes:
    case PubPayload::String:
    case PubPayload::List:
      break;
  }
  if (end - at < 4) {
    damaged_ = true;
    return false;
  }
  const std::uint32_t length = readU32At(stream_, at);
  if (length < 4 || length > end - at) {
    damaged_ = true;
    return false;
  }
  const std::size_t bodyBegin = at + 4;
  const std::size_t bodyEnd = at + length;
  // Moves past the body before it is parsed, so damage inside a nested list cannot misplace the
  // blocks that follow it.
  at = bodyEnd;
  const auto body = stream_.subspan(bodyBegin, bodyEnd - bodyBegin);
  if (block.payload == PubPayload::Bytes) {
    block.bytes.assign(body.begin(), body.end());
  } else if (block.payload == PubPayload::String) {
    std::u16string units = utf16LeUnits(body);
    const auto zero = units.find(u'\0');
    if (zero != std::u16string::npos) units.resize(zero);
    block.text = utf16ToUtf8(units);
  } else if (depth + 1 <= limits_.maxDepth) {
    // A list nested deeper than the limit keeps its block but gets no children, and this sets no
    // flag.
    block.children = readNested(bodyBegin, bodyEnd, depth + 1);
  }
  return true;
}

}  // namespace brisle::import
