/*
 * Checks the compound file reader against files made by buildCompound. Pattern bytes go in, a test
 * may patch a field or a link, and the outcome is compared with the same pattern or turned into an
 * error text by openError or streamError. The reader keeps a view of the bytes it is given, so a
 * test that goes on using an opened file holds the built one in a local. A file with a bad stream
 * size or a looping mini stream still opens and fails only when a stream is read, hence the two
 * helpers.
 */
#include "brisle/import/compound/compound_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "compound_builder.h"

namespace brisle::import {
namespace {

using testing::buildCompound;
using testing::BuiltCompound;
using testing::CompoundBuildOptions;
using testing::CompoundStreamSpec;

constexpr std::uint32_t END_OF_CHAIN = 0xFFFFFFFE;

// The last term keeps sectors apart. The i * 7 part repeats every 256 bytes, so without i / 251
// all full 512-byte sectors of a stream would be equal and a swapped one would pass; with it, byte
// 512 is seed + 2.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
  return bytes;
}

// Only CfbError becomes text; another exception type gets through and fails the calling test.
std::string openError(const std::vector<std::uint8_t>& bytes) {
  try {
    readCompoundFile(bytes);
  } catch (const CfbError& error) {
    return error.what();
  }
  return "opened";
}

// Opening is inside the try as well, so its errors are returned too. A path that is not found
// gives "read", because the returned optional is not looked at.
std::string streamError(const std::vector<std::uint8_t>& bytes, const std::string& path) {
  try {
    auto file = readCompoundFile(bytes);
    file.stream(path);
  } catch (const CfbError& error) {
    return error.what();
  }
  return "read";
}

// Puts 700 and 100 bytes in the mini stream and 5000 in regular sectors; the empty stream takes
// none. In 512-byte sectors the file is: FAT 0, mini FAT 1, mini stream 2 and 3,
// Quill/QuillSub/CONTENTS 4 to 13, directory 14 and 15. The damage tests below depend on these
// sizes.
BuiltCompound publisherLike() {
  return buildCompound({{"Contents", pattern(700, 1)},
                        {"Quill/QuillSub/CONTENTS", pattern(5000, 2)},
                        {"Escher/EscherStm", pattern(100, 3)},
                        {"Escher/EscherDelayStm", {}}});
}

TEST(CompoundFile, ListsStoragesAndStreamsSortedByPath) {
  const auto built = publisherLike();  // the reader keeps a view of these bytes
  auto file = readCompoundFile(built.bytes);
  std::vector<std::string> listed;
  for (const auto& entry : file.entries()) {
    listed.push_back(entry.path + " " + std::string(compoundEntryTypeName(entry.type)) + " " +
                     std::to_string(entry.size));
  }
  // Sorted, although the directory holds Quill before Escher; the root entry is not listed.
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "Contents stream 700", "Escher storage 0", "Escher/EscherDelayStm stream 0",
                        "Escher/EscherStm stream 100", "Quill storage 0",
                        "Quill/QuillSub storage 0", "Quill/QuillSub/CONTENTS stream 5000"}));
  EXPECT_EQ(file.skipped(), 0u);
}

TEST(CompoundFile, ReadsStreamsByPathIgnoringCase) {
  const auto built = publisherLike();  // the reader keeps a view of these bytes
  auto file = readCompoundFile(built.bytes);
  EXPECT_EQ(file.stream("quill/quillsub/contents"), pattern(5000, 2));
  EXPECT_EQ(file.stream("CONTENTS"), pattern(700, 1));
  EXPECT_EQ(file.stream("Escher/EscherStm"), pattern(100, 3));
  // An empty stream is found and has no bytes, unlike a missing one, which gives no value.
  EXPECT_EQ(file.stream("Escher/EscherDelayStm"), std::vector<std::uint8_t>{});
  EXPECT_EQ(file.stream("Escher"), std::nullopt);  // a storage is not a stream
  EXPECT_EQ(file.stream("Missing"), std::nullopt);
  EXPECT_TRUE(file.hasStream("escher/escherstm"));
  EXPECT_EQ(file.streamSize("Quill/QuillSub/Contents"), 5000u);
}

