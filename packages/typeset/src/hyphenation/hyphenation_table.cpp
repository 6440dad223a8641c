// The process-wide table of hyphenators, the word cache, loading through the
// installed loader, and the hyphenation points of a text.

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/hyphenation/hyphenation.h"
#include "brisle/typeset/hyphenation/hyphenation_loader.h"
#include "brisle/typeset/hyphenation/pattern_set.h"

namespace brisle::typeset {

// The American English set, compiled into the library by the build.
extern const std::uint8_t BUILT_IN_PATTERNS[];
extern const std::size_t BUILT_IN_PATTERNS_SIZE;

namespace {

namespace unicode = brisle::model::unicode;

// Points need two units of the word before them and three after them.
constexpr std::size_t MIN_UNITS_BEFORE_POINT = 2;
constexpr std::size_t MIN_UNITS_AFTER_POINT = 3;

struct HyphenatorEntry {
  Hyphenator hyphenator;
  // Set for hyphenators made from a pattern set, whose points are then read
  // directly instead of from the marked word; the answer is the same.
  std::shared_ptr<const PatternSet> patterns;
};

// One loadHyphenation() call waiting for its keys.
struct PendingLoad {
  std::size_t remaining = 0;
  HyphenationLoadResult result;
  std::function<void(const HyphenationLoadResult&)> done;
};

struct HyphenationState {
  std::map<std::string, HyphenatorEntry, std::less<>> hyphenators;
  // "key|word" -> accepted offsets in the word.
  std::unordered_map<std::u16string, std::vector<std::uint16_t>> wordCache;
  std::shared_ptr<HyphenationLoader> loader;
  // Keys being fetched, with the calls that wait for each.
  std::map<std::string, std::vector<std::shared_ptr<PendingLoad>>> inFlight;
};

HyphenatorEntry patternEntry(std::shared_ptr<const PatternSet> patterns) {
  return {makePatternHyphenator(patterns), patterns};
}

// Created on first use and never destroyed, so that hyphenation stays usable
// from other static destructors; the built-in set is parsed here, which is
// why "en-us" is present from the first call on.
HyphenationState& state() {
  static HyphenationState* instance = [] {
    auto* created = new HyphenationState;
    auto builtIn = std::make_shared<const PatternSet>(
        PatternSet::fromBytes({BUILT_IN_PATTERNS, BUILT_IN_PATTERNS_SIZE}));
    created->hyphenators.emplace(std::string(BUILT_IN_HYPHENATION_KEY),
                                 patternEntry(std::move(builtIn)));
#ifndef __EMSCRIPTEN__
    created->loader = std::make_shared<DirectoryHyphenationLoader>(defaultHyphenationDirectory());
#endif
    return created;
  }();
  return *instance;
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower;
}

void finishFetch(const std::string& key, std::vector<std::uint8_t> bytes, std::string error) {
  HyphenationState& s = state();
  auto waiting = s.inFlight.find(key);
  if (waiting == s.inFlight.end()) return;  // a loader that answered twice
  std::vector<std::shared_ptr<PendingLoad>> waiters = std::move(waiting->second);
  s.inFlight.erase(waiting);

  if (error.empty()) {
    try {
      auto patterns = std::make_shared<const PatternSet>(PatternSet::fromBytes(bytes));
      // A registration while the bytes were on their way wins.
      s.hyphenators.emplace(key, patternEntry(std::move(patterns)));
    } catch (const HyphenationDataError& failure) {
      error = failure.what();
    }
  }
  for (const auto& pending : waiters) {
    if (error.empty()) {
      pending->result.loadedKeys.push_back(key);
    } else {
      pending->result.failedKeys.push_back(key);
      if (pending->result.error.empty()) {
        pending->result.error = "hyphenation patterns \"" + key + "\": " + error;
      }
    }
    if (--pending->remaining == 0 && pending->done) pending->done(pending->result);
  }
}

// Whether every cased letter of the word is a capital ("NATO", "ÉTÉ"); words
// without cased letters (Devanagari, Georgian) are not.
bool isAllCapitals(std::u16string_view word) {
  bool cased = false;
  for (std::size_t i = 0; i < word.size();) {
    const auto decoded = unicode::codePointAt(word, i);
    i += decoded.length;
    if (unicode::simpleUppercase(decoded.cp) != decoded.cp) return false;
    if (unicode::simpleLowercase(decoded.cp) != decoded.cp) cased = true;
  }
  return cased;
}

// The accepted offsets of one word, from the cache or computed and cached.
const std::vector<std::uint16_t>& wordPoints(const std::string& key, const HyphenatorEntry& entry,
                                             std::u16string_view word) {
  HyphenationState& s = state();
  std::u16string cacheKey;
  cacheKey.reserve(key.size() + 1 + word.size());
  cacheKey.append(key.begin(), key.end());
  cacheKey.push_back(u'|');
  cacheKey.append(word);
  if (auto hit = s.wordCache.find(cacheKey); hit != s.wordCache.end()) return hit->second;

  std::vector<std::size_t> offsets;
  if (entry.patterns) {
    entry.patterns->hyphenationOffsets(word, MIN_HYPHENATED_WORD_LENGTH, offsets);
  } else {
    // Offsets count the word's own units, not the marks inserted before them.
    const std::u16string marked = entry.hyphenator(word);
    std::size_t units = 0;
    for (char16_t c : marked) {
      if (c == HYPHENATION_MARK) {
        offsets.push_back(units);
      } else {
        ++units;
      }
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  }
  std::vector<std::uint16_t> accepted;
  for (std::size_t p : offsets) {
    if (p >= MIN_UNITS_BEFORE_POINT && p + MIN_UNITS_AFTER_POINT <= word.size()) {
      accepted.push_back(static_cast<std::uint16_t>(p));
    }
  }
  // Emptied when full, so it never holds more than its capacity.
  if (s.wordCache.size() >= WORD_CACHE_CAPACITY) s.wordCache.clear();
  return s.wordCache.emplace(std::move(cacheKey), std::move(accepted)).first->second;
}

}  // namespace

void setHyphenationLoader(std::shared_ptr<HyphenationLoader> loader) {
  state().loader = std::move(loader);
}

void loadHyphenation(const std::vector<std::string>& tags,
                     std::function<void(const HyphenationLoadResult&)> done) {
  HyphenationState& s = state();
  std::vector<std::string> keys;
  for (const std::string& tag : tags) {
    auto key = hyphenationKey(tag);
    if (!key || s.hyphenators.count(*key) != 0) continue;
    if (std::find(keys.begin(), keys.end(), *key) == keys.end()) keys.push_back(*key);
  }
  auto pending = std::make_shared<PendingLoad>();
  pending->remaining = keys.size();
  pending->done = std::move(done);
  if (keys.empty()) {
    if (pending->done) pending->done(pending->result);
    return;
  }
  std::vector<std::string> toFetch;
  for (const std::string& key : keys) {
    auto& waiters = s.inFlight[key];
    if (waiters.empty()) toFetch.push_back(key);
    waiters.push_back(pending);
  }
  // Every request goes out before any answer is handled further up.
  std::shared_ptr<HyphenationLoader> loader = s.loader;
  for (const std::string& key : toFetch) {
    if (!loader) {
      finishFetch(key, {}, "no pattern source is installed");
      continue;
    }
    loader->fetch(key, [key](std::vector<std::uint8_t> bytes, std::string error) {
      if (error.empty() && bytes.empty()) error = "empty pattern data";
      finishFetch(key, std::move(bytes), std::move(error));
    });
  }
}

bool hasHyphenation(std::string_view tag) {
  auto key = hyphenationKey(tag);
  return key && state().hyphenators.count(*key) != 0;
}

void registerHyphenator(std::string_view key, Hyphenator hyphenator) {
  HyphenationState& s = state();
  auto [it, inserted] =
      s.hyphenators.insert_or_assign(lowerAscii(key), HyphenatorEntry{std::move(hyphenator), {}});
  if (!inserted) s.wordCache.clear();
}

std::vector<std::size_t> hyphenationPoints(std::u16string_view text, std::size_t from,
                                           std::size_t to, std::string_view tag) {
  std::vector<std::size_t> points;
  const auto key = hyphenationKey(tag);
  if (!key) return points;
  HyphenationState& s = state();
  const auto found = s.hyphenators.find(*key);
  if (found == s.hyphenators.end()) return points;
  const HyphenatorEntry& entry = found->second;

  text = text.substr(0, std::min(to, text.size()));
  for (std::size_t i = std::min(from, text.size()); i < text.size();) {
    const auto first = unicode::codePointAt(text, i);
    if (!unicode::isLetterOrMark(unicode::generalCategory(first.cp))) {
      i += first.length;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size()) {
      const auto next = unicode::codePointAt(text, i);
      if (!unicode::isLetterOrMark(unicode::generalCategory(next.cp))) break;
      i += next.length;
    }
    const std::u16string_view word = text.substr(start, i - start);
    if (word.size() < MIN_HYPHENATED_WORD_LENGTH || isAllCapitals(word)) continue;
    for (std::uint16_t offset : wordPoints(*key, entry, word))
      points.push_back(start + offset);
  }
  return points;
}

std::size_t hyphenationWordCacheSize() {
  return state().wordCache.size();
}

}  // namespace brisle::typeset
