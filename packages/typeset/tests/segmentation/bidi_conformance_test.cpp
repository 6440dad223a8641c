// Runs the bidi conformance files of the Unicode Character Database:
// BidiCharacterTest.txt (code points, paragraph direction, levels and visual
// order) and BidiTest.txt (sequences of bidi classes under several
// paragraph directions). Both must pass completely.
//
// The files give levels after the standard rule L1, which the engine
// replaces with its own line rules (lineLevels); the test applies the
// standard L1 to the paragraph levels itself.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/segmentation/bidi.h"

namespace brisle::typeset {
namespace {

using model::unicode::BidiClass;

// Bidi levels are not negative, so -1 cannot be mistaken for one. The conformance files write such
// characters as x.
constexpr int REMOVED = -1;

// Rule X9 takes out embeddings, overrides, their PDF and boundary neutrals. The isolate controls
// LRI, RLI, FSI and PDI are not among them and keep a level.
bool removedByX9(BidiClass c) {
  return c == BidiClass::RLE || c == BidiClass::LRE || c == BidiClass::RLO || c == BidiClass::LRO ||
         c == BidiClass::PDF || c == BidiClass::BN;
}

// Levels per code point after the standard L1, REMOVED for characters
// that X9 removes.
std::vector<int> standardLineLevels(const std::vector<char32_t>& cps, std::string_view direction,
                                    int* paragraphLevel) {
  std::u16string text;
  std::vector<std::size_t> starts;
  for (char32_t cp : cps) {
    // The engine gives a level per UTF-16 unit, the files one per code point. A code point above
    // U+FFFF takes two units, so the start of each is noted: U+10000 followed by a gives starts 0
    // and 2.
    starts.push_back(text.size());
    model::unicode::appendUtf16(text, cp);
  }
  const BidiInfo info = bidiLevels(text, direction, "");
  *paragraphLevel = info.baseLevel;
  std::vector<int> levels(cps.size());
  std::vector<BidiClass> classes(cps.size());
  for (std::size_t k = 0; k < cps.size(); ++k) {
    // L1 works on the characters' original classes, not on those the algorithm resolved, so they
    // are looked up afresh.
    classes[k] = model::unicode::bidiClass(cps[k]);
    levels[k] = info.levels[starts[k]];
  }
  // L1: separators, and whitespace and isolate formatting before them or at
  // the end of the line, take the paragraph level.
  bool trailing = true;
  // Walks backwards so that `trailing` already tells whether only whitespace lies between here and
  // the next separator or the line's end. For a, space, tab, space, the last three take the
  // paragraph level and a keeps its own.
  for (std::size_t k = cps.size(); k-- > 0;) {
    const BidiClass c = classes[k];
    if (c == BidiClass::S || c == BidiClass::B) {
      levels[k] = info.baseLevel;
      trailing = true;
    } else if (c == BidiClass::WS || c == BidiClass::FSI || c == BidiClass::LRI ||
               c == BidiClass::RLI || c == BidiClass::PDI || removedByX9(c)) {
      // Characters that X9 removes are treated like whitespace here, so one of them between spaces
      // does not end the trailing stretch.
      if (trailing) levels[k] = info.baseLevel;
    } else {
      trailing = false;
    }
  }
  for (std::size_t k = 0; k < cps.size(); ++k) {
    // Set after the walk, so that it replaces a paragraph level the walk may have given.
    if (removedByX9(classes[k])) levels[k] = REMOVED;
  }
  return levels;
}

// The visual order of the characters that X9 keeps, as indices of cps.
std::vector<std::size_t> standardOrder(const std::vector<int>& levels) {
  // visualOrder sees only the kept levels, so its results are positions in `kept`, and `index`
  // leads back to cps. Levels 0, x, 1, 1 give kept 0, 1, 1 and index 0, 2, 3; the visual order 0,
  // 2, 1 becomes 0, 3, 2.
  std::vector<std::uint8_t> kept;
  std::vector<std::size_t> index;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    if (levels[k] == REMOVED) continue;
    kept.push_back(static_cast<std::uint8_t>(levels[k]));
    index.push_back(k);
  }
  std::vector<std::size_t> order;
  for (std::size_t v : visualOrder(kept))
    order.push_back(index[v]);
  return order;
}

// An empty field between separators is kept, but nothing is added after a final separator: "a;;b"
// has three parts and "a;" one.
std::vector<std::string> split(const std::string& s, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, separator))
    parts.push_back(part);
  return parts;
}

// Also reads the visual order fields, which are lists of numbers too. "0 x 1" gives 0, REMOVED, 1,
// and a blank field an empty list.
std::vector<int> parseLevels(const std::string& field) {
  std::vector<int> levels;
  std::istringstream in(field);
  std::string token;
  while (in >> token)
    levels.push_back(token == "x" ? REMOVED : std::stoi(token));
  return levels;
}

