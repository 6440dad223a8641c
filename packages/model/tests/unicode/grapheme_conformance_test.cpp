// Runs the Unicode Character Database's GraphemeBreakTest.txt against the
// extended grapheme clusters of the core. Every case must pass: clusters are
// not tailored.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brisle/model/unicode/grapheme.h"
#include "brisle/model/unicode/utf.h"

namespace brisle::model::unicode {
namespace {

// One line of the test data: its text and the boundary flags it demands. There is one flag more
// than there are units, as the end of the text has a flag too.
struct BreakCase {
  std::u16string text;
  std::vector<std::uint8_t> expected;  // per UTF-16 offset, 1 = cluster starts
  std::string line;
};

// Reads each line as code points in hex with a mark between them. "÷ 0061 × 0301 ÷" becomes the
// text "a" plus U+0301 with flags 1, 0, 1. Blank and comment-only lines are skipped, and a file
// that cannot be opened yields no cases.
std::vector<BreakCase> readCases(const std::string& path) {
  std::ifstream in(path);
  std::vector<BreakCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    const std::string data = line.substr(0, line.find('#'));
    if (data.find_first_not_of(" \t") == std::string::npos) continue;
    BreakCase c;
    c.line = line;
    std::istringstream tokens(data);
    std::string token;
    while (tokens >> token) {
      if (token == "\xC3\xB7") {  // ÷
        // Growing fills the skipped offsets with 0, so the second unit of a surrogate pair is
        // never flagged as a start.
        c.expected.resize(c.text.size() + 1, 0);
        c.expected[c.text.size()] = 1;
      } else if (token == "\xC3\x97") {  // ×
        c.expected.resize(c.text.size() + 1, 0);
      } else {
        appendUtf16(c.text, static_cast<char32_t>(std::stoul(token, nullptr, 16)));
      }
    }
    c.expected.resize(c.text.size() + 1, 0);
    c.expected[0] = 1;  // the test file marks sot with ÷ already; be explicit
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(GraphemeConformance, EveryCaseOfGraphemeBreakTestPasses) {
  const auto cases = readCases(std::string(BRISLE_UCD_DIR) + "/auxiliary/GraphemeBreakTest.txt");
  // Without this, a missing data file would give zero cases and the test would pass.
  ASSERT_GT(cases.size(), 500u);
  std::size_t passed = 0;
  for (const BreakCase& c : cases) {
    if (graphemeBoundaries(c.text) == c.expected) {
      ++passed;
    } else {
      ADD_FAILURE() << c.line;
    }
  }
  EXPECT_EQ(passed, cases.size());
  std::cout << "GraphemeBreakTest: " << passed << " of " << cases.size() << " passed\n";
}

// Derives both neighbours by scanning the flag array and compares them with the step functions at
// every offset, including those inside a cluster.
TEST(GraphemeConformance, StepFunctionsAgreeWithTheBoundaryArray) {
  const auto cases = readCases(std::string(BRISLE_UCD_DIR) + "/auxiliary/GraphemeBreakTest.txt");
  for (const BreakCase& c : cases) {
    const auto starts = graphemeBoundaries(c.text);
    for (std::size_t offset = 0; offset <= c.text.size(); ++offset) {
      std::size_t next = offset + 1;
      while (next < c.text.size() && !starts[next])
        ++next;
      // There is no later boundary at the end, so the step stays there instead of going to size +
      // 1.
      if (offset >= c.text.size()) next = c.text.size();
      std::size_t previous = offset == 0 ? 0 : offset - 1;
      while (previous > 0 && !starts[previous])
        --previous;
      ASSERT_EQ(nextGraphemeStart(c.text, offset), next) << c.line << " at " << offset;
      ASSERT_EQ(previousGraphemeStart(c.text, offset), previous) << c.line << " at " << offset;
    }
  }
}

TEST(GraphemeBoundaries, LoneSurrogatesAreClustersOfTheirOwn) {
  // No high surrogate here is directly followed by a low one, so none of them pair up: six units
  // give six clusters, and the seventh flag marks the end.
  const std::u16string text = {u'a', 0xD800, u'b', 0xDC00, 0xDC00, 0xD83D};
  const std::vector<std::uint8_t> expected = {1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(graphemeBoundaries(text), expected);
}

TEST(GraphemeBoundaries, EmptyTextHasOneBoundary) {
  // Offset 0 is both start and end of the empty text, hence a single flag.
  EXPECT_EQ(graphemeBoundaries(u""), std::vector<std::uint8_t>{1});
  EXPECT_EQ(nextGraphemeStart(u"", 0), 0u);
  EXPECT_EQ(previousGraphemeStart(u"", 0), 0u);
}

}  // namespace
}  // namespace brisle::model::unicode
