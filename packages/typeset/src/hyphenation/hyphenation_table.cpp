// The process-wide table of hyphenators, the word cache, loading through the
// installed loader, and the hyphenation points of a text.

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/hyphenation/hyphenation.h"
#include "brisle/typeset/hyphenation/hyphenation_loader.h"
#include "brisle/typeset/hyphenation/pattern_set.h"
#include "hyphenation/word_cache.h"

namespace brisle::typeset {

// The American English set, compiled into the library by the build.
extern const std::uint8_t BUILT_IN_PATTERNS[];
extern const std::size_t BUILT_IN_PATTERNS_SIZE;

namespace {

namespace unicode = brisle::model::unicode;

// Points need two units of the word before them and three after them.
constexpr std::size_t MIN_UNITS_BEFORE_POINT = 2;
constexpr std::size_t MIN_UNITS_AFTER_POINT = 3;
// Longer runs of letters are no words: their points are computed, not kept.
constexpr std::size_t MAX_CACHED_WORD_LENGTH = 2 * MAX_HYPHENATED_WORD_LENGTH;

struct HyphenatorEntry {
  Hyphenator hyphenator;
  // Set for hyphenators made from a pattern set, whose points are then read
  // directly instead of from the marked word; the answer is the same.
  std::shared_ptr<const PatternSet> patterns;
  std::size_t minWordLength = MIN_HYPHENATED_WORD_LENGTH;  // of `patterns`
  std::uint32_t number = 0;                                // names the language in the word cache
};

// One loadHyphenation() call waiting for its keys.
struct PendingLoad {
  std::size_t remaining = 0;
  HyphenationLoadResult result;
  std::function<void(const HyphenationLoadResult&)> done;
};

struct HyphenationState {
  std::map<std::string, HyphenatorEntry, std::less<>> hyphenators;
  WordCache wordCache{WORD_CACHE_CAPACITY};
  std::vector<std::size_t> offsets;  // reused for every word hyphenated
  // The last tag hyphenationPoints() resolved, since a paragraph asks for
  // run after run in the same language. Entries are never removed, so the
  // pointer stays valid; null when the tag has no hyphenator.
  std::string lastTag;
  const HyphenatorEntry* lastEntry = nullptr;
  bool lastTagResolved = false;
  std::shared_ptr<HyphenationLoader> loader;
  // Keys being fetched, with the calls that wait for each.
  std::map<std::string, std::vector<std::shared_ptr<PendingLoad>>> inFlight;
};

HyphenatorEntry patternEntry(std::shared_ptr<const PatternSet> patterns) {
  return {makePatternHyphenator(patterns), patterns, MIN_HYPHENATED_WORD_LENGTH, 0};
}

// A hyphenator made by makePatternHyphenator with the hyphenation mark
// answers from its pattern set directly; any other is called.
HyphenatorEntry entryFor(Hyphenator hyphenator) {
  HyphenatorEntry entry;
  if (const auto* made = hyphenator.target<PatternHyphenator>();
      made && made->patterns && made->hyphen == HYPHENATION_MARK) {
    entry.patterns = made->patterns;
    entry.minWordLength = made->minWordLength;
  }
  entry.hyphenator = std::move(hyphenator);
  return entry;
}

// Adds a hyphenator under a key that has none yet.
void addEntry(HyphenationState& s, const std::string& key, HyphenatorEntry entry) {
  entry.number = static_cast<std::uint32_t>(s.hyphenators.size());
  s.hyphenators.emplace(key, std::move(entry));
  s.lastTagResolved = false;
}

// Created on first use and never destroyed, so that hyphenation stays usable
// from other static destructors; the built-in set is parsed here, which is
// why "en-us" is present from the first call on.
HyphenationState& state() {
  static HyphenationState* instance = [] {
    auto* created = new HyphenationState;
    auto builtIn = std::make_shared<const PatternSet>(
        PatternSet::fromBytes({BUILT_IN_PATTERNS, BUILT_IN_PATTERNS_SIZE}));
    addEntry(*created, std::string(BUILT_IN_HYPHENATION_KEY), patternEntry(std::move(builtIn)));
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
      if (s.hyphenators.count(key) == 0) addEntry(s, key, patternEntry(std::move(patterns)));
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

// Letters and combining marks make up words; ASCII is answered at once.
bool isWordCharacter(char32_t cp) {
  if (cp < 0x80) return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z';
  return unicode::isLetterOrMark(unicode::generalCategory(cp));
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

// The offsets the hyphenator gives a word, ascending, without repeats.
void rawOffsets(const HyphenatorEntry& entry, std::u16string_view word,
                std::vector<std::size_t>& offsets) {
  if (entry.patterns) {
    entry.patterns->hyphenationOffsets(word, entry.minWordLength, offsets);
    return;
  }
  // Offsets count the word's own units, not the marks inserted before them.
  offsets.clear();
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

// The accepted offsets of one word, from the cache or computed and cached.
std::span<const std::uint16_t> wordPoints(const HyphenatorEntry& entry, std::u16string_view word,
                                          std::vector<std::uint16_t>& uncached) {
  HyphenationState& s = state();
  auto accept = [&](std::vector<std::uint16_t>& accepted) {
    rawOffsets(entry, word, s.offsets);
    for (std::size_t p : s.offsets) {
      if (p >= MIN_UNITS_BEFORE_POINT && p + MIN_UNITS_AFTER_POINT <= word.size()) {
        accepted.push_back(static_cast<std::uint16_t>(p));
      }
    }
  };
  if (word.size() > MAX_CACHED_WORD_LENGTH) {
    uncached.clear();
    accept(uncached);
    return uncached;
  }
  return s.wordCache.lookup(entry.number, word, accept);
}

// The hyphenator for a tag, or null.
const HyphenatorEntry* entryForTag(std::string_view tag) {
  HyphenationState& s = state();
  if (s.lastTagResolved && s.lastTag == tag) return s.lastEntry;
  const auto key = hyphenationKey(tag);
  const auto found = key ? s.hyphenators.find(*key) : s.hyphenators.end();
  s.lastTag = tag;
  s.lastEntry = found == s.hyphenators.end() ? nullptr : &found->second;
  s.lastTagResolved = true;
  return s.lastEntry;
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
  const std::string lowerKey = lowerAscii(key);
  HyphenatorEntry entry = entryFor(std::move(hyphenator));
  if (auto existing = s.hyphenators.find(lowerKey); existing != s.hyphenators.end()) {
    entry.number = existing->second.number;
    existing->second = std::move(entry);
    s.wordCache.clear();
    return;
  }
  addEntry(s, lowerKey, std::move(entry));
}

std::vector<std::size_t> hyphenationPoints(std::u16string_view text, std::size_t from,
                                           std::size_t to, std::string_view tag) {
  std::vector<std::size_t> points;
  appendHyphenationPoints(text, from, to, tag, points);
  return points;
}

void appendHyphenationPoints(std::u16string_view text, std::size_t from, std::size_t to,
                             std::string_view tag, std::vector<std::size_t>& points) {
  const HyphenatorEntry* entry = entryForTag(tag);
  if (!entry) return;
  // Locals, not state: a hyphenator may itself ask for points.
  std::vector<std::uint16_t> uncached;

  // The words first, their cache slots prefetched, then their points.
  HyphenationState& s = state();
  std::vector<std::pair<std::size_t, std::size_t>> words;
  text = text.substr(0, std::min(to, text.size()));
  words.reserve((text.size() - std::min(from, text.size())) / 8);
  for (std::size_t i = std::min(from, text.size()); i < text.size();) {
    const auto first = unicode::codePointAt(text, i);
    if (!isWordCharacter(first.cp)) {
      i += first.length;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size()) {
      const auto next = unicode::codePointAt(text, i);
      if (!isWordCharacter(next.cp)) break;
      i += next.length;
    }
    const std::u16string_view word = text.substr(start, i - start);
    if (word.size() < MIN_HYPHENATED_WORD_LENGTH || isAllCapitals(word)) continue;
    s.wordCache.prefetch(entry->number, word);
    words.emplace_back(start, i - start);
  }
  for (const auto& [start, length] : words) {
    for (std::uint16_t offset : wordPoints(*entry, text.substr(start, length), uncached))
      points.push_back(start + offset);
  }
}

std::size_t hyphenationWordCacheSize() {
  return state().wordCache.size();
}

}  // namespace brisle::typeset
