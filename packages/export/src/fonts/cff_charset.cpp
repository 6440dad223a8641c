// The glyph to CID map of CID-keyed CFF outlines. Only what the map needs is
// read: the first Top DICT (for ROS, CharStrings and charset) and the
// charset itself.

#include <optional>
#include <vector>

#include "brisle/export/sfnt_summary.h"
#include "font_data_reader.h"

namespace brisle::exporter {

namespace {

// Operator numbers as readTopDict reports them. A two-byte operator is the byte 12 and a second
// byte, numbered 1200 plus that second byte, so 12 30 becomes 1230 and cannot collide with a
// one-byte operator.
constexpr int OP_CHARSET = 15;
constexpr int OP_CHARSTRINGS = 17;
constexpr int OP_ROS = 1230;

// Positions here are absolute offsets into the CFF data, so end can be passed straight to
// readIndex to reach a structure that follows.
struct IndexSpan {
  std::uint16_t count = 0;
  std::size_t end = 0;                       // first byte after the INDEX
  std::size_t firstStart = 0, firstEnd = 0;  // the first element, when count > 0
};

// An INDEX with no elements is just its two count bytes and has no offset size, so that case must
// return before the byte at + 2 is read.
IndexSpan readIndex(const FontDataReader& cff, std::size_t at) {
  IndexSpan index;
  index.count = cff.u16(at);
  if (index.count == 0) {
    index.end = at + 2;
    return index;
  }
  const std::size_t offSize = cff.u8(at + 2);
  if (offSize < 1 || offSize > 4) throw FontFormatError("CFF INDEX has a bad offset size");
  auto offset = [&](std::size_t i) {
    std::size_t value = 0;
    for (std::size_t b = 0; b < offSize; ++b)
      value = value << 8 | cff.u8(at + 3 + i * offSize + b);
    return value;
  };
  // Offsets are 1-based from the byte before the data.
  const std::size_t dataBase = at + 3 + (std::size_t(index.count) + 1) * offSize - 1;
  // With at = 10, count = 2 and offSize = 1, the offsets fill bytes 13 to 15 and dataBase is 15,
  // so a first offset of 1 lands on byte 16, the first data byte.
  index.firstStart = dataBase + offset(0);
  index.firstEnd = dataBase + offset(1);
  index.end = dataBase + offset(index.count);
  // The order of the ends is tested first because the unsigned subtraction passed to has would
  // wrap if firstEnd came before firstStart.
  if (index.firstEnd < index.firstStart ||
      !cff.has(index.firstStart, index.firstEnd - index.firstStart) || index.end > cff.size()) {
    throw FontFormatError("CFF INDEX is out of range");
  }
  return index;
}

struct TopDict {
  bool cidKeyed = false;
  std::optional<long> charStrings;
  long charset = 0;
};

// Operands come before their operator, so numbers pile up until an operator byte takes the last
// one and clears the list.
TopDict readTopDict(const FontDataReader& cff, std::size_t start, std::size_t end) {
  TopDict dict;
  std::vector<long> operands;
  std::size_t at = start;
  while (at < end) {
    const std::uint8_t b0 = cff.u8(at);
    if (b0 == 28) {
      operands.push_back(cff.s16(at + 1));
      at += 3;
    } else if (b0 == 29) {
      operands.push_back(cff.s32(at + 1));
      at += 5;
    } else if (b0 == 30) {
      // A real number: nibbles up to the one that ends it; its value is not needed.
      ++at;
      while (true) {
        const std::uint8_t nibbles = cff.u8(at++);
        if ((nibbles & 0x0F) == 0x0F || (nibbles >> 4) == 0x0F) break;
      }
      operands.push_back(0);
    } else if (b0 >= 32 && b0 <= 246) {
      operands.push_back(long(b0) - 139);
      at += 1;
    } else if (b0 >= 247 && b0 <= 250) {
      // Two-byte integers: 248 10 gives 1 * 256 + 10 + 108 = 374, and in the branch below 252 10
      // gives -374.
      operands.push_back((long(b0) - 247) * 256 + cff.u8(at + 1) + 108);
      at += 2;
    } else if (b0 >= 251 && b0 <= 254) {
      operands.push_back(-(long(b0) - 251) * 256 - cff.u8(at + 1) - 108);
      at += 2;
    } else {
      int op = b0;
      if (b0 == 12) {
        op = 1200 + cff.u8(at + 1);
        at += 2;
      } else {
        at += 1;
      }
      if (op == OP_ROS) dict.cidKeyed = true;
      if (op == OP_CHARSTRINGS && !operands.empty()) dict.charStrings = operands.back();
      if (op == OP_CHARSET && !operands.empty()) dict.charset = operands.back();
      operands.clear();
    }
  }
  return dict;
}

}  // namespace

// Byte 2 holds the header size, which is where the name INDEX starts; the Top DICT INDEX follows
// directly. The glyph count comes from the CharStrings INDEX, because the charset does not store
// its own length.
std::optional<std::vector<std::uint32_t>> cffGidToCid(std::span<const std::uint8_t> bytes) {
  const FontDataReader cff(bytes);
  const IndexSpan names = readIndex(cff, cff.u8(2));
  const IndexSpan topDicts = readIndex(cff, names.end);
  if (topDicts.count == 0) throw FontFormatError("CFF has no Top DICT");
  const TopDict top = readTopDict(cff, topDicts.firstStart, topDicts.firstEnd);
  if (!top.cidKeyed) return std::nullopt;
  if (!top.charStrings || *top.charStrings < 0) throw FontFormatError("CFF has no CharStrings");
  const std::size_t glyphCount = readIndex(cff, static_cast<std::size_t>(*top.charStrings)).count;

  std::vector<std::uint32_t> cids(glyphCount, 0);
  // Values 0 to 2 name predefined charsets instead of offsets, and 0 is also the default when the
  // DICT has no charset operator. The map is then the identity.
  if (top.charset >= 0 && top.charset <= 2) {
    for (std::size_t glyph = 0; glyph < glyphCount; ++glyph)
      cids[glyph] = std::uint32_t(glyph);
    return cids;
  }
  std::size_t at = static_cast<std::size_t>(top.charset);
  const std::uint8_t format = cff.u8(at++);
  if (format == 0) {
    // The charset leaves out glyph 0, which keeps CID 0, so its first entry belongs to glyph 1.
    for (std::size_t glyph = 1; glyph < glyphCount; ++glyph, at += 2)
      cids[glyph] = cff.u16(at);
  } else if (format == 1 || format == 2) {
    std::size_t glyph = 1;
    while (glyph < glyphCount) {
      const std::uint32_t first = cff.u16(at);
      const std::uint32_t left = format == 1 ? cff.u8(at + 2) : cff.u16(at + 2);
      at += format == 1 ? 3 : 4;
      // The range covers left + 1 glyphs: first = 100 and left = 2 give CIDs 100, 101 and 102. The
      // glyph test stops a last range that runs past the glyph count.
      for (std::uint32_t k = 0; k <= left && glyph < glyphCount; ++k)
        cids[glyph++] = first + k;
    }
  } else {
    throw FontFormatError("CFF charset has an unknown format");
  }
  return cids;
}

}  // namespace brisle::exporter
