// Hyphenation speed: distinct English words through hyphenationPoints (the
// word cache never hits: 100,000 distinct words cycle through a cache of
// 50,000), the same words again and again (every lookup hits), and the
// pattern hyphenator alone.

#include <benchmark/benchmark.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/hyphenation/hyphenation.h"
#include "brisle/typeset/hyphenation/hyphenation_loader.h"
#include "brisle/typeset/hyphenation/pattern_set.h"

namespace {

using namespace brisle::typeset;

// Both the cap on the list and the least that checkWords accepts. It has to stay above the
// capacity of the word cache, or repeated passes in BM_DistinctWords would start to hit.
constexpr std::size_t WORD_COUNT = 100000;

// Real words from Debian's wamerican-large list, lower-case letters only.
const std::vector<std::u16string>& englishWords() {
  // Read once and shared by all the benchmarks. If the file can't be opened, the loop below ends
  // at once and the list stays empty, which checkWords reports.
  static const std::vector<std::u16string> words = [] {
    std::vector<std::u16string> list;
    std::set<std::string> seen;
    std::ifstream in("/usr/share/dict/american-english-large");
    for (std::string line; std::getline(in, line) && list.size() < WORD_COUNT;) {
      // Empty lines are rejected here, and one character outside a to z rejects the whole line:
      // "cat's" fails on its apostrophe.
      bool letters = !line.empty();
      for (char c : line)
        letters = letters && c >= 'a' && c <= 'z';
      // insert reports false for a word already seen, so the list holds each word once, in file
      // order.
      if (letters && seen.insert(line).second) {
        list.push_back(brisle::model::unicode::utf8ToUtf16(line));
      }
    }
    return list;
  }();
  return words;
}

// After SkipWithError the caller's timing loop runs no iterations, but the statements around that
// loop still execute.
void checkWords(benchmark::State& state, const std::vector<std::u16string>& words) {
  if (words.size() < WORD_COUNT) state.SkipWithError("install wamerican-large (scripts/setup)");
}

void BM_DistinctWords(benchmark::State& state) {
  const auto& words = englishWords();
  checkWords(state, words);
  std::size_t points = 0;
  for (auto _ : state) {
    for (const auto& word : words)
      points += hyphenationPoints(word, 0, word.size(), "en-US").size();
  }
  benchmark::DoNotOptimize(points);
  // One iteration is a pass over the whole list, so the rate comes out in words per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_DistinctWords)->Unit(benchmark::kMillisecond);

// The words are copied before the timing starts. A first pass may still have to fill the cache;
// later passes find every word there.
void BM_CachedWords(benchmark::State& state) {
  const auto& all = englishWords();
  checkWords(state, all);
  const std::vector<std::u16string> words(all.begin(), all.begin() + 1000);
  std::size_t points = 0;
  for (auto _ : state) {
    for (const auto& word : words)
      points += hyphenationPoints(word, 0, word.size(), "en-US").size();
  }
  benchmark::DoNotOptimize(points);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_CachedWords);

void BM_PatternHyphenator(benchmark::State& state) {
  const auto& words = englishWords();
  checkWords(state, words);
  std::vector<std::uint8_t> bytes;
  // The callback writes to bytes by reference and the next statement parses them, so it must have
  // run by the time fetch returns.
  DirectoryHyphenationLoader(defaultHyphenationDirectory())
      .fetch("en-us", [&bytes](std::vector<std::uint8_t> b, std::string) { bytes = std::move(b); });
  const Hyphenator hyphenate =
      makePatternHyphenator(std::make_shared<const PatternSet>(PatternSet::fromBytes(bytes)));
  std::size_t length = 0;
  for (auto _ : state) {
    for (const auto& word : words)
      length += hyphenate(word).size();
  }
  benchmark::DoNotOptimize(length);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_PatternHyphenator)->Unit(benchmark::kMillisecond);

}  // namespace
