// The glyph to CID map of CFF outlines.

#include <gtest/gtest.h>

#include "brisle/export/sfnt_summary.h"
#include "font_files.h"

namespace brisle::exporter {
namespace {

using testing::Bytes;
using testing::cffTable;

TEST(CffGidToCid, ReadsEveryCharsetFormat) {
  struct Case {
    const char* what;
    int glyphs;
    Bytes charset;
    std::vector<std::uint32_t> cids;
  };
  // Glyph 0 is always CID 0 and is not stored. Format 0 lists big-endian CIDs, so 1, 44 is 256 +
  // 44 = 300. Formats 1 and 2 store ranges as a first CID and the number that follow it, in one
  // byte or two: 0, 100, 1 covers 100 and 101.
  const Case cases[] = {
      {"format 0", 4, {0, 0, 10, 0, 20, 1, 44}, {0, 10, 20, 300}},
      {"format 1", 4, {1, 0, 100, 1, 0, 7, 0}, {0, 100, 101, 7}},
      {"format 2", 5, {2, 1, 0, 0, 3}, {0, 256, 257, 258, 259}},
      {"single glyph", 1, {0}, {0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cffGidToCid(cffTable(c.glyphs, true, c.charset)), c.cids) << c.what;
  }
}

TEST(CffGidToCid, PredefinedCharsetsAreIdentity) {
  // Offsets 0 to 2 select a predefined charset instead of pointing at data, so no charset bytes
  // are passed.
  for (int offset : {0, 1, 2}) {
    EXPECT_EQ(cffGidToCid(cffTable(3, true, {}, offset)), (std::vector<std::uint32_t>{0, 1, 2}));
  }
}

TEST(CffGidToCid, NameKeyedCffHasNoMap) {
  EXPECT_EQ(cffGidToCid(cffTable(3, false, {0, 0, 1, 0, 2})), std::nullopt);
  const auto pagella = testing::builtInFont("texgyrepagella-regular.otf");
  const auto table = getTable(*pagella, "CFF ");
  ASSERT_TRUE(table);
  EXPECT_EQ(cffGidToCid(*table), std::nullopt);
}

TEST(CffGidToCid, DamagedTablesAreRefused) {
  const Bytes whole = cffTable(4, true, {0, 0, 10, 0, 20, 1, 44});
  // Every third prefix length is tried, starting with an empty table; each must throw instead of
  // returning a partial map.
  for (std::size_t size = 0; size < whole.size(); size += 3) {
    const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
    EXPECT_THROW(cffGidToCid(cut), FontFormatError) << size;
  }
  EXPECT_THROW(cffGidToCid(cffTable(3, true, {7})), FontFormatError);  // unknown format
}

}  // namespace
}  // namespace brisle::exporter
