// Tag mapping, the points of a text, and known hyphenations in the major
// languages, all through the public interface with the real pattern sets.

#include "brisle/typeset/hyphenation/hyphenation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "brisle/model/unicode/utf.h"
#include "hyphenation_test_support.h"

namespace brisle::typeset {
namespace {

TEST(HyphenationKey, MapsTagsToPatternSets) {
  struct Case {
    const char* tag;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"en-US", "en-us"},
      {"en", "en-us"},
      {"en-CA", "en-us"},
      {"en-GB", "en-gb"},
      {"en-AU", "en-gb"},
      {"en-IN", "en-gb"},
      {"en-NZ", "en-gb"},
      {"en-IE", "en-gb"},
      {"en-ZA", "en-gb"},
      {"en-Latn-GB", "en-gb"},
      {"en_GB", "en-gb"},
      {"en-GBX", "en-us"},
      {"en-ING", "en-us"},
      {"de", "de"},
      {"de-DE", "de"},
      {"de-CH", "de-ch"},
      {"de-CH-1901", "de-ch"},
      {"de-AT", "de"},
      {"no", "nb"},
      {"nb-NO", "nb"},
      {"nn", "nn"},
      {"sh", "hr"},
      {"bs-Latn", "hr"},
      {"hr-HR", "hr"},
      {"FR-fr", "fr"},
      {"pt-BR", "pt"},
      {"sr-Cyrl", "sr"},
      {"el-GR", "el"},
      {"zh", std::nullopt},
      {"zh-Hans", std::nullopt},
      {"ja", std::nullopt},
      {"", std::nullopt},
      {"sq", std::nullopt},
      {"english", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hyphenationKey(c.tag), c.key) << c.tag;
  }
}

TEST(HyphenationKey, EveryKeyIsItsOwnKey) {
  EXPECT_EQ(hyphenationKeys().size(), 53u);
  for (const std::string& key : hyphenationKeys())
    EXPECT_EQ(hyphenationKey(key), key);
}

TEST(Hyphenation, AmericanEnglishIsThereFromTheStart) {
  EXPECT_TRUE(hasHyphenation("en-US"));
  EXPECT_TRUE(hasHyphenation("en"));
  EXPECT_FALSE(hasHyphenation("zh"));
}

// Known hyphenations: "-" marks every accepted point. Words written without
// a mark must stay whole.
TEST(Hyphenation, KnownWordsOfMajorLanguages) {
  struct Case {
    const char* tag;
    const char* marked;
  };
  const Case cases[] = {
      {"en-US", "hy-phen-ation"}, {"en-US", "ex-tra-or-di-nary"}, {"en-US", "pro-gram-ming"},
      {"en-US", "ta-ble"},        {"en-US", "as-so-ciate"},  // from the exception list
      {"en-US", "present"},                                  // listed without points
      {"en-US", "presents"},      {"en-US", "Present"},      // exceptions apply whatever the case
      {"en-US", "Hy-phen-ation"}, {"en-GB", "hy-phen-a-tion"},    {"de", "Sil-ben-tren-nung"},
      {"de", "Kin-der-gar-ten"},  {"de-CH", "Schiff-fahrt"},      {"fr", "dé-ve-lop-pe-ment"},
      {"es", "de-sa-rro-llo"},    {"es", "cons-ti-tu-ción"},      {"it", "sil-la-ba-zione"},
      {"nl", "ont-wik-ke-ling"},  {"pt", "de-sen-vol-vi-mento"},  {"ru", "раз-ви-тие"},
      {"pl", "roz-wią-za-nie"},   {"sv", "ut-veck-ling"},         {"fi", "ke-hit-tä-mi-nen"},
      {"hu", "fej-lesz-tés"},     {"el", "συλ-λα-βι-σμός"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(loadNow(c.tag)) << c.tag;
    EXPECT_EQ(hyphenateForDisplay(unmarked(c.marked), c.tag), c.marked) << c.tag;
  }
}

TEST(HyphenationPoints, SkipsShortWordsAndCapitals) {
  struct Case {
    const char* tag;
    const char* marked;
  };
  const Case cases[] = {
      {"en-US", "four"},        {"en-US", "NATO"}, {"en-US", "UNESCO"},
      {"en-US", "HYPHENATION"}, {"en-US", "ÉTÉS"}, {"de", "DONAUDAMPFSCHIFFFAHRT"},
      {"hi", "वि-का-स-शील"},  // no letter case: hyphenated
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(loadNow(c.tag)) << c.tag;
    EXPECT_EQ(hyphenateForDisplay(unmarked(c.marked), c.tag), c.marked) << c.tag;
  }
}

TEST(HyphenationPoints, OffsetsAreInTheWholeText) {
  const std::u16string text = u"A table, hyphenation; NATO programming.";
  EXPECT_EQ(hyphenationPoints(text, 0, text.size(), "en-US"),
            (std::vector<std::size_t>{4, 11, 15, 30, 34}));
  // Only the words of [from, to) count; a word cut at `to` is a shorter word.
  EXPECT_EQ(hyphenationPoints(text, 9, 21, "en-US"), (std::vector<std::size_t>{11, 15}));
  EXPECT_EQ(hyphenationPoints(text, 9, 13, "en-US"), (std::vector<std::size_t>{}));
  EXPECT_EQ(hyphenationPoints(text, 0, 1000, "en-US").size(), 5u);
  EXPECT_TRUE(hyphenationPoints(text, 50, 60, "en-US").empty());
  EXPECT_TRUE(hyphenationPoints(text, 0, text.size(), "zh").empty());
}

TEST(HyphenationPoints, SoftHyphenSplitsTheWordAndPointsComeBesideIt) {
  // "co" + SOFT HYPHEN + "operate": the soft hyphen is no letter, so
  // "operate" is a word of its own and gets its own points.
  const std::u16string text = u"co\u00ADoperate";
  EXPECT_EQ(hyphenationPoints(text, 0, text.size(), "en-US"), (std::vector<std::size_t>{5, 7}));
}

TEST(HyphenationPoints, CombiningMarksBelongToTheWord) {
  // "é" written as e + U+0301 stays inside one word.
  const std::u16string text = u"de\u0301veloppement";
  ASSERT_TRUE(loadNow("fr"));
  const auto points = hyphenationPoints(text, 0, text.size(), "fr");
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.front(), 3u);
}

TEST(HyphenationPoints, LettersOutsideTheBasicPlane) {
  // Gothic letters have no patterns; the word is scanned whole and left so.
  const std::u16string text = u"\U00010330\U00010331\U00010332\U00010333\U00010334 table";
  EXPECT_EQ(hyphenationPoints(text, 0, text.size(), "en-US"), (std::vector<std::size_t>{13}));
}

}  // namespace
}  // namespace brisle::typeset
