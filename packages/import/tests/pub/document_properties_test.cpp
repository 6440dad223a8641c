/*
 * Checks how a document's summary properties are read, using property sets built byte by byte.
 * propertySet lays out the header, the table of ids and offsets and the values, and the small
 * helpers after it each make one typed value to put in. The tests pass these bytes straight to
 * readSummaryInformation, or wrap them in a compound file for readDocumentProperties, which also
 * writes to a report. The last test reads real files and is skipped when they are absent.
 */
#include "brisle/import/pub/document_properties.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../compound/compound_builder.h"
#include "contents_builder.h"

namespace brisle::import {
namespace {

using namespace testing;

// A property set with one section holding the given (id, value bytes)
// properties; each value starts with its type.
Bytes propertySet(const std::vector<std::pair<std::uint32_t, Bytes>>& properties) {
  // The header fills 48 bytes, so the section starts at 48. Bytes 44 to 47 hold that offset, low
  // byte first.
  Bytes out(48, 0);
  out[0] = 0xFE;
  out[1] = 0xFF;
  const std::uint32_t section = 48;
  for (int i = 0; i < 4; ++i)
    out[44 + i] = static_cast<std::uint8_t>(section >> (8 * i));
  Bytes body;
  // Value offsets count from the start of the section, not of the stream: 8 bytes for the
  // section's size and property count, then 8 for each table entry. With two properties the first
  // value is at 24.
  std::uint32_t offset = 8 + 8 * static_cast<std::uint32_t>(properties.size());
  Bytes table;
  for (const auto& [id, value] : properties) {
    appendU32(table, id);
    appendU32(table, offset);
    body.insert(body.end(), value.begin(), value.end());
    offset += static_cast<std::uint32_t>(value.size());
  }
  // By now offset has moved past the last value, so it equals the size of the whole section.
  appendU32(out, offset);
  appendU32(out, static_cast<std::uint32_t>(properties.size()));
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Type 2 is a 16-bit integer; two zero bytes fill the value up to a multiple of 4. Page 65001 is
// above 32767, so it would turn negative if read as signed.
Bytes codePage(std::uint32_t page) {
  Bytes value;
  appendU32(value, 2);
  appendU16(value, page);
  appendU16(value, 0);
  return value;
}

// Type 30 counts bytes, including the closing zero but not the padding. "Title" has a count of 6
// and takes 4 + 4 + 6 = 14 bytes, padded to 16.
Bytes string8(const std::string& text) {
  Bytes value;
  appendU32(value, 30);
  appendU32(value, static_cast<std::uint32_t>(text.size() + 1));
  value.insert(value.end(), text.begin(), text.end());
  value.push_back(0);
  while (value.size() % 4 != 0)
    value.push_back(0);
  return value;
}

// Type 31 counts 16-bit units, again with the closing zero, so the text takes twice as many bytes
// as the count says.
Bytes string16(const std::u16string& text) {
  Bytes value;
  appendU32(value, 31);
  appendU32(value, static_cast<std::uint32_t>(text.size() + 1));
  for (const char16_t unit : text)
    appendU16(value, unit);
  appendU16(value, 0);
  while (value.size() % 4 != 0)
    value.push_back(0);
  return value;
}

Bytes fileTime(std::uint64_t ticks) {
  Bytes value;
  appendU32(value, 64);
  appendU32(value, static_cast<std::uint32_t>(ticks));
  appendU32(value, static_cast<std::uint32_t>(ticks >> 32));
  return value;
}

// A FILETIME counts steps of 100 ns from the start of 1601; this is its value at the start of
// 1970. A millisecond is 10,000 steps, hence the factor in the tests.
constexpr std::uint64_t TICKS_AT_1970 = 116444736000000000ULL;

TEST(DocumentProperties, ConvertsFileTimesToIsoDates) {
  EXPECT_EQ(fileTimeToIso(TICKS_AT_1970 + 10000000), "1970-01-01T00:00:01.000Z");
  EXPECT_EQ(fileTimeToIso(TICKS_AT_1970 + 1272890096789ULL * 10000), "2010-05-03T12:34:56.789Z");
  EXPECT_EQ(fileTimeToIso(TICKS_AT_1970), std::nullopt);  // not after 1970
  EXPECT_EQ(fileTimeToIso(0), std::nullopt);
  // Every FILETIME lies within 8.64 × 10^15 ms of 1970; the latest is in
  // year 60056, written with a sign as six digits.
  EXPECT_EQ(fileTimeToIso(~std::uint64_t{0}).value_or("").substr(0, 8), "+060056-");
  // 2000 is a leap year although it is divisible by 100, because it is also divisible by 400.
  EXPECT_EQ(fileTimeToIso(TICKS_AT_1970 + 951782400000ULL * 10000), "2000-02-29T00:00:00.000Z");
}

TEST(DocumentProperties, ReadsTheSummaryFields) {
  // Code page 1252 applies to the type 30 strings: E9 is é and 80 is the euro sign, which Latin-1
  // does not have. The type 31 subject is UTF-16 whatever the code page. The second time, 5, lies
  // in 1601 and so gives no date.
  const auto properties = readSummaryInformation(propertySet({
      {1, codePage(1252)},
      {2, string8("Caf\xE9 \x80")},
      {3, string16(u"Sub\u00e9ject")},
      {4, string8("Author")},
      {5, string8("one\0two")},
      {12, fileTime(TICKS_AT_1970 + 1272890096789ULL * 10000)},
      {13, fileTime(5)},
  }));
  ASSERT_TRUE(properties);
  EXPECT_EQ(properties->title, "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(properties->subject, "Sub\xC3\xA9ject");
  EXPECT_EQ(properties->author, "Author");
  EXPECT_EQ(properties->keywords, "one");
  EXPECT_EQ(properties->created, "2010-05-03T12:34:56.789Z");
  EXPECT_EQ(properties->modified, std::nullopt);
}

TEST(DocumentProperties, DecodesByCodePage) {
  const auto utf8 = readSummaryInformation(
      propertySet({{1, codePage(65001)}, {2, string8("\xC3\xA9t\xC3\xA9")}}));
  EXPECT_EQ(utf8->title, "\xC3\xA9t\xC3\xA9");
  // Under code page 1200 a type 30 string holds UTF-16, but its count is still in bytes: 4 for two
  // units. It is built by hand because string8 would add a single zero byte.
  Bytes wide;
  appendU32(wide, 30);
  appendU32(wide, 4);
  appendU16(wide, u'h');
  appendU16(wide, u'i');
  const auto utf16 = readSummaryInformation(propertySet({{1, codePage(1200)}, {2, wide}}));
  EXPECT_EQ(utf16->title, "hi");
}

TEST(DocumentProperties, NeverReadsOutsideTheStream) {
  EXPECT_FALSE(readSummaryInformation(Bytes{}));
  EXPECT_FALSE(readSummaryInformation(Bytes(100, 0)));
  // The value is the last 16 bytes, so its count starts 12 bytes before the end. The two writes
  // change it from 6 to 65535.
  Bytes set = propertySet({{2, string8("Title")}});
  // A string that claims more bytes than there are is cut at the end.
  set[set.size() - 12] = 0xFF;
  set[set.size() - 11] = 0xFF;
  EXPECT_EQ(readSummaryInformation(set)->title, "Title");
  // The section and property offsets point outside.
  Bytes outside = propertySet({{2, string8("Title")}});
  // The section offset becomes 240 in a set of 80 bytes. Without a section there is nothing to
  // return.
  outside[44] = 0xF0;
  EXPECT_FALSE(readSummaryInformation(outside));
  Bytes property = propertySet({{2, string8("Title")}});
  // 48 + 12 is the low byte of the first table entry's offset, after the section's size and count
  // and the id. Only this property is lost, so a result still comes back with an empty title.
  property[48 + 12] = 0xF0;
  EXPECT_EQ(readSummaryInformation(property)->title, "");
  // Cut anywhere, the set reads without failing.
  const Bytes whole =
      propertySet({{1, codePage(1252)}, {2, string8("Title")}, {12, fileTime(TICKS_AT_1970 + 1)}});
  // The results are ignored: the check is that no length from 0 to one byte short makes the call
  // throw or crash.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    readSummaryInformation(std::span(whole).first(length));
  }
}

TEST(DocumentProperties, ADamagedStreamIsReported) {
  auto good = buildCompound({{"\x05SummaryInformation", propertySet({{4, string8("Me")}})}});
  auto container = readCompoundFile(good.bytes);
  // One report serves all three containers, so the damaged one has to come last; the earlier
  // checks rely on no entry having been made yet.
  ImportReportBuilder report;
  EXPECT_EQ(readDocumentProperties(container, report).author, "Me");
  EXPECT_FALSE(report.has("meta.damaged"));

  auto none = buildCompound({{"Contents", Bytes(10, 0)}});
  auto withoutStream = readCompoundFile(none.bytes);
  EXPECT_EQ(readDocumentProperties(withoutStream, report).author, "");
  EXPECT_FALSE(report.has("meta.damaged"));

  auto bad = buildCompound({{"\x05SummaryInformation", Bytes(60, 7)}});
  auto damaged = readCompoundFile(bad.bytes);
  readDocumentProperties(damaged, report);
  ASSERT_TRUE(report.has("meta.damaged"));
  const auto entries = report.build().entries;
  EXPECT_EQ(entries.at(0).severity, ReportSeverity::Info);
  EXPECT_EQ(entries.at(0).message, "Document properties could not be read.");
}

TEST(DocumentProperties, CorpusMetadataFiles) {
  namespace fs = std::filesystem;
  for (const char* name : {"mspubtest-v10.0-metadata.pub", "mspubtest-v11.0-metadata.pub",
                           "mspubtest-v14.0-metadata.pub"}) {
    const fs::path path = fs::path(BRISLE_CORPUS_DIR) / "pub" / name;
    // The skip leaves the whole test, so one absent file also ends the checks for the names after
    // it.
    if (!fs::exists(path)) GTEST_SKIP() << "no corpus";
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto container = readCompoundFile(bytes);
    ImportReportBuilder report;
    const auto properties = readDocumentProperties(container, report);
    EXPECT_EQ(properties.title, "Title") << name;
    EXPECT_EQ(properties.author, "Author") << name;
    EXPECT_EQ(properties.subject, "Subject") << name;
    EXPECT_EQ(properties.keywords, "Keywords") << name;
    EXPECT_FALSE(report.has("meta.damaged")) << name;
  }
}

}  // namespace
}  // namespace brisle::import
