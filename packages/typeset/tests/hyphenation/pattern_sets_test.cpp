// Every pattern set the build compiles: it loads, hyphenates a word of its
// language, and reproduces the hyphenations hyph-utf8 lists for it.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/hyphenation/hyphenation.h"
#include "hyphenation_test_support.h"

namespace brisle::typeset {
namespace {

// Splits each line at its tabs, skipping blank lines and those starting with #. An empty field
// between two tabs is kept, but one after a final tab is lost: "a\t\tb" gives three fields, "a\t"
// only one. A file that can't be opened gives no rows.
std::vector<std::vector<std::string>> readTsv(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');)
      fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

TEST(PatternSets, EverySetLoadsAndHyphenates) {
  // One word per set; the expectation is what the set's patterns give.
  const std::map<std::string, std::string> words = {
      {"af", "ont-wik-ke-ling"},
      {"bg", "раз-ви-тие"},
      {"bn", "বাং-লা-দেশ"},
      {"ca", "desen-vo-lu-pa-ment"},
      {"cs", "roz-dě-lo-vání"},
      {"cy", "dat-blyg-iad"},
      {"da", "ud-vik-ling"},
      {"de", "Ge-schwin-dig-keits-be-gren-zung"},
      {"de-ch", "Sil-ben-tren-nung"},
      {"el", "ανά-πτυξη"},
      {"en-gb", "pro-gram-ming"},
      {"en-us", "con-cate-na-tion"},
      {"es", "hi-per-en-lace"},
      {"et", "aren-da-mine"},
      {"eu", "ga-ra-pena"},
      {"fi", "ta-vu-tus"},
      {"fr", "hy-phé-na-tion"},
      {"ga", "teang-eol-aí-ocht"},
      {"gl", "desen-vol-ve-mento"},
      {"gu", "ગુ-જ-રાતી"},
      {"hi", "हि-न्दी-भाषा"},
      {"hr", "ra-zvi-ja-nje"},
      {"hu", "el-vá-lasz-tás"},
      {"hy", "զարգա-ցում"},
      {"id", "per-kem-bangan"},
      {"is", "þró-un-ar-land"},
      {"it", "co-sti-tu-zione"},
      {"ka", "გან-ვი-თა-რება"},
      {"kn", "ಕನ್ನ-ಡ-ಭಾಷೆ"},
      {"la", "con-sti-tu-tio"},
      {"lt", "vys-ty-ma-sis"},
      {"lv", "at-tīs-tība"},
      {"mk", "раз-ви-вање"},
      {"ml", "മല-യാളം"},
      {"mr", "महा-रा-ष्ट्र"},
      {"nb", "ut-vik-ling"},
      {"nl", "woord-af-bre-king"},
      {"nn", "ord-de-ling"},
      {"oc", "des-vo-lo-pa-ment"},
      {"or", "ଓଡ଼ି-ଆ-ଭାଷା"},
      {"pa", "ਪੰਜਾ-ਬੀ-ਭਾ-ਸ਼ਾ"},
      {"pl", "prze-nie-sie-nie"},
      {"pt", "cons-ti-tui-ção"},
      {"ro", "dezvol-tare"},
      {"ru", "пе-ре-носы"},
      {"sk", "roz-de-ľo-va-nie"},
      {"sl", "raz-vi-ja-nje"},
      {"sr", "ра-зви-јање"},
      {"sv", "av-stav-ning"},
      {"ta", "தமிழ்-நாடு"},
      {"te", "తె-లు-గు-భాష"},
      {"tr", "ge-liş-mek"},
      {"uk", "роз-ви-ток"},
  };
  // Goes through the keys the library reports, not the map above, so adding a set without a test
  // word fails here.
  for (const std::string& key : hyphenationKeys()) {
    ASSERT_TRUE(loadNow(key)) << key;
    const auto word = words.find(key);
    ASSERT_NE(word, words.end()) << "no test word for " << key;
    // The expected form also supplies the input: its marks are taken out and hyphenation has to
    // put the same ones back.
    EXPECT_EQ(hyphenateForDisplay(unmarked(word->second), key), word->second) << key;
  }
}

// The exception lists of hyph-utf8 are hyphenations known to be right; every
// listed word must come out as listed, less the points that our minimum
// lengths drop.
TEST(PatternSets, ExceptionWordsComeOutAsListed) {
  const std::string cache = BRISLE_HYPHENATION_CACHE_DIR;
  // Maps the first column of the index to the second; the third column of pattern_sets.tsv is
  // looked up in it below. The at() calls throw on a short row or an unknown name, which fails the
  // test.
  std::map<std::string, std::string> folders;
  for (const auto& row : readTsv(cache + "/index.tsv"))
    folders[row.at(0)] = row.at(1);
  int checked = 0;
  for (const auto& row :
       readTsv(std::string(BRISLE_SOURCE_DIR) + "/scripts/hyphenation/pattern_sets.tsv")) {
    const std::string& key = row.at(0);
    // Only sets with "yes" in the fourth column have their list compared.
    if (row.at(3) != "yes") continue;
    ASSERT_TRUE(loadNow(key)) << key;
    std::ifstream list(cache + "/" + folders.at(row.at(2)) + "/hyph-" + row.at(1) + ".hyp.txt");
    ASSERT_TRUE(list) << key;
    for (std::string marked; list >> marked;) {
      const std::u16string word = model::unicode::utf8ToUtf16(unmarked(marked));
      // Turns the marks into offsets counted in UTF-16 units of the unmarked word, the form
      // hyphenationPoints returns. A hyphen adds nothing to the count.
      std::vector<std::size_t> expected;
      std::size_t units = 0;
      for (std::size_t i = 0; i < marked.size();) {
        const auto decoded = model::unicode::decodeUtf8(marked, i);
        i += decoded.length;
        if (decoded.cp == U'-') {
          // Keeps a point with at least two units before it and three after. In "ab-out-ed", seven
          // letters without marks, the point at 2 stays (2 + 3 <= 7) and the one at 5 is dropped
          // (5 + 3 > 7).
          if (units >= 2 && units + 3 <= word.size()) expected.push_back(units);
        } else {
          // Code points from 0x10000 take a surrogate pair in UTF-16, so they count as two;
          // otherwise later offsets would fall short of those in word.
          units += decoded.cp >= 0x10000 ? 2 : 1;
        }
      }
      // Words under the minimum length are not hyphenated at all, whatever the list marks.
      if (word.size() < MIN_HYPHENATED_WORD_LENGTH) expected.clear();
      EXPECT_EQ(hyphenationPoints(word, 0, word.size(), key), expected) << key << " " << marked;
      ++checked;
    }
  }
  // Empty lists would pass the loop without comparing anything; this floor catches that.
  EXPECT_GT(checked, 700);
}

}  // namespace
}  // namespace brisle::typeset
