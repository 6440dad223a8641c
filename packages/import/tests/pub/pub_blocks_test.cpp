/*
 * Checks the reader for the tagged blocks that Publisher streams are made of: an id byte, a type
 * byte and a payload whose size follows from the type or from a length of its own. The tests feed
 * hand-written bytes, or bytes from the encoding helpers, to a PubBlockReader and look at the
 * blocks returned. The reader also keeps state across calls, such as its damage flag and its block
 * count, so tests that need it hold on to the reader, while readAll is enough for the rest.
 */
#include "brisle/import/pub/pub_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contents_builder.h"

namespace brisle::import {
namespace {

using namespace testing;

// The reader is gone after the call, so its damage flag cannot be checked through this helper.
PubBlockList readAll(const Bytes& bytes, PubBlockLimits limits = {}) {
  PubBlockReader reader(bytes, limits);
  return reader.readList(0, bytes.size());
}

// payloadBytes is how many bytes the test writes after the type byte, and payload is how the
// reader must class them.
struct PayloadCase {
  std::uint8_t type;
  std::size_t payloadBytes;
  PubPayload payload;
};

TEST(PubBlocks, EveryTypeHasItsPayloadSize) {
  const std::vector<PayloadCase> cases = {
      {0x00, 0, PubPayload::None},        {0x05, 0, PubPayload::None},
      {0x08, 0, PubPayload::None},        {0x0A, 0, PubPayload::None},
      {0x78, 0, PubPayload::None},        {0x07, 2, PubPayload::U16},
      {0x10, 2, PubPayload::U16},         {0x12, 2, PubPayload::U16},
      {0x18, 2, PubPayload::U16},         {0x1A, 2, PubPayload::U16},
      {0x20, 4, PubPayload::U32},         {0x22, 4, PubPayload::U32},
      {0x58, 4, PubPayload::U32},         {0x68, 4, PubPayload::U32},
      {0x70, 4, PubPayload::U32},         {0xB8, 4, PubPayload::U32},
      {0x28, 8, PubPayload::FixedBytes},  {0x38, 16, PubPayload::FixedBytes},
      {0x48, 24, PubPayload::FixedBytes}, {0x33, 0, PubPayload::Unrecognised},
      {0x02, 0, PubPayload::None},
  };
  for (const auto& c : cases) {
    // The block, then a marker block that is only found when the payload
    // size was right.
    Bytes bytes = {7, c.type};
    // The payload bytes run 1, 2, 3 and so on, so the low-byte-first values are 0x0201 for two
    // bytes and 0x04030201 for four.
    for (std::size_t i = 0; i < c.payloadBytes; ++i)
      bytes.push_back(static_cast<std::uint8_t>(i + 1));
    bytes.insert(bytes.end(), {9, 0x10, 0x34, 0x12});
    const PubBlockList list = readAll(bytes);
    // The cast prints the type as a number; a std::uint8_t would be printed as a character.
    ASSERT_EQ(list.size(), 2u) << int(c.type);
    EXPECT_EQ(list[0].payload, c.payload) << int(c.type);
    EXPECT_EQ(list[1].id, 9) << int(c.type);
    EXPECT_EQ(list[1].value, 0x1234u) << int(c.type);
    const std::uint32_t expectedValue = c.payload == PubPayload::U16   ? 0x0201u
                                        : c.payload == PubPayload::U32 ? 0x04030201u
                                                                       : 0u;
    EXPECT_EQ(list[0].value, expectedValue) << int(c.type);
    // Only fixed-size payloads keep their raw bytes; numbers are found in value alone.
    const std::size_t rawBytes = c.payload == PubPayload::FixedBytes ? c.payloadBytes : 0;
    EXPECT_EQ(list[0].bytes.size(), rawBytes) << int(c.type);
  }
}

TEST(PubBlocks, VariablePayloadsCarryTheirLength) {
  const Bytes bytes = encodeBlocks({
      stringBlock(1, u"Caf\u00e9"),
      rawBlock(2, {1, 2, 3}),
      listBlock(3, {u32Block(1, 42), listBlock(2, {refBlock(0, 7)}, 0xA0)}),
      {4, 0x82, 0, {9}},
  });
  PubBlockReader reader(bytes, {});
  const PubBlockList list = reader.readList(0, bytes.size());
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].text, "Caf\xC3\xA9");
  EXPECT_EQ(list[1].bytes, (Bytes{1, 2, 3}));
  EXPECT_EQ(scalarField(list[2].children, 1), 42u);
  EXPECT_EQ(listField(list[2].children, 2).at(0).value, 7u);
  EXPECT_EQ(list[3].bytes, Bytes{9});
  EXPECT_FALSE(reader.damaged());
  // Nested blocks count too: four at the top, two in the first list and one in the list inside it.
  EXPECT_EQ(reader.blocksRead(), 7u);

