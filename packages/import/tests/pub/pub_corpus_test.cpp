// Every Publisher file of the shared corpus, from version 1.0 to 2010, and
// the damaged ones: each is opened (2002 and later) or refused with the
// message for its case, and none may crash or hang.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "brisle/import/errors.h"
#include "brisle/import/pub/page_setup.h"
#include "brisle/import/pub/pub_file.h"

namespace brisle::import {
namespace {

namespace fs = std::filesystem;

// Compared with the thrown message as a whole, so any change of wording has to be made here too.
constexpr const char* TOO_OLD =
    "This file was saved by Publisher 2000 or earlier, which is not supported. Open it in a newer "
    "Publisher and save it again.";

// BRISLE_CORPUS_DIR has to be defined for the build; the tests skip themselves when the files are
// not there.
fs::path corpusDir() {
  return fs::path(BRISLE_CORPUS_DIR) / "pub";
}

// A file that cannot be opened gives an empty result rather than an error, so callers make sure
// that it exists first. Binary mode keeps the bytes from being changed as line ends on platforms
// that convert them.
std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What one corpus file must give. A row such as {"", 5, 2} opens with 5 pages and 2 tables;
// {TOO_OLD} is refused, and its counts stay 0 and are not looked at.
struct Expected {
  // Empty when the file opens.
  std::string refusal;
  // Master pages are included: the 7 pages of poi-Sample.pub are one master and six ordinary ones.
  std::size_t pages = 0;
  std::size_t tables = 0;
};

// What each file is: Publisher 1.0 wrote no compound file, 2.0 to 2000
// (versions 2 to 9) kept an older document structure, 2002 (version 10) and
// later open.
const std::map<std::string, Expected>& expectations() {
  // Built once and returned by reference, so an iterator from one call can be compared with end()
  // from another.
  static const std::map<std::string, Expected> table = {
      {"aspose-computer-classes-flyer.pub", {"", 6}},
      {"aspose-easter-egg-hunt-flyer.pub", {"", 6}},
      {"aspose-halloween-flyer.pub", {"", 6}},
      {"lo-fdo59355-1.pub", {TOO_OLD}},
      {"mspubtest-v1.0-CALEND1.PUB", {TOO_OLD}},
      {"mspubtest-v1.0-EMPTY1.PUB", {TOO_OLD}},
      {"mspubtest-v1.0-EMPTY1A.PUB", {TOO_OLD}},
      {"mspubtest-v10.0-metadata.pub", {"", 5}},
      {"mspubtest-v10.0-tables.pub", {"", 5, 2}},
      {"mspubtest-v11.0-metadata.pub", {"", 5}},
      {"mspubtest-v11.0-tables.pub", {"", 5, 2}},
      {"mspubtest-v12.0-REG-TXT1-pub97-to-pub2007-with-pub2007.pub", {"", 5}},
      {"mspubtest-v12.0-fonts.pub", {"", 6}},
      {"mspubtest-v14.0-REG-TST2-pub2010.pub", {"", 8, 5}},
      {"mspubtest-v14.0-metadata.pub", {"", 5}},
      {"mspubtest-v2.0-empty3.pub", {TOO_OLD}},
      {"mspubtest-v2.0-empty3A.pub", {TOO_OLD}},
      {"mspubtest-v2.0-essai3.pub", {TOO_OLD}},
      {"mspubtest-v2.0-origami.pub", {TOO_OLD}},
      {"mspubtest-v2.0-reg-txt1.pub", {TOO_OLD}},
      {"mspubtest-v2.0-wizard3.pub", {TOO_OLD}},
      {"mspubtest-v3.0-essai3A.PUB", {TOO_OLD}},
      {"mspubtest-v3.0-essaiv3.PUB", {TOO_OLD}},
      {"mspubtest-v3.0-tablev3.PUB", {TOO_OLD}},
      {"mspubtest-v3.0-testv3.PUB", {TOO_OLD}},
      {"mspubtest-v8.0-essai97.pub", {TOO_OLD}},
      {"mspubtest-v8.0-wizard97.pub", {TOO_OLD}},
      {"mspubtest-v8.5-essai98.pub", {TOO_OLD}},
      {"mspubtest-v8.5-pub98.t2.pub", {TOO_OLD}},
      {"mspubtest-v8.5-pub98t1.pub", {TOO_OLD}},
      {"mspubtest-v8.5-wizard98.pub", {TOO_OLD}},
      {"mspubtest-v9.0-text-format.pub", {TOO_OLD}},
      {"mspubtest-v9.0-text-style.pub", {TOO_OLD}},
      {"poi-51318.pub", {"", 5}},
      {"poi-LinkAt0And10.pub", {"", 6}},
      {"poi-LinkAt10.pub", {"", 6}},
      {"poi-LinkAt10And20And30And40.pub", {"", 6}},
      {"poi-LinkAt10Longer.pub", {"", 6}},
      {"poi-LinkAt20.pub", {"", 6}},
      {"poi-Sample.pub", {"", 7, 1}},
      {"poi-Sample2.pub", {"", 7, 1}},
      {"poi-Sample2000.pub", {TOO_OLD}},
      {"poi-Sample2_2010.pub", {"", 7, 1}},
      {"poi-Sample3.pub", {"", 7, 1}},
      {"poi-Sample4.pub", {"", 7, 1}},
      {"poi-Sample4_2010.pub", {"", 7, 1}},
      {"poi-Sample98.pub", {TOO_OLD}},
      {"poi-SampleBrochure.pub", {"", 6}},
      {"poi-Sample_2010.pub", {"", 7, 1}},
      {"poi-Simple.pub", {"", 6}},
      {"malformed/lo-EDB-22310-1.pub", {"", 7, 3}},
      {"malformed/lo-EDB-29664-1.pub", {"", 11}},
      {"malformed/poi-clusterfuzz-testcase-minimized-POIHPBFFuzzer-4701121678278656.pub",
       {"Not a Publisher 2003+ file (no 'Quill/QuillSub/CONTENTS' stream)."}},
  };
  return table;
}

TEST(PubCorpus, EveryFileOpensOrIsRefusedForItsReason) {
  if (!fs::is_directory(corpusDir())) GTEST_SKIP() << "no corpus at " << corpusDir();
  std::size_t seen = 0;
  for (const auto& item : fs::recursive_directory_iterator(corpusDir())) {
    const std::string extension = item.path().extension().string();
    // Both spellings of the extension occur in the corpus; files with any other extension are
    // passed over.
    if (!item.is_regular_file() || (extension != ".pub" && extension != ".PUB")) continue;
    // The keys are paths relative to the corpus with forward slashes on every platform, so files
    // in a subfolder keep its name, as in "malformed/lo-EDB-29664-1.pub".
    const std::string name = fs::relative(item.path(), corpusDir()).generic_string();
    SCOPED_TRACE(name);
    const auto expected = expectations().find(name);
    // A new corpus file needs a row in the table before this test passes again. The assertion ends
    // the whole test, so files not yet visited go unchecked in that run.
    ASSERT_NE(expected, expectations().end()) << "a corpus file without an expectation";
    ++seen;

    const auto bytes = readFile(item.path());
    // Each file gets its own report and budget, so neither warnings nor used-up limits carry over
    // to the next.
    ImportReportBuilder report({name, std::nullopt});
    ImportBudget budget(report);
    try {
      PubFile file = openPubFile(bytes, report, budget);
      // Reaching this line means that the file opened. If it should have been refused, the
      // comparison fails and shows the message that was expected.
      EXPECT_EQ(expected->second.refusal, "") << "opened";
      EXPECT_EQ(file.publisherVersion, "2002+");
      EXPECT_FALSE(file.container.entries().empty());
      EXPECT_GT(file.contents.chunks.size(), 10u);
      EXPECT_EQ(file.contents.pages.size(), expected->second.pages);
      // Tables are not listed separately: a table is a shape whose table member is set, so they
      // are counted over all shapes.
      std::size_t tables = 0;
      for (const auto& [sequence, shape] : file.contents.shapes)
        tables += shape.table ? 1 : 0;
      EXPECT_EQ(tables, expected->second.tables);
      EXPECT_FALSE(file.textBytes.empty());
      // openPubFile accepts a file without a drawing layer, but each corpus file that opens is
      // expected to have one.
      EXPECT_TRUE(file.drawingBytes);
      EXPECT_FALSE(file.contents.palette.empty());
      EXPECT_FALSE(file.contents.layouts.empty());
      // This also holds for the files under "malformed" that open: their contents must read
      // without damage.
      EXPECT_FALSE(report.has("contents.damaged"));
    } catch (const PubFormatError& error) {
      // Covers both directions of error: for a file that should open the expected refusal is
      // empty, so any message fails here. Other kinds of exception are not caught and fail the
      // test.
      EXPECT_EQ(error.what(), expected->second.refusal);
    }
  }
  // The loop shows that each file has a row; equal counts show that each row has a file as well.
  EXPECT_EQ(seen, expectations().size());
}

// Follows one known file in detail, from openPubFile through its pages, layout and print setup to
// the result of pubPageSetup.
TEST(PubCorpus, OpenedFilesNameTheirMastersAndPageKinds) {
  const fs::path path = corpusDir() / "poi-Sample.pub";
  if (!fs::exists(path)) GTEST_SKIP() << "no corpus";
  const auto bytes = readFile(path);
  ImportReportBuilder report;
  ImportBudget budget(report);
  PubFile file = openPubFile(bytes, report, budget);
  const auto& pages = file.contents.pages;
  // An assertion rather than an expectation, because the lines below index into pages.
  ASSERT_EQ(pages.size(), 7u);
  EXPECT_EQ(pages[0].kind, PubPageKind::Master);
  EXPECT_EQ(pages[0].name, "A");
  EXPECT_EQ(pages[0].description, "Master Page A");
  // Starts at 1 because page 0 is the master that the other pages must name by its sequence
  // number.
  for (std::size_t i = 1; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].kind, PubPageKind::Ordinary);
    EXPECT_EQ(pages[i].masterSequence, pages[0].sequence);
  }
  // At 36,000 EMU to the millimetre, 7560000 is 210 mm and 10692000 is 297 mm.
  EXPECT_EQ(file.contents.pageWidthEmu, 7560000u);  // A4
  EXPECT_EQ(file.contents.pageHeightEmu, 10692000u);
  EXPECT_EQ(file.contents.palette.size(), 8u);
  EXPECT_EQ(file.contents.schemeName, "Bluebird");
  EXPECT_EQ(file.contents.pageSetupName, "A4");
  const PubLayout& layout = file.contents.layouts.at(0);
  // The guides stand 720000 EMU, or 20 mm, from each edge: 7560000 - 6840000 across and 10692000 -
  // 9972000 down are both 720000.
  EXPECT_EQ(layout.xs, (std::vector<std::int32_t>{720000, 6840000}));
  EXPECT_EQ(layout.ys, (std::vector<std::int32_t>{720000, 9972000}));
  EXPECT_EQ(file.contents.printSetups.at(0).printer, "Microsoft XPS Document Writer");
  EXPECT_EQ(file.contents.chains.size(), 5u);

  const PubPageSetup setup = pubPageSetup(file.contents, report);
  EXPECT_NEAR(setup.widthPt, 595.28, 0.01);
  // 720000 / 12700 is 56.69. Two guides on each axis are only the margins, so there is one column
  // and one row.
  EXPECT_NEAR(setup.margins.top, 56.69, 0.01);
  EXPECT_NEAR(setup.margins.bottom, 56.69, 0.01);
  EXPECT_EQ(setup.columns.count, 1u);
  EXPECT_EQ(setup.rows.count, 1u);
  ASSERT_TRUE(setup.baseline);
  EXPECT_EQ(setup.printPaper->printer, "Microsoft XPS Document Writer");
}

}  // namespace
}  // namespace brisle::import
