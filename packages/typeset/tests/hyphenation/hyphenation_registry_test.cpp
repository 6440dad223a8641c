// Registering hyphenators, the word cache and loading through a loader:
// these tests change the process-wide table, so they have their own
// executable.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "brisle/typeset/hyphenation/hyphenation.h"
#include "brisle/typeset/hyphenation/hyphenation_loader.h"
#include "brisle/typeset/hyphenation/pattern_set.h"

namespace brisle::typeset {
namespace {

using Points = std::vector<std::size_t>;

Points pointsOf(const std::u16string& text, const std::string& tag) {
  return hyphenationPoints(text, 0, text.size(), tag);
}

// Marks a break after every letter.
std::u16string markEverywhere(std::u16string_view word) {
  std::u16string marked;
  for (char16_t c : word) {
    marked.push_back(c);
    marked.push_back(HYPHENATION_MARK);
  }
  return marked;
}

TEST(RegisterHyphenator, PointsKeepTwoUnitsBeforeAndThreeAfter) {
  registerHyphenator("EU", markEverywhere);
  EXPECT_TRUE(hasHyphenation("eu-ES"));
  // Six letters: the point after the first letter and those with fewer
  // than three letters after them are dropped.
  EXPECT_EQ(pointsOf(u"abcdef", "eu"), (Points{2, 3}));
  EXPECT_EQ(pointsOf(u"abcde", "eu"), (Points{2}));
  EXPECT_EQ(pointsOf(u"abcd", "eu"), (Points{}));
}

TEST(RegisterHyphenator, ReplacingOneForgetsItsCachedAnswers) {
  registerHyphenator("ga", markEverywhere);
  EXPECT_EQ(pointsOf(u"abcdefg", "ga"), (Points{2, 3, 4}));
  registerHyphenator("ga", [](std::u16string_view word) { return std::u16string(word); });
  EXPECT_EQ(pointsOf(u"abcdefg", "ga"), (Points{}));
}

TEST(RegisterHyphenator, OddAnswersAreTidied) {
  // Repeated marks, marks at the ends and a word that changed length.
  registerHyphenator("gl", [](std::u16string_view) {
    return std::u16string(u"\u00ADab\u00AD\u00ADcd\u00ADefghijklmnop\u00AD");
  });
  EXPECT_EQ(pointsOf(u"abcdefg", "gl"), (Points{2, 4}));
}

TEST(RegisterHyphenator, PatternHyphenatorsAnswerLikeAnyOtherHyphenator) {
  std::ifstream in(std::string(BRISLE_HYPHENATION_DIR) + "/en-us.bhyp", std::ios::binary);
  std::vector<std::uint8_t> bytes;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const auto set = std::make_shared<const PatternSet>(PatternSet::fromBytes(bytes));
  const std::u16string text =
      u"Hyphenation of representative documentation, "
      u"characteristically unbelievable and extraordinary.";
  // A pattern hyphenator is read from its patterns directly; wrapped in a
  // lambda it is called and its marks are read. Both must agree, also on
  // the minimum word length.
  for (std::size_t minimum : {std::size_t{5}, std::size_t{9}, std::size_t{14}}) {
    const Hyphenator made = makePatternHyphenator(set, HYPHENATION_MARK, minimum);
    registerHyphenator("nb", made);
    registerHyphenator("nn", [made](std::u16string_view word) { return made(word); });
    EXPECT_EQ(pointsOf(text, "nb"), pointsOf(text, "nn")) << minimum;
    EXPECT_FALSE(pointsOf(text, "nb").empty()) << minimum;
  }
  // Marks of another character are no hyphenation marks.
  registerHyphenator("nb", makePatternHyphenator(set, u'-'));
  EXPECT_EQ(pointsOf(text, "nb"), (Points{}));
}

TEST(WordCache, IsEmptiedWhenFullAndNeverHoldsMore) {
  auto word = [](std::size_t n) {
    std::u16string text = u"wordx";
    for (; n > 0; n /= 26)
      text.push_back(static_cast<char16_t>(u'a' + n % 26));
    return text;
  };
  // Fill until the first wholesale clearing, from whatever state earlier
  // tests left, then count a full round.
  std::size_t n = 0;
  for (std::size_t before = hyphenationWordCacheSize(); n <= WORD_CACHE_CAPACITY; ++n) {
    pointsOf(word(n), "en-US");
    if (hyphenationWordCacheSize() < before) break;
    before = hyphenationWordCacheSize();
  }
  ASSERT_EQ(hyphenationWordCacheSize(), 1u);
  for (std::size_t i = 1; i < WORD_CACHE_CAPACITY; ++i)
    pointsOf(word(++n), "en-US");
  EXPECT_EQ(hyphenationWordCacheSize(), WORD_CACHE_CAPACITY);
  pointsOf(word(n), "en-US");  // cached: no insertion
  EXPECT_EQ(hyphenationWordCacheSize(), WORD_CACHE_CAPACITY);
  pointsOf(word(++n), "en-US");
  EXPECT_EQ(hyphenationWordCacheSize(), 1u);
}

// Answers only when told to, as the browser does.
class DeferredLoader : public HyphenationLoader {
 public:
  void fetch(const std::string& key, Done done) override {
    requests.push_back(key);
    waiting.emplace_back(key, std::move(done));
  }
  void answer(const std::string& key, bool succeed) {
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
      if (it->first != key) continue;
      Done done = std::move(it->second);
      waiting.erase(it);
      if (succeed) {
        DirectoryHyphenationLoader(defaultHyphenationDirectory()).fetch(key, std::move(done));
      } else {
        done({}, "unreachable");
      }
      return;
    }
  }
  std::vector<std::string> requests;
  std::vector<std::pair<std::string, Done>> waiting;
};

TEST(LoadHyphenation, WaitsForEveryKeyAndKeepsWhatLoaded) {
  auto loader = std::make_shared<DeferredLoader>();
  setHyphenationLoader(loader);
  int calls = 0;
  HyphenationLoadResult seen;
  loadHyphenation({"fi-FI", "sv", "zh", "sv-SE", "en-US"},
                  [&](const HyphenationLoadResult& result) {
                    ++calls;
                    seen = result;
                  });
  // Tags without a key and keys already loaded are not fetched.
  EXPECT_EQ(loader->requests, (std::vector<std::string>{"fi", "sv"}));
  loader->answer("sv", true);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(hasHyphenation("sv"));
  loader->answer("fi", false);
  ASSERT_EQ(calls, 1);
  EXPECT_FALSE(seen.ok());
  EXPECT_EQ(seen.loadedKeys, (std::vector<std::string>{"sv"}));
  EXPECT_EQ(seen.failedKeys, (std::vector<std::string>{"fi"}));
  EXPECT_NE(seen.error.find("fi"), std::string::npos);
  EXPECT_FALSE(hasHyphenation("fi"));

  // The failed key is tried again; a second caller shares the request.
  int first = 0;
  int second = 0;
  loadHyphenation({"fi"}, [&](const HyphenationLoadResult& r) { first += r.ok() ? 1 : 100; });
  loadHyphenation({"fi", "sv"}, [&](const HyphenationLoadResult& r) { second += r.ok(); });
  EXPECT_EQ(loader->requests.size(), 3u);
  loader->answer("fi", true);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(hasHyphenation("fi"));

  int done = 0;
  loadHyphenation({"fi", "zh"}, [&](const HyphenationLoadResult& r) { done += r.ok(); });
  EXPECT_EQ(done, 1) << "nothing to load completes at once";
}

TEST(LoadHyphenation, FailsWithDamagedBytesOrWithoutALoader) {
  struct Garbage : HyphenationLoader {
    void fetch(const std::string&, Done done) override { done({'B', 'H', 'Y', 'P', 1}, {}); }
  };
  setHyphenationLoader(std::make_shared<Garbage>());
  HyphenationLoadResult seen;
  loadHyphenation({"tr"}, [&](const HyphenationLoadResult& r) { seen = r; });
  EXPECT_EQ(seen.failedKeys, (std::vector<std::string>{"tr"}));
  EXPECT_NE(seen.error.find("damaged"), std::string::npos);

  setHyphenationLoader(nullptr);
  loadHyphenation({"uk"}, [&](const HyphenationLoadResult& r) { seen = r; });
  EXPECT_EQ(seen.failedKeys, (std::vector<std::string>{"uk"}));
  EXPECT_FALSE(hasHyphenation("uk"));
}

}  // namespace
}  // namespace brisle::typeset