TEST(CompoundFile, StreamsBelowTheCutoffLiveInTheMiniStream) {
  // The builder stores 4095 bytes in mini sectors and 4096 in regular ones;
  // reading either from the wrong place would give other bytes.
  auto built = buildCompound({{"Small", pattern(4095, 5)}, {"Large", pattern(4096, 6)}});
  auto file = readCompoundFile(built.bytes);
  EXPECT_EQ(file.stream("Small"), pattern(4095, 5));
  EXPECT_EQ(file.stream("Large"), pattern(4096, 6));

  // The builder must keep the real cutoff, as with 0 it would put the stream in regular sectors.
  // Only the header is patched to 0 afterwards.
  CompoundBuildOptions zeroCutoff;
  zeroCutoff.miniStreamCutoff = 4096;
  auto again = buildCompound({{"Small", pattern(4095, 5)}}, zeroCutoff);
  again.putU32(56, 0);  // 0 means the default of 4096
  EXPECT_EQ(readCompoundFile(again.bytes).stream("Small"), pattern(4095, 5));
}

TEST(CompoundFile, FourKilobyteSectorsInAVersion3Header) {
  CompoundBuildOptions options;
  options.sectorShift = 12;
  // The major version stays 3. 9000 bytes take three sectors of 4096, while the 10 bytes still go
  // into a 64-byte mini sector.
  auto built = buildCompound({{"Contents", pattern(9000, 7)}, {"Tiny", pattern(10, 8)}}, options);
  auto file = readCompoundFile(built.bytes);
  EXPECT_EQ(file.stream("Contents"), pattern(9000, 7));
  EXPECT_EQ(file.stream("Tiny"), pattern(10, 8));
}

TEST(CompoundFile, RecognisesOnlySignedInputsOfAtLeast512Bytes) {
  auto bytes = publisherLike().bytes;
  EXPECT_TRUE(isCompoundFile(bytes));
  EXPECT_FALSE(isCompoundFile(std::span(bytes).first(511)));
  EXPECT_EQ(openError(std::vector(bytes.begin(), bytes.begin() + 511)),
            "Not a compound file (bad signature)");
  bytes[0] = 0xD1;
  EXPECT_FALSE(isCompoundFile(bytes));
}

// One way to break a freshly built file, and the exact message that opening must then give. The
// first field only labels a failed expectation.
struct OpenFailure {
  const char* what;
  std::function<void(BuiltCompound&)> damage;
  const char* message;
};

TEST(CompoundFile, RefusesDamagedContainersWithTheReason) {
  // The values are chosen against the 16 sectors and 8 directory entries of publisherLike: 5000
  // FAT sectors cannot fit, sector 4000 lies outside, and there is no entry 77.
  const std::vector<OpenFailure> cases = {
      {"signature", [](BuiltCompound& f) { f.bytes[7] = 0; },
       "Not a compound file (bad signature)"},
      {"byte order", [](BuiltCompound& f) { f.putU16(28, 0xFEFF); }, "Bad byte-order mark"},
      {"sector shift", [](BuiltCompound& f) { f.putU16(30, 10); }, "Unsupported sector size 2^10"},
      {"mini shift", [](BuiltCompound& f) { f.putU16(32, 7); }, "Unsupported mini sector size 2^7"},
      {"FAT count", [](BuiltCompound& f) { f.putU32(44, 5000); },
       "FAT sector count exceeds file size"},
      {"FAT marker", [](BuiltCompound& f) { f.putU32(76, 0xFFFFFFFA); }, "Invalid FAT sector"},
      {"FAT outside", [](BuiltCompound& f) { f.putU32(76, 4000); }, "Sector 4000 out of range"},
      {"no directory", [](BuiltCompound& f) { f.putU32(48, END_OF_CHAIN); }, "Empty directory"},
      {"directory outside", [](BuiltCompound& f) { f.putU32(48, 0xFFFFFFFB); },
       "directory: sector 4294967291 out of range"},
      {"root type", [](BuiltCompound& f) { f.bytes[f.entryOffset(0) + 66] = 1; },
       "Missing root entry"},
      {"child link", [](BuiltCompound& f) { f.putU32(f.entryOffset(0) + 76, 77); },
       "Directory link out of range"},
      {"link to root", [](BuiltCompound& f) { f.putU32(f.entryOffset(1) + 72, 0); },
       "Directory link out of range"},
      {"sibling loop",
       [](BuiltCompound& f) {
         // Offset 72 is the right sibling: the entry becomes its own next sibling.
         f.putU32(f.entryOffset(f.entryIds.at("Escher/EscherStm")) + 72,
                  f.entryIds.at("Escher/EscherStm"));
       },
       "Cycle in directory tree"},
      {"child loop",
       [](BuiltCompound& f) {
         // Offset 76 is the child: QuillSub now contains its own parent.
         f.putU32(f.entryOffset(f.entryIds.at("Quill/QuillSub")) + 76, f.entryIds.at("Quill"));
       },
       "Cycle in directory tree"},
      {"directory cycle",
       [](BuiltCompound& f) {
         // The directory's first sector names itself as the next, 14 to 14, so the chain does not
         // reach its second.
         f.putU32(f.fatEntryOffset(f.firstDirectorySector), f.firstDirectorySector);
       },
       "directory: cycle in sector chain"},
  };
  for (const auto& failure : cases) {
    auto built = publisherLike();
    failure.damage(built);
    EXPECT_EQ(openError(built.bytes), failure.message) << failure.what;
  }
}

