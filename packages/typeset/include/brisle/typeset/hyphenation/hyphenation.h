#pragma once

// Automatic hyphenation: extra break opportunities inside words, found with
// Liang's pattern algorithm over the TeX (hyph-utf8) pattern sets.
//
// A language tag ("en-GB", "de-CH-1901", "no") maps to the key of a pattern
// set ("en-gb", "de-ch", "nb"). Each loaded key has one Hyphenator; the
// table of hyphenators and the word cache are shared by the whole process.
// American English is compiled into the library and present from the start;
// every other set is fetched once, on first use, through the installed
// HyphenationLoader (hyphenation_loader.h), which keeps where the bytes come
// from (a directory natively, the browser in the WebAssembly build) apart
// from the algorithm. Hyphenators are only ever added, never removed.
//
// Everything here runs on the editor's thread; loading is asynchronous only
// in that the loader may answer later. Offsets are UTF-16 code units.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisle::typeset {

// The character a hyphenator inserts at every hyphenation point.
inline constexpr char16_t HYPHENATION_MARK = u'\u00AD';
inline constexpr std::size_t MIN_HYPHENATED_WORD_LENGTH = 5;
inline constexpr std::size_t WORD_CACHE_CAPACITY = 50000;
// The key of the pattern set compiled into the library.
inline constexpr std::string_view BUILT_IN_HYPHENATION_KEY = "en-us";

// Maps a word to the same word with HYPHENATION_MARK inserted at every
// hyphenation point.
using Hyphenator = std::function<std::u16string(std::u16string_view word)>;

// The pattern-set key of a BCP 47 language tag, or nothing when no pattern
// set serves the language.
std::optional<std::string> hyphenationKey(std::string_view tag);

// Every key that names a pattern set, in alphabetical order.
const std::vector<std::string>& hyphenationKeys();

struct HyphenationLoadResult {
  std::vector<std::string> loadedKeys;  // loaded by this call
  std::vector<std::string> failedKeys;  // stay unloaded; a later call tries again
  std::string error;                    // the first failure, for the log
  bool ok() const { return failedKeys.empty(); }
};

// Loads the pattern sets of every mapped key among `tags` that is not loaded
// yet, all requests issued at once, and calls `done` when every one has been
// answered (before returning when the loader answers at once). Tags without
// a key are ignored; keys that loaded stay loaded when others fail.
void loadHyphenation(const std::vector<std::string>& tags,
                     std::function<void(const HyphenationLoadResult&)> done);

// Whether `tag` maps to a key whose hyphenator is loaded.
bool hasHyphenation(std::string_view tag);

// Installs or replaces the hyphenator of `key` (lower-cased). Replacing one
// empties the word cache, which may hold the old hyphenator's answers.
void registerHyphenator(std::string_view key, Hyphenator hyphenator);

// Ascending offsets in `text` where a hyphenated break is allowed, for the
// words (maximal runs of letters and combining marks) of text[from, to).
// Words shorter than MIN_HYPHENATED_WORD_LENGTH units and words in capitals
// only are left whole; every point has at least two units of its word before
// it and three after it.
std::vector<std::size_t> hyphenationPoints(std::u16string_view text, std::size_t from,
                                           std::size_t to, std::string_view tag);
// The same points appended to `points`, which callers reuse across texts.
void appendHyphenationPoints(std::u16string_view text, std::size_t from, std::size_t to,
                             std::string_view tag, std::vector<std::size_t>& points);

// The number of words the cache holds; it is emptied whenever it is full
// before an insertion.
std::size_t hyphenationWordCacheSize();

}  // namespace brisle::typeset
