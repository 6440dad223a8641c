// The 128-bit hash and the date format of the document information.

#include <gtest/gtest.h>

#include "brisle/export/hash128.h"
#include "brisle/export/pdf_date.h"

namespace brisle::exporter {
namespace {

// These digests pin the algorithm itself, and the last check makes the byte overload agree with
// the text one.
TEST(Hash128, MatchesTheKnownValues) {
  EXPECT_EQ(toHex(hash128("abc")), "4664cddfca213a4917163fce9b53c858");
  EXPECT_EQ(toHex(hash128("")), "027ae52e1ca83f5f86fc3073982eea02");
  const std::uint8_t bytes[] = {'a', 'b', 'c'};
  EXPECT_EQ(hash128(std::span<const std::uint8_t>(bytes)), hash128("abc"));
}

TEST(Hash128, DependsOnEveryByteAndItsPosition) {
  EXPECT_NE(hash128("abd"), hash128("abc"));
  EXPECT_NE(hash128("bac"), hash128("abc"));
  // The explicit length keeps the trailing zero byte in the view; a plain C string would end
  // before it and hash as "abc".
  EXPECT_NE(hash128(std::string_view("abc\0", 4)), hash128("abc"));
}

TEST(PdfDate, WritesUtcWithoutOffset) {
  // Offsets are taken off to reach UTC: 15:07:09+01:00 and 09:37:09-04:30 both become 14:07:09.
  // Fractions are cut, not rounded, missing time fields count as zero, and text that is not wholly
  // a valid date falls back to the start of 2000.
  const std::pair<const char*, const char*> cases[] = {
      {"2024-03-05T14:07:09.000Z", "D:20240305140709Z"},
      {"2024-03-05T14:07:09Z", "D:20240305140709Z"},
      {"2024-03-05T15:07:09+01:00", "D:20240305140709Z"},
      {"2024-03-05T09:37:09-04:30", "D:20240305140709Z"},
      {"2024-03-05", "D:20240305000000Z"},
      {"2024-02-29T23:59:59.999Z", "D:20240229235959Z"},
      {"2024-03-05T14:07", "D:20240305140700Z"},
      {"", "D:20000101000000Z"},
      {"yesterday", "D:20000101000000Z"},
      {"2023-02-29", "D:20000101000000Z"},
      {"2024-13-01", "D:20000101000000Z"},
      {"2024-03-05T25:00:00Z", "D:20000101000000Z"},
      {"2024-03-05T14:07:09Zjunk", "D:20000101000000Z"},
  };
  for (const auto& [text, written] : cases)
    EXPECT_EQ(pdfDate(text), written) << text;
}

TEST(PdfDate, FromMillisecondsSinceTheEpoch) {
  EXPECT_EQ(pdfDate(0LL), "D:19700101000000Z");
  EXPECT_EQ(pdfDate(1709647629000LL), "D:20240305140709Z");
  // Times before the epoch must round down to borrow from the previous day.
  EXPECT_EQ(pdfDate(-1000LL), "D:19691231235959Z");
}

}  // namespace
}  // namespace brisle::exporter
