// Runs LineBreakTest.txt of the Unicode Character Database through
// breakOpportunities. The engine tailors UAX #14 on purpose in three ways,
// and the cases those change are accounted for by rule:
//
// - Leading spaces: spaces that begin a line act as WJ, so a line never
//   ends right after them. The expectation is adjusted (the break after the
//   leading spaces removed) and the case must then match exactly.
// - SA resolves to AL, not to CM for its combining marks, and runs of
//   Thai, Lao, Myanmar and Khmer are split by a dictionary instead: cases
//   with an SA character or a dictionary-script unit are counted, not
//   compared.
// - A field character (U+FFFC, class CB) breaks like a letter: cases with
//   it are counted, not compared.
//
// Every other case must match exactly.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/segmentation/characters.h"
#include "brisle/typeset/segmentation/line_break.h"

namespace brisle::typeset {
namespace {

using model::unicode::LineBreakClass;

struct LineBreakCase {
  std::vector<char32_t> cps;
  std::u16string text;
  std::set<std::size_t> expected;  // UTF-16 offsets of ÷ after offset 0
  std::string line;
};

std::vector<LineBreakCase> readCases(const std::string& path) {
  std::ifstream in(path);
  std::vector<LineBreakCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    const std::string data = line.substr(0, line.find('#'));
    if (data.find_first_not_of(" \t") == std::string::npos) continue;
    LineBreakCase c;
    c.line = line;
    std::istringstream tokens(data);
    std::string token;
    while (tokens >> token) {
      if (token == "\xC3\xB7") {
        if (!c.text.empty()) c.expected.insert(c.text.size());
      } else if (token != "\xC3\x97") {
        const auto cp = static_cast<char32_t>(std::stoul(token, nullptr, 16));
        c.cps.push_back(cp);
        model::unicode::appendUtf16(c.text, cp);
      }
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

bool mandatoryAfter(const LineBreakCase& c, std::size_t k) {
  const LineBreakClass lb = model::unicode::lineBreakClass(c.cps[k]);
  if (lb == LineBreakClass::BK || lb == LineBreakClass::LF || lb == LineBreakClass::NL) return true;
  return lb == LineBreakClass::CR &&
         !(k + 1 < c.cps.size() &&
           model::unicode::lineBreakClass(c.cps[k + 1]) == LineBreakClass::LF);
}

// The expectation with the leading-space tailoring applied.
std::set<std::size_t> withoutBreaksAfterLeadingSpaces(const LineBreakCase& c) {
  std::set<std::size_t> expected = c.expected;
  std::size_t offset = 0;
  bool lineStart = true;
  bool inLeadingSpaces = false;
  for (std::size_t k = 0; k < c.cps.size(); ++k) {
    const bool space = model::unicode::lineBreakClass(c.cps[k]) == LineBreakClass::SP;
    const std::size_t next = offset + (c.cps[k] >= 0x10000 ? 2 : 1);
    if (lineStart) inLeadingSpaces = space;
    if (inLeadingSpaces && !space) inLeadingSpaces = false;
    if (inLeadingSpaces && k + 1 < c.cps.size() &&
        model::unicode::lineBreakClass(c.cps[k + 1]) != LineBreakClass::SP) {
      expected.erase(next);
    }
    lineStart = mandatoryAfter(c, k);
    if (!lineStart && !space) inLeadingSpaces = false;
    offset = next;
  }
  return expected;
}

std::set<std::size_t> actualBreaks(const LineBreakCase& c) {
  std::set<std::size_t> positions;
  for (const BreakOpportunity& b : breakOpportunities(c.text, "", {}))
    positions.insert(b.pos);
  return positions;
}

TEST(LineBreakConformance, LineBreakTestPassesExceptForTheTailoring) {
  const auto cases = readCases(std::string(BRISLE_UCD_DIR) + "/auxiliary/LineBreakTest.txt");
  ASSERT_GT(cases.size(), 7000u);
  std::size_t exact = 0, leadingSpaces = 0, southEastAsian = 0, fields = 0;
  for (const LineBreakCase& c : cases) {
    const auto actual = actualBreaks(c);
    if (actual == c.expected) {
      ++exact;
      continue;
    }
    if (actual == withoutBreaksAfterLeadingSpaces(c)) {
      ++leadingSpaces;
      continue;
    }
    bool hasSa = false, hasField = false;
    for (char32_t cp : c.cps) {
      hasSa = hasSa || model::unicode::lineBreakClass(cp) == LineBreakClass::SA ||
              (cp < 0x10000 && isDictionaryScript(static_cast<char16_t>(cp)));
      hasField = hasField || cp == 0xFFFC;
    }
    if (hasSa) {
      ++southEastAsian;
    } else if (hasField) {
      ++fields;
    } else {
      ADD_FAILURE() << c.line;
    }
  }
  std::cout << "LineBreakTest: " << cases.size() << " cases, " << exact << " exact, "
            << leadingSpaces << " match with leading spaces as WJ, " << southEastAsian
            << " differ by SA as AL with dictionary words, " << fields
            << " differ by fields breaking as letters\n";
  EXPECT_GT(exact, cases.size() * 9 / 10);
}

}  // namespace
}  // namespace brisle::typeset