  EXPECT_EQ(stringField(list, 1), "Caf\xC3\xA9");
  // Block 2 exists but holds raw bytes, so a lookup for a string finds nothing, just as for an id
  // that is absent.
  EXPECT_EQ(stringField(list, 2), std::nullopt);
  EXPECT_EQ(scalarField(list, 3), std::nullopt);  // a list is not a scalar
  EXPECT_EQ(scalarField(list, 5), std::nullopt);
  EXPECT_TRUE(listField(list, 5).empty());
}

TEST(PubBlocks, AStringEndsAtItsFirstZeroUnit) {
  // The length covers its own 4 bytes: 10 leaves 6 bytes, the units A, 0 and B.
  const Bytes bytes = {1, 0xC0, 10, 0, 0, 0, 'A', 0, 0, 0, 'B', 0};
  EXPECT_EQ(readAll(bytes).at(0).text, "A");
  // An unpaired surrogate becomes U+FFFD.
  const Bytes lone = {1, 0xC0, 8, 0, 0, 0, 0x00, 0xD8, 'x', 0};
  EXPECT_EQ(readAll(lone).at(0).text, "\xEF\xBF\xBDx");
}

// blocksKept counts the whole blocks ahead of the damage. In "u32 cut" the first block is complete
// and the second has 2 of its 4 payload bytes, so one is kept.
struct DamageCase {
  const char* what;
  Bytes bytes;
  std::size_t blocksKept;
};

TEST(PubBlocks, DamageEndsTheListWithoutReadingPastIt) {
  // A length below 4 cannot even cover its own field. With a length past the end, the bytes 1 and
  // 0x08 that follow would pass for a block, but they must not be read as one.
  const std::vector<DamageCase> cases = {
      {"u32 cut", {1, 0x10, 5, 0, 2, 0x20, 1, 2}, 1},
      {"fixed cut", {2, 0x48, 1, 2, 3}, 0},
      {"length below 4", {1, 0x10, 5, 0, 2, 0x88, 3, 0, 0, 0}, 1},
      {"length past the end", {2, 0x88, 0xFF, 0, 0, 0, 1, 0x08}, 0},
      {"length field cut", {2, 0xC0, 9, 0}, 0},
      {"lone byte", {1, 0x08, 5}, 1},
  };
  for (const auto& c : cases) {
    PubBlockReader reader(c.bytes, {});
    EXPECT_EQ(reader.readList(0, c.bytes.size()).size(), c.blocksKept) << c.what;
    EXPECT_TRUE(reader.damaged()) << c.what;
  }
  // A nested list is bounded by its own length, not by the stream.
  Bytes nested = encodeBlocks({listBlock(1, {u32Block(1, 5)})});
  // Index 2 is the low byte of the list's length, after its id and type. A length of 8 leaves 4
  // bytes for children, while the child needs 6.
  nested[2] = 8;  // the child's payload now runs past the parent's end
  PubBlockReader reader(nested, {});
  const auto list = reader.readList(0, nested.size());
  EXPECT_TRUE(reader.damaged());
  EXPECT_TRUE(list.at(0).children.empty());
}

