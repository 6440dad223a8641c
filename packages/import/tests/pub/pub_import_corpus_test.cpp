// The whole Publisher import over the shared corpus: each file becomes a
// publication with the pages and page size it declares (as an independent
// reader, pub2xhtml, also finds them), or is refused with the message and
// kind of its case. None may crash, hang or run out of its import budget.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "brisle/import/errors.h"
#include "brisle/import/pub/pub_import.h"

namespace brisle::import {
namespace {

namespace fs = std::filesystem;

// Walks the corpus folder and checks importPub on each Publisher file against one table of
// expected outcomes. The table is keyed by the path relative to the folder, and a row holds either
// a page count and size or a refusal. A successful import is compared field by field, a
// PubFormatError by message and kind. Both branches read the same row, so an outcome of the wrong
// sort fails on the refusal text. The count at the end ties table and folder together, so adding
// or removing a corpus file means changing the table too.
constexpr const char* TOO_OLD =
    "This file was saved by Publisher 2000 or earlier, which is not supported. Open it in a newer "
    "Publisher and save it again.";

// A file that opens leaves both strings empty, and a refused one leaves the numbers at zero. Rows
// are filled by position, so the order of the fields must match opens(), tooOld() and the row
// spelled out at the end of the table.
struct Expected {
  std::string refusal;  // empty when the file opens
  std::string kind;
  std::size_t pages = 0;
  double widthPt = 0;
  double heightPt = 0;
};

// Points, 72 to the inch: Letter is 8.5 × 72 = 612 by 11 × 72 = 792, and A4 is 210 mm / 25.4 × 72
// = 595.276 by 841.89.
constexpr double LETTER_W = 612, LETTER_H = 792, A4_W = 595.276, A4_H = 841.89;

Expected opens(std::size_t pages, double width, double height) {
  return {"", "", pages, width, height};
}
Expected tooOld() {
  return {TOO_OLD, "tooOld"};
}

// Built once, on the first call, and returned by reference, so iterators from separate calls
// belong to the same map and can be compared.
const std::map<std::string, Expected>& expectations() {
  static const std::map<std::string, Expected> table = {
      {"aspose-computer-classes-flyer.pub", opens(1, LETTER_W, LETTER_H)},
      {"aspose-easter-egg-hunt-flyer.pub", opens(1, LETTER_W, LETTER_H)},
      {"aspose-halloween-flyer.pub", opens(1, LETTER_W, LETTER_H)},
      {"lo-fdo59355-1.pub", tooOld()},
      {"mspubtest-v1.0-CALEND1.PUB", tooOld()},
      {"mspubtest-v1.0-EMPTY1.PUB", tooOld()},
      {"mspubtest-v1.0-EMPTY1A.PUB", tooOld()},
      {"mspubtest-v10.0-metadata.pub", opens(1, LETTER_W, LETTER_H)},
      {"mspubtest-v10.0-tables.pub", opens(1, LETTER_W, LETTER_H)},
      {"mspubtest-v11.0-metadata.pub", opens(1, LETTER_W, LETTER_H)},
      {"mspubtest-v11.0-tables.pub", opens(1, LETTER_W, LETTER_H)},
      {"mspubtest-v12.0-REG-TXT1-pub97-to-pub2007-with-pub2007.pub", opens(1, LETTER_W, LETTER_H)},
      {"mspubtest-v12.0-fonts.pub", opens(1, A4_W, A4_H)},
      {"mspubtest-v14.0-REG-TST2-pub2010.pub", opens(4, LETTER_W, LETTER_H)},
      {"mspubtest-v14.0-metadata.pub", opens(1, LETTER_W, LETTER_H)},
      {"mspubtest-v2.0-empty3.pub", tooOld()},
      {"mspubtest-v2.0-empty3A.pub", tooOld()},
      {"mspubtest-v2.0-essai3.pub", tooOld()},
      {"mspubtest-v2.0-origami.pub", tooOld()},
      {"mspubtest-v2.0-reg-txt1.pub", tooOld()},
      {"mspubtest-v2.0-wizard3.pub", tooOld()},
      {"mspubtest-v3.0-essai3A.PUB", tooOld()},
      {"mspubtest-v3.0-essaiv3.PUB", tooOld()},
      {"mspubtest-v3.0-tablev3.PUB", tooOld()},
      {"mspubtest-v3.0-testv3.PUB", tooOld()},
      {"mspubtest-v8.0-essai97.pub", tooOld()},
      {"mspubtest-v8.0-wizard97.pub", tooOld()},
      {"mspubtest-v8.5-essai98.pub", tooOld()},
      {"mspubtest-v8.5-pub98.t2.pub", tooOld()},
      {"mspubtest-v8.5-pub98t1.pub", tooOld()},
      {"mspubtest-v8.5-wizard98.pub", tooOld()},
      {"mspubtest-v9.0-text-format.pub", tooOld()},
      {"mspubtest-v9.0-text-style.pub", tooOld()},
      {"poi-51318.pub", opens(1, LETTER_W, LETTER_H)},
      {"poi-LinkAt0And10.pub", opens(1, A4_W, A4_H)},
      {"poi-LinkAt10.pub", opens(1, A4_W, A4_H)},
      {"poi-LinkAt10And20And30And40.pub", opens(1, A4_W, A4_H)},
      {"poi-LinkAt10Longer.pub", opens(1, A4_W, A4_H)},
      {"poi-LinkAt20.pub", opens(1, A4_W, A4_H)},
      {"poi-Sample.pub", opens(2, A4_W, A4_H)},
      {"poi-Sample2.pub", opens(2, A4_W, A4_H)},
      {"poi-Sample2000.pub", tooOld()},
      {"poi-Sample2_2010.pub", opens(2, A4_W, A4_H)},
      {"poi-Sample3.pub", opens(2, A4_W, A4_H)},
      {"poi-Sample4.pub", opens(2, A4_W, A4_H)},
      {"poi-Sample4_2010.pub", opens(2, A4_W, A4_H)},
      {"poi-Sample98.pub", tooOld()},
      {"poi-SampleBrochure.pub", opens(2, A4_H, A4_W)},
      {"poi-Sample_2010.pub", opens(2, A4_W, A4_H)},
      {"poi-Simple.pub", opens(1, A4_W, A4_H)},
      {"malformed/lo-EDB-22310-1.pub", opens(2, LETTER_W, LETTER_H)},
      {"malformed/lo-EDB-29664-1.pub", opens(7, 420.9, 595.2)},
      {"malformed/poi-clusterfuzz-testcase-minimized-POIHPBFFuzzer-4701121678278656.pub",
       {"Not a Publisher 2003+ file (no 'Quill/QuillSub/CONTENTS' stream).", "notPub"}},
  };
  return table;
}

std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PubImportCorpus, EveryFileOpensWithItsPagesOrIsRefusedForItsReason) {
  const fs::path dir = fs::path(BRISLE_CORPUS_DIR) / "pub";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::size_t seen = 0;
  for (const auto& item : fs::recursive_directory_iterator(dir)) {
    const std::string extension = item.path().extension().string();
    if (!item.is_regular_file() || (extension != ".pub" && extension != ".PUB")) continue;
    // Forward slashes on every platform, so that a file in a subfolder matches a key such as
    // malformed/lo-EDB-22310-1.pub.
    const std::string name = fs::relative(item.path(), dir).generic_string();
    SCOPED_TRACE(name);
    const auto expected = expectations().find(name);
    // This has to be an ASSERT: it leaves the test here, before the end iterator would be
    // dereferenced below.
    ASSERT_NE(expected, expectations().end()) << "a corpus file without an expectation";
    ++seen;
    const Expected& e = expected->second;
    const auto bytes = readFile(item.path());
    try {
      const DocumentImportResult result = importPub(bytes, item.path().filename().string());
      // Reached when the import did not throw, so a row with a refusal fails here, its text being
      // non-empty.
      EXPECT_EQ(e.refusal, "") << "opened";
      EXPECT_EQ(result.report.source.fileName, item.path().filename().string());
      EXPECT_EQ(result.report.source.publisherVersion, "2002+");
      EXPECT_EQ(result.doc["pages"].size(), e.pages);
      EXPECT_NEAR(result.doc["setup"]["width"].asNumber(), e.widthPt, 0.01);
      EXPECT_NEAR(result.doc["setup"]["height"].asNumber(), e.heightPt, 0.01);
      // Searching from position 0, rfind can match just at the start: it gives 0 for a code that
      // begins with "limits." and npos otherwise. A file that opens must not have hit a limit on
      // the way.
      for (const ReportEntry& entry : result.report.entries)
        EXPECT_NE(entry.code.rfind("limits.", 0), 0u) << entry.code;
    } catch (const PubFormatError& error) {
      EXPECT_EQ(error.what(), e.refusal);
      EXPECT_EQ(error.kind(), e.kind);
    }
  }
  // Each file seen had a row and paths are unique, so equal counts mean that no row is left
  // without its file.
  EXPECT_EQ(seen, expectations().size());
}

}  // namespace
}  // namespace brisle::import