// A file large enough for 110 FAT sectors, the first count that needs the
// DIFAT chain. The DIFAT sector (a zeroed data sector of "Big") names
// sector 0 as every further FAT sector, which is valid if meaningless.
BuiltCompound withDifat(std::uint32_t difatSector, std::uint32_t nextDifat) {
  // 250 data sectors, one directory sector and two FAT sectors make 253, so FAT counts of 110 and
  // 237 do not exceed the file. Big lies in sectors 2 to 251, and difatSector has to be one of
  // these.
  auto built = buildCompound({{"Big", pattern(250 * 512, 9)}});
  std::fill_n(built.bytes.begin() + static_cast<std::ptrdiff_t>(built.sectorOffset(difatSector)),
              512, 0);
  const std::uint32_t ownFatSectors = built.getU32(44);
  built.putU32(44, 110);
  // The builder's own FAT sectors stay first; sector 0 stands in for the rest.
  for (std::uint32_t i = ownFatSectors; i < 109; ++i)
    built.putU32(76 + 4 * i, 0);
  built.putU32(68, difatSector);
  built.putU32(72, 2);
  // A 512-byte DIFAT sector holds 127 FAT sector numbers, and its last four bytes link to the next
  // one.
  built.putU32(built.sectorOffset(difatSector) + 508, nextDifat);
  return built;
}

TEST(CompoundFile, FollowsTheDifatChainWithGuards) {
  // One DIFAT sector supplies the 110th FAT sector.
  auto enough = withDifat(20, END_OF_CHAIN);
  EXPECT_EQ(openError(enough.bytes), "opened");

  auto cycle = withDifat(20, 20);
  // 109 numbers in the header and 127 in one DIFAT sector give 236, so a count of 237 forces the
  // reader on to the next link, here the same sector again.
  cycle.putU32(44, 110 + 127);
  EXPECT_EQ(openError(cycle.bytes), "Cycle in DIFAT chain");

  auto truncated = withDifat(20, END_OF_CHAIN);
  truncated.putU32(44, 110 + 127);
  EXPECT_EQ(openError(truncated.bytes), "Truncated DIFAT");

  auto outside = withDifat(20, 3000);
  outside.putU32(44, 110 + 127);
  EXPECT_EQ(openError(outside.bytes), "Sector 3000 out of range");
}

TEST(CompoundFile, StreamChainsAreBoundedAndCycleGuarded) {
  auto built = publisherLike();
  const std::uint32_t start = built.startSectors.at("Quill/QuillSub/CONTENTS");
  // The second sector points back to the first.
  built.putU32(built.fatEntryOffset(start + 1), start);
  EXPECT_EQ(streamError(built.bytes, "Quill/QuillSub/CONTENTS"),
            "Quill/QuillSub/CONTENTS: cycle in sector chain");

  auto special = publisherLike();
  // 0xFFFFFFFC is 4294967292 in the message. The request below is in lower case, but the message
  // gives the path as stored.
  special.putU32(special.fatEntryOffset(start), 0xFFFFFFFC);
  EXPECT_EQ(streamError(special.bytes, "quill/quillsub/contents"),
            "Quill/QuillSub/CONTENTS: sector 4294967292 out of range");

  auto beyondTable = publisherLike();
  beyondTable.putU32(
      beyondTable.entryOffset(beyondTable.entryIds.at("Quill/QuillSub/CONTENTS")) + 116, 100000);
  EXPECT_EQ(streamError(beyondTable.bytes, "Quill/QuillSub/CONTENTS"),
            "Quill/QuillSub/CONTENTS: sector 100000 out of range");

  // A chain inside the FAT that leaves the file.
  auto beyondFile = publisherLike();
  // The single FAT sector has 128 entries for a file of 16 sectors, so 120 has an entry but no
  // data. The chain itself is valid, and the message has no path in front.
  beyondFile.putU32(beyondFile.fatEntryOffset(start), 120);
  beyondFile.putU32(beyondFile.fatEntryOffset(120), END_OF_CHAIN);
  EXPECT_EQ(streamError(beyondFile.bytes, "Quill/QuillSub/CONTENTS"), "Sector 120 out of range");

  // A chain that ends early gives the sectors it has.
  auto shortChain = publisherLike();
  shortChain.putU32(shortChain.fatEntryOffset(start), END_OF_CHAIN);
  auto file = readCompoundFile(shortChain.bytes);
  auto bytes = file.stream("Quill/QuillSub/CONTENTS");
  ASSERT_TRUE(bytes);
  const auto expected = pattern(5000, 2);
  // One sector of the ten is left, so 512 of the 5000 bytes come back, without an error.
  EXPECT_EQ(*bytes, std::vector(expected.begin(), expected.begin() + 512));
}

