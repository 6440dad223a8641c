// The record reader on streams built here: well-formed trees, and the
// damage a hostile file can hold (lying lengths, endless nesting, floods of
// records), each of which must stop the walk with the right report.

#include <gtest/gtest.h>

#include <string>

#include "brisle/import/pub_drawing/escher_records.h"
#include "escher_builder.h"

namespace brisle::import {
namespace {

using test::atom;
using test::Bytes;
using test::container;

// topLevel is the number of top-level records that must come back, also from a damaged stream:
// what was read before the fault is kept.
struct DamageCase {
  std::string name;
  Bytes stream;
  bool damaged;
  std::size_t topLevel;
};

TEST(EscherRecords, DamageIsBoundedAndReported) {
  const Bytes good = atom(0xF008, Bytes(8, 0));
  Bytes lying = atom(0xF008, Bytes(8, 0));
  // Byte 4 is the low byte of the little-endian length, so 8 becomes 255 in a stream of 16 bytes.
  lying[4] = 0xFF;  // the length claims far more than there is
  Bytes badType = atom(0x1234, Bytes(4, 0));
  Bytes gap = good;
  test::append(gap, Bytes{1, 2, 3, 4});
  test::append(gap, good);
  Bytes tail = good;
  test::append(tail, Bytes{9, 9, 9});
  Bytes longTail = good;
  test::append(longTail, Bytes{9, 9, 9, 9, 9});
  // The innermost record ends up under 40 containers, past the nesting limit. The outermost
  // container is still returned, hence one top-level record together with the damage flag.
  Bytes deep = good;
  for (int i = 0; i < 40; ++i)
    deep = container(0xF003, {deep});
  Bytes childRunsPast = container(0xF004, {good});
  // Skips the container's own header to reach the child's length: 8 becomes 64, while the
  // container holds 16 bytes.
  childRunsPast[ESCHER_HEADER_SIZE + 4] = 0x40;  // the child's length passes its parent

  const std::vector<DamageCase> cases = {
      {"well formed", good, false, 1},
      {"lying length", lying, true, 0},
      {"type outside the drawing range", badType, true, 0},
      {"four-byte gap at the top level", gap, false, 2},
      {"three stray bytes at the end", tail, false, 1},
      {"five stray bytes at the end", longTail, true, 1},
      {"nesting deeper than the limit", deep, true, 1},
      {"child longer than its container", childRunsPast, true, 1},
  };
  for (const DamageCase& c : cases) {
    const EscherRecordTree tree = readEscherRecords(c.stream, true);
    EXPECT_EQ(tree.damaged, c.damaged) << c.name;
    EXPECT_EQ(tree.records.size(), c.topLevel) << c.name;
    EXPECT_FALSE(tree.tooMany) << c.name;
  }
}

TEST(EscherRecords, RecordFloodStopsAtTheLimit) {
  Bytes flood;
  const Bytes empty = atom(0xF011, {});
  flood.reserve((ESCHER_MAX_RECORDS + 10) * empty.size());
  for (std::size_t i = 0; i < ESCHER_MAX_RECORDS + 10; ++i)
    test::append(flood, empty);
  ImportReportBuilder report;
  const DrawingLayer layer = readDrawingLayer(flood, report);
  EXPECT_TRUE(layer.drawings.empty());
  EXPECT_TRUE(report.has("escher.tooMany"));
  // The count stops exactly at the limit although ten more records follow.
  EXPECT_EQ(readEscherRecords(flood, true).count, ESCHER_MAX_RECORDS);
}

TEST(EscherRecords, PropertiesWithComplexDataAndArrays) {
  // Vertices whose length leaves out the array header, as some writers do.
  Bytes vertices = test::arrayData(4, {0, 0, 100, 0, 100, 100}, 2);
  // Each table entry is six bytes, a 16-bit id and a 32-bit value. With 0x8000 set in the id, the
  // value is a byte length and the data follows the whole table in entry order.
  Bytes table;
  test::put16(table, 4);
  test::put32(table, 1);  // rotation
  test::put16(table, 325 | 0x8000);
  // Three vertices of 4 bytes and the 6-byte array header make 18 bytes, but the entry says 12.
  // The reader has to take all 18, or the name would start 6 bytes too early.
  test::put32(table, static_cast<std::uint32_t>(vertices.size() - 6));
  test::put16(table, 896 | 0x8000);
  test::put32(table, 1000);  // name longer than the record
  test::append(table, vertices);
  test::append(table, Bytes{'A', 0, 'b', 0});
  EscherPropertyMap props;
  readEscherProperties(table, 3, props);
  ASSERT_EQ(props.size(), 3u);
  EXPECT_EQ(props[4].value, 1u);
  EXPECT_EQ(props[325].data.size(), vertices.size());
  const auto array = escherArray(props[325]);
  ASSERT_TRUE(array);
  EXPECT_EQ(array->count, 3u);
  EXPECT_EQ(array->elementSize, 4u);
  EXPECT_EQ(props[896].data.size(), 4u);  // cut at the record end

  // An instance larger than the table reads only whole entries.
  EscherPropertyMap few;
  // Thirteen bytes hold two entries and one byte left over. Both entries have id 0, so the map
  // ends with one key although 4,095 were announced.
  readEscherProperties(Bytes(13, 0), 0xFFF, few);
  EXPECT_EQ(few.size(), 1u);
}

TEST(EscherRecords, ClientPropertyLists) {
  Bytes prefixed;
  // The length prefix counts the six-byte entry after it, not its own four bytes. The prefix is
  // optional: the long list below has none.
  test::put32(prefixed, 6);
  test::put16(prefixed, 0x6801);
  test::put32(prefixed, 42);
  const auto entries = readClientProperties(prefixed);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, 0x6801);
  EXPECT_EQ(entries[0].second, 42);