TEST(PubBlocks, ListsNestedTooDeeplyReadAsEmpty) {
  // Wraps one scalar in the given number of lists, each the only child of the next.
  auto nest = [](int levels) {
    BlockSpec block = u32Block(1, 99);
    for (int i = 0; i < levels; ++i)
      block = listBlock(2, {block});
    return encodeBlocks({block});
  };
  // Follows the first child downwards and returns how many lists it passed and whether the
  // innermost one holds anything. A list beyond the limit still appears as a block but has no
  // children, hence 25 and false.
  auto depthReached = [](const PubBlockList& list) {
    int depth = 0;
    const PubBlockList* current = &list;
    while (!current->empty() && current->front().payload == PubPayload::List) {
      current = &current->front().children;
      ++depth;
    }
    return std::make_pair(depth, !current->empty());
  };
  // 24 nested lists hold the scalar; a 25th level is read as empty.
  EXPECT_EQ(depthReached(readAll(nest(24))), std::make_pair(24, true));
  EXPECT_EQ(depthReached(readAll(nest(25))), std::make_pair(25, false));
  PubBlockLimits shallow;
  shallow.maxDepth = 8;
  EXPECT_EQ(depthReached(readAll(nest(9), shallow)), std::make_pair(9, false));
}

TEST(PubBlocks, UnrecognisedTypesAreSkippedOrEndTheList) {
  // With the default limits 0x33 is taken to have no payload, so reading goes on with block 2.
  // With unrecognisedTypeEndsList the list stops there, and since bytes are left over this counts
  // as damage.
  const Bytes bytes = {1, 0x33, 2, 0x10, 7, 0};
  PubBlockReader skipping(bytes, {});
  EXPECT_EQ(skipping.readList(0, bytes.size()).size(), 2u);
  EXPECT_EQ(skipping.unrecognisedTypes(), std::set<std::uint8_t>{0x33});
  EXPECT_FALSE(skipping.damaged());

  PubBlockLimits properties;
  properties.unrecognisedTypeEndsList = true;
  PubBlockReader ending(bytes, properties);
  EXPECT_TRUE(ending.readList(0, bytes.size()).empty());
  EXPECT_TRUE(ending.damaged());
  // As the last bytes of a list it loses nothing.
  const Bytes last = {2, 0x10, 7, 0, 1, 0x33};
  PubBlockReader atEnd(last, properties);
  EXPECT_EQ(atEnd.readList(0, last.size()).size(), 1u);
  EXPECT_FALSE(atEnd.damaged());
}

TEST(PubBlocks, TheBlockCountStopsAllReading) {
  Bytes bytes;
  for (int i = 0; i < 10; ++i)
    bytes.insert(bytes.end(), {1, 0x08});
  PubBlockLimits limits;
  limits.maxBlocks = 4;
  PubBlockReader reader(bytes, limits);
  EXPECT_EQ(reader.readList(0, bytes.size()).size(), 4u);
  EXPECT_TRUE(reader.tooMany());
  // The limit belongs to the reader, not to one list, so a second call gets nothing.
  EXPECT_TRUE(reader.readList(0, bytes.size()).empty());
}

TEST(PubBlocks, LengthPrefixedListsAreCutAtTheStreamEnd) {
  Bytes bytes = encodeList({u32Block(1, 5), u32Block(2, 6)});
  PubBlockReader exact(bytes, {});
  EXPECT_EQ(exact.readLengthPrefixedList(0).size(), 2u);
  EXPECT_FALSE(exact.damaged());

  // The length now claims 200 bytes. Both blocks are still read, but the mismatch is recorded as
  // damage.
  bytes[0] = 200;
  PubBlockReader longer(bytes, {});
  EXPECT_EQ(longer.readLengthPrefixedList(0).size(), 2u);
  EXPECT_TRUE(longer.damaged());

  PubBlockReader outside(bytes, {});
  // Only 2 of the 4 length bytes are left at this offset.
  EXPECT_TRUE(outside.readLengthPrefixedList(bytes.size() - 2).empty());
  EXPECT_TRUE(outside.damaged());
  PubBlockReader farOutside(bytes, {});
  // This offset is so close to the 32-bit limit that adding 16 to it in 32 bits would wrap round
  // to 0 and seem to lie inside the stream.
  EXPECT_TRUE(farOutside.readLengthPrefixedList(0xFFFFFFF0u).empty());
  EXPECT_TRUE(farOutside.damaged());
}

}  // namespace
}  // namespace brisle::import