TEST(CompoundFile, MiniStreamChainsAreGuardedToo) {
  auto built = buildCompound({{"A", pattern(200, 1)}, {"B", pattern(100, 2)}});
  auto miniFatOffset = [&](std::uint32_t n) {
    return built.sectorOffset(built.getU32(60)) + 4 * n;
  };
  const std::uint32_t start = built.startSectors.at("A");
  // A takes mini sectors 0 to 3. Entry 2 now names 1, so the chain runs 0, 1, 2, 1.
  built.putU32(miniFatOffset(start + 2), start + 1);
  EXPECT_EQ(streamError(built.bytes, "A"), "A: cycle in sector chain");

  auto outside = buildCompound({{"A", pattern(200, 1)}});
  outside.putU32(outside.sectorOffset(outside.getU32(60)) + 4 * 1, 200);
  EXPECT_EQ(streamError(outside.bytes, "A"), "A: sector 200 out of range");

  // Mini sector 5 is inside the mini FAT's sector (128 entries) but beyond
  // the 256-byte mini stream.
  auto beyond = buildCompound({{"A", pattern(200, 1)}});
  beyond.putU32(beyond.sectorOffset(beyond.getU32(60)) + 4 * 1, 5);
  beyond.putU32(beyond.sectorOffset(beyond.getU32(60)) + 4 * 5, END_OF_CHAIN);
  EXPECT_EQ(streamError(beyond.bytes, "A"), "A: mini sector 5 out of range");

  auto noMiniFat = buildCompound({{"A", pattern(200, 1)}});
  // Without a mini FAT the table is empty, and even the first mini sector of A, 0, is outside it.
  noMiniFat.putU32(60, END_OF_CHAIN);
  EXPECT_EQ(streamError(noMiniFat.bytes, "A"), "A: sector 0 out of range");

  // The mini stream itself is a regular chain: a loop in it fails every
  // small stream, and keeps failing without being read again.
  auto loop = buildCompound({{"A", pattern(3000, 1)}, {"B", pattern(10, 2)}});
  // Offset 116 of entry 0 is where the mini stream starts. A fills 47 mini sectors and B one, 3072
  // bytes in six regular sectors, so rootStart + 2 is inside the chain.
  const std::uint32_t rootStart = loop.getU32(loop.entryOffset(0) + 116);
  loop.putU32(loop.fatEntryOffset(rootStart + 2), rootStart);
  auto file = readCompoundFile(loop.bytes);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW(file.stream("B"), CfbError);
  }
  try {
    file.stream("A");
  } catch (const CfbError& error) {
    EXPECT_STREQ(error.what(), "mini stream: cycle in sector chain");
  }
}

TEST(CompoundFile, SizesBeyondTheFileFailOnReading) {
  CompoundBuildOptions version4;
  version4.majorVersion = 4;
  version4.sectorShift = 12;
  auto built = buildCompound({{"Contents", pattern(5000, 1)}}, version4);
  // Offset 124 is the high half of the size, so the entry now claims 4294967296 + 5000 bytes. The
  // file still opens, and the listing shows 2^53 - 1 instead.
  built.putU32(built.entryOffset(built.entryIds.at("Contents")) + 124, 1);
  auto file = readCompoundFile(built.bytes);
  EXPECT_EQ(file.entries().front().size, (std::uint64_t{1} << 53) - 1);
  EXPECT_EQ(streamError(built.bytes, "contents"), "Stream 'Contents' is larger than the file");

  // Version 3 leaves the high word undefined.
  auto v3 = buildCompound({{"Contents", pattern(5000, 1)}});
  v3.putU32(v3.entryOffset(v3.entryIds.at("Contents")) + 124, 1);
  EXPECT_EQ(readCompoundFile(v3.bytes).stream("Contents"), pattern(5000, 1));

  auto tooLarge = buildCompound({{"Contents", pattern(5000, 1)}});
  tooLarge.putU32(tooLarge.entryOffset(tooLarge.entryIds.at("Contents")) + 120, 0x7FFFFFFF);
  EXPECT_EQ(streamError(tooLarge.bytes, "Contents"), "Stream 'Contents' is larger than the file");
}

