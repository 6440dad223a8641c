/*
 * Checks spelling over stories made of paragraphs and runs, using the Hunspell dictionaries
 * installed on the machine. A checker first learns which dictionaries are available, then loads
 * those the text needs, and only then can the misspelled words be collected. Language tags choose
 * the dictionary, taken from the run or else from the document. Tests are skipped where the
 * English dictionary is not installed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "brisle/editor/spelling.h"
#include "brisle/model/defaults.h"

namespace brisle::editor {
namespace {

using model::Value;

constexpr const char* DICTIONARIES = "/usr/share/hunspell";

// Without a language the run gets no "props" member at all, so the document's language applies to
// it.
Value run(const char* text, const char* lang = nullptr) {
  Value record = Value::object({{"text", text}});
  if (lang) record = record.with("props", Value::object({{"lang", lang}}));
  return record;
}

Value paragraph(std::vector<Value> runs) {
  return Value::object({{"runs", Value::array(std::move(runs))}});
}

Value story(std::vector<Value> paragraphs) {
  return Value::object({{"paragraphs", Value::array(std::move(paragraphs))}});
}

// Sets the language in the document's metadata and keeps the other metadata as created.
Value document(const char* lang = "en-US") {
  model::DocumentOptions options;
  Value doc = model::createDocument(options);
  return doc.with("meta", doc["meta"].with("lang", lang));
}

class SpellingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useInstalledDictionaries(checker, DICTIONARIES);
    // Some other key, or an empty one, means there is no American English dictionary to test with.
    // The skip happens in SetUp, so the test body does not run.
    if (checker.keyFor("en-US") != "en_US") GTEST_SKIP() << "hunspell-en-us is not installed";
  }

  std::vector<std::string> wrongWords(const Value& doc, const Value& text) {
    // Loading must come before the check, as it fetches the dictionaries that this document and
    // text call for.
    loadInstalledDictionaries(checker, DICTIONARIES, doc, text);
    std::vector<std::string> words;
    for (const MisspelledWord& word : misspelledWords(doc, text, checker))
      words.push_back(word.word);
    return words;
  }

  SpellChecker checker;
};

TEST_F(SpellingTest, DictionaryKeysForLanguageTags) {
  // Replaces the installed list with a fixed one, so the expected keys do not depend on the
  // machine.
  checker.setAvailable({"de_DE", "en_GB", "en_US", "fr"});
  const struct {
    const char* tag;
    const char* key;
  } cases[] = {{"en-US", "en_US"}, {"en-GB", "en_GB"},
               {"en", "en_GB"},    {"en-AU", "en_GB"},
               {"EN-us", "en_US"}, {"fr-CA", "fr"},
               {"de", "de_DE"},    {"de-CH-1996", "de_DE"},
               {"ja", ""},         {"", ""}};
  // Matching ignores case and falls back from region to language: "en-AU" has no dictionary of its
  // own and takes "en_GB", the first English key in the list. "de-CH-1996" likewise ends at
  // "de_DE". With no candidate the key is empty.
  for (const auto& c : cases)
    EXPECT_EQ(checker.keyFor(c.tag), c.key) << c.tag;
}

TEST_F(SpellingTest, FindsTheWrongWordsWithTheirPlaces) {
  const Value doc = document();
  const Value text = story({paragraph({run("teh quick brown fox")}),
                            paragraph({run("Jumps over "), run("teh", nullptr), run(" dog.")})});
  loadInstalledDictionaries(checker, DICTIONARIES, doc, text);
  const std::vector<MisspelledWord> wrong = misspelledWords(doc, text, checker);
  ASSERT_EQ(wrong.size(), 2u);
  EXPECT_EQ(wrong[0], (MisspelledWord{0, 0, 3, "teh", "en_US"}));
  // Positions count from the start of the paragraph, not of the run: "Jumps over " is 11
  // characters long, so "teh" covers 11 up to, but not including, 14.
  EXPECT_EQ(wrong[1], (MisspelledWord{1, 11, 14, "teh", "en_US"}));
  const std::vector<std::string> offered = checker.suggestions("teh", "en_US");
  // front() on an empty list is undefined, so the test must stop here if nothing is offered.
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front(), "the");
}

TEST_F(SpellingTest, WhatIsNotCountedAsWrong) {
  const Value doc = document();
  // Numbers, soft hyphens, typographic apostrophes, fields and a language
  // without a dictionary are left alone.
  const Value text =
      story({paragraph({run("Room 12b opens at 10am; don\u2019t miss pub\u00ADlishing day.")}),
             paragraph({run("A "), Value::object({{"text", ""}, {"field", "pageNumber"}}),
                        run(" page.")}),
             paragraph({run("\u3053\u3093\u306B\u3061\u306F", "ja")})});
  // The soft hyphen must not split its word, or "lishing" would be reported on its own.
  EXPECT_EQ(wrongWords(doc, text), std::vector<std::string>{});
}

TEST_F(SpellingTest, EachRunInItsOwnLanguage) {
  if (checker.keyFor("fr").empty()) GTEST_SKIP() << "hunspell-fr is not installed";
  const Value doc = document();
  const Value text = story(
      {paragraph({run("She said "), run("merci beaucoup", "fr"), run(" and beaucoup again.")})});
  // "beaucoup" is French: right in the French run, wrong in the English one.
  EXPECT_EQ(wrongWords(doc, text), std::vector<std::string>{"beaucoup"});
  // Checking the words has already loaded both languages, so nothing is left to fetch.
  EXPECT_EQ(dictionariesNeeded(doc, text, checker), std::vector<std::string>{});
}

TEST_F(SpellingTest, UserWordsAndDictionariesFromBytes) {
  std::ifstream aff(std::string(DICTIONARIES) + "/en_US.aff", std::ios::binary);
  std::ifstream dic(std::string(DICTIONARIES) + "/en_US.dic", std::ios::binary);
  // Reads the whole file as bytes; the empty braces make the end-of-stream iterator.
  const std::vector<std::uint8_t> affBytes(std::istreambuf_iterator<char>(aff), {});
  const std::vector<std::uint8_t> dicBytes(std::istreambuf_iterator<char>(dic), {});
  // A separate checker starts with nothing loaded, so the result comes from the bytes passed in
  // and not from the fixture's dictionaries.
  SpellChecker fresh;
  fresh.setAvailable({"en_US"});
  const Value doc = document();
  const Value text = story({paragraph({run("Brisle typesets teh page")})});
  // Being available is not being loaded: the key is listed as needed until loadBytes() succeeds.
  EXPECT_EQ(dictionariesNeeded(doc, text, fresh), std::vector<std::string>{"en_US"});
  ASSERT_TRUE(fresh.loadBytes("en_US", affBytes, dicBytes));
  EXPECT_TRUE(dictionariesNeeded(doc, text, fresh).empty());
  std::vector<std::string> before;
  for (const MisspelledWord& word : misspelledWords(doc, text, fresh))
    before.push_back(word.word);
  EXPECT_EQ(before, (std::vector<std::string>{"Brisle", "teh"}));
  // Takes effect on the next check without loading the dictionary again, leaving "teh" as the
  // single wrong word.
  fresh.addUserWord("Brisle");
  ASSERT_EQ(misspelledWords(doc, text, fresh).size(), 1u);
  EXPECT_EQ(misspelledWords(doc, text, fresh)[0].word, "teh");

  // Bytes that are no dictionary load nothing.
  const std::vector<std::uint8_t> junk = {'x', 'y'};
  // A failed load returns false and must not leave the key marked as loaded.
  EXPECT_FALSE(fresh.loadBytes("xx", junk, junk));
  EXPECT_FALSE(fresh.loaded("xx"));
}

}  // namespace
}  // namespace brisle::editor