  Bytes ragged = prefixed;
  ragged.push_back(0);
  // Eleven bytes are neither whole six-byte entries nor a prefix that matches the 7 bytes after
  // it, so nothing is returned.
  EXPECT_TRUE(readClientProperties(ragged).empty());

  Bytes many;
  for (int i = 0; i < 100; ++i) {
    test::put16(many, 0x2001);
    test::put32(many, static_cast<std::uint32_t>(i));
  }
  EXPECT_EQ(readClientProperties(many).size(), ESCHER_MAX_CLIENT_PROPERTIES);
}

TEST(EscherRecords, DrawingsGroupsAndSkippedShapes) {
  using namespace test;
  const Bytes rect =
      container(0xF004, {fsp(1, 1025, 0xA00), clientAnchor(0, 0, 12700, 12700), clientData(7)});
  // Differs from rect in flag 0x8, which makes the reader leave the shape out: three containers
  // give two shapes.
  const Bytes deleted = container(0xF004, {fsp(1, 1026, 0xA08), clientData(8)});
  // The first shape in a group container describes the group itself, with its coordinate rectangle
  // and sequence 9. Only the second becomes a child.
  const Bytes group = container(
      0xF003,
      {container(0xF004, {fsp(0, 1027, 0x201), fourInts(0xF009, 0, 0, 100, 100),
                          clientAnchor(0, 0, 127000, 127000), clientData(9)}),
       container(0xF004, {fsp(3, 1028, 0xA02), fourInts(0xF00F, 0, 0, 50, 50), clientData(10)})});
  ImportReportBuilder report;
  const DrawingLayer layer = readDrawingLayer(drawingStream({rect, deleted, group}), report);
  ASSERT_EQ(layer.drawings.size(), 1u);
  EXPECT_EQ(layer.drawings[0].id, 1u);
  const auto& shapes = layer.drawings[0].shapes;
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].sequence, 7u);
  EXPECT_EQ(shapes[0].shapeType, 1);
  EXPECT_TRUE(shapes[1].isGroup);
  EXPECT_EQ(shapes[1].sequence, 9u);
  ASSERT_TRUE(shapes[1].groupRect);
  ASSERT_EQ(shapes[1].children.size(), 1u);
  EXPECT_EQ(shapes[1].children[0].sequence, 10u);
  EXPECT_FALSE(report.has("escher.truncated"));
}

}  // namespace
}  // namespace brisle::import
