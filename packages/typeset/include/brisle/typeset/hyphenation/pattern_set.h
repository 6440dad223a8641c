#pragma once

// One compiled TeX hyphenation pattern set and Liang's algorithm over it.
//
// The build compiles every hyph-utf8 pattern set into a compact byte form
// (scripts/hyphenation/compile_patterns.py describes the layout): the set's
// alphabet, a trie over it whose nodes are listed breadth first, the distinct
// digit vectors of the patterns and the exception words. Pattern bytes may
// arrive from a file or from the browser, so fromBytes() treats them as
// untrusted: every count is checked against the bytes that remain, every
// reference against the table it points into, and a set that fails any
// check is refused as a whole. The checked form is expanded once into flat
// arrays, so hyphenating a word does no further checking beyond keeping its
// writes inside the word.
//
// Words are matched case-insensitively: the word is lower-cased with the
// simple Unicode mappings before it meets the trie or the exception list,
// as TeX does with its lower-case codes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/typeset/hyphenation/hyphenation.h"

namespace brisle::typeset {

// A pattern set's bytes were damaged or of an unknown format.
class HyphenationDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Words longer than this many code points are left whole: no real word is
// that long, and it bounds the work per word.
inline constexpr std::size_t MAX_HYPHENATED_WORD_LENGTH = 128;

class PatternSet {
 public:
  static PatternSet fromBytes(std::span<const std::uint8_t> bytes);

  // Offsets in UTF-16 units of `word` after which the patterns (or the
  // exception entry for the word) allow a break, ascending. Following TeX's
  // smallest fragments, no break comes after the first letter or before the
  // last one. Words shorter than `minWordLength` code points get none.
  void hyphenationOffsets(std::u16string_view word, std::size_t minWordLength,
                          std::vector<std::size_t>& offsets) const;

  std::size_t nodeCount() const { return nodes_.size(); }
  std::size_t exceptionCount() const { return exceptions_.size(); }

 private:
  struct Exception {
    std::u32string word;              // lower-case, without the marks
    std::vector<std::uint8_t> after;  // break after this many code points
  };

  PatternSet() = default;
  std::uint16_t symbolOf(char32_t lowerCaseLetter) const;
  std::uint32_t child(std::uint32_t node, std::uint16_t symbol) const;
  const Exception* findException(std::u32string_view word) const;

  std::vector<char32_t> alphabet_;           // letter of symbol i + 1
  std::vector<std::uint16_t> asciiSymbols_;  // symbol of each ASCII character
  struct Node {
    std::uint32_t firstChild = 0;
    std::uint32_t childEnd = 0;
    std::uint32_t vector = 0;  // 0, or 1 + vector index
  };

  std::vector<std::uint16_t> nodeSymbols_;  // symbol on the edge into each node
  // Read while checking the bytes, then moved into nodes_.
  std::vector<std::uint32_t> firstChild_;   // node count + 1 entries
  std::vector<std::uint32_t> nodeVectors_;  // 0, or 1 + vector index
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> vectorStarts_;  // vector count + 1 entries
  std::vector<std::uint8_t> vectorBytes_;    // first position, then digits
  std::vector<std::uint32_t> rootChildren_;  // node reached from the root by each symbol
  // Node reached from the root by two symbols (first * (alphabet size + 1) +
  // second); only for alphabets small enough that the table stays small.
  std::vector<std::uint32_t> pairChildren_;
  std::vector<Exception> exceptions_;  // sorted by word
  // Whether any exception has a word of this many letters; most words
  // need no search.
  std::vector<bool> exceptionLengths_;
};

// What makePatternHyphenator wraps. registerHyphenator recognises it and
// then reads the points from the pattern set itself, without marking and
// rescanning a copy of every word.
struct PatternHyphenator {
  std::shared_ptr<const PatternSet> patterns;
  char16_t hyphen = HYPHENATION_MARK;
  std::size_t minWordLength = MIN_HYPHENATED_WORD_LENGTH;

  std::u16string operator()(std::u16string_view word) const;
};

// A hyphenator over a pattern set that marks every point with `hyphen`,
// leaving words shorter than `minWordLength` code points unchanged.
Hyphenator makePatternHyphenator(std::shared_ptr<const PatternSet> patterns,
                                 char16_t hyphen = HYPHENATION_MARK,
                                 std::size_t minWordLength = MIN_HYPHENATED_WORD_LENGTH);

}  // namespace brisle::typeset