TEST(CompoundFile, DataCutAtTheEndOfTheFileComesBackShort) {
  auto built = buildCompound({{"Contents", pattern(5000, 1)}});
  // Move the stream's last sector to a new sector at the end of the file,
  // then cut that sector in half.
  const std::uint32_t start = built.startSectors.at("Contents");
  const std::uint32_t last = start + 9;  // 5000 bytes take 10 sectors
  // Number of the sector about to be added. The file has 13 * 512 bytes, header included, so it is
  // 12; taken after the insert, it would be one too high.
  const auto appended = static_cast<std::uint32_t>(built.bytes.size() / 512 - 1);
  // Copied out first, because a vector may not insert a range of its own elements.
  const auto lastBytes = std::vector(built.bytes.begin() + built.sectorOffset(last),
                                     built.bytes.begin() + built.sectorOffset(last) + 512);
  built.bytes.insert(built.bytes.end(), lastBytes.begin(), lastBytes.end());
  built.putU32(built.fatEntryOffset(last - 1), appended);
  built.putU32(built.fatEntryOffset(appended), END_OF_CHAIN);
  // The stream's last 392 bytes lie at the front of that sector, and 256 of them remain, which
  // makes 4864 in all.
  built.bytes.resize(built.bytes.size() - 256);

  auto file = readCompoundFile(built.bytes);
  auto bytes = file.stream("Contents");
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), 9 * 512 + 256u);
  const auto expected = pattern(5000, 1);
  EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), expected.begin()));
}

// A storage chain nested as deep as `levels`, with one stream at the bottom.
std::string nestedPath(int levels) {
  std::string path;
  for (int i = 0; i < levels; ++i)
    path += "S" + std::to_string(i) + "/";
  return path + "Leaf";
}

TEST(CompoundFile, DeepStoragesAreListedButTheirChildrenSkipped) {
  // Below 15 storages the leaf is still found. With 16, the last storage is listed but not
  // entered.
  const auto fifteenDeep = buildCompound({{nestedPath(15), pattern(10, 1)}});
  auto fifteen = readCompoundFile(fifteenDeep.bytes);
  EXPECT_EQ(fifteen.skipped(), 0u);
  EXPECT_TRUE(fifteen.hasStream(nestedPath(15)));

  const auto sixteenDeep = buildCompound({{nestedPath(16), pattern(10, 1)}});
  auto sixteen = readCompoundFile(sixteenDeep.bytes);
  EXPECT_EQ(sixteen.skipped(), 1u);
  EXPECT_FALSE(sixteen.hasStream(nestedPath(16)));
  EXPECT_EQ(sixteen.entries().size(), 16u);  // every storage, no stream
}

TEST(CompoundFile, ALaterStreamWithTheSamePathReplacesAnEarlierOne) {
  auto built = buildCompound({{"Data", pattern(10, 1)}, {"DATA", pattern(20, 2)}});
  auto file = readCompoundFile(built.bytes);
  // The builder tells paths apart by case, so both get an entry, and the listing keeps both
  // although a lookup finds one.
  EXPECT_EQ(file.entries().size(), 2u);
  // The walk pops the right sibling last, so "DATA" is the later one.
  EXPECT_EQ(file.stream("data")->size(), 20u);
}

TEST(CompoundFile, IgnoresEntriesOfOtherTypesButFollowsTheirSiblings) {
  auto built = buildCompound({{"A", pattern(10, 1)}, {"B", pattern(10, 2)}});
  // The root's child link leads to A, and B hangs from A's right link alone, so B is found only if
  // the walk goes on past A.
  built.bytes[built.entryOffset(built.entryIds.at("A")) + 66] = 0;  // unallocated
  auto file = readCompoundFile(built.bytes);
  ASSERT_EQ(file.entries().size(), 1u);
  EXPECT_EQ(file.entries()[0].path, "B");
}

}  // namespace
}  // namespace brisle::import