TEST(BidiConformance, EveryCaseOfBidiCharacterTestPasses) {
  std::ifstream in(std::string(BRISLE_UCD_DIR) + "/BidiCharacterTest.txt");
  ASSERT_TRUE(in.good());
  std::size_t total = 0, passed = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto fields = split(line, ';');
    // A line of another shape ends the test, as the fields below are read by position.
    ASSERT_EQ(fields.size(), 5u) << line;
    std::vector<char32_t> cps;
    std::istringstream hex(fields[0]);
    std::string token;
    // Code points are written in hexadecimal without a prefix, hence base 16.
    while (hex >> token)
      cps.push_back(static_cast<char32_t>(std::stoul(token, nullptr, 16)));
    static const char* const DIRECTIONS[] = {"ltr", "rtl", "auto"};
    // Field 1 is the index into this table: 0 is left to right, 1 right to left, and 2 lets the
    // text decide.
    const char* direction = DIRECTIONS[std::stoi(fields[1])];
    const int expectedParagraph = std::stoi(fields[2]);
    const std::vector<int> expectedLevels = parseLevels(fields[3]);
    std::vector<std::size_t> expectedOrder;
    for (int v : parseLevels(fields[4]))
      expectedOrder.push_back(static_cast<std::size_t>(v));

    int paragraphLevel = 0;
    const std::vector<int> levels = standardLineLevels(cps, direction, &paragraphLevel);
    // Counted before the comparison, so in the failure branch total - passed already includes the
    // current case.
    ++total;
    if (paragraphLevel == expectedParagraph && levels == expectedLevels &&
        standardOrder(levels) == expectedOrder) {
      ++passed;
    } else if (total - passed <= 20) {
      // Only the first 20 failing lines are printed, to keep the log readable; later ones still
      // show up in the final comparison of the counts.
      ADD_FAILURE() << line;
    }
  }
  std::cout << "BidiCharacterTest: " << passed << " of " << total << " passed\n";
  EXPECT_EQ(passed, total);
  // Without a lower bound, a shortened data file would pass, since zero cases out of zero are
  // equal as well.
  EXPECT_GT(total, 90000u);
}

// A character of each bidi class, for BidiTest.txt's class sequences.
char32_t representative(const std::string& name) {
  // standardLineLevels looks up the class of each character again, so an entry here must really
  // have the class it is listed under.
  static const std::pair<const char*, char32_t> CLASSES[] = {
      {"L", U'a'},     {"R", 0x05D0},   {"AL", 0x0627},  {"EN", U'1'},    {"ES", U'+'},
      {"ET", U'$'},    {"AN", 0x0661},  {"CS", U','},    {"NSM", 0x0300}, {"BN", 0x00AD},
      {"B", 0x2029},   {"S", U'\t'},    {"WS", U' '},    {"ON", U'!'},    {"LRE", 0x202A},
      {"LRO", 0x202D}, {"RLE", 0x202B}, {"RLO", 0x202E}, {"PDF", 0x202C}, {"LRI", 0x2066},
      {"RLI", 0x2067}, {"FSI", 0x2068}, {"PDI", 0x2069},
  };
  for (const auto& [className, cp] : CLASSES) {
    if (name == className) return cp;
  }
  // Marks the test as failed but still returns a character, so the remaining cases run.
  ADD_FAILURE() << "unknown class " << name;
  return U'a';
}

TEST(BidiConformance, EveryCaseOfBidiTestPasses) {
  std::ifstream in(std::string(BRISLE_UCD_DIR) + "/BidiTest.txt");
  ASSERT_TRUE(in.good());
  std::size_t total = 0, passed = 0;
  // Both expectations live outside the loop: an @Levels or @Reorder line holds for the data lines
  // after it until the next one replaces it.
  std::vector<int> expectedLevels;
  std::vector<std::size_t> expectedOrder;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("@Levels:", 0) == 0) {
      // 8 is the length of "@Levels:", and 9 below that of "@Reorder:".
      expectedLevels = parseLevels(line.substr(8));
      continue;
    }
    if (line.rfind("@Reorder:", 0) == 0) {
      // The values are appended one by one, so the previous order must go first. An empty list is
      // a valid expectation when X9 removes all characters.
      expectedOrder.clear();
      for (int v : parseLevels(line.substr(9)))
        expectedOrder.push_back(static_cast<std::size_t>(v));
      continue;
    }
    // Other @ lines carry nothing this test uses, and must not be read as data.
    if (line[0] == '@') continue;
    const auto fields = split(line, ';');
    ASSERT_EQ(fields.size(), 2u) << line;
    std::vector<char32_t> cps;
    std::istringstream names(fields[0]);
    std::string name;
    while (names >> name)
      cps.push_back(representative(name));
    const int bitset = std::stoi(fields[1]);
    static const std::pair<int, const char*> DIRECTIONS[] = {{1, "auto"}, {2, "ltr"}, {4, "rtl"}};
    for (const auto& [bit, direction] : DIRECTIONS) {
      // Each set bit is a case of its own: 7 runs the sequence under all three directions, 3 under
      // auto and ltr.
      if (!(bitset & bit)) continue;
      // Filled in by the call but not compared, as the data lines here give no paragraph level.
      int paragraphLevel = 0;
      const std::vector<int> levels = standardLineLevels(cps, direction, &paragraphLevel);
      ++total;
      if (levels == expectedLevels && standardOrder(levels) == expectedOrder) {
        ++passed;
      } else if (total - passed <= 20) {
        ADD_FAILURE() << line << " (" << direction << ")";
      }
    }
  }
  std::cout << "BidiTest: " << passed << " of " << total << " passed\n";
  EXPECT_EQ(passed, total);
}

}  // namespace
}  // namespace brisle::typeset
