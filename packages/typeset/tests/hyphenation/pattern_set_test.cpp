// The compiled byte form: damaged bytes are refused, never read out of range.

#include "brisle/typeset/hyphenation/pattern_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace brisle::typeset {
namespace {

// Reads the whole file byte for byte; binary mode keeps the platform from translating line ends. A
// file that can't be opened gives an empty vector, not an error, which the size assertion in
// ReadsACompiledSet turns into a failure.
std::vector<std::uint8_t> readSet(const std::string& key) {
  std::ifstream in(std::string(BRISLE_HYPHENATION_DIR) + "/" + key + ".bhyp", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites four bytes in place, lowest byte first, so the value 2 at offset 4 becomes 02 00 00
// 00. The vector does not grow, so at + 4 must not pass its end.
void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(PatternSet, ReadsACompiledSet) {
  const auto bytes = readSet("en-us");
  ASSERT_GT(bytes.size(), 1000u);
  const PatternSet set = PatternSet::fromBytes(bytes);
  EXPECT_GT(set.nodeCount(), 4000u);
  EXPECT_EQ(set.exceptionCount(), 14u);
}

TEST(PatternSet, HyphenatorMarksEveryPoint) {
  auto set = std::make_shared<const PatternSet>(PatternSet::fromBytes(readSet("en-us")));
  const Hyphenator soft = makePatternHyphenator(set);
  EXPECT_EQ(soft(u"hyphenation"), u"hy\u00ADphen\u00ADation");
  EXPECT_EQ(soft(u"four"), u"four");
  EXPECT_EQ(soft(u""), u"");
  const Hyphenator visible = makePatternHyphenator(set, u'=', 3);
  EXPECT_EQ(visible(u"Hyphenation"), u"Hy=phen=ation");
  std::vector<std::size_t> offsets;
  // One unit over the longest word allowed gives no offsets at all, not the points of a shortened
  // word.
  set->hyphenationOffsets(std::u16string(MAX_HYPHENATED_WORD_LENGTH + 1, u'a'), 5, offsets);
  EXPECT_TRUE(offsets.empty());
}

TEST(PatternSet, RefusesDamagedHeaders) {
  const auto good = readSet("en-us");
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  // Each case spoils one 32-bit header field of an otherwise good set. Counts near the top of the
  // range matter because sums can wrap: 0xFFFFFFF0 plus 16 is 0 in 32 bits, which a careless
  // length check would accept.
  const Case cases[] = {
      {"magic", 0, 0x50485942},
      {"version", 4, 2},
      {"alphabet size", 8, 0xFFFFFFF0},
      {"alphabet size", 8, 70000},
      {"node count", 12, 0},
      {"node count", 12, 0x7FFFFFFF},
      {"vector count", 16, 0x7FFFFFFF},
      {"exception bytes", 20, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    putU32(bytes, c.at, c.value);
    EXPECT_THROW(PatternSet::fromBytes(bytes), HyphenationDataError) << c.what;
  }
  // The length must match exactly: even one spare zero byte after a good set is refused.
  auto longer = good;
  longer.push_back(0);
  EXPECT_THROW(PatternSet::fromBytes(longer), HyphenationDataError) << "trailing byte";
}

TEST(PatternSet, RefusesEveryTruncation) {
  const auto good = readSet("en-us");
  // Tries each length up to 512, then steps by 97 (609, 706 and so on) to keep the run short. The
  // full length is left out, since that set loads.
  for (std::size_t length = 0; length < good.size(); length += length < 512 ? 1 : 97) {
    EXPECT_THROW(PatternSet::fromBytes({good.data(), length}), HyphenationDataError) << length;
  }
}

// Flipped bytes either make the set refuse to load or leave a set whose
// hyphenation stays inside the word (the sanitizer build checks the reads).
TEST(PatternSet, SurvivesFlippedBytes) {
  const auto good = readSet("de-ch");
  // Raw engine draws rather than distributions, which differ between
  // standard libraries, so every build flips the same bytes.
  std::mt19937 random(20240611);
  const std::u16string words[] = {u"Silbentrennung", u"Schifffahrt", u"aaaaaaaaaaaaaaaaaaaaaaaa"};
  int loaded = 0;
  for (int round = 0; round < 400; ++round) {
    auto bytes = good;
    for (int flips = 0; flips < 3; ++flips)
      bytes[random() % good.size()] = static_cast<std::uint8_t>(random() & 0xFF);
    // Loading and refusing are both fine here, but only HyphenationDataError is caught, so another
    // exception type fails the test.
    try {
      const PatternSet set = PatternSet::fromBytes(bytes);
      ++loaded;
      std::vector<std::size_t> offsets;
      for (const auto& word : words) {
        set.hyphenationOffsets(word, 5, offsets);
        for (std::size_t offset : offsets)
          EXPECT_LT(offset, word.size());
      }
    } catch (const HyphenationDataError&) {
    }
  }
  // If every round were refused, the offset checks above would not have run, so at least one
  // damaged set has to load.
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace brisle::typeset
